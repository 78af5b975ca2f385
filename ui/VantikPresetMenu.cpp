#include "VantikPresetMenu.h"

#include "Folders.h"
#include "PluginProcessor.h"

ProgramChannel ProgramChannel::current (TorvaneXR7114AudioProcessor& processor)
{
    const int program = processor.getCurrentProgram();
    return { program, TorvaneXR7114AudioProcessor::safeChannel (processor.getProgramSlot (program).activeChannel.load()) };
}

VantikPresetMenu::VantikPresetMenu (const juce::String& componentName, TorvaneXR7114AudioProcessor* processorToFollow)
    : VantikOptionMenuTree (componentName),
      followed (processorToFollow)
{
}

juce::File VantikPresetMenu::fileForPath (const juce::String& path) const
{
    return torvane::resolvePresetPath (path);
}

juce::File VantikPresetMenu::currentItemFile() const
{
    return followed != nullptr ? fileForPath (followed->getCurrentPresetPath()) : VantikOptionMenuTree::currentItemFile();
}

// Every way the tree shows a name (a path set, an item selected or chosen from
// the menu) decides the marker: clean for a file of the tree, marked otherwise.
void VantikPresetMenu::showItemName (const juce::String& name, bool inTree)
{
    modified = ! inTree;
    setText (inTree ? name : name + "*", juce::dontSendNotification);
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

bool VantikPresetMenu::savePreset (TorvaneXR7114AudioProcessor* processor, const juce::String& path)
{
    return processor != nullptr && savePreset (*processor, fileForPath (path), ProgramChannel::current (*processor));
}

bool VantikPresetMenu::savePreset (TorvaneXR7114AudioProcessor& processor, const juce::File& file, ProgramChannel target)
{
    const auto resolved = fileForPath (file.getFullPathName());
    if (! processor.savePresetFile (resolved, target.program, target.channel))
        return false;

    const auto path = relativePathOf (resolved.getFullPathName());
    processor.getProgramSlot (target.program).setPresetPath (target.channel, path);

    // The label names the preset playing, which this is only if the program
    // and channel saved are still the current ones.
    if (target == ProgramChannel::current (processor))
        setCurrentItemPath (path);
    return true;
}
