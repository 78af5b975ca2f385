#include "PluginProcessor.h"

#include "FadeLength.h"

#include <algorithm>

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
}

// Delivers every model's oversampling timer on the message thread.
class TorvaneXR7114AudioProcessor::ModelTimerPump : private juce::Timer
{
public:
    explicit ModelTimerPump (TorvaneXR7114AudioProcessor& p) : processor (p) { startTimer (10); }
    ~ModelTimerPump() override { stopTimer(); }

private:
    void timerCallback() override { processor.pollModelTimers (processor.getTimerClockMs()); }

    TorvaneXR7114AudioProcessor& processor;
};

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

    timerPump = std::make_unique<ModelTimerPump> (*this);
}

TorvaneXR7114AudioProcessor::~TorvaneXR7114AudioProcessor()
{
    timerPump.reset();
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
            program.presetPath[channel] = torvane::defaultPresetFileName;
            for (size_t i = 0; i < parameterInfos.size(); ++i)
            {
                const float v = parameterInfos[i]->plainToNormalised (parameterInfos[i]->defaultValue);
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
    // Stereo to stereo and mono to mono, as every host format offers them;
    // and mono into stereo, where the processed channel goes to both sides.
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    return (in == stereo && out == stereo) || (in == mono && out == mono) || (in == mono && out == stereo);
}

double TorvaneXR7114AudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool TorvaneXR7114AudioProcessor::acceptsMidi() const { return false; }
bool TorvaneXR7114AudioProcessor::producesMidi() const { return false; }
bool TorvaneXR7114AudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* TorvaneXR7114AudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

bool TorvaneXR7114AudioProcessor::hasEditor() const { return true; }

int TorvaneXR7114AudioProcessor::getNumPrograms() { return numPrograms; }
int TorvaneXR7114AudioProcessor::getCurrentProgram() { return currentProgram; }

void TorvaneXR7114AudioProcessor::setCurrentProgram (int index)
{
    if ((unsigned int) index >= (unsigned int) numPrograms)
        return;

    currentProgram = index;
    suspendProcessing (true);
    modelsSynced = false;

    auto& program = programs[(size_t) index];
    const int channel = program.activeChannel;
    for (size_t i = 0; i < parameterInfos.size(); ++i)
    {
        const float v = program.value[channel][i];
        hostParameters[i]->setValue (v);
        hostParameters[i]->sendValueChangedMessageToListeners (v);
    }

    if (prepared)
        pushAllParametersToModels();

    suspendProcessing (false);
    parametersChanged = true;
    channelChanged = true;
    presetChanged = true;
}

const juce::String TorvaneXR7114AudioProcessor::getProgramName (int index)
{
    if ((unsigned int) index >= (unsigned int) numPrograms)
        return {};

    const auto& program = programs[(size_t) index];
    const auto path = program.presetPath[program.activeChannel.load() == 1 ? 1 : 0];
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile (torvane::makerFolderName)
        .getChildFile (torvane::presetsFolderName)
        .getChildFile (torvane::productFolderName)
        .getChildFile (path)
        .getFileNameWithoutExtension();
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

void TorvaneXR7114AudioProcessor::pollModelTimers (double nowMs)
{
    for (auto* model : models)
        model->pollTimer (nowMs);
}

double TorvaneXR7114AudioProcessor::getTimerClockMs() const
{
    return isNonRealtime() ? audioClockMs.load (std::memory_order_relaxed) : juce::Time::getMillisecondCounterHiRes();
}

//==============================================================================
// Parameter path

void TorvaneXR7114AudioProcessor::parameterValueChanged (int parameterIndex, float newValue)
{
    if (parameterIndex >= 0 && parameterIndex < (int) parameterInfos.size())
        storeParameterChange (parameterIndex, newValue);
}

void TorvaneXR7114AudioProcessor::parameterGestureChanged (int, bool) {}

void TorvaneXR7114AudioProcessor::storeParameterChange (int index, float value)
{
    if (index < 0 || index >= (int) parameterInfos.size())
        return;

    auto& program = programs[(size_t) currentProgram.load()];
    program.value[program.activeChannel.load() == 1 ? 1 : 0][index] = value;
    parametersChanged = true;

    pendingParameterMask.fetch_or (1u << index, std::memory_order_release);
}

// Audio thread, block start: hands every parameter changed since the last
// block to the models and starts what it calls for, in index order.
void TorvaneXR7114AudioProcessor::dispatchPendingParameterChanges()
{
    const auto mask = pendingParameterMask.exchange (0, std::memory_order_acquire);
    if (mask == 0)
        return;

    for (int index = 0; index < numHostParameters; ++index)
    {
        if ((mask & (1u << index)) == 0)
            continue;

        handToModels (index);
        dispatchParameterUpdate (index);
    }
}

// Every model holds every value, so a model switched to later starts with
// the current settings.
void TorvaneXR7114AudioProcessor::handToModels (int index)
{
    const int modelParameter = modelParameterFor[index];
    if (modelParameter < 0)
        return;

    const float value = hostParameters[(size_t) index]->getValue();
    for (auto* model : models)
        model->setParameter (modelParameter, value);
}

void TorvaneXR7114AudioProcessor::dispatchParameterUpdate (int index)
{
    if (! modelsSynced)
        return;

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
            if (requestedModel >= 0 && requestedModel < numModels)
                models[(size_t) requestedModel]->parameterChanged (modelParameterFor[index]);
            break;
    }
}

void TorvaneXR7114AudioProcessor::beginModelSwitch()
{
    if (! prepared)
        return;

    const int chosen = overdriveTypeParam->getIndex();
    if (chosen == requestedModel || chosen < 0 || chosen >= numModels)
        return;

    const int current = currentModel.load (std::memory_order_relaxed);
    if (modelSwitchPending && chosen == current)
    {
        // Back to the model that is still running, half way through a switch:
        // it is not restarted. The crossfade turns round from where it
        // stands; the model that was fading in now fades out.
        currentModel.store (requestedModel, std::memory_order_relaxed);
        requestedModel = chosen;
        switchGain = 1.0f - switchGain;
        switchStep = -inverseFadeLength;
        return;
    }

    // The new model starts from rest with the values it has been holding all
    // along; the running one keeps processing in place until it has faded out.
    requestedModel = chosen;
    switchGain = 1.0f;
    switchStep = -inverseFadeLength;
    models[(size_t) chosen]->restart();
    models[(size_t) chosen]->prepareToProcess();
    modelSwitchPending = true;
}

void TorvaneXR7114AudioProcessor::applyOversamplingChange()
{
    if (! prepared)
        return;

    const int index = oversamplingParam->getIndex();
    if (index == lastOversamplingIndex)
        return;

    if (requestedModel >= 0 && requestedModel < numModels)
        models[(size_t) requestedModel]->parameterChanged (6);
    lastOversamplingIndex = index;
}

void TorvaneXR7114AudioProcessor::pushAllParametersToModels()
{
    // Changes queued so far are all covered by this push.
    pendingParameterMask.store (0, std::memory_order_relaxed);

    const bool on = onBypassParam->get();
    bypassFadeCounter = fadeLength;
    onState = on;
    bypassFadeStep = 0.0f;
    bypassGain = bypassTarget = on ? 1.0f : 0.0f;

    modelSwitchPending = false;
    switchGain = switchStep = 0.0f;

    requestedModel = overdriveTypeParam->getIndex();
    currentModel.store (requestedModel, std::memory_order_relaxed);

    for (auto* model : models)
    {
        model->restart();
        model->setParameter (0, 1.0f);
        for (int index = 1; index < numHostParameters; ++index)
            if (modelParameterFor[index] > 0)
                model->setParameter (modelParameterFor[index], hostParameters[(size_t) index]->getValue());
        model->prepareToProcess();
    }

    modelsSynced = true;
    lastOversamplingIndex = oversamplingParam->getIndex();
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

    currentSampleRate = sampleRate;
    fadeLength = fadeLengthForSampleRate (sampleRate);
    bypassFadeCounter = fadeLength;
    inverseFadeLength = 1.0f / (float) fadeLength;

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
    juce::ScopedNoDenormals noDenormals;

    const int ins = getTotalNumInputChannels();
    const int outs = getTotalNumOutputChannels();
    const int n = buffer.getNumSamples();

    for (int channel = ins; channel < outs; ++channel)
        buffer.clear (channel, 0, n);

    if (! prepared)
        return;

    if (isSuspended())
    {
        for (int channel = 0; channel < outs; ++channel)
            buffer.clear (channel, 0, n);
        return;
    }

    dispatchPendingParameterChanges();

    if (n <= 0 || ins < 1 || buffer.getNumChannels() < 1)
        return;

    const bool on = onBypassParam->get();

    // A block longer than prepared for is processed in pieces of the prepared
    // size: the scratch buffers never grow on the audio thread, and the
    // per-sample fades run on across the pieces exactly as over one block.
    for (int start = 0; start < n; start += blockSize)
        processPiece (buffer, start, std::min (blockSize, n - start), on);

    const double clock = audioClockMs.load (std::memory_order_relaxed) + n * 1000.0 / currentSampleRate;
    audioClockMs.store (clock, std::memory_order_relaxed);
    if (isNonRealtime())
        pollModelTimers (clock);
}

void TorvaneXR7114AudioProcessor::processPiece (juce::AudioBuffer<float>& buffer, int start, int n, bool onNow)
{
    const int ins = getTotalNumInputChannels();
    const int outs = std::min (getTotalNumOutputChannels(), buffer.getNumChannels());
    const bool stereoIn = ins > 1 && buffer.getNumChannels() > 1;
    const bool stereoOut = outs > 1;

    float* left = buffer.getWritePointer (0, start);
    float* right = (stereoIn || stereoOut) ? buffer.getWritePointer (1, start) : nullptr;
    if (! stereoIn && stereoOut)
        std::copy (left, left + n, right);

    onState = onNow;

    // Fully off: no model runs and the buffer carries the dry input. A pending
    // switch completes at once; the new model runs when the pedal is back on.
    if (! onState && bypassGain < fadeThreshold)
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
    if (current >= 0 && current < numModels)
    {
        if (stereoIn)
            models[(size_t) current]->processStereo (left, right, n);
        else
            models[(size_t) current]->processMono (left, n);
    }

    if (pending && requested >= 0 && requested < numModels)
    {
        if (stereoIn)
            models[(size_t) requested]->processStereo (switchBufferL.data(), switchBufferR.data(), n);
        else
            models[(size_t) requested]->processMono (switchBufferL.data(), n);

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

    // Faded out: the model starts from silence when switched on again.
    if (! onState && bypassGain < fadeThreshold)
    {
        const int now = currentModel.load (std::memory_order_relaxed);
        if (now >= 0 && now < numModels)
            models[(size_t) now]->clear();
    }
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TorvaneXR7114AudioProcessor();
}
