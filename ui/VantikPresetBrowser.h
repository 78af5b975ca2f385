#pragma once

#include "VantikFileBrowser.h"
#include "VantikOverwriteComponent.h"

// The save browser: a file browser in save mode that writes the sound of the
// program and channel playing when it opened as a preset file inside the
// presets folder, ".txrp" appended to a name that does not end in it. A name
// typed is a child of the current folder, literally. An existing preset is
// written only after the nested prompt's OK. SAVE is enabled only where the
// save can succeed and the preset menu then lists the preset (its
// listedPathOf, which every save follows): a file that a stored preset path
// names exactly, not a folder, below no file, with names the file system
// takes, no deeper than the menu shows, behind no folder link and through no
// link to a folder that is not there. New Folder is enabled
// only while the current folder is inside the presets folder, judged on
// resolved paths (".." removed, links followed). The list shows hidden
// folders and presets, as the preset menu does. A write that fails keeps the
// browser open and says so in its alert.
class VantikPresetBrowser : public VantikFileBrowser
{
public:
    VantikPresetBrowser (const juce::String& componentName, const juce::String& title, const juce::File& folder,
                         const juce::String& wildcard, TorvaneXR7114AudioProcessor* processor,
                         VantikPresetMenu* presetMenu);
    ~VantikPresetBrowser() override;

    // Opens in the presets folder unless its current folder lies inside it,
    // for the program and channel playing now.
    void show() override;
    // SAVE: saves, then tells the host that the preset name changed.
    void okButtonClicked() override;
    void cancelButtonClicked() override;
    void newFolderButtonClicked() override;
    void timerCallback() override;

    // Writes a new preset and closes, or asks before overwriting one.
    void saveSelectedPreset();
    // The file SAVE writes for the name box as it is, or File() when SAVE
    // cannot act.
    juce::File getSaveTarget() const;

    // The longest name of a file or folder, in bytes of UTF-8, that the file
    // systems of Linux and macOS take.
    static constexpr int maxNameBytes = 255;

    VantikOverwriteComponent2& getOverwriteComponent() noexcept { return overwriteComponent_; }
    VantikAlertComponent& getAlert() noexcept { return alertComponent_; }

private:
    VantikPresetMenu* presetMenu = nullptr;
    TorvaneXR7114AudioProcessor* processor = nullptr;
    PresetToSave toSave;   // what SAVE writes: taken when the browser opens
    VantikOverwriteComponent2 overwriteComponent_;
    VantikAlertComponent alertComponent_ { "alertComponent_" };   // above everything else

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantikPresetBrowser)
};
