#pragma once

#include "DspConfig.h"

TORVANE_DSP_BEGIN

// The constant diode clipping data of the pedal models, computed at build
// time from the clipper circuits (DiodeTableGenerator.cpp) and embedded into
// the library. The data is 64-byte aligned and read-only: every reader in the
// process points at this one copy.

// A clipper with memory, y[n] = f(x[n], y[n-1]), for eight clipper rates,
// stored as four principal-component planes. Map value of grid point (i, j)
// in rate column c:
//   V = ((basis[8 + c] P1 + basis[c] P0) + basis[16 + c] P2) + basis[24 + c] P3 + means[c]
// with Pp = planes[p * 513 * 513 + i * 513 + j]; x (index i) runs from -4.5 to
// 4.5, the previous output (index j) from -Y to Y, both in 513 points.
// Rate columns 0..7: 44.1, 48, 88.2, 96, 176.4, 192, 352.8, 384 kHz.
struct DiodeTablePCA4
{
    const float* planes; // 4 x 513 x 513
    const float* means;  // 8, one per rate column
    const float* basis;  // 32, weight of plane p in column c at p * 8 + c
};

namespace diodetables
{
    constexpr int gridCount = 513;
    constexpr int planeSize = gridCount * gridCount;
    constexpr int numPlanes = 4;
    constexpr int numColumns = 8;
    constexpr int planeFloats = numPlanes * planeSize;
    constexpr int basisFloats = numPlanes * numColumns;
    constexpr int curveCount = 8193;
}

extern const DiodeTablePCA4 ocdDiodeTable;         // previous output -1 .. 1
extern const DiodeTablePCA4 ts9DiodeTable;         // previous output -1 .. 1
extern const DiodeTablePCA4 littleGreenDiodeTable; // previous output -3 .. 3
extern const DiodeTablePCA4 cjDiodeTable;          // previous output -2 .. 2

// Memoryless clipping curve, 8193 entries at x = -4.5 + 9 i / 8192.
extern const float* const bluesBreakerDiodeCurve;

TORVANE_DSP_END
