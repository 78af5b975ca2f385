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

bool VantikPresetMenu::isItemFile (const juce::File& file) const
{
    const auto path = relativePathOf (file.getFullPathName());
    return TorvaneXR7114AudioProcessor::ProgramSlot::canStorePresetPath (path) && fileForPath (path) != juce::File();
}

bool VantikPresetMenu::isItemFolder (const juce::File& folder) const
{
    return fileForPath (relativePathOf (folder.getFullPathName())) != juce::File();
}

// A path that resolves to no preset file (a link out of the folder, say) never
// loads either.
bool VantikPresetMenu::didNotLoad (const juce::File& file) const
{
    return file == juce::File() || notLoaded.contains (file);
}

// Every way the tree shows a name (a path set, an item selected or chosen from
// the menu) decides the marker: clean for a file of the tree that did not fail
// to load, marked otherwise.
void VantikPresetMenu::showItemName (const juce::String& name, bool inTree)
{
    modified = ! inTree || didNotLoad (fileForPath (getCurrentItemPath()));
    setText (modified ? name + "*" : name, juce::dontSendNotification);
}

void VantikPresetMenu::markModified()
{
    if (! modified)
    {
        setText (getText() + "*", juce::dontSendNotification);
        modified = true;
    }
}

// A file that does not read as a preset (it does not parse, or the reader
// refuses it) cannot hold the sound that is playing.
void VantikPresetMenu::checkModified (TorvaneXR7114AudioProcessor* processor)
{
    const auto path = getCurrentItemPath();
    if (processor == nullptr || path.isEmpty())
        return;

    const auto file = fileForPath (path);
    if (! file.existsAsFile())
        return;

    presetXml = TorvaneXR7114AudioProcessor::readPatchFile (file);
    if (presetXml == nullptr || processor->presetDiffersFromCurrent (presetXml.get()))
        markModified();
}

int VantikPresetMenu::loadPreset (TorvaneXR7114AudioProcessor* processor, const juce::String& path)
{
    if (processor == nullptr || path.isEmpty())
        return 0;

    const auto file = fileForPath (path);
    int result = 0;
    if (file.existsAsFile())
    {
        presetXml = TorvaneXR7114AudioProcessor::readPatchFile (file);
        result = processor->readStateOrPresetXml (presetXml.get(), true);
    }

    // Results 0 and 2 applied nothing: the sound is not this preset's.
    if (result == 1 || result == 4)
    {
        notLoaded.removeFirstMatchingValue (file);
    }
    else
    {
        if (file != juce::File())
            notLoaded.addIfNotAlreadyThere (file);
        if (fileForPath (getCurrentItemPath()) == file)
            markModified();
    }
    return result;
}

bool VantikPresetMenu::savePreset (TorvaneXR7114AudioProcessor* processor, const juce::String& path)
{
    return processor != nullptr && savePreset (*processor, fileForPath (path), ProgramChannel::current (*processor));
}

// A file whose path the channel could not record is not written either: it
// would be a preset that nothing names.
bool VantikPresetMenu::savePreset (TorvaneXR7114AudioProcessor& processor, const juce::File& file, ProgramChannel target)
{
    const auto resolved = fileForPath (file.getFullPathName());
    const auto path = relativePathOf (resolved.getFullPathName());
    if (! TorvaneXR7114AudioProcessor::ProgramSlot::canStorePresetPath (path)
        || ! processor.savePresetFile (resolved, target.program, target.channel))
        return false;

    notLoaded.removeFirstMatchingValue (resolved);
    processor.getProgramSlot (target.program).setPresetPath (target.channel, path);

    // The label names the preset playing, which this is only if the program
    // and channel saved are still the current ones.
    if (target == ProgramChannel::current (processor))
        setCurrentItemPath (path);
    return true;
}
