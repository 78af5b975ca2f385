#pragma once

#include "VantikOptionMenuTree.h"

#include <memory>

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
    // Writes the current program's active channel to a preset file, as
    // savePreset below.
    bool savePreset (TorvaneXR7114AudioProcessor* processor, const juce::String& path);
    // Writes one program's channel to a preset file. Written: the file becomes
    // that channel's preset path and, when that channel is still the one
    // playing, the current item, shown without the marker. Not written
    // (outside the presets folder, a folder, a path the channel cannot
    // record, or a failed write): nothing changes, and false.
    bool savePreset (TorvaneXR7114AudioProcessor& processor, const juce::File& file, ProgramChannel target);
    // Sets the flag alone; the text is not touched.
    void setModified (bool isModified) { modified = isModified; }

protected:
    juce::File fileForPath (const juce::String& path) const override;
    juce::File currentItemFile() const override;
    // What is listed loads: only files and folders whose path the one rule
    // for stored preset paths accepts (no step made only of dots and spaces,
    // nothing that resolves outside the folder), and only files whose path a
    // channel can record as its preset: any other could be loaded under no
    // name, and stepping would stick on it.
    bool isItemFile (const juce::File& file) const override;
    bool isItemFolder (const juce::File& folder) const override;
    // A file of the tree shows clean when it loaded (or has not been tried);
    // any other name shows with the marker.
    void showItemName (const juce::String& name, bool inTree) override;

private:
    bool didNotLoad (const juce::File& file) const;

    TorvaneXR7114AudioProcessor* followed = nullptr;   // whose current preset a choice is compared with
    bool modified = false;
    std::unique_ptr<juce::XmlElement> presetXml;   // the preset file read last
    juce::Array<juce::File> notLoaded;             // files whose last load failed

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantikPresetMenu)
};
