#include "VantikPresetMenu.h"

#include "Folders.h"
#include "PluginProcessor.h"

ProgramChannel ProgramChannel::current (TorvaneXR7114AudioProcessor& processor)
{
    const int program = processor.getCurrentProgram();
    return { program, TorvaneXR7114AudioProcessor::safeChannel (processor.getProgramSlot (program).activeChannel.load()) };
}

PresetToSave PresetToSave::of (TorvaneXR7114AudioProcessor& processor, ProgramChannel source)
{
    return { source, processor.createPresetXml (source.program, source.channel),
             processor.getProgramSlot (source.program).getPresetPath (source.channel) };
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

void VantikPresetMenu::scanStarting()
{
    scanFolder.emplace();
}

bool VantikPresetMenu::isItemFile (const juce::File& file, bool isLink) const
{
    const auto path = scanFolder->presetPathOfEntry (file, isLink);
    return path.isNotEmpty() && TorvaneXR7114AudioProcessor::ProgramSlot::canStorePresetPath (path);
}

bool VantikPresetMenu::isItemFolder (const juce::File& folder) const
{
    return scanFolder->presetPathOfEntry (folder, false).isNotEmpty();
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
    return processor != nullptr
           && savePreset (*processor, fileForPath (path), PresetToSave::of (*processor, ProgramChannel::current (*processor)));
}

// The scan's own rules: it goes no deeper than maxFolderDepth and enters no
// folder link (a link to a folder inside would list its presets twice, under
// two paths, and a loop of links would never end), so a file behind one is
// never listed.
juce::String VantikPresetMenu::listedPathOf (const juce::File& file) const
{
    const auto path = torvane::PresetsFolder().presetPathOf (file);
    const int folders = juce::StringArray::fromTokens (path, juce::File::getSeparatorString(), {}).size() - 1;
    if (! TorvaneXR7114AudioProcessor::ProgramSlot::canStorePresetPath (path) || folders > maxFolderDepth)
        return {};

    auto folder = file.getParentDirectory();
    for (int step = 0; step < folders; ++step, folder = folder.getParentDirectory())
        if (folder.isSymbolicLink())
            return {};
    return path;
}

// A file the menu would not list is not written either: it would be a preset
// that the plug-in cannot load again.
bool VantikPresetMenu::savePreset (TorvaneXR7114AudioProcessor& processor, const juce::File& file, const PresetToSave& toSave)
{
    const auto path = listedPathOf (file);
    if (path.isEmpty() || toSave.preset == nullptr || ! TorvaneXR7114AudioProcessor::savePresetFile (file, *toSave.preset))
        return false;

    notLoaded.removeFirstMatchingValue (file);

    // The channel takes the file's name unless it has been given another
    // preset since the save was asked for.
    auto& slot = processor.getProgramSlot (toSave.source.program);
    if (slot.getPresetPath (toSave.source.channel) == toSave.presetPath)
        slot.setPresetPath (toSave.source.channel, path);

    // The label names the preset playing, which this is only if the program
    // and channel saved are still the current ones.
    if (toSave.source == ProgramChannel::current (processor))
        setCurrentItemPath (processor.getCurrentPresetPath());
    return true;
}
