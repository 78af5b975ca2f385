#pragma once

#include "DspConfig.h"

TORVANE_DSP_BEGIN

// Coefficients of the three interpolation / decimation low-passes of the
// oversampler (2x, 4x, 8x): 14th-order elliptic-style IIR filters with
// equiripple pass and stop bands, flat up to 0.45 of the host rate and at
// least 90 dB (8x: 80 dB) down from half the host rate on, gain 1 at DC.
//
// Each array is stored from index 14 down to index 0, so a denominator array
// ends with its a0 = 1.0; loading copies it reversed, giving bk for x[n-k]
// and ak for y[n-k].
struct OversamplingFilterPair
{
    double numerator[15];   // b14 .. b0
    double denominator[15]; // a14 .. a0
};

// [0] = 2x, [1] = 4x, [2] = 8x.
extern const OversamplingFilterPair oversamplingFilterTable[3];

TORVANE_DSP_END
