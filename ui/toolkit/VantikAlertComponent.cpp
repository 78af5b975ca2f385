/*
 * Builds the message card from the embedded panel background with a label and two image buttons
 * whose clicks call the virtual handlers, so subclasses decide what OK and CANCEL do. The show
 * call changes nothing until the modal hand-over accepts the panel. It then reloads the icon only
 * when its type changed, and lays out the label and one or two buttons. The hide call goes back
 * through the same hand-over.
 */
#include "VantikAlertComponent.h"

#include "EmbeddedImage.h"
#include "VantikOverlay.h"

#include <BinaryData.h>

VantikAlertComponent::VantikAlertComponent (const juce::String& componentName)
    : juce::Component (componentName)
{
    backgroundImage = vantik::embeddedImage (BinaryData::panelBackgroundPng, BinaryData::panelBackgroundPngSize);
    // The card takes the background's size; data that does not decode gives an invalid image and a
    // size of 0 by 0.
    setSize (backgroundImage.getWidth(), backgroundImage.getHeight());
    iconImage = vantik::overlay::alertIcon (iconType);

    addAndMakeVisible (titleText_);
    titleText_.setJustificationType (juce::Justification::centred);
    titleText_.setColour (juce::Label::textColourId, juce::Colours::white);
    // A long message wraps onto more lines rather than being squeezed.
    titleText_.setMinimumHorizontalScale (1.0f);

    addAndMakeVisible (okButton);
    okButton.setImage (vantik::overlay::buttonImage (okImageType));
    okButton.onClick = [this] { okButtonClicked(); };

    addAndMakeVisible (cancelButton);
    cancelButton.setImage (vantik::overlay::buttonImage (cancelImageType));
    cancelButton.onClick = [this] { cancelButtonClicked(); };
}

VantikAlertComponent::~VantikAlertComponent() = default;

void VantikAlertComponent::setMessage (const juce::String& message)
{
    titleText_.setText (message, juce::dontSendNotification);
}

void VantikAlertComponent::show (int numButtons, int alertIconType)
{
    if (numButtons != 1 && numButtons != 2)
        return;

    // When the hand-over refuses, the panel keeps its old icon and layout and stays hidden.
    if (! modal.show (*this, parentIsModal))
        return;

    if (alertIconType != iconType)
    {
        iconType = alertIconType;
        iconImage = vantik::overlay::alertIcon (iconType);
    }

    titleText_.setBounds (32, 136, 261, 181);

    if (numButtons == 2)
    {
        // With two buttons OK spans x 16 to 148 and CANCEL 179 to 311; alone, OK spans 97 to 229.
        okButton.setBounds (16, 328, 132, 51);
        cancelButton.setBounds (179, 328, 132, 51);
        cancelButton.setVisible (true);
    }
    else
    {
        okButton.setBounds (97, 328, 132, 51);
        cancelButton.setVisible (false);
    }

    setVisible (true);
    repaint();
}

void VantikAlertComponent::hide()
{
    modal.hide (*this);
}

void VantikAlertComponent::okButtonClicked()     { hide(); }
void VantikAlertComponent::cancelButtonClicked() { hide(); }

void VantikAlertComponent::setParentIsModal (bool isModal)
{
    parentIsModal = isModal;
}

bool VantikAlertComponent::canModalEventBeSentToComponent (const juce::Component* target)
{
    return vantik::overlay::isInAnotherWindow (*this, target);
}

void VantikAlertComponent::paint (juce::Graphics& g)
{
    g.drawImageAt (backgroundImage, 0, 0);
    // The icon is centred across the card: a card 326 wide and an icon 60 wide give x = 163 - 30 =
    // 133.
    const int x = juce::roundToInt ((float) getWidth() * 0.5f) - iconImage.getWidth() / 2;
    g.drawImageAt (iconImage, x, 12);
}
