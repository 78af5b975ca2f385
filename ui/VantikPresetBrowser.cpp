#include "VantikPresetBrowser.h"

#include "Folders.h"
#include "PluginIdentity.h"
#include "PluginProcessor.h"
#include "VantikOverlay.h"
#include "VantikPresetMenu.h"

VantikPresetBrowser::VantikPresetBrowser (const juce::String& componentName, const juce::String& title,
                                          const juce::File& folder, const juce::String& pattern,
                                          TorvaneXR7114AudioProcessor* processorToUse, VantikPresetMenu* presetMenuToUse)
    : VantikFileBrowser (componentName, title, folder, pattern, 5, 1, 5),
      presetMenu (presetMenuToUse),
      processor (processorToUse),
      overwriteComponent_ ("overwriteComponent_", processorToUse, presetMenuToUse)
{
    addChildComponent (overwriteComponent_);
    overwriteComponent_.setParentIsModal (true);
    overwriteComponent_.setErrorAlert (&alertComponent_);

    addChildComponent (alertComponent_);
    alertComponent_.setBounds (0, 0, 325, 500);
    alertComponent_.setParentIsModal (true);

    if (auto* browser = getFileBrowser())
        browser->getDisplayComponent()->directoryContentsList.setIgnoresHiddenFiles (false);
}

VantikPresetBrowser::~VantikPresetBrowser() = default;

void VantikPresetBrowser::show()
{
    // The browser opens where SAVE can work: in the presets folder, unless
    // the user left it in one of its sub-folders. The folder may not have
    // existed when the browser was built.
    if (auto* browser = getFileBrowser(); browser != nullptr && ! torvane::isInsidePresetsFolder (browser->getRoot()))
        browser->setRoot (torvane::presetsFolder());

    // The sound to save is the one playing now; a program or channel change
    // or a restored state while the browser is open (from the host) does not
    // change it.
    if (processor != nullptr)
        toSave = PresetToSave::of (*processor, ProgramChannel::current (*processor));

    VantikFileBrowser::show();
}

namespace
{
    bool namesFit (const juce::String& presetPath)
    {
        for (const auto& name : juce::StringArray::fromTokens (presetPath, juce::File::getSeparatorString(), {}))
            if (name.getNumBytesAsUTF8() > (size_t) VantikPresetBrowser::maxNameBytes)
                return false;
        return true;
    }
}

juce::File VantikPresetBrowser::getSaveTarget() const
{
    auto* browser = getFileBrowser();
    if (browser == nullptr || presetMenu == nullptr)
        return {};

    // An empty name names the current folder, and a folder's name opens it.
    const auto typed = getTypedFile();
    if (typed.isDirectory())
        return {};

    auto path = typed.getFullPathName();
    if (! path.endsWith (torvane::presetFileExtension))
        path << torvane::presetFileExtension;

    // A folder of that name is never written over. Whatever else the save
    // refuses, the menu's rule refuses (a way below a file or through a link
    // to nothing included).
    const juce::File file (path);
    const auto presetPath = presetMenu->listedPathOf (file);
    return presetPath.isNotEmpty() && namesFit (presetPath) && ! file.isDirectory() ? file : juce::File();
}

void VantikPresetBrowser::timerCallback()
{
    auto* browser = getFileBrowser();
    if (browser == nullptr)
        return;

    vantik::overlay::setUsable (*okButton, getSaveTarget() != juce::File());
    // A new folder is made in the current folder, so that is what must lie
    // inside.
    vantik::overlay::setUsable (*newFolderButton, torvane::isInsidePresetsFolder (browser->getRoot()));
}

void VantikPresetBrowser::saveSelectedPreset()
{
    if (presetMenu == nullptr || processor == nullptr)
        return;

    const auto file = getSaveTarget();
    if (file == juce::File())
        return;

    if (file.existsAsFile())
    {
        overwriteComponent_.setBounds (0, 0, 325, 500);
        overwriteComponent_.askToOverwrite (file, toSave);
    }
    else if (presetMenu->savePreset (*processor, file, toSave))
    {
        getFileBrowser()->refresh();
        hide();
    }
    else
    {
        VantikOverwriteComponent::showSaveFailed (alertComponent_, file);
    }
}

void VantikPresetBrowser::okButtonClicked()
{
    saveSelectedPreset();
    if (processor != nullptr)
        processor->updateHostDisplay();
}

void VantikPresetBrowser::cancelButtonClicked()
{
    hide();
}

void VantikPresetBrowser::newFolderButtonClicked()
{
    if (auto* browser = getFileBrowser(); browser != nullptr && torvane::isInsidePresetsFolder (browser->getRoot()))
        VantikFileBrowser::newFolderButtonClicked();
}
