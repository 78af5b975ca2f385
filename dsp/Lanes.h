#pragma once

#include "DspConfig.h"

TORVANE_DSP_BEGIN

// Two doubles in one vector register, added, subtracted and multiplied lane
// by lane. The left and right channel of a stereo filter run the same
// operations in the same order on independent histories, so one register
// holds the pair and every lane gives the bits of the one-channel code: each
// lane operation is the same rounded IEEE operation, nothing is fused (the
// engine is built with -ffp-contract=off) and nothing is reassociated.
//
// GCC and Clang map the vector type to SSE2 on x86-64 and to NEON on ARM64;
// other compilers get a plain pair.
#if defined(__GNUC__) || defined(__clang__)
typedef double Double2 __attribute__ ((vector_size (16)));
typedef float Float4 __attribute__ ((vector_size (16)));
#else
struct Double2
{
    double v[2];
    double operator[] (int i) const { return v[i]; }
    double& operator[] (int i) { return v[i]; }
    friend Double2 operator+ (Double2 x, Double2 y) { return { { x.v[0] + y.v[0], x.v[1] + y.v[1] } }; }
    friend Double2 operator- (Double2 x, Double2 y) { return { { x.v[0] - y.v[0], x.v[1] - y.v[1] } }; }
    friend Double2 operator* (Double2 x, Double2 y) { return { { x.v[0] * y.v[0], x.v[1] * y.v[1] } }; }
};
struct Float4
{
    float v[4];
    float operator[] (int i) const { return v[i]; }
    friend Float4 operator+ (Float4 x, Float4 y) { return { { x.v[0] + y.v[0], x.v[1] + y.v[1], x.v[2] + y.v[2], x.v[3] + y.v[3] } }; }
    friend Float4 operator* (Float4 x, Float4 y) { return { { x.v[0] * y.v[0], x.v[1] * y.v[1], x.v[2] * y.v[2], x.v[3] * y.v[3] } }; }
};
#endif

inline Double2 makePair (double left, double right) { return Double2 { left, right }; }
inline Float4 makeFloat4 (float a, float b, float c, float d) { return Float4 { a, b, c, d }; }

// A value in every lane: the kernels are written once for a stereo pair
// (Double2) and for one channel (double).
template <class Lane>
inline Lane broadcast (double v)
{
    if constexpr (sizeof (Lane) == sizeof (double))
        return v;
    else
        return Lane { v, v };
}

TORVANE_DSP_END
