#pragma once

#include "DspBase.h"

#include <cmath>

TORVANE_DSP_BEGIN

// The output swing of an op-amp: unity gain up to 4.153867856 (12.36905353 dB),
// a one-decibel knee in which the output level in dB is d - (d - knee)^2 / 2
// (slope 1 at its start, slope 0 at its end), and a hard ceiling at 4.4 from
// 4.660716391 on. Memoryless; the result is rounded to float precision.
class OpampLimiter final : public ModuleBase
{
public:
    void processSampleStereo (double* left, double* right) override
    {
        *left = limit (*left);
        *right = limit (*right);
    }

    void processSampleMono (double* sample) override { *sample = limit (*sample); }

    static TORVANE_ALWAYS_INLINE double limit (double x)
    {
        double gain = 1.0;
        const double a = std::fabs (x);
        if (a > 4.153867856)
        {
            if (a >= 4.660716391)
            {
                gain = 4.4 / a;
            }
            else
            {
                // 8.685889638065037 = 20 / ln 10, 0.11512925464970228 = ln 10 / 20.
                const double d = std::log (a) * 8.685889638065037;
                const double h = (d - 12.36905353) * 0.5;
                gain = std::exp ((12.36905353 - d) * h * 0.11512925464970228);
            }
        }
        return (double) (float) (x * gain);
    }
};

TORVANE_DSP_END
