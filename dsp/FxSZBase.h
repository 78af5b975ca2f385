#pragma once

#include "DspBase.h"
#include "FadeLength.h"
#include "SDomain.h"

#include <cstdint>

TORVANE_DSP_BEGIN

// A block filter described as an analog transfer function. Stages derive from
// one of the concrete orders, override update() to build their s-domain
// polynomials from component values, and hand them to setAnalogCoefficients.
class FxSZBase : public FxModuleBase
{
public:
    // Both arrays in ascending powers of s, denominator first.
    virtual void setAnalogCoefficients (const double* denominator, const double* numerator) = 0;
};

// Order-N block filter on float buffers with double arithmetic. New
// coefficients do not jump: from the next block start they move in a
// straight line to the new targets over a rate-dependent number of frames and
// land on them exactly.
template <int N>
class FxSZBaseN : public FxSZBase
{
public:
    static constexpr int order = N;
    static constexpr int numCoefficients = 2 * N + 1;

    FxSZBaseN()
    {
        FxSZBaseN::reset();
        FxSZBaseN::init();
    }

    void setSampleRate (float fs) override
    {
        sampleRate = fs;
        coefficientRampLength = fadeLengthForSampleRate (fs);
        rampStepScale = 1.0 / coefficientRampLength;
    }

    void reset() override
    {
        for (auto& v : historyLeft) v = 0.0;
        for (auto& v : historyRight) v = 0.0;
    }

    // Zero coefficients: the filter outputs exact zeros until the first
    // setAnalogCoefficients, which then takes effect without a ramp.
    void init() override
    {
        firstUpdate = true;
        rampCounter = 0;
        rampPending = false;
        for (int c = 0; c < numCoefficients; ++c)
            targetCoefficients[c] = currentCoefficients[c] = coefficientSteps[c] = 0.0;
    }

    void setAnalogCoefficients (const double* denominator, const double* numerator) override
    {
        rampPending = false;
        sdomain::computeTargets<N> (denominator, numerator, (double) sampleRate, targetCoefficients);
        rampPending = true;

        if (firstUpdate)
        {
            for (int c = 0; c < numCoefficients; ++c)
                currentCoefficients[c] = targetCoefficients[c];
            firstUpdate = false;
        }
    }

    void processStereo (float* left, float* right, int numSamples) override
    {
        processStereoScaled (left, right, numSamples, 1.0);
    }

    void processMono (float* samples, int numSamples) override
    {
        processMonoScaled (samples, numSamples, 1.0);
    }

    const double* getTargetCoefficients() const { return targetCoefficients; }
    const double* getCurrentCoefficients() const { return currentCoefficients; }
    int getRampLength() const { return coefficientRampLength; }

protected:
    // The processing with an output gain applied in double before the float
    // conversion; the history keeps the unscaled output. Stages whose circuit
    // ends in a fixed attenuation use it.
    void processStereoScaled (float* left, float* right, int numSamples, double outputGain)
    {
        beginBlock();
#if TORVANE_SCALAR_DSP
        for (int i = 0; i < numSamples; ++i)
        {
            advanceRamp();
            left[i] = (float) (sdomain::step<N> (currentCoefficients, historyLeft, (double) left[i]) * outputGain);
            right[i] = (float) (sdomain::step<N> (currentCoefficients, historyRight, (double) right[i]) * outputGain);
        }
#else
        // Left and right in the lanes of one register, the histories held in
        // registers across the block; the coefficients are broadcast once
        // when no ramp runs.
        Double2 h[2 * N], c[numCoefficients];
        for (int k = 0; k < 2 * N; ++k)
            h[k] = makePair (historyLeft[k], historyRight[k]);
        const Double2 gain = broadcast<Double2> (outputGain);
        const auto run = [&] (int from, int to)
        {
            for (int i = from; i < to; ++i)
            {
                const Double2 y = sdomain::step<N> (c, h, makePair ((double) left[i], (double) right[i])) * gain;
                left[i] = (float) y[0];
                right[i] = (float) y[1];
            }
        };

        int i = 0;
        for (; i < numSamples && rampCounter < coefficientRampLength; ++i)
        {
            advanceRamp();
            for (int k = 0; k < numCoefficients; ++k)
                c[k] = broadcast<Double2> (currentCoefficients[k]);
            run (i, i + 1);
        }
        for (int k = 0; k < numCoefficients; ++k)
            c[k] = broadcast<Double2> (currentCoefficients[k]);
        run (i, numSamples);

        for (int k = 0; k < 2 * N; ++k)
        {
            historyLeft[k] = h[k][0];
            historyRight[k] = h[k][1];
        }
#endif
    }

    void processMonoScaled (float* samples, int numSamples, double outputGain)
    {
        beginBlock();
        for (int i = 0; i < numSamples; ++i)
        {
            advanceRamp();
            samples[i] = (float) (sdomain::step<N> (currentCoefficients, historyLeft, (double) samples[i]) * outputGain);
        }
    }

    // The processing with an output gain applied in single precision, after
    // the output has been rounded to float (the circuit's gain stage follows
    // the filter as a separate float multiply).
    void processStereoThenScale (float* left, float* right, int numSamples, float outputGain)
    {
        processStereoScaled (left, right, numSamples, 1.0);
        for (int i = 0; i < numSamples; ++i)
        {
            left[i] = left[i] * outputGain;
            right[i] = right[i] * outputGain;
        }
    }

    void processMonoThenScale (float* samples, int numSamples, float outputGain)
    {
        processMonoScaled (samples, numSamples, 1.0);
        for (int i = 0; i < numSamples; ++i)
            samples[i] = samples[i] * outputGain;
    }

    double targetCoefficients[numCoefficients];
    double currentCoefficients[numCoefficients];
    double coefficientSteps[numCoefficients];
    double historyLeft[2 * N];
    double historyRight[2 * N];
    int16_t rampCounter = 0;
    bool firstUpdate = true;
    int coefficientRampLength = 2048;
    bool rampPending = false;
    double rampStepScale = 1.0 / 2048.0;

private:
    void beginBlock()
    {
        if (! rampPending)
            return;

        rampCounter = 0;
        rampPending = false;
        for (int c = 0; c < numCoefficients; ++c)
            coefficientSteps[c] = (targetCoefficients[c] - currentCoefficients[c]) * rampStepScale;
    }

    // One ramp step per frame (both channels together). The last step lands on
    // the targets exactly, whatever error the summed increments carry.
    void advanceRamp()
    {
        if (rampCounter >= coefficientRampLength)
            return;

        ++rampCounter;
        for (int c = 0; c < numCoefficients; ++c)
            currentCoefficients[c] += coefficientSteps[c];

        if (rampCounter == coefficientRampLength)
            for (int c = 0; c < numCoefficients; ++c)
                currentCoefficients[c] = targetCoefficients[c];
    }
};

using FxSZBase1 = FxSZBaseN<1>;
using FxSZBase2 = FxSZBaseN<2>;
using FxSZBase3 = FxSZBaseN<3>;
using FxSZBase4 = FxSZBaseN<4>;

TORVANE_DSP_END
