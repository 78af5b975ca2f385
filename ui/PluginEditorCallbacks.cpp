// The editor's callbacks and its 50 ms timer. A callback writes a host
// parameter through its parameter object, which tells the host and the
// processor's listener only when the value changes; the timer brings the
// controls in step with the processor without notification.

#include "PluginEditor.h"

#include "PluginProcessor.h"
#include "VantikAlertComponent.h"
#include "VantikButtons.h"
#include "VantikImage.h"
#include "VantikKnob.h"
#include "VantikPresetMenu.h"
#include "VantikSplashScreen.h"

namespace
{
    using Processor = TorvaneXR7114AudioProcessor;
}

//==============================================================================
// Knobs and buttons

void TorvaneXR7114AudioProcessorEditor::writeKnobValue (int parameterIndex, const VantikKnob& knob)
{
    if (auto* parameter = dynamic_cast<juce::AudioParameterFloat*> (audioProcessor.getHostParameter (parameterIndex)))
        *parameter = (float) knob.getValue();   // sends nothing when the value is already the current one
}

void TorvaneXR7114AudioProcessorEditor::writeChoice (int parameterIndex, int index)
{
    if (auto* parameter = dynamic_cast<juce::AudioParameterChoice*> (audioProcessor.getHostParameter (parameterIndex)))
        *parameter = index;   // sends nothing when the index is already the current one
}

void TorvaneXR7114AudioProcessorEditor::overdriveTypeKnobValueChanged()
{
    writeChoice (Processor::overdriveTypeIndex, juce::roundToInt (overdriveTypeKnob_->getValue() * 4.0));
}

void TorvaneXR7114AudioProcessorEditor::typeShortcutButtonClicked (int typeIndex)
{
    writeChoice (Processor::overdriveTypeIndex, typeIndex);
}

// A radio button that another one has just turned off is told of it as well;
// only the one turned on writes, so no other index reaches the host on the way.
void TorvaneXR7114AudioProcessorEditor::oversamplingButtonClicked (int oversamplingIndex)
{
    if (oversamplingButtons_[(size_t) oversamplingIndex]->getToggleState())
        writeChoice (Processor::oversamplingIndex, oversamplingIndex);
}

// The footswitch has already toggled. It writes only when it now differs from
// the parameter, which automation may have changed since the last tick;
// otherwise the next tick shows the parameter's state again.
void TorvaneXR7114AudioProcessorEditor::bypassButtonClicked()
{
    auto* parameter = audioProcessor.getHostParameter (Processor::onBypassIndex);
    const bool switchedOn = bypassButton_->getToggleState();
    const bool on = parameter->getValue() >= 0.5f;

    if (switchedOn != on)
        parameter->setValueNotifyingHost (switchedOn ? 1.0f : 0.0f);
}

void TorvaneXR7114AudioProcessorEditor::aboutShowButtonClicked()
{
    aboutContainer_->setVersionText (juce::String (torvane::productVersion) + " (64bit)");
    aboutContainer_->show();
}

//==============================================================================
// Presets

void TorvaneXR7114AudioProcessorEditor::presetDecButtonClicked()
{
    presetMenu_->selectPreviousItem();
    presetMenuTextChanged();
}

void TorvaneXR7114AudioProcessorEditor::presetIncButtonClicked()
{
    presetMenu_->selectNextItem();
    presetMenuTextChanged();
}

// The current channel now names the chosen preset, whose values are loaded
// into it. A preset made by a newer version is loaded and the user told so;
// one that does not load leaves the sound as it is, and the preset menu shows
// its name with the marker.
void TorvaneXR7114AudioProcessorEditor::presetMenuTextChanged()
{
    audioProcessor.setCurrentPresetPath (presetMenu_->getCurrentItemPath());
    const auto path = audioProcessor.getCurrentPresetPath();

    if (presetMenu_->loadPreset (&audioProcessor, path) == 4)
    {
        alert_->setMessage ("\"" + path + "\"\n"
                            + "was made using a newer version of " + torvane::productName + ".\n"
                            + "To use this preset correctly, please install the newest version from: "
                            + torvane::downloadPage);
        alert_->show (1, 1);
    }

    audioProcessor.parametersChanged = true;
    audioProcessor.presetChanged = true;
    audioProcessor.updateHostDisplay();
}

//==============================================================================
// A/B

// The button has already toggled (on = channel B). The processor makes the
// channel's stored values the live sound.
void TorvaneXR7114AudioProcessorEditor::abButtonClicked()
{
    const int channel = abButton_->getToggleState() ? 1 : 0;
    audioProcessor.applyChannel (channel);
    presetMenu_->setCurrentItemPath (audioProcessor.getPresetPath (channel));
    showCopyFace (channel == 1);

    // The button already shows the channel.
    audioProcessor.parametersChanged = true;
    audioProcessor.presetChanged = true;
    audioProcessor.updateHostDisplay();
}

// Copies the shown channel's values over the other's; nothing audible or
// visible changes until the user switches.
void TorvaneXR7114AudioProcessorEditor::abCopyButtonClicked()
{
    const int from = abButton_->getToggleState() ? 1 : 0;
    auto& program = audioProcessor.getProgramSlot (audioProcessor.getCurrentProgram());

    for (int i = 0; i < Processor::numHostParameters; ++i)
        if (audioProcessor.getParameterInfo (i) != nullptr)
            program.value[1 - from][i] = program.value[from][i];
}

//==============================================================================
// Timer

float TorvaneXR7114AudioProcessorEditor::parameterValue (int parameterIndex) const
{
    return audioProcessor.getHostParameter (parameterIndex)->getValue();
}

int TorvaneXR7114AudioProcessorEditor::choiceIndex (int parameterIndex) const
{
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (audioProcessor.getHostParameter (parameterIndex)))
        return choice->getIndex();
    return 0;
}

void TorvaneXR7114AudioProcessorEditor::timerCallback()
{
    inputMeter_->setValue (audioProcessor.getMeterLevel());
    inputPeak_->setValue (audioProcessor.getClipLevel());

    // Each flag is lowered before what it stands for is read, so a change that
    // comes in meanwhile raises it again and shows at the next tick. The
    // channel and preset flags are looked at on every tick: a host thread
    // raises them just after the value flag, and a tick that comes in between
    // must not leave them waiting for the next value change.
    const bool valuesChanged = audioProcessor.parametersChanged.exchange (false);
    if (valuesChanged)
        refreshControls();

    if (audioProcessor.channelChanged.exchange (false))
        refreshChannel();

    if (audioProcessor.presetChanged.exchange (false))
    {
        pushPresetName();
        presetNameRetryPending = true;
        presetNameRetryCount = 0;
    }
    else if (valuesChanged)
    {
        presetMenu_->markModified();   // a value changed under the same preset
    }

    // Every refresh of the name is followed by three more pushes: one now and
    // one in each of the next two ticks.
    if (presetNameRetryPending && presetNameRetryCount < 3)
    {
        pushPresetName();
        ++presetNameRetryCount;
    }
}

void TorvaneXR7114AudioProcessorEditor::refreshControls()
{
    bypassButton_->setToggleState (parameterValue (Processor::onBypassIndex) >= 0.5f, juce::dontSendNotification);
    overdriveTypeKnob_->setValue (choiceIndex (Processor::overdriveTypeIndex) * 0.25, juce::dontSendNotification);
    inputVolKnob_->setValue (parameterValue (Processor::inputVolIndex), juce::dontSendNotification);
    overdriveKnob_->setValue (parameterValue (Processor::overdriveIndex), juce::dontSendNotification);
    toneKnob_->setValue (parameterValue (Processor::toneIndex), juce::dontSendNotification);
    levelKnob_->setValue (parameterValue (Processor::levelIndex), juce::dontSendNotification);
    dryWetKnob_->setValue (parameterValue (Processor::dryWetIndex), juce::dontSendNotification);

    const int oversampling = choiceIndex (Processor::oversamplingIndex);
    for (int i = 0; i < (int) oversamplingButtons_.size(); ++i)
        oversamplingButtons_[(size_t) i]->setToggleState (oversampling == i, juce::dontSendNotification);
}

void TorvaneXR7114AudioProcessorEditor::refreshChannel()
{
    const auto& program = audioProcessor.getProgramSlot (audioProcessor.getCurrentProgram());
    abButton_->setToggleState (program.activeChannel.load() != 0, juce::dontSendNotification);
    showCopyFace (abButton_->getToggleState());
}

void TorvaneXR7114AudioProcessorEditor::pushPresetName()
{
    presetMenu_->setCurrentItemPath (audioProcessor.getCurrentPresetPath());
    presetMenu_->checkModified (&audioProcessor);
    ++presetNamePushCount;
}
