#pragma once

#include <juce_core/juce_core.h>

// The editor's files outside the presets it loads and saves: the small
// settings file that remembers whether the first factory preset set was
// copied, and the copy of the factory presets into the user's presets folder.
// The folders come from Folders.h, so tests point them at temporary folders.
namespace torvane
{
    // The "v100Copied" flag of a settings file: the "v100Copied" attribute of
    // the root's first "PresetProperties" child (tag compared ignoring case,
    // the root's own tag ignored), true when its value's first non-blank
    // character is 1, t, T, y or Y. The file is read with the same checks as
    // a preset file (torvane::readXmlFile: a regular file within the size
    // bound, strict UTF-8, bounded structure, no document type). A missing
    // or refused file, one that does not parse, a missing child or a missing
    // attribute give `current` back, at once.
    bool readFactoryPresetsCopied (const juce::File& settings, bool current);

    // Writes the settings file, creating its folders, through a temporary
    // file that then replaces it (a link in its place included): root
    // "vantikPluginProperty" with one "PresetProperties" child whose
    // "v100Copied" is "true" or "false", in JUCE's default XML text format
    // (UTF-8 declaration, CR LF line ends). False when it could not be written.
    bool writeSettingsFile (const juce::File& settings, bool factoryPresetsCopied);

    // Copies a folder tree into the presets folder or a folder inside it,
    // creating the folders it needs, and writes nowhere else; every entry
    // keeps its name, literally ("~Init.txrp" included). Links are skipped:
    // one in the source is not followed, and one in the target is neither
    // replaced nor written through. So is any file that the preset reader
    // would not open (torvane::isReadableXmlFile: a pipe, a device, a file
    // above its size bound). A file that already exists in the target is
    // left as it is: the user may have changed or saved over a preset of the
    // same name since an earlier, partial copy. True when every file and
    // folder of the source, skipped ones aside, is in the target afterwards
    // or has a link of the user's in its place; stops at the first file or
    // folder that cannot be made.
    bool copyPresetSet (const juce::File& source, const juce::File& target);

    // The one-time factory-preset copy. Until a copy of the first set has
    // succeeded (alreadyCopied false) the first set, when installed, is copied
    // into the presets folder; the result is the new flag. When that did not
    // happen or failed and the presets folder does not exist yet, the
    // fallback set is copied instead, and the flag stays false.
    bool copyFactoryPresets (bool alreadyCopied);
}
