/*
 * Applies a gain to mono or stereo float blocks that moves linearly toward the value stored by
 * setGain. At each block start the target is compared with the one seen last time, and a change
 * recomputes the per-frame step. The ramp then adds that step each frame until the counter reaches
 * the rate-dependent length.
 */
#include "SmoothVolumeFx.h"

#include "FadeLength.h"

#include <cmath>

TORVANE_DSP_BEGIN

SmoothVolumeFx::SmoothVolumeFx()
{
    SmoothVolumeFx::reset();
    SmoothVolumeFx::init();
}

void SmoothVolumeFx::setSampleRate (float fs)
{
    sampleRate = fs;
    coefficientRampLength = fadeLengthForSampleRate (fs);
}

void SmoothVolumeFx::restart()
{
    reset();
    init();
}

void SmoothVolumeFx::init()
{
    firstUpdate = true;
    rampCounter = 0;
    currentGain = 0.0f;
    gainStep = 0.0f;
}

void SmoothVolumeFx::update()
{
    if (firstUpdate)
    {
        // The first update after init jumps straight to the target, so the step computed below is
        // zero.
        currentGain = targetGain;
        firstUpdate = false;
    }
    // Restarting the counter makes a new ramp start from wherever the gain currently is.
    rampCounter = 0;
    // Example: a length of 2048, a current gain of 0.5 and a target of 1.0 give a step of 0.5 /
    // 2048 per frame.
    gainStep = (1.0f / (float) coefficientRampLength) * (targetGain - currentGain);
}

void SmoothVolumeFx::beginBlock()
{
    if (lastTarget != targetGain || std::isnan (lastTarget) || std::isnan (targetGain))
        update();
    lastTarget = targetGain;
}

// One step per frame; the last one lands on the target exactly.
inline void SmoothVolumeFx::advanceRamp()
{
    if (rampCounter < coefficientRampLength)
    {
        ++rampCounter;
        currentGain += gainStep;
        if (rampCounter == coefficientRampLength)
            currentGain = targetGain;
    }
}

void SmoothVolumeFx::processStereo (float* left, float* right, int numSamples)
{
    beginBlock();
    for (int i = 0; i < numSamples; ++i)
    {
        advanceRamp();
        left[i] *= currentGain;
        right[i] *= currentGain;
    }
}

void SmoothVolumeFx::processMono (float* samples, int numSamples)
{
    beginBlock();
    for (int i = 0; i < numSamples; ++i)
    {
        advanceRamp();
        samples[i] *= currentGain;
    }
}

TORVANE_DSP_END
