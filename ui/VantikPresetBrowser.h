#pragma once

#include "VantikFileBrowser.h"
#include "VantikOverwriteComponent.h"

// The save browser: a file browser in save mode that writes the sound of the
// program and channel playing when it opened as a preset file inside the
// presets folder, ".txrp" appended to a name that does not end in it. An
// existing preset is written only after the nested prompt's OK. SAVE is
// enabled only for a file inside the presets folder that is not a folder, and
// New Folder only while the current folder is inside it, judged on resolved
// paths (".." removed, links followed). A write that fails keeps the browser
// open and says so in its alert.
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
    // cannot act (no valid name, outside the presets folder, or a folder).
    juce::File getSaveTarget() const;

    VantikOverwriteComponent2& getOverwriteComponent() noexcept { return overwriteComponent_; }
    VantikAlertComponent& getAlert() noexcept { return alertComponent_; }

private:
    VantikPresetMenu* presetMenu = nullptr;
    TorvaneXR7114AudioProcessor* processor = nullptr;
    ProgramChannel target;   // what SAVE writes: fixed when the browser opens
    VantikOverwriteComponent2 overwriteComponent_;
    VantikAlertComponent alertComponent_ { "alertComponent_" };   // above everything else

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantikPresetBrowser)
};
