#pragma once

#include "DspBase.h"

#include <cmath>

TORVANE_DSP_BEGIN

// First-order high-pass in trapezoidal (topology-preserving) form with the
// cutoff prewarped by the tangent, so the -3 dB point lands exactly on the
// cutoff. With both coefficients zero (after init) it passes the input
// unchanged; an owner sets the cutoff again after every init and calls update.
class OnePoleHighpass final : public ModuleBase
{
public:
    OnePoleHighpass()
    {
        OnePoleHighpass::reset();
        OnePoleHighpass::init();
    }

    void setCutoff (float hz) { cutoffHz = hz; }

    void update() override
    {
        g = std::tan (((double) cutoffHz * 3.141592653589793) / (double) sampleRate);
        gNormaliser = 1.0 / (g + 1.0);
    }

    void init() override
    {
        cutoffHz = 0.0f;
        g = 0.0;
        gNormaliser = 0.0;
    }

    void reset() override
    {
        stateLeft = 0.0;
        stateRight = 0.0;
    }

    void processSampleStereo (double* left, double* right) override
    {
        *left = tick (*left, stateLeft);
        *right = tick (*right, stateRight);
    }

    void processSampleMono (double* sample) override { *sample = tick (*sample, stateLeft); }

    double getG() const { return g; }

private:
    // The integrator holds the low-pass part; the output is what is left.
    double tick (double x, double& s) const
    {
        const double lp = (x * g + s) * gNormaliser;
        s = (x - lp) * g + lp;
        return x - lp;
    }

    float cutoffHz = 0.0f;
    double g = 0.0;
    double gNormaliser = 0.0;
    double stateLeft = 0.0;
    double stateRight = 0.0;
};

TORVANE_DSP_END
