#include "VantikOverwriteComponent.h"

#include "Folders.h"
#include "PluginProcessor.h"
#include "VantikFileBrowser.h"
#include "VantikPresetMenu.h"

VantikOverwriteComponent::VantikOverwriteComponent (const juce::String& componentName,
                                                    TorvaneXR7114AudioProcessor* processorToUse,
                                                    VantikPresetMenu* presetMenuToUse)
    : VantikAlertComponent (componentName),
      processor (processorToUse),
      presetMenu (presetMenuToUse)
{
    setMessage ({});
}

VantikOverwriteComponent::~VantikOverwriteComponent() = default;

juce::String VantikOverwriteComponent::overwriteQuestion (const juce::File& file)
{
    const auto folder = torvane::presetsFolder();
    const auto name = file.isAChildOf (folder) ? file.getRelativePathFrom (folder) : file.getFileName();
    return "Are you sure you want to overwrite this preset?\n\n\"" + name + "\"";
}

void VantikOverwriteComponent::askToOverwrite (const juce::File& file)
{
    presetFile = file;
    setMessage (overwriteQuestion (file));
    show (2, 1);
}

void VantikOverwriteComponent::okButtonClicked()
{
    if (presetMenu != nullptr && processor != nullptr && torvane::isInsidePresetsFolder (presetFile))
    {
        presetMenu->savePresetAsCurrent (*processor, presetFile);
        processor->updateHostDisplay();
    }
    hide();
}

void VantikOverwriteComponent::cancelButtonClicked()
{
    hide();
}

void VantikOverwriteComponent2::okButtonClicked()
{
    VantikOverwriteComponent::okButtonClicked();

    if (auto* browser = dynamic_cast<VantikFileBrowser*> (getParentComponent()))
        browser->hide();
}
