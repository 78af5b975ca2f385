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
// other compilers get a plain pair. Four doubles (a stereo pair beside
// another one) take one AVX register, or two SSE2 registers without AVX.
#if defined(__GNUC__) || defined(__clang__)
typedef double Double2 __attribute__ ((vector_size (16)));
typedef double Double4 __attribute__ ((vector_size (32)));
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
struct Double4
{
    double v[4];
    double operator[] (int i) const { return v[i]; }
    double& operator[] (int i) { return v[i]; }
    friend Double4 operator+ (Double4 x, Double4 y) { return { { x.v[0] + y.v[0], x.v[1] + y.v[1], x.v[2] + y.v[2], x.v[3] + y.v[3] } }; }
    friend Double4 operator- (Double4 x, Double4 y) { return { { x.v[0] - y.v[0], x.v[1] - y.v[1], x.v[2] - y.v[2], x.v[3] - y.v[3] } }; }
    friend Double4 operator* (Double4 x, Double4 y) { return { { x.v[0] * y.v[0], x.v[1] * y.v[1], x.v[2] * y.v[2], x.v[3] * y.v[3] } }; }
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

// A value in every lane: the kernels are written once for one channel
// (double), a stereo pair (Double2) and two stereo pairs side by side (Double4).
template <class Lane>
TORVANE_ALWAYS_INLINE Lane broadcast (double v)
{
    if constexpr (sizeof (Lane) == sizeof (double))
        return v;
    else if constexpr (sizeof (Lane) == sizeof (Double2))
        return Lane { v, v };
    else
        return Lane { v, v, v, v };
}

// Two signals side by side in one register twice as wide, and back.
TORVANE_ALWAYS_INLINE Double2 joinLanes (double low, double high) { return Double2 { low, high }; }
TORVANE_ALWAYS_INLINE Double4 joinLanes (Double2 low, Double2 high) { return Double4 { low[0], low[1], high[0], high[1] }; }
TORVANE_ALWAYS_INLINE double lowLanes (Double2 v) { return v[0]; }
TORVANE_ALWAYS_INLINE double highLanes (Double2 v) { return v[1]; }
TORVANE_ALWAYS_INLINE Double2 lowLanes (Double4 v) { return Double2 { v[0], v[1] }; }
TORVANE_ALWAYS_INLINE Double2 highLanes (Double4 v) { return Double2 { v[2], v[3] }; }

TORVANE_DSP_END
