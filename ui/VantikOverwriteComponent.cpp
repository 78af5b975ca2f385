/*
 * A confirmation panel that asks before a preset file is overwritten, then saves it.
 * askToOverwrite records the file and what to save, by default the processor's current channel,
 * and shows the question. OK writes through the preset menu only when the file lies inside the
 * presets folder, then hides the panel, and on failure puts the failure message in the error alert
 * when one is set. The second variant also hides the file browser it sits in, but only after a
 * successful write.
 */
#include "VantikOverwriteComponent.h"

#include "Folders.h"
#include "PluginProcessor.h"
#include "VantikFileBrowser.h"

namespace
{
    // The name a message gives a preset file: its path relative to the
    // presets folder, or its file name when it lies elsewhere.
    juce::String shownName (const juce::File& file)
    {
        const auto folder = torvane::presetsFolder();
        // A file inside the folder shows as a relative path such as a subfolder and file name;
        // anything else shows by file name alone.
        return file.isAChildOf (folder) ? file.getRelativePathFrom (folder) : file.getFileName();
    }
}

VantikOverwriteComponent::VantikOverwriteComponent (const juce::String& componentName,
                                                    TorvaneXR7114AudioProcessor* processorToUse,
                                                    VantikPresetMenu* presetMenuToUse)
    : VantikAlertComponent (componentName),
      processor (processorToUse),
      presetMenu (presetMenuToUse)
{
    // The panel starts with an empty message until a question is asked.
    setMessage ({});
}

VantikOverwriteComponent::~VantikOverwriteComponent() = default;

juce::String VantikOverwriteComponent::overwriteQuestion (const juce::File& file)
{
    return "Are you sure you want to overwrite this preset?\n\n\"" + shownName (file) + "\"";
}

juce::String VantikOverwriteComponent::saveFailedMessage (const juce::File& file)
{
    return "Couldn't save the preset!\n\n\"" + shownName (file) + "\"";
}

void VantikOverwriteComponent::showSaveFailed (VantikAlertComponent& alert, const juce::File& file)
{
    alert.setMessage (saveFailedMessage (file));
    alert.show (1, 4);
}

void VantikOverwriteComponent::askToOverwrite (const juce::File& file)
{
    if (processor != nullptr)
        askToOverwrite (file, PresetToSave::of (*processor, ProgramChannel::current (*processor)));
}

void VantikOverwriteComponent::askToOverwrite (const juce::File& file, const PresetToSave& presetToSave)
{
    presetFile = file;
    toSave = presetToSave;
    setMessage (overwriteQuestion (file));
    show (2, 1);
}

bool VantikOverwriteComponent::overwriteAndHide()
{
    bool written = false;
    // A missing menu or processor, or a file outside the presets folder, leaves written false and
    // so ends in the failure message.
    if (presetMenu != nullptr && processor != nullptr && torvane::isInsidePresetsFolder (presetFile))
    {
        written = presetMenu->savePreset (*processor, presetFile, toSave);
        processor->updateHostDisplay();
    }
    // The panel hides whether or not the write succeeded.
    hide();

    if (! written && errorAlert != nullptr)
        showSaveFailed (*errorAlert, presetFile);
    return written;
}

void VantikOverwriteComponent::okButtonClicked()
{
    overwriteAndHide();
}

void VantikOverwriteComponent::cancelButtonClicked()
{
    hide();
}

void VantikOverwriteComponent2::okButtonClicked()
{
    // On a failed write the enclosing browser stays open.
    if (! overwriteAndHide())
        return;

    if (auto* browser = dynamic_cast<VantikFileBrowser*> (getParentComponent()))
        browser->hide();
}
