#pragma once

#include "DspBase.h"

#include <cstdint>

TORVANE_DSP_BEGIN

// A gain on a float signal that moves to a new value along a linear ramp.
// setGain is a plain store; the audio thread notices the new target by
// comparing it with the one it saw at the last block start. The first update
// after init jumps to the target, later ones ramp over a rate-dependent
// number of frames and land on the target exactly.
class SmoothVolumeFx : public FxModuleBase
{
public:
    SmoothVolumeFx();

    void setGain (float gain) { targetGain = gain; }

    void setSampleRate (float fs) override;
    void restart() override;
    void reset() override {}
    void init() override;
    void update() override;
    void processStereo (float* left, float* right, int numSamples) override;
    void processMono (float* samples, int numSamples) override;

    float getCurrentGain() const { return currentGain; }
    int getRampLength() const { return coefficientRampLength; }

private:
    void beginBlock();
    void advanceRamp();

    float currentGain = 0.0f;
    float targetGain = 0.0f;
    float lastTarget = -1.0f;
    float gainStep = 0.0f;
    int16_t rampCounter = 0;
    bool firstUpdate = true;
    int coefficientRampLength = 2048;
};

TORVANE_DSP_END
