// The editor window: construction with its child table, painting, layout and
// destruction. Callbacks and the timer are in PluginEditorCallbacks.cpp, the
// option menu and the editor's files in PluginEditorFiles.cpp.

#include "PluginEditor.h"

#include "EditorLayout.h"
#include "EmbeddedImage.h"
#include "PluginProcessor.h"
#include "VantikAlertComponent.h"
#include "VantikButtons.h"
#include "VantikImage.h"
#include "VantikKnob.h"
#include "VantikOverwriteComponent.h"
#include "VantikPresetBrowser.h"
#include "VantikPresetMenu.h"
#include "VantikSplashScreen.h"

#include <BinaryData.h>

namespace
{
    namespace layout = artwork::layout;
    using Processor = TorvaneXR7114AudioProcessor;
    using vantik::embeddedImage;

    // Radio group shared by the four oversampling buttons, so that clicking one turns the others
    // off. Any other child given 40 would join that group.
    constexpr int oversamplingRadioGroup = 40;

    // The images of the four oversampling buttons, 1x to 8x.
    struct EmbeddedImage
    {
        // The pointer and byte count of one image in BinaryData, as embeddedImage takes them.
        const char* data;
        int size;
    };

    // Indexed like the oversampling buttons. Button i gets image i and the name from
    // layout::oversamplingTexts[i], and it starts on when the choice index is i. This order must
    // therefore match the parameter's choices.
    const EmbeddedImage oversamplingImages[] = {
        { BinaryData::oversampling1xButtonPng, BinaryData::oversampling1xButtonPngSize },
        { BinaryData::oversampling2xButtonPng, BinaryData::oversampling2xButtonPngSize },
        { BinaryData::oversampling4xButtonPng, BinaryData::oversampling4xButtonPngSize },
        { BinaryData::oversampling8xButtonPng, BinaryData::oversampling8xButtonPngSize },
    };
}

//==============================================================================
TorvaneXR7114AudioProcessorEditor::TorvaneXR7114AudioProcessorEditor (TorvaneXR7114AudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      audioProcessor (p)
{
    // Each editor installs the shared look-and-feel as the desktop default, so popup menus and
    // other windows that use the default get it too. The destructor removes it only when the last
    // editor goes.
    juce::Desktop::getInstance().setDefaultLookAndFeel (&editorLookAndFeel.get());

    // Opening files and links goes through these two stored callables, set here to the system
    // handlers, so what they do can be replaced after construction.
    openFile = [] (const juce::File& file) { file.startAsProcess(); };
    openUrl = [] (const juce::URL& url) { url.launchInDefaultBrowser(); };

    // The flag is cleared first, so it stays false unless loadSettings sets it; the preset copy
    // runs afterwards and sees whatever value the settings left.
    v100Copied = false;
    loadSettings();
    copyFactoryPresets();

    // Loaded before the children. Its size becomes the window's size below.
    backgroundImage = embeddedImage (BinaryData::backgroundPng, BinaryData::backgroundPngSize);
    buildChildren();

    // The first tick refreshes every control, the A/B button and the name.
    audioProcessor.parametersChanged = true;
    audioProcessor.channelChanged = true;
    audioProcessor.presetChanged = true;
    presetNameRetryPending = true;
    presetNameRetryCount = 0;

    // setSize comes after buildChildren: the size change triggers resized, which places every
    // child now that all of them exist.
    setSize (backgroundImage.getWidth(), backgroundImage.getHeight());
    // A 50 ms timer, about 20 ticks a second, carries out the refresh that the flags above
    // request.
    startTimer (50);
}

void TorvaneXR7114AudioProcessorEditor::buildChildren()
{
    // Adds a child visible or hidden and returns it. Children added later lie above earlier ones,
    // so the overlay panels, added last with the alert at the very end, cover the controls.
    auto add = [this] (juce::Component& child, bool visible) -> juce::Component&
    {
        if (visible)
            addAndMakeVisible (child);
        else
            addChildComponent (child);
        return child;
    };

    // The current program's A/B channel sets the A/B button's toggle and the copy button's face;
    // any nonzero channel counts as B.
    auto& program = audioProcessor.getProgramSlot (audioProcessor.getCurrentProgram());
    const bool channelB = program.activeChannel.load() != 0;

    // 1 to 3: the option menu and the preset step buttons.
    fileButton_ = std::make_unique<Vantik2StateKickButton> ("fileButton_");
    add (*fileButton_, true);
    fileButton_->setImage (embeddedImage (BinaryData::fileButtonPng, BinaryData::fileButtonPngSize));
    fileButton_->onClick = [this] { fileButtonClicked(); };

    presetDecButton_ = std::make_unique<Vantik2StateKickButton> ("presetDecButton_");
    add (*presetDecButton_, true);
    presetDecButton_->setImage (embeddedImage (BinaryData::presetDecButtonPng, BinaryData::presetDecButtonPngSize));
    presetDecButton_->onClick = [this] { presetDecButtonClicked(); };

    presetIncButton_ = std::make_unique<Vantik2StateKickButton> ("presetIncButton_");
    add (*presetIncButton_, true);
    presetIncButton_->setImage (embeddedImage (BinaryData::presetIncButtonPng, BinaryData::presetIncButtonPngSize));
    presetIncButton_->onClick = [this] { presetIncButtonClicked(); };

    // 4: the preset menu over the user presets folder.
    presetMenu_ = std::make_unique<VantikPresetMenu> ("presetMenu_", &audioProcessor);
    add (*presetMenu_, true);
    // The menu lists the presets folder with the same wildcard the save browser gets below, and it
    // starts on the processor's current preset path.
    presetMenu_->setRootFolder (torvane::presetsFolder().getFullPathName());
    presetMenu_->setWildcard (juce::String ("*") + torvane::presetFileExtension);
    presetMenu_->setCurrentItemPath (audioProcessor.getCurrentPresetPath());
    // Set on the component itself, so this black overrides the white that the look-and-feel table
    // gives labels.
    presetMenu_->setColour (juce::Label::textColourId, juce::Colour (0xff000000));
    presetMenu_->onTextChange = [this] { presetMenuTextChanged(); };

    // 5 and 6: the input meter and the clip light, set by the timer.
    inputMeter_ = std::make_unique<VantikImage> ("inputMeter_");
    add (*inputMeter_, true);
    inputMeter_->setImage (embeddedImage (BinaryData::inputMeterPng, BinaryData::inputMeterPngSize), layout::meterFrames);

    inputPeak_ = std::make_unique<VantikImage> ("inputPeak_");
    add (*inputPeak_, true);
    inputPeak_->setImage (embeddedImage (BinaryData::inputPeakPng, BinaryData::inputPeakPngSize), layout::clipLightFrames);

    // 7 and 8: A/B switch and copy.
    abButton_ = std::make_unique<Vantik2StateButton> ("abButton_");
    add (*abButton_, true);
    abButton_->setImage (embeddedImage (BinaryData::abButtonPng, BinaryData::abButtonPngSize));
    // Initial states here and below are set with dontSendNotification, and each onClick or
    // onValueChange is attached only afterwards, so building the editor writes nothing back to the
    // processor.
    abButton_->setToggleState (channelB, juce::dontSendNotification);
    abButton_->onClick = [this] { abButtonClicked(); };

    abCopyButton_ = std::make_unique<Vantik2StateKickButton> ("abCopyButton_");
    add (*abCopyButton_, true);
    // Needs abCopyButton_ to exist. Channel B shows the B-to-A face, channel A the A-to-B face.
    showCopyFace (channelB);
    abCopyButton_->onClick = [this] { abCopyButtonClicked(); };

    // 9: the footswitch.
    bypassButton_ = std::make_unique<Vantik4StateButton3PDT> ("bypassButton_");
    add (*bypassButton_, true);
    bypassButton_->setImage (embeddedImage (BinaryData::bypassButtonPng, BinaryData::bypassButtonPngSize));
    // The footswitch starts on when the bypass parameter is at least 0.5.
    bypassButton_->setToggleState (parameterValue (Processor::onBypassIndex) >= 0.5f,
                                   juce::dontSendNotification);
    bypassButton_->onClick = [this] { bypassButtonClicked(); };

    // 10 to 14: the five value knobs.
    auto makeKnob = [&] (std::unique_ptr<VantikKnob>& knob, const char* name, const char* image, int imageSize,
                         int parameterIndex, double doubleClickValue)
    {
        // Each knob shows its parameter's current value and returns to doubleClickValue on a
        // double click: 0.5 for four knobs, 1.0 for dry/wet. A change goes through writeKnobValue,
        // with a raw knob pointer the lambda captures; that pointer stays valid while the
        // unique_ptr holds the knob.
        knob = std::make_unique<VantikKnob> (name);
        add (*knob, true);
        knob->setImage (embeddedImage (image, imageSize), layout::knobFrames);
        knob->setValue (parameterValue (parameterIndex), juce::dontSendNotification);
        knob->setDoubleClickReturnValue (true, doubleClickValue);
        knob->onValueChange = [this, parameterIndex, k = knob.get()] { writeKnobValue (parameterIndex, *k); };
    };

    makeKnob (inputVolKnob_, "inputVolKnob_", BinaryData::inputVolKnobPng, BinaryData::inputVolKnobPngSize,
              Processor::inputVolIndex, 0.5);
    makeKnob (overdriveKnob_, "overdriveKnob_", BinaryData::overdriveKnobPng, BinaryData::overdriveKnobPngSize,
              Processor::overdriveIndex, 0.5);
    makeKnob (toneKnob_, "toneKnob_", BinaryData::toneKnobPng, BinaryData::toneKnobPngSize,
              Processor::toneIndex, 0.5);
    makeKnob (levelKnob_, "levelKnob_", BinaryData::levelKnobPng, BinaryData::levelKnobPngSize,
              Processor::levelIndex, 0.5);
    makeKnob (dryWetKnob_, "dryWetKnob_", BinaryData::dryWetKnobPng, BinaryData::dryWetKnobPngSize,
              Processor::dryWetIndex, 1.0);

    // 15: the pedal-type selector, one frame per type.
    overdriveTypeKnob_ = std::make_unique<VantikKnob> ("overdriveTypeKnob_");
    add (*overdriveTypeKnob_, true);
    // Steps of 0.25 over 0 to 1 give five positions, one per pedal type. Choice index 3, for
    // example, starts the knob at 0.75.
    overdriveTypeKnob_->setRange (0.0, 1.0, 0.25);
    overdriveTypeKnob_->setImage (embeddedImage (BinaryData::overdriveTypeKnobPng, BinaryData::overdriveTypeKnobPngSize),
                                  layout::typeKnobFrames);
    overdriveTypeKnob_->setValue (choiceIndex (Processor::overdriveTypeIndex) * 0.25,
                                  juce::dontSendNotification);
    overdriveTypeKnob_->onValueChange = [this] { overdriveTypeKnobValueChanged(); };

    // 16 to 20: click areas over the five pedal-type names.
    for (int i = 0; i < (int) typeShortcutButtons_.size(); ++i)
    {
        auto& button = typeShortcutButtons_[(size_t) i];
        // Names count from 1 while callback indexes count from 0: button 0 is type1ShortcutButton_
        // and calls typeShortcutButtonClicked (0).
        button = std::make_unique<Vantik2StateKickButton> ("type" + juce::String (i + 1) + "ShortcutButton_");
        add (*button, true);
        button->onClick = [this, i] { typeShortcutButtonClicked (i); };
    }

    // 21 to 24: the oversampling radio buttons.
    const auto oversampling = choiceIndex (Processor::oversamplingIndex);
    for (int i = 0; i < (int) oversamplingButtons_.size(); ++i)
    {
        auto& button = oversamplingButtons_[(size_t) i];
        button = std::make_unique<Vantik2StateButton> (juce::String ("oversampling") + layout::oversamplingTexts[(size_t) i]
                                                       + "Button_");
        add (*button, true);
        button->setImage (embeddedImage (oversamplingImages[i].data, oversamplingImages[i].size));
        button->setRadioGroupId (oversamplingRadioGroup);
        // Only the button whose index equals the oversampling choice starts on.
        button->setToggleState (oversampling == i, juce::dontSendNotification);
        button->onClick = [this, i] { oversamplingButtonClicked (i); };
    }

    // 25: a click area over the logo opens the about panel.
    aboutShowButton_ = std::make_unique<Vantik2StateKickButton> ("aboutShowButton_");
    add (*aboutShowButton_, true);
    aboutShowButton_->onClick = [this] { aboutShowButtonClicked(); };

    // 26 to 29: the overlay panels, hidden until needed, the alert on top.
    aboutContainer_ = std::make_unique<VantikSplashScreen> ("aboutContainer_");
    add (*aboutContainer_, false);

    // The save browser gets the same folder and wildcard as the menu, and a pointer to the menu
    // itself, which is why the menu must outlive it in the destructor.
    savePresetBrowser_ = std::make_unique<VantikPresetBrowser> ("savePresetBrowser_", "Save", torvane::presetsFolder(),
                                                                juce::String ("*") + torvane::presetFileExtension,
                                                                &audioProcessor, presetMenu_.get());
    add (*savePresetBrowser_, false);
    savePresetBrowser_->setParentIsModal (false);

    overwritePresetComponent_ = std::make_unique<VantikOverwriteComponent> ("overwritePresetComponent_",
                                                                            &audioProcessor, presetMenu_.get());
    add (*overwritePresetComponent_, false);
    overwritePresetComponent_->setParentIsModal (false);

    alert_ = std::make_unique<VantikAlertComponent> ("alert_");
    add (*alert_, false);
    alert_->setParentIsModal (false);
    overwritePresetComponent_->setErrorAlert (alert_.get());   // a save that fails says so
}

TorvaneXR7114AudioProcessorEditor::~TorvaneXR7114AudioProcessorEditor()
{
    // Stopped first, so no tick can run against children that are being destroyed below.
    stopTimer();

    // The children in the order they were built; the preset menu last, since
    // the save browser and the overwrite prompt point to it.
    fileButton_.reset();
    presetDecButton_.reset();
    presetIncButton_.reset();
    inputMeter_.reset();
    inputPeak_.reset();
    abButton_.reset();
    abCopyButton_.reset();
    bypassButton_.reset();
    inputVolKnob_.reset();
    overdriveKnob_.reset();
    toneKnob_.reset();
    levelKnob_.reset();
    dryWetKnob_.reset();
    overdriveTypeKnob_.reset();
    for (auto& button : typeShortcutButtons_)
        button.reset();
    for (auto& button : oversamplingButtons_)
        button.reset();
    aboutShowButton_.reset();
    aboutContainer_.reset();
    savePresetBrowser_.reset();
    overwritePresetComponent_.reset();
    alert_.reset();

    saveSettings();

    // The last editor of the process takes the shared look-and-feel out of
    // service before it goes (unless something else has become the default
    // since); the others leave it, so the windows still open keep it.
    auto& desktop = juce::Desktop::getInstance();
    if (editorLookAndFeel.getReferenceCount() == 1 && &desktop.getDefaultLookAndFeel() == &editorLookAndFeel.get())
        desktop.setDefaultLookAndFeel (nullptr);

    presetMenu_.reset();
}

//==============================================================================
void TorvaneXR7114AudioProcessorEditor::paint (juce::Graphics& g)
{
    // Source and destination rectangles are equal, so the background is drawn 1:1 from the
    // top-left corner, unscaled.
    g.drawImage (backgroundImage, 0, 0, backgroundImage.getWidth(), backgroundImage.getHeight(),
                 0, 0, backgroundImage.getWidth(), backgroundImage.getHeight());
}

// Every child has the place the artwork drew it at, whatever the window's size.
void TorvaneXR7114AudioProcessorEditor::resized()
{
    // fileButton_ is the first child built and the first destroyed, so checking it alone covers
    // resize calls made before buildChildren or during destruction.
    if (fileButton_ == nullptr)
        return;

    fileButton_->setBounds (layout::fileButton);
    presetDecButton_->setBounds (layout::presetDec);
    presetIncButton_->setBounds (layout::presetInc);
    presetMenu_->setBounds (layout::presetMenu);
    inputMeter_->setBounds (layout::inputMeter);
    inputPeak_->setBounds (layout::inputPeak);
    abButton_->setBounds (layout::abButton);
    abCopyButton_->setBounds (layout::abCopy);
    bypassButton_->setBounds (layout::bypass);
    inputVolKnob_->setBounds (layout::inputVol);
    overdriveKnob_->setBounds (layout::overdrive);
    toneKnob_->setBounds (layout::tone);
    levelKnob_->setBounds (layout::level);
    dryWetKnob_->setBounds (layout::dryWet);
    overdriveTypeKnob_->setBounds (layout::overdriveType);
    for (size_t i = 0; i < typeShortcutButtons_.size(); ++i)
        typeShortcutButtons_[i]->setBounds (layout::typeNames[i]);
    for (size_t i = 0; i < oversamplingButtons_.size(); ++i)
        oversamplingButtons_[i]->setBounds (layout::oversampling[i]);
    aboutShowButton_->setBounds (layout::about);

    // The overlays take the artwork's full size from layout, not from getLocalBounds, so they line
    // up with the background however the window is sized.
    const juce::Rectangle<int> window (0, 0, layout::width, layout::height);
    aboutContainer_->setBounds (window);
    savePresetBrowser_->setBounds (window);
    overwritePresetComponent_->setBounds (window);
    alert_->setBounds (window);
}

void TorvaneXR7114AudioProcessorEditor::showCopyFace (bool channelB)
{
    // The face follows the channel passed in: true shows the B-to-A image, false the A-to-B one.
    abCopyButton_->setImage (channelB ? embeddedImage (BinaryData::abCopyBtoAPng, BinaryData::abCopyBtoAPngSize)
                                      : embeddedImage (BinaryData::abCopyAtoBPng, BinaryData::abCopyAtoBPngSize));
}
