#pragma once

#include "LookAndFeel_VantikJ5.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>

class TorvaneXR7114AudioProcessor;
class VantikPresetMenu;
class VantikImage;
class VantikKnob;
class Vantik2StateButton;
class Vantik2StateKickButton;
class Vantik4StateButton3PDT;
class VantikSplashScreen;
class VantikPresetBrowser;
class VantikOverwriteComponent;
class VantikAlertComponent;

// The plug-in's window: a fixed 325 x 500 background with 29 children laid
// over it (knobs and buttons for the host parameters, click areas over the
// artwork, the input meter, the preset menu and its buttons, and four hidden
// full-window panels: about, save browser, overwrite prompt and alert).
//
// The controls talk to the processor one way: a callback writes a host
// parameter (the host and the processor's listener hear of it) or calls a
// processor or preset-menu operation. The way back is polled: a 50 ms timer
// reads the processor's change flags, values, current program and meters and
// sets the controls without notification, so a refresh never runs a callback.
// Opening and closing the window change no parameter.
//
// Everything runs on the message thread. Menus are shown asynchronously;
// nothing here runs a nested message loop.
class TorvaneXR7114AudioProcessorEditor : public juce::AudioProcessorEditor,
                                          public juce::Timer
{
public:
    explicit TorvaneXR7114AudioProcessorEditor (TorvaneXR7114AudioProcessor&);
    ~TorvaneXR7114AudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // Every 50 ms: meters on every tick; the controls, the A/B button and the
    // preset name when the processor's change flags say so.
    void timerCallback() override;

    //==============================================================================
    // The option menu behind the file button, and the files it works on.

    // Shows the option menu; the chosen item is acted on when it closes.
    void fileButtonClicked();
    // 1 "Save Preset", 2 "Save Preset As...", 3 "Go to Preset Folder...",
    // 4 "User Manual", 5 "Vantik Website"; anything else does nothing.
    void handleOptionMenuResult (int itemId);
    // Creates the user presets folder when it does not exist yet.
    void createPresetFolder();
    // The one-time copy of the factory presets into the presets folder.
    void copyFactoryPresets();
    // Read when the window opens, written every time it closes.
    void loadSettings();
    void saveSettings();

    // Open a file or folder in the system's application for it, and a web
    // address in the default browser. Tests replace them to see what would
    // be opened.
    std::function<void (const juce::File&)> openFile;
    std::function<void (const juce::URL&)> openUrl;

    // How often the preset name has been pushed to the preset menu, for tests.
    int getPresetNamePushCount() const noexcept { return presetNamePushCount; }

private:
    void buildChildren();

    // Callbacks of the controls.
    void writeKnobValue (int parameterIndex, const VantikKnob& knob);
    void overdriveTypeKnobValueChanged();
    void typeShortcutButtonClicked (int typeIndex);
    void oversamplingButtonClicked (int oversamplingIndex);
    void bypassButtonClicked();
    void presetDecButtonClicked();
    void presetIncButtonClicked();
    void presetMenuTextChanged();
    void abButtonClicked();
    void abCopyButtonClicked();
    void aboutShowButtonClicked();

    // Timer parts.
    void refreshControls();
    void refreshChannel();
    void pushPresetName();
    void showCopyFace (bool channelB);

    void writeChoice (int parameterIndex, int index);

    // What the controls show: a host parameter's current value, and a choice
    // parameter's index (its value to the nearest index; 0 for any other).
    float parameterValue (int parameterIndex) const;
    int choiceIndex (int parameterIndex) const;

    // One look-and-feel for every editor of the process: the default while
    // any editor is open, cleared when the last one closes, so a window that
    // stays open keeps its look when another one closes.
    juce::SharedResourcePointer<LookAndFeel_VantikJ5> editorLookAndFeel;

    TorvaneXR7114AudioProcessor& audioProcessor;
    bool v100Copied = false;
    juce::Image backgroundImage;
    bool presetNameRetryPending = false;
    int presetNameRetryCount = 0;
    int presetNamePushCount = 0;

    // The children, in z-order (bottom to top) as added; destroyed before
    // presetMenu_, which the panels point to.
    std::unique_ptr<Vantik2StateKickButton> fileButton_;
    std::unique_ptr<Vantik2StateKickButton> presetDecButton_;
    std::unique_ptr<Vantik2StateKickButton> presetIncButton_;
    std::unique_ptr<VantikPresetMenu> presetMenu_;
    std::unique_ptr<VantikImage> inputMeter_;
    std::unique_ptr<VantikImage> inputPeak_;
    std::unique_ptr<Vantik2StateButton> abButton_;
    std::unique_ptr<Vantik2StateKickButton> abCopyButton_;
    std::unique_ptr<Vantik4StateButton3PDT> bypassButton_;
    std::unique_ptr<VantikKnob> inputVolKnob_;
    std::unique_ptr<VantikKnob> overdriveKnob_;
    std::unique_ptr<VantikKnob> toneKnob_;
    std::unique_ptr<VantikKnob> levelKnob_;
    std::unique_ptr<VantikKnob> dryWetKnob_;
    std::unique_ptr<VantikKnob> overdriveTypeKnob_;
    std::array<std::unique_ptr<Vantik2StateKickButton>, 5> typeShortcutButtons_;
    std::array<std::unique_ptr<Vantik2StateButton>, 4> oversamplingButtons_;
    std::unique_ptr<VantikPresetBrowser> savePresetBrowser_;
    std::unique_ptr<VantikOverwriteComponent> overwritePresetComponent_;
    std::unique_ptr<VantikAlertComponent> alert_;
    std::unique_ptr<Vantik2StateKickButton> aboutShowButton_;
    std::unique_ptr<VantikSplashScreen> aboutContainer_;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorvaneXR7114AudioProcessorEditor)
};
