#pragma once

#include "DspBase.h"
#include "FadeLength.h"
#include "SDomain.h"

#include <cstdint>

TORVANE_DSP_BEGIN

// A per-sample filter described as an analog transfer function: the
// counterpart of FxSZBase for circuits that sit inside the oversampled loop of
// a clipping stage, between the up filter and the diodes. It runs one double
// sample at a time at the oversampled rate.
class SZBase : public ModuleBase
{
public:
    virtual void cancelTransition() = 0;
    // Both arrays in ascending powers of s, denominator first.
    virtual void setAnalogCoefficients (const double* denominator, const double* numerator) = 0;
};

// Order-N per-sample filter. A new set of coefficients starts a linear ramp
// at once, inside the setter, from the coefficients in use at that moment;
// the ramp advances once per call and simply stops after its last step, so
// the coefficients end on the summed increments (the targets up to the
// rounding error of the sum) rather than being set to the targets.
template <int N>
class SZBaseN : public SZBase
{
public:
    static constexpr int order = N;
    static constexpr int numCoefficients = 2 * N + 1;

    SZBaseN()
    {
        SZBaseN::reset();
        SZBaseN::init();
    }

    // The owning stage passes the oversampled rate, so the ramp is counted in
    // sub-samples. The coefficients are recomputed only by the next update.
    void setSampleRate (float fs) override
    {
        sampleRate = fs;
        coefficientRampLength = fadeLengthForSampleRate (fs);
        rampLengthDouble = (double) coefficientRampLength;
    }

    void reset() override
    {
        for (auto& v : historyLeft) v = 0.0;
        for (auto& v : historyRight) v = 0.0;
    }

    // Zero coefficients: exact zeros out until the first setAnalogCoefficients,
    // which is taken over at once.
    void init() override
    {
        firstUpdate = true;
        rampCounter = 0;
        for (int c = 0; c < numCoefficients; ++c)
            targetCoefficients[c] = currentCoefficients[c] = coefficientSteps[c] = 0.0;
    }

    void cancelTransition() override {}

    void setAnalogCoefficients (const double* denominator, const double* numerator) override
    {
        sdomain::computeTargets<N> (denominator, numerator, (double) sampleRate, targetCoefficients);

        if (firstUpdate)
        {
            for (int c = 0; c < numCoefficients; ++c)
                currentCoefficients[c] = targetCoefficients[c];
            firstUpdate = false;
        }

        const double r = 1.0 / rampLengthDouble;
        for (int c = 0; c < numCoefficients; ++c)
            coefficientSteps[c] = (targetCoefficients[c] - currentCoefficients[c]) * r;
        rampCounter = 0;
    }

    void processSampleStereo (double* left, double* right) override
    {
        advanceRamp();
        *left = sdomain::step<N> (currentCoefficients, historyLeft, *left);
        *right = sdomain::step<N> (currentCoefficients, historyRight, *right);
    }

    void processSampleMono (double* sample) override
    {
        advanceRamp();
        *sample = sdomain::step<N> (currentCoefficients, historyLeft, *sample);
    }

    // n samples of each channel in place, as n calls of processSampleStereo
    // would do them; the fast build runs left and right in the lanes of one
    // register with the histories held in registers.
    void processRunStereo (double* left, double* right, int n)
    {
#if TORVANE_SCALAR_DSP
        for (int k = 0; k < n; ++k)
            processSampleStereo (left + k, right + k);
#else
        Double2 h[2 * N], c[numCoefficients];
        for (int j = 0; j < 2 * N; ++j)
            h[j] = makePair (historyLeft[j], historyRight[j]);
        for (int j = 0; j < numCoefficients; ++j)
            c[j] = broadcast<Double2> (currentCoefficients[j]);

        for (int k = 0; k < n; ++k)
        {
            if (rampCounter < coefficientRampLength)
            {
                advanceRamp();
                for (int j = 0; j < numCoefficients; ++j)
                    c[j] = broadcast<Double2> (currentCoefficients[j]);
            }
            const Double2 y = sdomain::step<N> (c, h, makePair (left[k], right[k]));
            left[k] = y[0];
            right[k] = y[1];
        }

        for (int j = 0; j < 2 * N; ++j)
        {
            historyLeft[j] = h[j][0];
            historyRight[j] = h[j][1];
        }
#endif
    }

    void processRunMono (double* samples, int n)
    {
        for (int k = 0; k < n; ++k)
            processSampleMono (samples + k);
    }

    const double* getTargetCoefficients() const { return targetCoefficients; }
    const double* getCurrentCoefficients() const { return currentCoefficients; }
    const double* getCoefficientSteps() const { return coefficientSteps; }
    int getRampLength() const { return coefficientRampLength; }

protected:
    double targetCoefficients[numCoefficients];
    double currentCoefficients[numCoefficients];
    double coefficientSteps[numCoefficients];
    double historyLeft[2 * N];
    double historyRight[2 * N];
    int16_t rampCounter = 0;
    bool firstUpdate = true;
    int coefficientRampLength = 2048;
    double rampLengthDouble = 2048.0;

private:
    void advanceRamp()
    {
        if (rampCounter < coefficientRampLength)
        {
            ++rampCounter;
            for (int c = 0; c < numCoefficients; ++c)
                currentCoefficients[c] += coefficientSteps[c];
        }
    }
};

using SZBase2x = SZBaseN<2>;
using SZBase3x = SZBaseN<3>;

TORVANE_DSP_END
