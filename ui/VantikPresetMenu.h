#pragma once

#include "VantikOptionMenuTree.h"

#include "Folders.h"

#include <memory>
#include <optional>

class TorvaneXR7114AudioProcessor;

// One channel of one program: what a save writes.
struct ProgramChannel
{
    int program = 0;
    int channel = 0;

    // The program and channel playing now.
    static ProgramChannel current (TorvaneXR7114AudioProcessor& processor);
    bool operator== (const ProgramChannel& other) const noexcept { return program == other.program && channel == other.channel; }
};

// What a save writes, taken when the save is asked for: a program's channel,
// its sound then and the preset path it had then. Whatever the host does to
// that channel until the save is confirmed (a restored state, say), the sound
// asked for is the one written.
struct PresetToSave
{
    ProgramChannel source;
    std::shared_ptr<const juce::XmlElement> preset;   // the channel's preset document
    juce::String presetPath;                          // the channel's preset path

    static PresetToSave of (TorvaneXR7114AudioProcessor& processor, ProgramChannel source);
};

// The editor's preset menu: the option-menu tree over the presets folder, which
// loads and saves presets through the processor and shows a "*" behind the
// name when the sound no longer matches the preset file.
//
// Item paths are stored preset paths, resolved by the plug-in's one rule for
// them (torvane::resolvePresetPath). Preset files are read only through the
// processor's checked reader: regular files inside the presets folder, within
// its size bound. A preset that did not load is never shown clean.
class VantikPresetMenu : public VantikOptionMenuTree
{
public:
    // With a processor, a choice from the menu is compared with the
    // processor's current preset: any other file is loaded, even one that
    // shows the same name.
    explicit VantikPresetMenu (const juce::String& componentName, TorvaneXR7114AudioProcessor* processor = nullptr);

    // Adds the marker unless it is shown already.
    void markModified();
    // Marks the name when the current item's file does not read as a preset
    // or differs from the current values; never clears the marker.
    void checkModified (TorvaneXR7114AudioProcessor* processor);
    // Loads a preset file (relative to the root or a full path) into the
    // current program's active channel: 0 nothing loaded, 1 loaded, 2 made for
    // another product, 4 made by a newer version (loaded). Changes neither
    // the current item nor the name, except that a file which did not load
    // gets the marker, now and whenever its name is shown, until it loads or
    // is saved over.
    int loadPreset (TorvaneXR7114AudioProcessor* processor, const juce::String& path);
    // Writes the current program's active channel to the preset file a
    // stored path names, as savePreset below.
    bool savePreset (TorvaneXR7114AudioProcessor* processor, const juce::String& path);
    // Writes the sound asked for to a preset file. Written: the file becomes
    // the preset path of the channel it came from, unless that channel has
    // been given another preset since (it keeps its own name), and, when that
    // channel is still the one playing, the current item, shown without the
    // marker. Not written (a file this menu would not list, a folder, or a
    // failed write): nothing changes, and false.
    bool savePreset (TorvaneXR7114AudioProcessor& processor, const juce::File& file, const PresetToSave& toSave);
    // The stored path under which this menu lists a file at this place (or
    // would list it, once written): empty when it would not list it. The file
    // must be one that a stored path names exactly, whose path a channel can
    // record, no deeper in folders than the menu shows and behind no folder
    // link (the menu enters none). The save browser's SAVE and every save
    // follow this rule.
    juce::String listedPathOf (const juce::File& file) const;
    // Sets the flag alone; the text is not touched.
    void setModified (bool isModified) { modified = isModified; }

protected:
    juce::File fileForPath (const juce::String& path) const override;
    juce::File currentItemFile() const override;
    // What is listed loads: only files and folders that a stored preset path
    // names exactly (torvane::PresetsFolder::presetPathOf: no step made only
    // of dots and spaces, no "\" in a name where it is a name character,
    // nothing that resolves outside the folder), and only files whose path a
    // channel can record as its preset: any other could be loaded under no
    // name, and stepping would stick on it. The presets folder is looked up
    // once per scan, and only links cost a look at the file system.
    void scanStarting() override;
    bool isItemFile (const juce::File& file, bool isLink) const override;
    bool isItemFolder (const juce::File& folder) const override;
    // A file of the tree shows clean when it loaded (or has not been tried);
    // any other name shows with the marker.
    void showItemName (const juce::String& name, bool inTree) override;

private:
    bool didNotLoad (const juce::File& file) const;

    std::optional<torvane::PresetsFolder> scanFolder;   // the presets folder, as the running scan found it
    TorvaneXR7114AudioProcessor* followed = nullptr;   // whose current preset a choice is compared with
    bool modified = false;
    std::unique_ptr<juce::XmlElement> presetXml;   // the preset file read last
    juce::Array<juce::File> notLoaded;             // files whose last load failed

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantikPresetMenu)
};
