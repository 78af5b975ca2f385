#pragma once

#include <juce_core/juce_core.h>

// Where the plug-in keeps its files, and the one rule for what lies inside the
// user's presets folder. Every read and write of a preset file (processor,
// preset menu, save browser, option menu) goes through this rule.
namespace torvane
{
    // The user's Documents folder and the common application-data folder, as
    // the system gives them, unless redirected.
    juce::File userDocumentsFolder();
    juce::File commonApplicationDataFolder();

    // Points both special folders elsewhere (tests use temporary folders);
    // an empty File gives the system's folder back.
    void redirectSpecialFolders (const juce::File& documents, const juce::File& commonApplicationData);

    // Documents / "Vantik" / "Presets" / "TorvaneXR7114".
    juce::File presetsFolder();

    // Documents / "Vantik" / "Settings" / "TorvaneXR7114.setting": the
    // editor's settings file.
    juce::File settingsFile();

    // Common application data / "Vantik" / "Default Presets" / "TorvaneXR7114"
    // / "Ver.1.0.0" and / "All": the factory preset sets the editor copies
    // into the presets folder. Installed with the plug-in, only ever read.
    juce::File firstFactoryPresetSet();
    juce::File fallbackFactoryPresetSet();

    // Common application data / "Vantik" / "User Manuals" /
    // "TorvaneXR7114 Manual.pdf".
    juce::File userManualFile();

    // The entry of the given name in a folder: the folder's own path, a
    // separator and the name, literally. (getChildFile would take a name that
    // starts with '~' for a path in the home folder.)
    juce::File childOf (const juce::File& folder, const juce::String& name);

    // The folders that writing a file at this place has to make: those above
    // it that do not exist, innermost first, up to the nearest entry that
    // does. False, with none, when no file can be made there: that entry is
    // no folder (links followed), or a step on the way is a symbolic link
    // whose target is missing (a drive or share that is not mounted now).
    // Such a link does not "exist", yet no folder can be made in its place,
    // and whatever were made through it would appear wherever it points.
    bool foldersToMake (const juce::File& file, juce::Array<juce::File>& folders);

    // True when the file is the presets folder itself or lies below it, judged
    // on the resolved path: ".." steps removed and symbolic links followed, so
    // a sibling folder whose name merely starts like the presets folder's is
    // outside, and so is a link inside the folder that points out of it. A
    // link that points nowhere, or a path through one, counts as outside,
    // because writing through it would create its target wherever that is;
    // so does a path below a file (foldersToMake: no file can be made there).
    bool isInsidePresetsFolder (const juce::File& file);

    // The presets folder and the one rule for the preset paths that programs,
    // states and the preset menu store. A stored path is relative to the
    // folder, with either separator between folders (states written on
    // Windows use "\"), or a full path inside it. The folder is looked up
    // and resolved once, when this is made, so one object judges many paths
    // in a row (a scan of the whole folder) at the cost of text work alone
    // wherever no symbolic link is involved.
    class PresetsFolder
    {
    public:
        PresetsFolder();

        const juce::File& getFolder() const noexcept { return folder; }

        // The file a stored preset path names; an empty File for anything
        // that is not a file path inside the folder: the folder itself, a
        // step made only of dots and spaces ("..", or ". ." which Windows
        // reads as ".."), or a path that resolves outside (links followed).
        juce::File resolve (const juce::String& presetPath) const;

        // The stored path that names exactly this file: its path relative to
        // the folder. Empty when no stored path names it, because it lies
        // outside, or a step of it is made only of dots and spaces, or a name
        // holds "\" where that is a character of names (a stored path would
        // read it as a folder step and name another file).
        juce::String presetPathOf (const juce::File& file) const;

        // The same for an entry that a scan down from the folder met, with no
        // symbolic link on the way: judged on its path alone, without asking
        // the file system. A link (isLink) is judged in full.
        juce::String presetPathOfEntry (const juce::File& entry, bool isLink) const;

        // How many steps below the folder the resolved file lies: 0 for the
        // folder itself, -1 when it is not inside.
        int stepsBelow (const juce::File& file) const;

    private:
        juce::String relativePathOf (const juce::File& file) const;

        juce::File folder;
        juce::String resolvedFolder;
    };

    // PresetsFolder().resolve (presetPath).
    juce::File resolvePresetPath (const juce::String& presetPath);
}
