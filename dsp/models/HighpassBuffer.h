#pragma once

#include "DspBase.h"
#include "OnePoleHighpass.h"

#include <array>

TORVANE_DSP_BEGIN

// A buffer stage of fixed one-pole high-passes in series (coupling
// capacitors into the next stage's input resistance), then an optional fixed
// output factor applied in double before the result is rounded to float.
//
// The cutoffs are constants of the circuit. The filters' own init clears
// them, so this stage sets them again after every init; update computes the
// coefficients for the current sample rate. Until that first update the
// filters pass the signal unchanged.
template <int N>
class HighpassBuffer : public FxModuleBase
{
public:
    explicit HighpassBuffer (const std::array<float, N>& cutoffs, double outputFactor = 1.0)
        : cutoffsHz (cutoffs), outputGain (outputFactor)
    {
        HighpassBuffer::reset();
        HighpassBuffer::init();
    }

    void setSampleRate (float fs) override
    {
        sampleRate = fs;
        for (auto& h : highpasses)
            h.setSampleRate (fs);
    }

    void reset() override
    {
        for (auto& h : highpasses)
            h.reset();
    }

    void init() override
    {
        for (auto& h : highpasses)
            h.init();
        for (size_t i = 0; i < (size_t) N; ++i)
            highpasses[i].setCutoff (cutoffsHz[i]);
    }

    void update() override
    {
        for (auto& h : highpasses)
            h.update();
    }

    void processStereo (float* left, float* right, int numSamples) override
    {
        for (int i = 0; i < numSamples; ++i)
        {
            double l = (double) left[i];
            double r = (double) right[i];
            for (auto& h : highpasses)
                h.processSampleStereo (&l, &r);
            left[i] = (float) (l * outputGain);
            right[i] = (float) (r * outputGain);
        }
    }

    void processMono (float* samples, int numSamples) override
    {
        for (int i = 0; i < numSamples; ++i)
        {
            double s = (double) samples[i];
            for (auto& h : highpasses)
                h.processSampleMono (&s);
            samples[i] = (float) (s * outputGain);
        }
    }

    const OnePoleHighpass& getHighpass (int index) const { return highpasses[(size_t) index]; }
    double getOutputGain() const { return outputGain; }

private:
    std::array<OnePoleHighpass, N> highpasses;
    const std::array<float, N> cutoffsHz;
    const double outputGain;
};

TORVANE_DSP_END
