#pragma once

#include "VantikAlertComponent.h"
#include "VantikPresetMenu.h"

class TorvaneXR7114AudioProcessor;

// Asks before an existing preset file is overwritten; OK writes the sound the
// prompt was opened for over it through the preset menu and hides, CANCEL
// only hides. Only a file inside the presets folder is ever
// written. A write that fails hides the prompt and shows the error alert.
class VantikOverwriteComponent : public VantikAlertComponent
{
public:
    VantikOverwriteComponent (const juce::String& componentName, TorvaneXR7114AudioProcessor* processor,
                              VantikPresetMenu* presetMenu);
    ~VantikOverwriteComponent() override;

    // The file OK writes over; set before showing.
    void setPresetFile (const juce::File& file) { presetFile = file; }
    const juce::File& getPresetFile() const noexcept { return presetFile; }

    // The panel that tells of a write that failed (set once by the owner):
    // shown after the prompt has hidden, so it sits where the prompt was.
    void setErrorAlert (VantikAlertComponent* alert) noexcept { errorAlert = alert; }

    // Sets the file, what to write (by default the sound of the program and
    // channel playing now, taken now), the question naming the file relative
    // to the presets folder, and shows OK and CANCEL with the warning icon.
    void askToOverwrite (const juce::File& file);
    void askToOverwrite (const juce::File& file, const PresetToSave& presetToSave);
    // The question for a file: "Are you sure you want to overwrite this
    // preset?", a blank line and the file's path relative to the presets
    // folder in double quotes.
    static juce::String overwriteQuestion (const juce::File& file);
    // The error for a preset that could not be saved, in the same form:
    // "Couldn't save the preset!", a blank line and the quoted name.
    static juce::String saveFailedMessage (const juce::File& file);
    // Shows that error on an alert, with the error icon and OK alone.
    static void showSaveFailed (VantikAlertComponent& alert, const juce::File& file);

    void okButtonClicked() override;
    void cancelButtonClicked() override;

protected:
    // Writes the file, hides the prompt and, when the write failed, shows the
    // error alert; true when written.
    bool overwriteAndHide();

    juce::File presetFile;
    PresetToSave toSave;
    TorvaneXR7114AudioProcessor* processor = nullptr;
    VantikPresetMenu* presetMenu = nullptr;
    VantikAlertComponent* errorAlert = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantikOverwriteComponent)
};

// The prompt nested in the save browser: after writing it also closes the
// browser; after a failed write the browser stays open under the error.
class VantikOverwriteComponent2 : public VantikOverwriteComponent
{
public:
    using VantikOverwriteComponent::VantikOverwriteComponent;

    void okButtonClicked() override;
};
