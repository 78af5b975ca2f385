#include "VantikPresetMenu.h"

#include "PluginProcessor.h"

VantikPresetMenu::VantikPresetMenu (const juce::String& componentName)
    : VantikOptionMenuTree (componentName)
{
}

// Every way the tree shows a name (a path set, an item selected or chosen from
// the menu) decides the marker: clean for a file of the tree, marked otherwise.
void VantikPresetMenu::showItemName (const juce::String& name, bool inTree, juce::NotificationType notification)
{
    modified = ! inTree;
    setText (inTree ? name : name + "*", notification);
}

void VantikPresetMenu::markModified()
{
    if (! modified)
    {
        setText (getText() + "*", juce::dontSendNotification);
        modified = true;
    }
}

void VantikPresetMenu::checkModified (TorvaneXR7114AudioProcessor* processor)
{
    const auto path = getCurrentItemPath();
    if (processor == nullptr || path.isEmpty())
        return;

    const auto file = fileForPath (path);
    if (! file.existsAsFile())
        return;

    presetXml = TorvaneXR7114AudioProcessor::readPatchFile (file);
    if (processor->presetDiffersFromCurrent (presetXml.get()))
        markModified();
}

int VantikPresetMenu::loadPreset (TorvaneXR7114AudioProcessor* processor, const juce::String& path)
{
    if (processor == nullptr || path.isEmpty())
        return 0;

    const auto file = fileForPath (path);
    if (! file.existsAsFile())
        return 0;

    presetXml = TorvaneXR7114AudioProcessor::readPatchFile (file);
    return processor->readStateOrPresetXml (presetXml.get(), true);
}

// A write that fails leaves the file missing (the name shows the marker as a
// path outside the tree) or leaves an older file in place, whose values are
// not the current ones: the marker is shown in both cases.
void VantikPresetMenu::savePreset (TorvaneXR7114AudioProcessor* processor, const juce::String& path)
{
    if (processor == nullptr)
        return;

    const auto file = fileForPath (path);
    const bool written = processor->savePresetFile (file);

    setCurrentItemPath (relativePathOf (file.getFullPathName()));
    if (! written)
        markModified();
}

void VantikPresetMenu::savePresetAsCurrent (TorvaneXR7114AudioProcessor& processor, const juce::File& file)
{
    savePreset (&processor, file.getFullPathName());
    processor.setCurrentPresetPath (getCurrentItemPath());
}
