#pragma once

#include "DspConfig.h"
#include "Lanes.h"

TORVANE_DSP_BEGIN

// Analog transfer functions discretised by the bilinear transform, shared by
// the block filters (FxSZBase*) and the per-sample filters (SZBase*).
//
// A filter of order N keeps its coefficients as a1 .. aN, then b0 .. bN, and
// its history as x[n-1] .. x[n-N], then y[n-1] .. y[n-N].

// n! in double.
double factorial (int n);

// Coefficient of z^-k of the digital polynomial that
//   poly[0] + poly[1] s + ... + poly[order] s^order
// becomes under s = K (1 - z^-1) / (1 + z^-1), K = 2 fs, multiplied through by
// (1 + z^-1)^order. There is no frequency prewarping: the analog frequency w_a
// lands at the digital frequency 2 atan(w_a / K).
double bilinearCoefficient (const double* poly, int order, int k, double fs);

namespace sdomain
{
    // Normalised z-domain coefficients (a1 .. aN, b0 .. bN) of
    // numerator(s) / denominator(s); both in ascending powers of s.
    template <int N>
    void computeTargets (const double* denominator, const double* numerator, double fs, double* targets)
    {
        const double a0 = bilinearCoefficient (denominator, N, 0, fs);
        for (int k = 1; k <= N; ++k)
            targets[k - 1] = bilinearCoefficient (denominator, N, k, fs) / a0;
        for (int k = 0; k <= N; ++k)
            targets[N + k] = bilinearCoefficient (numerator, N, k, fs) / a0;
    }

    // One direct-form-I step: the feed-forward terms, then the feedback terms,
    // in a fixed order (the order is part of the result in the last bits), and
    // the denormal guard. Subtracting and adding 1e-20 sends any value below
    // about 1e-36 to exactly zero, so decaying tails never become denormals.
    // The history is shifted and y is stored in double.
    //
    // T is double, or Double2 for a stereo pair (Lanes.h): the same
    // operations lane by lane.
    template <int N, class T>
    TORVANE_ALWAYS_INLINE T step (const T* c, T* h, T x)
    {
        static_assert (N >= 1 && N <= 4, "orders 1 to 4");
        const T* a = c;      // a1 .. aN at a[0] .. a[N-1]
        const T* b = c + N;  // b0 .. bN at b[0] .. b[N]
        const T* xh = h;     // x[n-1] .. x[n-N]
        const T* yh = h + N; // y[n-1] .. y[n-N]
        T acc;

        if constexpr (N == 1)
        {
            acc = b[1] * xh[0];
            acc += b[0] * x;
            acc -= a[0] * yh[0];
        }
        else if constexpr (N == 2)
        {
            acc = b[1] * xh[0];
            acc += b[2] * xh[1];
            acc += b[0] * x;
            acc -= a[1] * yh[1];
            acc -= a[0] * yh[0];
        }
        else if constexpr (N == 3)
        {
            acc = b[2] * xh[1];
            acc += b[3] * xh[2];
            acc += b[1] * xh[0];
            acc += b[0] * x;
            acc -= a[2] * yh[2];
            acc -= a[1] * yh[1];
            acc -= a[0] * yh[0];
        }
        else
        {
            acc = b[3] * xh[2];
            acc += b[4] * xh[3];
            acc += b[2] * xh[1];
            acc += b[1] * xh[0];
            acc += b[0] * x;
            acc -= a[3] * yh[3];
            acc -= a[2] * yh[2];
            acc -= a[1] * yh[1];
            acc -= a[0] * yh[0];
        }

        const T y = (acc - broadcast<T> (1e-20)) + broadcast<T> (1e-20);

        for (int k = N - 1; k > 0; --k)
            h[k] = h[k - 1];
        h[0] = x;
        for (int k = 2 * N - 1; k > N; --k)
            h[k] = h[k - 1];
        h[N] = y;
        return y;
    }
}

TORVANE_DSP_END
