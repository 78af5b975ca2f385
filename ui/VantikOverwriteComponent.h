#pragma once

#include "VantikAlertComponent.h"

class TorvaneXR7114AudioProcessor;
class VantikPresetMenu;

// Asks before an existing preset file is overwritten; OK writes the current
// sound over it through the preset menu and hides, CANCEL only hides. Only a
// file inside the presets folder is ever written.
class VantikOverwriteComponent : public VantikAlertComponent
{
public:
    VantikOverwriteComponent (const juce::String& componentName, TorvaneXR7114AudioProcessor* processor,
                              VantikPresetMenu* presetMenu);
    ~VantikOverwriteComponent() override;

    // The file OK writes over; set before showing.
    void setPresetFile (const juce::File& file) { presetFile = file; }
    const juce::File& getPresetFile() const noexcept { return presetFile; }

    // Sets the file, the question naming it relative to the presets folder,
    // and shows OK and CANCEL with the warning icon.
    void askToOverwrite (const juce::File& file);
    // The question for a file: "Are you sure you want to overwrite this
    // preset?", a blank line and the file's path relative to the presets
    // folder in double quotes.
    static juce::String overwriteQuestion (const juce::File& file);

    void okButtonClicked() override;
    void cancelButtonClicked() override;

protected:
    juce::File presetFile;
    TorvaneXR7114AudioProcessor* processor = nullptr;
    VantikPresetMenu* presetMenu = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantikOverwriteComponent)
};

// The prompt nested in the save browser: after writing it also closes the
// browser.
class VantikOverwriteComponent2 : public VantikOverwriteComponent
{
public:
    using VantikOverwriteComponent::VantikOverwriteComponent;

    void okButtonClicked() override;
};
