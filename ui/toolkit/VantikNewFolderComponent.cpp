/*
 * A modal prompt nested in a file browser that creates a folder in the browser's current root.
 * show takes the modal state and starts a 200 ms timer that enables OK while the name box is not
 * empty. OK runs createFolder, which refreshes the browser and hides on success, or shows the
 * nested alert and stays open on failure. Return and Escape in the name box click OK and CANCEL,
 * and CANCEL only hides.
 */
#include "VantikNewFolderComponent.h"

#include "EmbeddedImage.h"
#include "VantikOverlay.h"

#include <BinaryData.h>

VantikNewFolderComponent::VantikNewFolderComponent (const juce::String& componentName,
                                                    juce::FileBrowserComponent* browserToUse,
                                                    const juce::String& prompt)
    : juce::Component (componentName),
      browser (browserToUse)
{
    using namespace vantik::overlay;

    backgroundImage = vantik::embeddedImage (BinaryData::panelBackgroundPng, BinaryData::panelBackgroundPngSize);
    setSize (backgroundImage.getWidth(), backgroundImage.getHeight());

    titleText_.setText (prompt, juce::dontSendNotification);
    addAndMakeVisible (titleText_);
    titleText_.setJustificationType (juce::Justification::centred);
    titleText_.setColour (juce::Label::textColourId, juce::Colours::white);
    titleText_.setBounds (0, 169, 325, 60);

    textEditor_.setMultiLine (false);
    addAndMakeVisible (textEditor_);
    textEditor_.setBounds (23, 229, 280, 24);
    // Keys click through the buttons, so a disabled OK also ignores Return.
    textEditor_.onReturnKey = [this] { okButton.triggerClick(); };
    textEditor_.onEscapeKey = [this] { cancelButton.triggerClick(); };

    addAndMakeVisible (okButton);
    okButton.setImage (buttonImage (1));
    okButton.setBounds (16, 328, 132, 51);
    okButton.onClick = [this] { createFolder(); };

    addAndMakeVisible (cancelButton);
    cancelButton.setImage (buttonImage (3));
    cancelButton.setBounds (179, 328, 132, 51);
    cancelButton.onClick = [this] { hide(); };

    // The alert starts hidden, covering the whole panel, and takes the modal state from this panel
    // when shown.
    addChildComponent (alertComponent_);
    alertComponent_.setBounds (0, 0, 325, 500);
    alertComponent_.setParentIsModal (true);
}

VantikNewFolderComponent::~VantikNewFolderComponent()
{
    // Stops the timer so it does not fire while this component is being destroyed.
    stopTimer();
}

void VantikNewFolderComponent::setParentIsModal (bool isModal)
{
    parentIsModal = isModal;
}

void VantikNewFolderComponent::show()
{
    // When the modal state is not handed over, the box keeps its text and no timer starts.
    if (! modal.show (*this, parentIsModal))
        return;
    textEditor_.clear();
    textEditor_.grabKeyboardFocus();
    timerCallback();
    startTimer (200);
}

void VantikNewFolderComponent::hide()
{
    modal.hide (*this);
    stopTimer();
}

void VantikNewFolderComponent::timerCallback()
{
    // Any text enables OK, including text that createLegalFileName empties. createFolder then
    // returns without a message.
    vantik::overlay::setUsable (okButton, textEditor_.getText().isNotEmpty());
}

void VantikNewFolderComponent::createFolder()
{
    if (browser == nullptr)
        return;

    // The typed text is made a legal file name first, so what gets created may differ from what
    // was typed.
    const auto name = juce::File::createLegalFileName (textEditor_.getText());
    if (name.isEmpty())
        return;

    const auto showError = [this] (const juce::String& message)
    {
        alertComponent_.setMessage (message);
        alertComponent_.show (1, 1);
    };

    // "." and ".." name the folder itself or its parent, and some systems drop
    // trailing dots and spaces, so a name made only of them is no new folder.
    // The target is built from the folder's path: as a relative path a name
    // starting with "~" would be taken for a home folder.
    const auto folder = browser->getRoot();
    if (name.trimCharactersAtEnd (". ").isEmpty())
        return showError ("Couldn't create the folder! Try different name.");

    // Joining the strings keeps a leading "~" as part of the name: root "/p" and "~Sub" give
    // "/p/~Sub".
    const juce::File target (juce::File::addTrailingSeparator (folder.getFullPathName()) + name);

    // exists() is true for a file as well, so a file of that name also counts as taken.
    if (target.exists())
        return showError ("The folder name already exist! Try different name.");

    if (! target.createDirectory())
        return showError ("Couldn't create the folder! Try different name.");

    // The browser is refreshed so the new folder is listed, and the panel hides only after a
    // folder was created.
    browser->refresh();
    hide();
}

bool VantikNewFolderComponent::canModalEventBeSentToComponent (const juce::Component* target)
{
    return vantik::overlay::isInAnotherWindow (*this, target);
}

void VantikNewFolderComponent::paint (juce::Graphics& g)
{
    g.drawImageAt (backgroundImage, 0, 0);
}
