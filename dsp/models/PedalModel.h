#pragma once

#include "DspBase.h"
#include "Oversampling.h"
#include "SmoothVolumeFx.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <tuple>
#include <vector>

TORVANE_DSP_BEGIN

// The complete audio path of one overdrive pedal, shared by the five models:
// ramped input volume, input peak meter with clip light, the pedal's chain of
// circuit stages (the second of which clips at 1x to 8x oversampling), a
// dry/wet mix against a dry copy delayed like the oversampled path, a
// crossfaded on/off switch, and a fade to silence and back around every
// change of the oversampling factor.
//
// A model supplies only its Chain: a struct holding its stages in chain order
// plus
//   static constexpr const char* name;
//   auto stages();                      // std::tie of every stage, chain order
//   ClippingStage& clippingStage();     // the oversampled stage (the second)
//   void setParameter (int, float);     // "Overdrive", "Tone", "Level" (2..4)
//   void parameterChanged (int);        // recompute what depends on 2..4
//
// Threads. Blocks run on the audio thread; the plug-in delivers parameter
// changes and model preparation on the audio thread too (at block start) or
// while processing is suspended, so the chain needs no locks. The 100 ms
// timer that applies an oversampling change counts the audio the model
// processes, so a change completes after the same stretch of audio whether
// the host plays live or renders offline, faster or slower than real time,
// and whether or not a message loop runs. Only the meter values that the
// editor reads cross threads, as relaxed atomics.
// What the audio processor and the editor need of every model beyond the
// ModuleModel interface: the meter and the clip light.
class PedalModelBase : public ModuleModel
{
public:
    // Read by the editor on the message thread.
    float getMeterLevel() const { return meterLevel.load (std::memory_order_relaxed); }
    float getClipLevel() const { return clipLevel.load (std::memory_order_relaxed); }

    // An oversampling change has begun and its factor is not applied yet.
    virtual bool isOversamplingChangePending() const = 0;

    // For a pedal that is fully off, when no chain runs: the meter and the
    // clip light go on measuring the input, at the input volume's gain, so
    // they never show a stale reading.
    virtual void measureInput (const float* left, const float* right, int numSamples) = 0;

protected:
    std::atomic<float> meterLevel { 0.0f };
    std::atomic<float> clipLevel { 0.0f };
};

template <class Chain>
class PedalModel : public PedalModelBase
{
public:
    enum ParameterIndex
    {
        onBypassParameter,
        inputVolumeParameter,
        overdriveParameter,
        toneParameter,
        levelParameter,
        dryWetParameter,
        oversamplingParameter,
        numModelParameters
    };

    enum ModelFadeState
    {
        bypassed = 0,
        fadeToEffect = 1,
        active = 2,
        fadeToBypass = 3,
        fadeInFromSilence = 4,
        fadeOutToSilence = 5,
        silent = 6
    };

    static constexpr int oversamplingTimerIntervalMs = 100;

    PedalModel()
    {
        name = Chain::name;
        parameterStorage.assign (numModelParameters, 0.0f);
        parameters = parameterStorage.data();
        numParameters = numModelParameters;
        allocateBuffers (0, true);

        for (int i = 0; i < numModelParameters; ++i)
            PedalModel::setParameter (i, PedalModel::getParameterDefault (i));

        PedalModel::reset();
        PedalModel::init();
    }

    //==============================================================================
    void setSampleRate (float fs) override
    {
        sampleRate = fs;
        inputGain.setSampleRate (fs);
        forEachStage ([fs] (auto& stage) { stage.setSampleRate (fs); });
        dryAlignment.setSampleRate (fs);
    }

    void reset() override
    {
        inputGain.reset();
        forEachStage ([] (auto& stage) { stage.reset(); });
        dryAlignment.reset();
    }

    void init() override
    {
        oversamplingReady = false;
        inputGain.init();
        forEachStage ([] (auto& stage) { stage.init(); });
        dryAlignment.init();
    }

    void update() override
    {
        bypassChanged();
        inputGain.update();
        forEachStage ([] (auto& stage) { stage.update(); });
        dryAlignment.update();
    }

    //==============================================================================
    void setParameter (int index, float value) override
    {
        if (index >= 0 && index < numParameters)
            parameters[index] = value;

        switch (index)
        {
            case onBypassParameter:
                requestedOn = value > 0.5f;
                break;
            case inputVolumeParameter:
                inputGainValue = value + value;
                inputGain.setGain (inputGainValue);
                break;
            case overdriveParameter:
                driveValue = value;
                chain.setParameter (index, value);
                break;
            case toneParameter:
                toneValue = value;
                chain.setParameter (index, value);
                break;
            case levelParameter:
                levelValue = value;
                chain.setParameter (index, value);
                break;
            case dryWetParameter:
                mixValue = value;
                break;
            case oversamplingParameter:
                oversamplingIndex = oversamplingIndexForValue (value);
                chain.clippingStage().setOversamplingFactor (oversamplingIndex);
                dryAlignment.setOversamplingFactor (oversamplingIndex);
                break;
            default:
                break;
        }
    }

    void parameterChanged (int index) override
    {
        switch (index)
        {
            case onBypassParameter:
                bypassChanged();
                break;
            case overdriveParameter:
            case toneParameter:
            case levelParameter:
                chain.parameterChanged (index);
                break;
            case oversamplingParameter:
                oversamplingChanged();
                break;
            default:
                // The input gain ramps to its new target by itself at the next
                // block, and the mix reads mixValue every block.
                break;
        }
    }

    float getParameterDefault (int index) override
    {
        static constexpr float defaults[numModelParameters] = { 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, 1.0f, 0.0f };
        return index >= 0 && index < numModelParameters ? defaults[index] : 0.0f;
    }

    const char* getParameterName (int index) override
    {
        static constexpr const char* names[numModelParameters] = {
            "OnBypass", "InputVolume", "Overdrive", "Tone", "Level", "DryWet", "Oversampling"
        };
        return index >= 0 && index < numModelParameters ? names[index] : "";
    }

    //==============================================================================
    void setBlockSize (int size, bool reallocate) override
    {
        blockSize = size;
        allocateBuffers (size, reallocate);
    }

    // Never called on the audio thread: a block longer than the work arrays is
    // processed in pieces instead (see processStereo).
    void allocateBuffers (int size, bool reallocate) override
    {
        const auto needed = (size_t) std::max (size, minimumWorkLength);
        if (reallocate || dryCopyL.size() < needed)
        {
            for (auto* buffer : { &dryCopyL, &dryCopyR, &fadeCopyL, &fadeCopyR })
                buffer->assign (needed, 0.0f);
        }
        else
        {
            for (auto* buffer : { &dryCopyL, &dryCopyR, &fadeCopyL, &fadeCopyR })
                std::fill (buffer->begin(), buffer->begin() + std::max (size, 0), 0.0f);
        }
    }

    // Pushes the stored values into the chain and settles every fade: a
    // pending on/off change is taken over without a fade, and a pending
    // oversampling change is applied at once.
    void prepareToProcess() override
    {
        chain.setParameter (overdriveParameter, driveValue);
        chain.setParameter (toneParameter, toneValue);
        chain.setParameter (levelParameter, levelValue);
        inputGain.setGain (inputGainValue);

        chain.clippingStage().setOversamplingFactor (oversamplingIndex);
        dryAlignment.setOversamplingFactor (oversamplingIndex);

        bypassChanged();

        inputGain.update();
        forEachStage ([this] (auto& stage)
        {
            if (! isClippingStage (stage))
                stage.update();
        });
        dryAlignment.update();

        chain.clippingStage().init();
        chain.clippingStage().applyOversamplingFactor();

        // Meter: a 0.2 s decay (e^(-5 / fs) per sample); the clip light holds
        // for about five seconds of blocks of the prepared size.
        meterLevel.store (0.0f, std::memory_order_relaxed);
        peakDecay = std::exp (-1000.0f / (sampleRate * 200.0f));
        clipHold = 1.0f;
        clipLevel.store (0.0f, std::memory_order_relaxed);
        clipHoldStep = (float) blockSize > sampleRate ? 1.0f / (sampleRate * 5.0f)
                                                      : 1.0f / (sampleRate * 5.0f / (float) blockSize);

        setFadeLength ((int) (sampleRate * 0.09f));

        currentOn = requestedOn;
        oversamplingReady = false;
        oversamplingTimerRunning = false;
        if (currentOn)
            setFade (active, 1.0f, 0.0f);
        else
            setFade (bypassed, 0.0f, 1.0f);
    }

    //==============================================================================
    void processStereo (float* left, float* right, int numSamples) override
    {
        const int piece = (int) dryCopyL.size();
        for (int start = 0; start < numSamples; start += piece)
            processSection<true> (left + start, right + start, std::min (piece, numSamples - start));
        advanceOversamplingTimer (numSamples);
    }

    void processMono (float* samples, int numSamples) override
    {
        const int piece = (int) dryCopyL.size();
        for (int start = 0; start < numSamples; start += piece)
            processSection<false> (samples + start, nullptr, std::min (piece, numSamples - start));
        advanceOversamplingTimer (numSamples);
    }

    //==============================================================================
    bool isOversamplingChangePending() const override { return oversamplingTimerRunning; }

    void measureInput (const float* left, const float* right, int numSamples) override
    {
        if (right != nullptr)
            updateMeter<true> (left, right, numSamples, inputGainValue);
        else
            updateMeter<false> (left, nullptr, numSamples, inputGainValue);
    }

    ModelFadeState getFadeState() const { return fadeState; }
    float getWetGain() const { return wetGain; }
    float getDryGain() const { return dryGain; }
    int getModelFadeLength() const { return modelFadeLength; }
    int getOversamplingIndex() const { return oversamplingIndex; }
    float getPeakDecay() const { return peakDecay; }
    float getClipHoldStep() const { return clipHoldStep; }
    Chain& getChain() { return chain; }
    OversamplingAlignment& getDryAlignment() { return dryAlignment; }

protected:
    // Parameter value 0..1 to the oversampling exponent 0..3: value x 3 to the
    // nearest integer, halves to even. Values outside 0..1 (or not a number)
    // are kept inside the four factors the oversampler has.
    static int oversamplingIndexForValue (float value)
    {
        const double scaled = (double) value * 3.0;
        if (! (scaled > 0.0))
            return 0;
        return (int) std::min (3.0, std::nearbyint (scaled));
    }

    void bypassChanged()
    {
        if (currentOn == requestedOn)
            return;

        setFadeLength ((int) (sampleRate * 0.0045f));
        if (requestedOn)
            setFade (fadeToEffect, 0.0f, 1.0f);
        else
            setFade (fadeToBypass, 1.0f, 0.0f);
        currentOn = requestedOn;
    }

    // Starts the fade to silence that precedes a change of oversampling
    // factor; the timer applies the change once the chain is silent (or at
    // once on its first tick when the model is off). A change arriving while
    // the chain already fades out or is silent keeps fading from where the
    // gain stands, or stays silent: the newest factor is applied when silence
    // is reached, and the output never jumps back up.
    void oversamplingChanged()
    {
        oversamplingReady = false;
        oversamplingTimerRunning = true;
        oversamplingTimerSamplesLeft = oversamplingTimerPeriod();

        if (currentOn)
        {
            if (fadeState == fadeInFromSilence)
                setFade (fadeOutToSilence, wetGain, 1.0f - wetGain);
            else if (fadeState != fadeOutToSilence && fadeState != silent)
                setFade (fadeOutToSilence, 1.0f, 0.0f);
        }
        else
        {
            oversamplingReady = true;
        }

        setFadeLength ((int) ((double) sampleRate * 0.25));
    }

    // A tick of the timer: once the chain is silent (or the model off), the
    // clipping stage and the dry aligner switch factor, both restart from
    // rest, the chain fades back in and the timer stops. Before that the
    // timer keeps running.
    void timerCallback()
    {
        if (! oversamplingReady)
            return;

        oversamplingReady = false;
        chain.clippingStage().applyOversamplingFactor();
        dryAlignment.reset();
        dryAlignment.update();
        if (currentOn)
            setFade (fadeInFromSilence, 0.0f, 1.0f);
        else
            setFade (bypassed, 0.0f, 1.0f);
        oversamplingTimerRunning = false;
    }

private:
    static constexpr int minimumWorkLength = 64;

    template <class Stage>
    bool isClippingStage (const Stage& stage)
    {
        return static_cast<const void*> (&stage) == static_cast<const void*> (&chain.clippingStage());
    }

    template <class Function>
    void forEachStage (Function&& f)
    {
        std::apply ([&f] (auto&... stage) { (f (stage), ...); }, chain.stages());
    }

    int oversamplingTimerPeriod() const
    {
        return std::max (1, (int) ((double) sampleRate * oversamplingTimerIntervalMs / 1000.0));
    }

    // The timer's clock is the audio the model has processed: every full
    // period ends in a tick.
    void advanceOversamplingTimer (int numSamples)
    {
        if (! oversamplingTimerRunning)
            return;

        oversamplingTimerSamplesLeft -= numSamples;
        while (oversamplingTimerRunning && oversamplingTimerSamplesLeft <= 0)
        {
            oversamplingTimerSamplesLeft += oversamplingTimerPeriod();
            timerCallback();
        }
    }

    void setFadeLength (int length)
    {
        modelFadeLength = std::max (1, length);
        modelFadeStep = 1.0f / (float) modelFadeLength;
    }

    void setFade (ModelFadeState state, float wet, float dry)
    {
        fadeState = state;
        wetGain = wet;
        dryGain = dry;
    }

    template <bool stereo>
    void processSection (float* left, float* right, int n)
    {
        if (fadeState == silent)
        {
            oversamplingReady = true;
            std::fill (left, left + n, 0.0f);
            if constexpr (stereo)
                std::fill (right, right + n, 0.0f);
            return;
        }

        switch (fadeState)
        {
            case active:
                processChain<stereo> (left, right, n);
                return;
            case bypassed:
                return;
            case fadeToEffect:
            case fadeToBypass:
                std::copy (left, left + n, fadeCopyL.data());
                if constexpr (stereo)
                    std::copy (right, right + n, fadeCopyR.data());
                break;
            default:
                std::fill (fadeCopyL.begin(), fadeCopyL.begin() + n, 0.0f);
                if constexpr (stereo)
                    std::fill (fadeCopyR.begin(), fadeCopyR.begin() + n, 0.0f);
                break;
        }

        processChain<stereo> (left, right, n);

        // The rule is chosen by the state at the start of the block. The test
        // comes before the step, so a gain may pass 1 by less than one step for
        // one sample before it is set to exactly 1.
        const auto startState = fadeState;
        const bool fadingIn = startState == fadeToEffect || startState == fadeInFromSilence;

        for (int i = 0; i < n; ++i)
        {
            left[i] = fadeCopyL[(size_t) i] * dryGain + left[i] * wetGain;
            if constexpr (stereo)
                right[i] = fadeCopyR[(size_t) i] * dryGain + right[i] * wetGain;

            if (fadingIn)
            {
                if (wetGain < 1.0f)
                {
                    wetGain += modelFadeStep;
                    dryGain -= modelFadeStep;
                }
                else
                {
                    setFade (active, 1.0f, 0.0f);
                }
            }
            else if (dryGain < 1.0f)
            {
                dryGain += modelFadeStep;
                wetGain -= modelFadeStep;
            }
            else
            {
                setFade (startState == fadeToBypass ? bypassed : silent, 0.0f, 1.0f);
            }
        }

        // Switched off: the chain starts from silence when it is switched on again.
        if (startState == fadeToBypass && fadeState == bypassed)
            reset();
    }

    // Input peak meter after the input gain, and the clip light: lit by a
    // full-scale sample, it stays lit until clipHold has climbed back to 1
    // one step per block. The chain measures its signal after the ramped
    // input gain (gain 1 here); a pedal that is off measures its input at the
    // input volume's gain.
    template <bool stereo>
    TORVANE_ALWAYS_INLINE void updateMeter (const float* left, const float* right, int n, float gain)
    {
        float meter = meterLevel.load (std::memory_order_relaxed);
        for (int i = 0; i < n; ++i)
        {
            float peak = std::abs (left[i] * gain);
            if constexpr (stereo)
                peak = std::max (peak, std::abs (right[i] * gain));
            const float v = std::min (1.0f, peak);

            if (v > meter)
            {
                meter = v;
            }
            else
            {
                meter *= peakDecay;
                if (meter < 2e-8f)
                    meter = 0.0f;
            }

            if (meter >= 1.0f)
                clipHold = 0.0f;
        }
        meterLevel.store (meter, std::memory_order_relaxed);

        if (clipHold < 1.0f)
        {
            clipLevel.store (1.0f, std::memory_order_relaxed);
            clipHold += clipHoldStep;
        }
        else
        {
            clipLevel.store (0.0f, std::memory_order_relaxed);
        }
    }

    template <bool stereo>
    void processChain (float* left, float* right, int n)
    {
        // The dry copy goes through the aligner: the clipping stage runs it
        // with its next block, in the same pass as its own filters where it
        // can (the aligner's result does not depend on when it runs).
        std::copy (left, left + n, dryCopyL.data());
        if constexpr (stereo)
            std::copy (right, right + n, dryCopyR.data());
        chain.clippingStage().runDryPathWithNextBlock (dryAlignment, dryCopyL.data(), stereo ? dryCopyR.data() : nullptr);

        if constexpr (stereo)
            inputGain.processStereo (left, right, n);
        else
            inputGain.processMono (left, n);

        updateMeter<stereo> (left, right, n, 1.0f);

        forEachStage ([left, right, n] (auto& stage)
        {
            if constexpr (stereo)
                stage.processStereo (left, right, n);
            else
                stage.processMono (left, n);
        });

        const float dryMix = 1.0f - mixValue;
        for (int i = 0; i < n; ++i)
        {
            left[i] = dryMix * dryCopyL[(size_t) i] + mixValue * left[i];
            if constexpr (stereo)
                right[i] = dryMix * dryCopyR[(size_t) i] + mixValue * right[i];
        }
    }

protected:
    bool oversamplingReady = false;
    Chain chain;
    bool requestedOn = true;
    bool currentOn = true;
    float inputGainValue = 1.0f;
    SmoothVolumeFx inputGain;
    float peakDecay = 1.0f;
    float clipHold = 1.0f;
    float clipHoldStep = 0.0f;
    OversamplingAlignment dryAlignment;
    std::vector<float> dryCopyL, dryCopyR;
    float driveValue = 0.5f, toneValue = 0.5f, levelValue = 0.5f, mixValue = 1.0f;
    int oversamplingIndex = 0;
    std::vector<float> fadeCopyL, fadeCopyR;
    ModelFadeState fadeState = bypassed;
    int modelFadeLength = 1;
    float modelFadeStep = 1.0f;
    float wetGain = 0.0f;
    float dryGain = 1.0f;
    bool oversamplingTimerRunning = false;
    int oversamplingTimerSamplesLeft = 0;
    std::vector<float> parameterStorage;
};

TORVANE_DSP_END
