#pragma once

#include "DspConfig.h"

TORVANE_DSP_BEGIN

// One step of the 14th-order oversampling filter and the per-channel state it
// works on, shared by the plain and the vectorised forms of the scheme.

namespace oversampling
{
    constexpr int numTaps = 15;

    // Histories of one channel: input and output of the up filter and of the
    // down filter. In an input history element 0 holds the input of the step
    // under way and 1..14 the previous inputs, newest first; in an output
    // history element 0 is scratch and 1..14 the previous outputs.
    struct ChannelHistory
    {
        double upIn[numTaps];
        double upOut[numTaps];
        double downIn[numTaps];
        double downOut[numTaps];

        void clear();
        bool isZero() const;
    };

    // One direct-form-I step on s. The numerator is symmetric, so it is folded:
    // (x[k] + x[14-k]) b_k for k = 0..6, then x[7] b7; then the feedback terms
    // a1 y[1] .. a14 y[14]. The order of the sums is part of the result.
    // Adding and then subtracting 1e-20 flushes values far below the signal
    // range to exactly zero, so the recursion never runs into denormals.
    inline double filterStep (const double* b, const double* a, double* x, double* y, double s)
    {
        x[0] = s;
        double acc = (x[0] + x[14]) * b[0];
        for (int k = 1; k < 7; ++k)
            acc += (x[k] + x[14 - k]) * b[k];
        acc += x[7] * b[7];
        for (int k = 1; k < numTaps; ++k)
            acc -= a[k] * y[k];

        const double t = acc + 1e-20;
        y[0] = t;
        const double out = t - 1e-20;

        for (int k = numTaps - 1; k >= 1; --k)
            x[k] = x[k - 1];
        for (int k = numTaps - 1; k >= 2; --k)
            y[k] = y[k - 1];
        y[1] = out;
        return out;
    }

    // What a stage writes back per input sample: the clipped signal alone, or
    // its input plus the clipped signal (a stage whose diodes sit in an
    // op-amp's feedback path passes the clean signal as well).
    //
    // inputPlusClipped, exactly (a vectorised kernel must keep these bits):
    // - at 1x, output = x + (float) clipped, one addition in float with the
    //   input sample x as it arrived;
    // - above 1x, the input goes through the same filters as the clipped
    //   signal, so the two stay in phase at every frequency: the F up-filtered
    //   sub-samples u[k] are kept before the blocks run, then for k = 0 .. F-1
    //   sub[k] := u[k] + sub[k], one addition in double per sub-sample, and
    //   only then does the down filter run over sub[0] .. sub[F-1]; the output
    //   is (float) of the down-filtered sub[0], with no further addition.
    enum class Output
    {
        clipped,
        inputPlusClipped
    };

    // Above 1x the input rides along the clipped signal inside the
    // oversampled loop; at 1x it is added after the conversion to float.
    template <int F, Output output>
    constexpr bool addsInputSubSamples = output == Output::inputPlusClipped && F > 1;
}

TORVANE_DSP_END
