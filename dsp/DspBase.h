#pragma once

#include "DspConfig.h"

TORVANE_DSP_BEGIN

// Root classes of the DSP engine.
//
// Every processing object derives from DspBase, which carries a sample rate and
// a name. Block processors (whole float buffers, in place) derive from
// FxModuleBase; per-sample building blocks (one double per channel, in place)
// derive from ModuleBase. FxBase adds the parameter table and block size of a
// pedal model, and ModuleModel the channel routing that the audio processor
// drives. The engine does not depend on JUCE, so every piece of it can be
// exercised in plain unit tests.

class DspBase
{
public:
    DspBase() = default;
    virtual ~DspBase() = default;

    DspBase(const DspBase&) = delete;
    DspBase& operator= (const DspBase&) = delete;

    virtual void setSampleRate (float fs) { sampleRate = fs; }
    virtual float getSampleRate() const { return sampleRate; }
    virtual const char* getName() const { return name != nullptr ? name : ""; }

    // Full return to the constructed state: signal memory cleared, parameters,
    // coefficients and ramps back to their initial values.
    virtual void restart()
    {
        reset();
        init();
    }

    // Clears signal memory only (filter histories, previous outputs, delays).
    virtual void reset() {}

    virtual void clear() { reset(); }

    // Puts parameter fields (and, for most classes, coefficients and ramps)
    // back to their constructed values; signal memory is left alone.
    virtual void init() {}

    // Recomputes coefficients from the current parameter fields.
    virtual void update() {}

protected:
    float sampleRate = 44100.0f;
    const char* name = nullptr;
};

// A block processor: works in place on whole 32-bit float channel buffers.
class FxModuleBase : public DspBase
{
public:
    FxModuleBase() { name = "FxModuleBase"; }

    virtual void processStereo (float* left, float* right, int numSamples) = 0;
    virtual void processMono (float* samples, int numSamples) = 0;
};

// A per-sample building block: works in place on one double per channel.
class ModuleBase : public DspBase
{
public:
    ModuleBase() { name = "ModuleBase"; }

    virtual void processSampleStereo (double* left, double* right) = 0;
    virtual void processSampleMono (double* sample) = 0;
};

// A block processor with a parameter table, a block size and a tempo: the
// interface shared by the pedal models.
class FxBase : public FxModuleBase
{
public:
    virtual void setParameter (int index, float value) = 0;
    virtual void parameterChanged (int index) = 0;
    virtual float getParameterDefault (int index) = 0;

    virtual float getParameter (int index) const
    {
        return parameters != nullptr && index >= 0 && index < numParameters ? parameters[index] : 0.0f;
    }

    virtual float* getParameters() { return parameters; }
    virtual const char* getParameterName (int index) = 0;
    virtual int getNumParameters() const { return numParameters; }

    virtual void setBlockSize (int numSamples, bool reallocate) = 0;
    virtual int getBlockSize() const { return blockSize; }
    virtual void allocateBuffers (int numSamples, bool reallocate) = 0;

    virtual void setTempo (float bpm) { tempo = bpm; }
    virtual float getTempo() const { return tempo; }

    virtual void prepareToProcess() = 0;

protected:
    float* parameters = nullptr;
    int numParameters = 0;
    int blockSize = 0;
    float tempo = 120.0f;
};

// The base of the pedal models: channel counts, a few stored settings, and
// the routing of a block to the mono or the stereo path.
class ModuleModel : public FxBase
{
public:
    ModuleModel() { name = "ModuleModel"; }

    void processStereo (float*, float*, int) override {}
    void processMono (float*, int) override {}

    virtual void setNumInputChannels (int n) { numInputChannels = n; }
    virtual int getNumInputChannels() const { return numInputChannels; }
    virtual void setNumOutputChannels (int n) { numOutputChannels = n; }
    virtual int getNumOutputChannels() const { return numOutputChannels; }
    virtual bool isMidiEffect() const { return false; }
    virtual void setIntSettingA (int v) { intSettingA = v; }
    virtual int getIntSettingA() const { return intSettingA; }
    virtual void setIntSettingB (int v) { intSettingB = v; }
    virtual int getIntSettingB() const { return intSettingB; }
    virtual bool isFlagSet() const { return flag; }
    virtual void setFlag() { flag = true; }
    virtual void clearFlag() { flag = false; }

    // Mono input: the left buffer is processed and copied to the right one.
    // Stereo: both are processed. Any other channel count leaves both alone.
    virtual void process (float* left, float* right, int numSamples);

protected:
    bool flag = false;
    int intSettingA = 0;
    int intSettingB = 0;
    int numInputChannels = 1;
    int numOutputChannels = 1;
};

TORVANE_DSP_END
