#include "PluginProcessor.h"

#include "FadeLength.h"
#include "PluginEditor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>
#include <utility>

namespace
{
    // Below this a fade gain counts as zero: the end of a model crossfade, the
    // floor of the on/off fade, the pedal fully off.
    constexpr float fadeThreshold = 1e-15f;

    // Model parameter number for each host parameter; -1 where the models get
    // nothing ("onBypass": the models are always on and the processor fades
    // itself; "overdriveType": it chooses the model).
    constexpr int modelParameterFor[TorvaneXR7114AudioProcessor::numHostParameters] = { -1, 1, -1, 2, 3, 4, 5, 6 };

    const juce::StringArray overdriveTypeChoices { "Blues", "Boutique", "Mad", "Modern", "Pro" };
    const juce::StringArray oversamplingChoices { "1 x", "2 x", "4 x", "8 x" };

    juce::NormalisableRange<float> knobRange()
    {
        return { 0.0f, 1.0f, 0.00001f };
    }

    // A sample that is not a number (an upstream plug-in's glitch) becomes
    // silence: in a filter history it would silence everything after it. The
    // look for one reads only the exponent bits (all ones: infinite or not a
    // number), so it runs vectorised; the mending loop runs only when there
    // is something to mend.
    void silenceNonFiniteSamples (float* samples, int n)
    {
        uint32_t allOnesSeen = 0;
        for (int i = 0; i < n; ++i)
        {
            uint32_t bits;
            std::memcpy (&bits, samples + i, sizeof bits);
            allOnesSeen |= (bits & 0x7f800000u) + 0x00800000u;
        }

        if ((allOnesSeen & 0x80000000u) != 0)
            for (int i = 0; i < n; ++i)
                if (! std::isfinite (samples[i]))
                    samples[i] = 0.0f;
    }
}

juce::String TorvaneXR7114AudioProcessor::ProgramSlot::getPresetPath (int channel) const
{
    const juce::ScopedLock lock (presetPathLock);
    return presetPath[safeChannel (channel)];
}

bool TorvaneXR7114AudioProcessor::ProgramSlot::canStorePresetPath (const juce::String& path)
{
    // The string's own bytes, as they are stored: a string made from a file
    // name keeps whatever bytes the name holds.
    const auto* bytes = path.toRawUTF8();
    return path.length() <= maxPresetPathLength && torvane::isStrictUtf8 (bytes, std::strlen (bytes));
}

void TorvaneXR7114AudioProcessor::ProgramSlot::setPresetPath (int channel, const juce::String& path)
{
    if (! canStorePresetPath (path))
        return;

    const juce::ScopedLock lock (presetPathLock);
    presetPath[safeChannel (channel)] = path;
}

float TorvaneXR7114AudioProcessor::ParameterInfo::plainToNormalised (float plain) const
{
    if (maxValue == 0)
        return plain;
    if (maxValue < 0)
        return 0.0f;
    return isChoice ? plain / ((float) maxValue + 0.000001f) : plain / (float) maxValue;
}

//==============================================================================
TorvaneXR7114AudioProcessor::TorvaneXR7114AudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      models { &bluesBreakerModel, &cjModel, &littleGreenModel, &ocdModel, &ts9Model }
{
    auto addHostParameter = [this] (juce::RangedAudioParameter* parameter, bool isChoice, int maxValue, float defaultValue)
    {
        addParameter (parameter);
        const int index = (int) parameterInfos.size();
        hostParameters[(size_t) index] = parameter;

        auto info = std::make_unique<ParameterInfo>();
        info->parameterIndex = index;
        info->name = parameter->getName (1024);
        info->maxValue = maxValue;
        info->isChoice = isChoice;
        info->defaultValue = defaultValue;
        parameterInfos.push_back (std::move (info));

        parameter->addListener (this);
    };

    onBypassParam = new juce::AudioParameterBool ({ "Txr7_000000", 1 }, "onBypass", true);
    addHostParameter (onBypassParam, false, 0, onBypassParam->get() ? 1.0f : 0.0f);

    auto addKnob = [&] (juce::AudioParameterFloat*& member, const char* id, const char* name, float defaultValue)
    {
        member = new juce::AudioParameterFloat (juce::ParameterID { id, 1 }, name, knobRange(), defaultValue);
        const auto& range = member->getNormalisableRange();
        addHostParameter (member, false, (int) std::max (range.start, range.end), member->get());
    };

    auto addChoice = [&] (juce::AudioParameterChoice*& member, const char* id, const char* name, const juce::StringArray& choices)
    {
        member = new juce::AudioParameterChoice (juce::ParameterID { id, 1 }, name, choices, 0);
        addHostParameter (member, true, choices.size() - 1, (float) juce::roundToInt ((float) member->getIndex()));
    };

    addKnob (inputVolParam, "Txr7_000010", "inputVol", 0.5f);
    addChoice (overdriveTypeParam, "Txr7_000020", "overdriveType", overdriveTypeChoices);
    addKnob (overdriveParam, "Txr7_000100", "overdrive", 0.5f);
    addKnob (toneParam, "Txr7_000200", "tone", 0.5f);
    addKnob (levelParam, "Txr7_000300", "level", 0.5f);
    addKnob (dryWetParam, "Txr7_000400", "dryWet", 1.0f);
    addChoice (oversamplingParam, "Txr7_000410", "oversampling", oversamplingChoices);

    initialiseProgramSlots();
}

TorvaneXR7114AudioProcessor::~TorvaneXR7114AudioProcessor()
{
    for (auto* parameter : hostParameters)
        parameter->removeListener (this);
}

void TorvaneXR7114AudioProcessor::initialiseProgramSlots()
{
    currentProgram = 0;
    for (auto& program : programs)
    {
        program.activeChannel = 0;
        for (int channel = 0; channel < numChannels; ++channel)
        {
            program.setPresetPath (channel, torvane::defaultPresetFileName);
            for (size_t i = 0; i < parameterInfos.size(); ++i)
            {
                const float v = legalValue ((int) i, parameterInfos[i]->plainToNormalised (parameterInfos[i]->defaultValue));
                program.value[channel][i] = v;
                hostParameters[i]->setValue (v);
            }
        }
    }
}

//==============================================================================
const juce::String TorvaneXR7114AudioProcessor::getName() const { return torvane::productName; }

bool TorvaneXR7114AudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // Stereo to stereo and mono to mono only. (Mono into stereo is not
    // offered: a host's own bypass of that layout would silence the right
    // channel.)
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();
    return in == out && (in == juce::AudioChannelSet::mono() || in == juce::AudioChannelSet::stereo());
}

double TorvaneXR7114AudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool TorvaneXR7114AudioProcessor::acceptsMidi() const { return false; }
bool TorvaneXR7114AudioProcessor::producesMidi() const { return false; }
bool TorvaneXR7114AudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* TorvaneXR7114AudioProcessor::createEditor()
{
    return new TorvaneXR7114AudioProcessorEditor (*this);
}

bool TorvaneXR7114AudioProcessor::hasEditor() const { return true; }

int TorvaneXR7114AudioProcessor::getNumPrograms() { return numPrograms; }
int TorvaneXR7114AudioProcessor::getCurrentProgram() { return currentProgram; }

void TorvaneXR7114AudioProcessor::setCurrentProgram (int index)
{
    if ((unsigned int) index >= (unsigned int) numPrograms)
        return;

    applyWholeProgram ([this, index]
    {
        currentProgram = index;
        auto& program = programs[(size_t) index];
        const int channel = safeChannel (program.activeChannel.load());
        for (size_t i = 0; i < parameterInfos.size(); ++i)
            writeProgramValue ((int) i, program.value[channel][i]);
    });

    parametersChanged = true;
    channelChanged = true;
    presetChanged = true;
}

void TorvaneXR7114AudioProcessor::applyChannel (int channel)
{
    applyWholeProgram ([this, channel]
    {
        auto& program = programs[(size_t) currentProgram.load()];
        const int active = safeChannel (channel);
        program.activeChannel = active;
        for (size_t i = 0; i < parameterInfos.size(); ++i)
            writeProgramValue ((int) i, program.value[active][i]);
    });
}

const juce::String TorvaneXR7114AudioProcessor::getProgramName (int index)
{
    if ((unsigned int) index >= (unsigned int) numPrograms)
        return {};

    // The name of the file the stored path names, by the one rule for preset
    // paths; nothing for a path that names no file of the presets folder.
    const auto& program = programs[(size_t) index];
    return torvane::resolvePresetPath (program.getPresetPath (program.activeChannel.load())).getFileNameWithoutExtension();
}

void TorvaneXR7114AudioProcessor::changeProgramName (int, const juce::String&)
{
    // Program names follow the preset files.
}

juce::int32 TorvaneXR7114AudioProcessor::getAAXPluginIDForMainBusConfig (const juce::AudioChannelSet& mainInputLayout,
                                                                         const juce::AudioChannelSet& mainOutputLayout,
                                                                         bool idForAudioSuite) const
{
    const juce::int32 base = idForAudioSuite ? torvane::fourCharCode ("jyaa") : torvane::fourCharCode ("jcaa");
    const bool monoToMono = mainInputLayout == juce::AudioChannelSet::mono() && mainOutputLayout == juce::AudioChannelSet::mono();
    return base + (monoToMono ? 1 : 0);
}

juce::String TorvaneXR7114AudioProcessor::getParameterNameAt (int index) const
{
    return index >= 0 && index < (int) parameterInfos.size() ? parameterInfos[(size_t) index]->name : juce::String();
}

const TorvaneXR7114AudioProcessor::ParameterInfo* TorvaneXR7114AudioProcessor::getParameterInfo (int index) const
{
    return index >= 0 && index < (int) parameterInfos.size() ? parameterInfos[(size_t) index].get() : nullptr;
}

juce::RangedAudioParameter* TorvaneXR7114AudioProcessor::getHostParameter (int index) const
{
    return index >= 0 && index < numHostParameters ? hostParameters[(size_t) index] : nullptr;
}

float TorvaneXR7114AudioProcessor::getMeterLevel() const
{
    const int index = currentModel.load (std::memory_order_relaxed);
    return index >= 0 && index < numModels ? models[(size_t) index]->getMeterLevel() : 0.0f;
}

float TorvaneXR7114AudioProcessor::getClipLevel() const
{
    const int index = currentModel.load (std::memory_order_relaxed);
    return index >= 0 && index < numModels ? models[(size_t) index]->getClipLevel() : 0.0f;
}

//==============================================================================
// Parameter path

void TorvaneXR7114AudioProcessor::parameterValueChanged (int parameterIndex, float newValue)
{
    // The values the audio thread reports again are stored and played
    // already.
    if (reportingThread.load (std::memory_order_relaxed) == std::this_thread::get_id())
        return;

    if (parameterIndex >= 0 && parameterIndex < (int) parameterInfos.size())
        storeParameterChange (parameterIndex, newValue);
}

void TorvaneXR7114AudioProcessor::parameterGestureChanged (int, bool) {}

// One value of a whole program. The program stores it as the listener would;
// a VST3 host hears of it from the audio thread (reportPlayingValues), any
// other host from here.
void TorvaneXR7114AudioProcessor::writeProgramValue (int index, float value)
{
    auto* parameter = hostParameters[(size_t) index];
    parameter->setValue (value);
    if (wrapperType == wrapperType_VST3)
        storeParameterChange (index, value);
    else
        parameter->sendValueChangedMessageToListeners (value);
}

// The call counts itself under the epoch it began in, and begins again should
// a restore have changed the epoch meanwhile (selectBeforeRestoring).
void TorvaneXR7114AudioProcessor::storeParameterChange (int index, float value)
{
    for (;;)
    {
        const auto epoch = listenerEpoch.load();
        auto& inFlight = listenersInFlight[epoch & 1u];
        inFlight.fetch_add (1);
        if (listenerEpoch.load() == epoch)
        {
            storeHeldValue (index, value);
            inFlight.fetch_sub (1);
            return;
        }
        inFlight.fetch_sub (1);
    }
}

void TorvaneXR7114AudioProcessor::storeHeldValue (int index, float value)
{
    if (index < 0 || index >= (int) parameterInfos.size())
        return;

    auto* parameter = hostParameters[(size_t) index];

    // A value that is not a number (some hosts pass them on) never reaches the
    // models or the program: the parameter is put back to the last good
    // value, silently.
    if (! std::isfinite (value))
    {
        const auto& program = programs[(size_t) currentProgram.load()];
        parameter->setValue (program.value[safeChannel (program.activeChannel.load())][index]);
        return;
    }

    // The program keeps the value the parameter holds, snapped to its steps
    // (the switch, which holds whatever it is given, as off or on), not the
    // one handed over: that is what plays and what a save writes.
    // A whole-program apply writes program, channel and parameters from
    // another thread at the same time, so the value is read before the slot
    // is chosen (a value the apply wrote is never stored in the channel it
    // left) and stored again until parameter, program and channel stand
    // still across the store. Whichever thread stores last then stores what
    // the parameter finally holds, without a lock: this may run on the audio
    // thread.
    for (;;)
    {
        const float held = parameter->getValue();
        if (! std::isfinite (held))
            return;   // a value that is not a number on its way: its own call puts it right

        const int programIndex = currentProgram.load();
        auto& program = programs[(size_t) programIndex];
        const int channel = program.activeChannel.load();
        program.value[safeChannel (channel)][index] = legalValue (index, held);

        if (parameter->getValue() == held && currentProgram.load() == programIndex && program.activeChannel.load() == channel)
            break;
    }
    parametersChanged = true;

    lastChangeNumber[(size_t) index].store (parameterChangeCount.fetch_add (1, std::memory_order_relaxed) + 1,
                                            std::memory_order_relaxed);
    pendingParameterMask.fetch_or (1u << index, std::memory_order_release);
}

// A restore makes the program and channel it selects the ones the listener
// stores into before it writes any program, then waits until no listener
// call that may have read the ones before is still under way: such a call
// would otherwise store an automated value into a program or channel after
// the restore wrote it, where no state holds it. Every step here and in the
// listener is sequentially consistent. A call counted under the epoch before
// the change counted itself before the change, so the wait sees it; a call
// counted under a later epoch read that epoch after the change, and so reads
// the new selection; a call counted under an earlier epoch was waited for by
// the restore that ended that epoch. Calls that begin during the wait count
// under the other parity (one that read the epoch just before the change
// counts under the old one only until it sees the change), so the wait
// always ends. Only the restoring thread waits, never the listener; the
// caller holds programApplyLock, so no other apply moves the selection
// meanwhile.
void TorvaneXR7114AudioProcessor::selectBeforeRestoring (int program, int channel)
{
    currentProgram = program;
    programs[(size_t) program].activeChannel = channel;

    const auto previous = listenerEpoch.fetch_add (1) & 1u;
    while (listenersInFlight[previous].load() != 0)
        std::this_thread::yield();
}

float TorvaneXR7114AudioProcessor::legalValue (int index, float normalised) const
{
    // The switch by isSwitchOn itself: its range's snap rounds in float, which
    // takes the float just below one half up to on.
    if (index == onBypassIndex)
        return isSwitchOn (normalised) ? 1.0f : 0.0f;

    const auto* parameter = hostParameters[(size_t) index];
    return parameter->convertTo0to1 (parameter->convertFrom0to1 (normalised));
}

// The parameter's normalised value as the models get it: the parameter's own
// value, or the program's stored one while a value that is not a number is
// being put right.
float TorvaneXR7114AudioProcessor::currentValue (int index) const
{
    const float v = hostParameters[(size_t) index]->getValue();
    if (std::isfinite (v))
        return juce::jlimit (0.0f, 1.0f, v);

    const auto& program = programs[(size_t) currentProgram.load()];
    return program.value[safeChannel (program.activeChannel.load())][index];
}

// The index of a choice parameter, always one of its choices.
int TorvaneXR7114AudioProcessor::currentChoice (int index) const
{
    const int last = parameterInfos[(size_t) index]->maxValue;
    return juce::jlimit (0, last, choiceIndexFor (currentValue (index), last));
}

// The model "overdriveType" chooses. requestedModel is only ever set from
// here and currentModel only from requestedModel, so both always name one of
// the models.
int TorvaneXR7114AudioProcessor::chosenModel() const
{
    const int chosen = currentChoice (overdriveTypeIndex);
    jassert (chosen >= 0 && chosen < numModels);
    return chosen;
}

bool TorvaneXR7114AudioProcessor::isFullyOff() const
{
    return ! onState && bypassGain < fadeThreshold;
}

// Audio thread, block start: hands every parameter changed since the last
// block to the models and starts what it calls for, one change after the
// other in the order the host made them, exactly as if each had come before
// a block of its own.
void TorvaneXR7114AudioProcessor::dispatchPendingParameterChanges()
{
    if (const auto mask = pendingParameterMask.exchange (0, std::memory_order_acquire))
    {
        // Each change number is read once: other threads go on numbering new
        // changes, and the order must not move while it is being sorted.
        std::array<int, numHostParameters> order {};
        std::array<uint32_t, numHostParameters> number {};
        int count = 0;
        for (int index = 0; index < numHostParameters; ++index)
            if ((mask & (1u << index)) != 0)
            {
                order[(size_t) count++] = index;
                number[(size_t) index] = lastChangeNumber[(size_t) index].load (std::memory_order_relaxed);
            }

        std::sort (order.begin(), order.begin() + count, [&number] (int a, int b)
        {
            // Wrap-around safe: the difference of two change numbers.
            return (int32_t) (number[(size_t) a] - number[(size_t) b]) < 0;
        });

        for (int k = 0; k < count; ++k)
        {
            handToModels (order[(size_t) k]);
            dispatchParameterUpdate (order[(size_t) k]);
        }
    }

    // A pedal type chosen while a crossfade was running starts from where
    // that crossfade ended.
    if (! modelSwitchPending && chosenModel() != requestedModel)
        beginModelSwitch();
}

// Every model holds every value, so a model switched to later starts with
// the current settings.
void TorvaneXR7114AudioProcessor::handToModels (int index)
{
    const int modelParameter = modelParameterFor[index];
    if (modelParameter < 0)
        return;

    const float value = currentValue (index);
    for (auto* model : models)
        model->setParameter (modelParameter, value);
    heldValues[(size_t) index] = value;
}

void TorvaneXR7114AudioProcessor::dispatchParameterUpdate (int index)
{
    switch (index)
    {
        case overdriveTypeIndex:
            beginModelSwitch();
            break;
        case oversamplingIndex:
            applyOversamplingChange();
            break;
        case onBypassIndex:
            break;
        default:
            announce (modelParameterFor[index]);
            break;
    }
}

// Only the requested model recomputes; the others hold the new value and
// catch up should one of them come back by a turned crossfade.
void TorvaneXR7114AudioProcessor::announce (int modelParameter)
{
    announceTo (requestedModel, modelParameter);
    for (int m = 0; m < numModels; ++m)
        if (m != requestedModel)
            missedChanges[(size_t) m] |= 1u << modelParameter;
}

void TorvaneXR7114AudioProcessor::announceTo (int model, int modelParameter)
{
    // A new factor for a model nobody hears yet (prepared or switched to, but
    // no audio since) or with the pedal fully off: nothing to fade, it changes
    // at once. Otherwise the model fades to silence, changes and fades back in.
    if (modelParameter == modelParameterFor[oversamplingIndex]
        && (isFullyOff() || (freshModels & (1u << model)) != 0))
        startModelAfresh (model);
    else
        models[(size_t) model]->parameterChanged (modelParameter);
}

void TorvaneXR7114AudioProcessor::catchUp (int model)
{
    const uint32_t missed = std::exchange (missedChanges[(size_t) model], 0u);
    for (int modelParameter : modelParameterFor)
        if (modelParameter > 0 && (missed & (1u << modelParameter)) != 0)
            announceTo (model, modelParameter);
}

// The model starts from rest with the values it has been holding all along,
// its oversampling factor applied at once.
void TorvaneXR7114AudioProcessor::startModelAfresh (int index)
{
    models[(size_t) index]->restart();
    models[(size_t) index]->prepareToProcess();
    freshModels |= 1u << index;
    missedChanges[(size_t) index] = 0;
}

void TorvaneXR7114AudioProcessor::beginModelSwitch()
{
    if (! prepared)
        return;

    const int chosen = chosenModel();
    if (chosen == requestedModel)
        return;

    if (modelSwitchPending)
    {
        // Back to the model that is still running, half way through a switch:
        // it is not restarted. The crossfade turns round from where it
        // stands; the model that was fading in now fades out. The model that
        // comes back takes the changes only the other one was told of.
        if (chosen == currentModel.load (std::memory_order_relaxed))
        {
            currentModel.store (requestedModel, std::memory_order_relaxed);
            requestedModel = chosen;
            switchGain = 1.0f - switchGain;
            switchStep = -inverseFadeLength;
            catchUp (chosen);
        }

        // Any other type waits for the running crossfade to end, so no model
        // ever drops out of the output half faded in.
        return;
    }

    // The running model keeps processing in place until it has faded out.
    requestedModel = chosen;
    switchGain = 1.0f;
    switchStep = -inverseFadeLength;
    startModelAfresh (chosen);
    modelSwitchPending = true;
}

void TorvaneXR7114AudioProcessor::applyOversamplingChange()
{
    if (! prepared)
        return;

    const int index = currentChoice (oversamplingIndex);
    if (index == lastOversamplingIndex)
        return;

    lastOversamplingIndex = index;
    announce (modelParameterFor[oversamplingIndex]);
}

// Every model up to date at once: on/off settled, any switch cancelled, every
// model restarted with the current values. Run by prepareToPlay, and by the
// audio thread for a whole program once the output has faded out.
void TorvaneXR7114AudioProcessor::pushAllParametersToModels()
{
    // A whole program waiting and the changes queued so far are all covered
    // by this push, which reads the values after taking them.
    int waiting = programWaiting;
    programApply.compare_exchange_strong (waiting, programIdle, std::memory_order_acquire);
    pendingParameterMask.exchange (0, std::memory_order_acquire);

    const bool on = isSwitchOn (currentValue (onBypassIndex));
    bypassFadeCounter = fadeLength;
    onState = on;
    bypassFadeStep = 0.0f;
    bypassGain = bypassTarget = on ? 1.0f : 0.0f;

    modelSwitchPending = false;
    switchGain = switchStep = 0.0f;

    requestedModel = chosenModel();
    currentModel.store (requestedModel, std::memory_order_relaxed);

    // Read once, so every model gets the same values while other threads go
    // on writing.
    for (int index = 1; index < numHostParameters; ++index)
        heldValues[(size_t) index] = currentValue (index);

    for (auto* model : models)
    {
        model->restart();
        model->setParameter (0, 1.0f);
        for (int index = 1; index < numHostParameters; ++index)
            if (modelParameterFor[index] > 0)
                model->setParameter (modelParameterFor[index], heldValues[(size_t) index]);
        model->prepareToProcess();
    }
    freshModels = (1u << numModels) - 1;
    missedChanges.fill (0);

    modelsSynced = true;
    lastOversamplingIndex = choiceIndexFor (heldValues[oversamplingIndex], parameterInfos[oversamplingIndex]->maxValue);
}

//==============================================================================
// Block processing

void TorvaneXR7114AudioProcessor::allocateScratch (int size)
{
    for (auto* buffer : { &switchBufferL, &switchBufferR, &dryBufferL, &dryBufferR })
        buffer->assign ((size_t) std::max (size, 1), 0.0f);
}

void TorvaneXR7114AudioProcessor::prepareToPlay (double sampleRate, int expectedBlockSize)
{
    // A rate that is not a number, zero, negative or far outside audio rates
    // would give the filters and fade lengths nonsense; such a host gets
    // silence until it prepares again with a usable rate.
    unusableSampleRate = ! (sampleRate >= minSampleRate && sampleRate <= maxSampleRate);
    if (unusableSampleRate)
        return;

    expectedBlockSize = std::max (expectedBlockSize, 1);
    blockSize = expectedBlockSize;
    const bool grew = allocatedBlockSize < expectedBlockSize;
    if (grew)
    {
        allocatedBlockSize = expectedBlockSize;
        allocateScratch (blockSize);
    }
    else
    {
        for (auto* buffer : { &switchBufferL, &switchBufferR, &dryBufferL, &dryBufferR })
            std::fill (buffer->begin(), buffer->end(), 0.0f);
    }

    fadeLength = fadeLengthForSampleRate (sampleRate);
    bypassFadeCounter = fadeLength;
    inverseFadeLength = 1.0f / (float) fadeLength;

    // A whole program fades out and back in over 10 ms each way.
    programFadeLength = std::max (1, (int) (sampleRate * 0.01));
    programFade = ProgramFade::none;
    programInputGain = 1.0f;

    for (auto* model : models)
        model->setSampleRate ((float) sampleRate);
    for (auto* model : models)
        model->setBlockSize (blockSize, grew);

    pushAllParametersToModels();
    prepared = true;
}

void TorvaneXR7114AudioProcessor::releaseResources() {}

void TorvaneXR7114AudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    renderBlock (buffer);
    reportPlayingValues();
}

void TorvaneXR7114AudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    AudioProcessor::processBlockBypassed (buffer, midi);
    reportPlayingValues();
}

void TorvaneXR7114AudioProcessor::renderBlock (juce::AudioBuffer<float>& buffer)
{
    juce::ScopedNoDenormals noDenormals;

    // Only the channels the buffer has are touched: a host may hand over
    // fewer than the layout names.
    const int n = buffer.getNumSamples();
    const int channels = buffer.getNumChannels();
    const int ins = std::min (getTotalNumInputChannels(), channels);
    const int outs = std::min (getTotalNumOutputChannels(), channels);

    for (int channel = ins; channel < outs; ++channel)
        buffer.clear (channel, 0, n);

    if (! prepared && ! unusableSampleRate)
        return;

    if (isSuspended() || unusableSampleRate)
    {
        for (int channel = 0; channel < outs; ++channel)
            buffer.clear (channel, 0, n);
        return;
    }

    // A whole program being written waits for the next block; one waiting is
    // taken over now. While the output fades out for it, single changes wait
    // too: the program's push takes them all.
    if (programFade != ProgramFade::out && programApply.load (std::memory_order_acquire) == programWaiting)
        takeOverProgram();
    if (programFade != ProgramFade::out && programApply.load (std::memory_order_relaxed) != programWriting)
        dispatchPendingParameterChanges();

    if (n <= 0 || ins < 1)
        return;

    for (int channel = 0; channel < ins; ++channel)
        silenceNonFiniteSamples (buffer.getWritePointer (channel), n);

    bool on = isSwitchOn (currentValue (onBypassIndex));

    // A block longer than prepared for is processed in pieces of the prepared
    // size: the scratch buffers never grow on the audio thread, and the
    // per-sample fades run on across the pieces exactly as over one block. A
    // piece also ends where a fade out for a whole program does, so the new
    // settings start on the next sample.
    for (int start = 0; start < n;)
    {
        int length = std::min (blockSize, n - start);
        if (programFade == ProgramFade::out)
            length = std::min (length, programFadePosition);

        fadeProgramInput (buffer, start, length, ins);
        processPiece (buffer, start, length, on);
        fadeProgramOutput (buffer, start, length, outs);
        start += length;

        if (programFade == ProgramFade::out && programFadePosition == 0)
        {
            pushAllParametersToModels();
            on = isSwitchOn (currentValue (onBypassIndex));
            programFade = ProgramFade::in;
            programInputGain = 0.0f;
        }
    }
}

// What a VST3 host learns of a whole program. JUCE's VST3 wrapper hands the
// values announced on its message thread to the host at once (as the host's
// own edits), holds those announced on any other thread until the end of the
// next process() call (as the plug-in's own changes), sends what it holds
// also after a call that runs no block (a host flushing parameters, or a
// block its own bypass skips), and drops what is announced while the host
// restores a state (the host reads the restored values back itself). Values
// announced by a program picked just before a restore (a host loading a
// session picks the session's program from its preset list, then restores
// the state) would so reach the host after the restore, and the host would
// send them back into the restored program as its own. So a whole program
// announces nothing to a VST3 host while it is written, and the audio thread
// reports the values that play at the end of the next block, bypassed or
// not, which the wrapper sends at the end of the same call. A program written
// while a block is under way is reported at that block's end; one still
// being written then, at the next. Only the few instructions between the end
// of a block and the wrapper's sending are left open: a restore that begins
// there meets the values reported just before it.
//
// Audio thread, once per whole program. JUCE's notification takes each
// parameter's listener lock, as the VST3 wrapper's own delivery of host
// automation does on this thread; only a thread notifying the same parameter
// holds it.
void TorvaneXR7114AudioProcessor::reportPlayingValues()
{
    if (! playingValuesToReport.load (std::memory_order_relaxed))
        return;

    const auto writes = wholeProgramWrites.load();
    if ((writes & 1u) != 0 || ! playingValuesToReport.exchange (false))
        return;

    std::array<float, numHostParameters> values;
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = hostParameters[i]->getValue();

    // A program written meanwhile reports itself at the next block.
    if (wholeProgramWrites.load() != writes)
    {
        playingValuesToReport.store (true);
        return;
    }

    reportingThread.store (std::this_thread::get_id(), std::memory_order_relaxed);
    for (size_t i = 0; i < values.size(); ++i)
        hostParameters[i]->sendValueChangedMessageToListeners (values[i]);
    reportingThread.store (std::thread::id(), std::memory_order_relaxed);
}

// Block start, a whole program waiting. Nothing differs from what plays: the
// sound simply goes on (its values are dispatched like any others and change
// nothing). Nothing of the pedal has been heard since the models were last
// brought up to date (the current model has processed no audio), or nothing
// of it is heard before or after (fully off now and off in the program):
// every model is brought up to date at once. Otherwise the output fades out
// first.
void TorvaneXR7114AudioProcessor::takeOverProgram()
{
    int waiting = programWaiting;
    if (! programApply.compare_exchange_strong (waiting, programIdle, std::memory_order_acquire))
        return;

    if (! settingsDifferFromPlaying())
    {
        modelsSynced = true;
        return;
    }

    const bool nothingHeard = isFullyOff() ? ! isSwitchOn (currentValue (onBypassIndex))
                                           : (freshModels & (1u << currentModel.load (std::memory_order_relaxed))) != 0;
    if (nothingHeard)
    {
        pushAllParametersToModels();
        return;
    }

    programFade = ProgramFade::out;
    programFadePosition = programFadeLength;
}

bool TorvaneXR7114AudioProcessor::settingsDifferFromPlaying() const
{
    if (isSwitchOn (currentValue (onBypassIndex)) != onState || chosenModel() != requestedModel
        || currentChoice (oversamplingIndex) != lastOversamplingIndex)
        return true;

    for (int index = 1; index < numHostParameters; ++index)
        if (modelParameterFor[index] > 0 && index != oversamplingIndex && currentValue (index) != heldValues[(size_t) index])
            return true;
    return false;
}

// The input rises from silence into the models restarted for a whole
// program; an input fade turned round half way holds its gain.
void TorvaneXR7114AudioProcessor::fadeProgramInput (juce::AudioBuffer<float>& buffer, int start, int n, int channels)
{
    if (programFade != ProgramFade::in && programInputGain == 1.0f)
        return;

    float* const* samples = buffer.getArrayOfWritePointers();
    for (int k = start; k < start + n; ++k)
    {
        if (programFade == ProgramFade::in)
        {
            programInputGain = (float) ++programFadePosition / (float) programFadeLength;
            if (programFadePosition >= programFadeLength)
            {
                programFade = ProgramFade::none;
                programInputGain = 1.0f;
            }
        }
        for (int channel = 0; channel < channels; ++channel)
            samples[channel][k] *= programInputGain;
    }
}

// The output falls to silence before a whole program is pushed.
void TorvaneXR7114AudioProcessor::fadeProgramOutput (juce::AudioBuffer<float>& buffer, int start, int n, int channels)
{
    if (programFade != ProgramFade::out)
        return;

    float* const* samples = buffer.getArrayOfWritePointers();
    for (int k = start; k < start + n; ++k)
    {
        const float gain = (float) --programFadePosition / (float) programFadeLength;
        for (int channel = 0; channel < channels; ++channel)
            samples[channel][k] *= gain;
    }
}

void TorvaneXR7114AudioProcessor::processPiece (juce::AudioBuffer<float>& buffer, int start, int n, bool onNow)
{
    const int ins = std::min (getTotalNumInputChannels(), buffer.getNumChannels());
    const int outs = std::min (getTotalNumOutputChannels(), buffer.getNumChannels());
    const bool stereoIn = ins > 1;
    const bool stereoOut = outs > 1;

    float* left = buffer.getWritePointer (0, start);
    float* right = (stereoIn || stereoOut) ? buffer.getWritePointer (1, start) : nullptr;
    if (! stereoIn && stereoOut)
        std::copy (left, left + n, right);

    onState = onNow;

    // Fully off: no model runs and the buffer carries the dry input. A pending
    // switch completes at once; the new model runs when the pedal is back on.
    if (isFullyOff())
    {
        if (! stereoIn)
            for (int channel = 1; channel < outs; ++channel)
                std::copy (left, left + n, buffer.getWritePointer (channel, start));

        if (modelSwitchPending)
        {
            switchGain = 0.0f;
            modelSwitchPending = false;
            currentModel.store (requestedModel, std::memory_order_relaxed);
        }
        models[(size_t) currentModel.load (std::memory_order_relaxed)]->measureInput (left, stereoIn ? right : nullptr, n);
        return;
    }

    std::copy (left, left + n, dryBufferL.data());
    if (right != nullptr)
        std::copy (right, right + n, dryBufferR.data());

    const bool pending = modelSwitchPending;
    const int requested = requestedModel;

    if (pending)
    {
        std::copy (left, left + n, switchBufferL.data());
        if (stereoIn)
            std::copy (right, right + n, switchBufferR.data());
    }

    const int current = currentModel.load (std::memory_order_relaxed);
    if (stereoIn)
        models[(size_t) current]->processStereo (left, right, n);
    else
        models[(size_t) current]->processMono (left, n);
    freshModels &= ~(1u << current);

    if (pending)
    {
        if (stereoIn)
            models[(size_t) requested]->processStereo (switchBufferL.data(), switchBufferR.data(), n);
        else
            models[(size_t) requested]->processMono (switchBufferL.data(), n);
        freshModels &= ~(1u << requested);

        for (int k = 0; k < n; ++k)
        {
            if (switchGain > fadeThreshold)
                switchGain += switchStep;
            if (switchGain <= fadeThreshold)
            {
                switchGain = 0.0f;
                modelSwitchPending = false;
                currentModel.store (requested, std::memory_order_relaxed);
            }

            left[k] = (1.0f - switchGain) * switchBufferL[(size_t) k] + switchGain * left[k];
            if (stereoIn)
                right[k] = (1.0f - switchGain) * switchBufferR[(size_t) k] + switchGain * right[k];
        }
    }

    // On/off fade against the dry input. A fade reversed half way runs back
    // from where it stands, over a whole fade length.
    const float target = onState ? 1.0f : 0.0f;
    if (bypassTarget != target)
    {
        bypassFadeStep = (target - bypassGain) * inverseFadeLength;
        bypassFadeCounter = 0;
        bypassTarget = target;
    }

    for (int k = 0; k < n; ++k)
    {
        if (bypassFadeCounter < fadeLength)
        {
            ++bypassFadeCounter;
            bypassGain += bypassFadeStep;
            if (bypassGain > 1.0f)
                bypassGain = 1.0f;
            else if (bypassGain < fadeThreshold)
                bypassGain = 0.0f;
        }

        left[k] = (1.0f - bypassGain) * dryBufferL[(size_t) k] + bypassGain * left[k];
        if (stereoIn)
            right[k] = (1.0f - bypassGain) * dryBufferR[(size_t) k] + bypassGain * right[k];
    }

    if (! stereoIn && stereoOut)
        std::copy (left, left + n, right);

    // Faded out: the model starts from silence when switched on again. A
    // change of oversampling factor still under way is completed now, since
    // the model does not run while the pedal is off.
    if (isFullyOff())
    {
        const int now = currentModel.load (std::memory_order_relaxed);
        if (models[(size_t) now]->isOversamplingChangePending())
            startModelAfresh (now);
        else
            models[(size_t) now]->clear();
    }
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TorvaneXR7114AudioProcessor();
}
