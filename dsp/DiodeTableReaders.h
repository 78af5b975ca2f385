#pragma once

// Per-sample readers of the diode clipping tables (tables/DiodeTables.h).
//
// Diode2TableReaderPCA4 reads a clipper with memory, y[n] = f(x[n], y[n-1]):
// it reconstructs the map of the current clipper rate from four planes and
// interpolates it bilinearly in (x, previous output). Diode1TableReader reads
// a memoryless curve with four-point Lagrange interpolation. Neither owns its
// table: they point at the one embedded, read-only copy.

#include "DspBase.h"
#include "Lanes.h"

#if defined(__SSE2__)
 #include <xmmintrin.h>
#endif

TORVANE_DSP_BEGIN

// Clipper rate (host rate times the oversampling factor 2^n) as the readers
// count it: the factor is capped at 4 above a host rate of 68100 Hz and at 2
// above 136200 Hz. All in single precision.
float diodeReaderEffectiveRate (float hostRate, int oversamplingExponent);

// The rate column (0..7) of a clipper rate: 44.1, 48, 88.2, 96, 176.4, 192,
// 352.8 and 384 kHz by whole kilohertz; any other rate keeps currentColumn.
int pcaRateColumn (float rate, int currentColumn);

class Diode2TableReaderPCA4 : public ModuleBase
{
public:
    Diode2TableReaderPCA4();
    ~Diode2TableReaderPCA4() override;

    void setGrid (float xMin, float xMax, int xCount, float yMin, float yMax, int yCount);
    void setTables (const float* planes, const float* basis, const float* means);

    // Takes effect at the next update.
    void setOversamplingFactor (int n) { oversamplingExponent = n; }

    void reset() override;
    void init() override {}
    void update() override;

    void processSampleMono (double* sample) override { lookup (sample, &previousOutLeft); }

    void processSampleStereo (double* left, double* right) override
    {
        lookup (left, &previousOutLeft);
        lookup (right, &previousOutRight);
    }

    // n samples in place, in order, as n calls of processSampleStereo (or
    // processSampleMono) would do them, with the previous outputs and the
    // lookup constants held in registers meanwhile.
    void processRunStereo (double* left, double* right, int n)
    {
        const Lookup& g = lookupConstants;
        double ql = previousOutLeft, qr = previousOutRight;
        for (int k = 0; k < n; ++k)
        {
            left[k] = ql = g.map (left[k], ql);
            right[k] = qr = g.map (right[k], qr);
        }
        previousOutLeft = ql;
        previousOutRight = qr;
    }

    void processRunMono (double* samples, int n)
    {
        const Lookup& g = lookupConstants;
        double q = previousOutLeft;
        for (int k = 0; k < n; ++k)
            samples[k] = q = g.map (samples[k], q);
        previousOutLeft = q;
    }

    // The map value at (*sample, *previousOutput); both become it.
    void lookup (double* sample, double* previousOutput) const
    {
        *sample = *previousOutput = lookupConstants.map (*sample, *previousOutput);
    }

    // The map value at input x and previous output q.
    double map (double x, double q) const { return lookupConstants.map (x, q); }

    int getRateColumn() const { return rateColumn; }
    float getLastRate() const { return lastRate; }
    float getXScale() const { return xScale; }
    float getYScale() const { return yScale; }
    double getPreviousOutLeft() const { return previousOutLeft; }
    const float* getPlanes() const { return planes; }
    const float* getBasis() const { return basis; }
    const float* getMeans() const { return means; }
    double getPreviousOutRight() const { return previousOutRight; }

private:
    // What a lookup reads, gathered in one place and in the form it uses
    // (the float fields widened to double, which is exact): the grid, the
    // planes, and the weights of the four planes and the mean in the column
    // in use (basis[c], basis[8 + c], basis[16 + c], basis[24 + c], means[c]).
    struct Lookup
    {
        double xOffset = 0.0, xScale = 0.0, yOffset = 0.0, yScale = 0.0;
        int xLast = 0, yLast = 0, yCount = 0, planeSize = 0;
        const float* planes = nullptr;
        float weight0 = 0.0f, weight1 = 0.0f, weight2 = 0.0f, weight3 = 0.0f, mean = 0.0f;

        TORVANE_ALWAYS_INLINE double map (double x, double q) const;

        // Map value of grid point (i, j) in single precision, in this order
        // of operations.
        float gridValue (int i, int j) const
        {
            const int n = i * yCount + j;
            return ((weight1 * planes[planeSize + n] + weight0 * planes[n])
                    + weight2 * planes[2 * planeSize + n])
                   + weight3 * planes[3 * planeSize + n] + mean;
        }

        // Lower node, upper node and weight of the upper node along one axis;
        // outside the grid both nodes are the edge node. (A NaN reads node 0.)
        static void locate (double u, int last, int& n0, int& n1, double& f)
        {
            if (u >= (double) last)
            {
                n0 = n1 = last;
                f = 0.0;
            }
            else if (! (u >= 0.0))
            {
                n0 = n1 = 0;
                f = 0.0;
            }
            else
            {
                n0 = (int) u; // floor, as u >= 0
                n1 = n0 + 1;
                f = u - n0;
            }
        }

        // Two neighbouring floats of one row, then two of another.
        static Float4 loadRowPairs (const float* row0, const float* row1)
        {
           #if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
            const __m128 low = _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (row0));
            return (Float4) _mm_loadh_pi (low, reinterpret_cast<const __m64*> (row1));
           #else
            return makeFloat4 (row0[0], row0[1], row1[0], row1[1]);
           #endif
        }

        static Float4 splat4 (float v) { return makeFloat4 (v, v, v, v); }
    };

    // Rebuilds lookupConstants from the grid, the tables and the column.
    void refreshLookup();

    int xCount = 0, yCount = 0;
    int planeSize = 0;
    int xLast = 0, yLast = 0;
    float xMin = 0.0f, xMax = 0.0f, yMin = 0.0f, yMax = 0.0f;
    float xRange = 0.0f, xOffset = 0.0f, xScale = 0.0f;
    float yRange = 0.0f, yOffset = 0.0f, yScale = 0.0f;
    int oversamplingExponent = 0;
    float lastRate = -1.0f;
    int rateColumn = 0;
    const float* planes = nullptr;
    const float* basis = nullptr;
    const float* means = nullptr;
    double previousOutLeft = 0.0;
    double previousOutRight = 0.0;
    Lookup lookupConstants;
};

// Bilinear interpolation of the map between the four grid points around
// (x, q): the sum of V (i0, j0) gx gy, V (i1, j0) fx gy, V (i0, j1) gx fy and
// V (i1, j1) fx fy, in that order, each formed as V widened to double times
// the x weight, then times the y weight.
TORVANE_ALWAYS_INLINE double Diode2TableReaderPCA4::Lookup::map (double x, double q) const
{
    int i0, i1, j0, j1;
    double fx, fy;
    locate ((xOffset + x) * xScale, xLast, i0, i1, fx);
    locate ((yOffset + q) * yScale, yLast, j0, j1, fy);
    const double gx = 1.0 - fx;
    const double gy = 1.0 - fy;

    // On the upper y edge (and for a q that is not a number) both y nodes are
    // the same: the plain form, which gives those bits as well.
    if (TORVANE_SCALAR_DSP || j1 == j0)
        return (double) gridValue (i0, j0) * gx * gy
               + (double) gridValue (i1, j0) * fx * gy
               + (double) gridValue (i0, j1) * gx * fy
               + (double) gridValue (i1, j1) * fx * fy;

    // The four corners in the lanes of one register per plane, in the order
    // (i0, j0), (i0, j1), (i1, j0), (i1, j1): each lane computes the same
    // single-precision sum as gridValue. The two corners of a row are
    // neighbours in memory.
    const float* row0 = planes + i0 * yCount + j0;
    const float* row1 = planes + i1 * yCount + j0;
    const Float4 p0 = loadRowPairs (row0, row1);
    const Float4 p1 = loadRowPairs (row0 + planeSize, row1 + planeSize);
    const Float4 p2 = loadRowPairs (row0 + 2 * planeSize, row1 + 2 * planeSize);
    const Float4 p3 = loadRowPairs (row0 + 3 * planeSize, row1 + 3 * planeSize);
    const Float4 v = ((splat4 (weight1) * p1 + splat4 (weight0) * p0) + splat4 (weight2) * p2)
                     + splat4 (weight3) * p3 + splat4 (mean);

    const Double2 wy = makePair (gy, fy);
    const Double2 t0 = makePair ((double) v[0], (double) v[1]) * makePair (gx, gx) * wy; // V00 gx gy, V01 gx fy
    const Double2 t1 = makePair ((double) v[2], (double) v[3]) * makePair (fx, fx) * wy; // V10 fx gy, V11 fx fy
    return ((t0[0] + t1[0]) + t0[1]) + t1[1];
}

class Diode1TableReader : public ModuleBase
{
public:
    Diode1TableReader();
    ~Diode1TableReader() override;

    void setGrid (float xMin, float xMax, int count);
    void setTable (const float* values) { table = values; }

    // Takes effect at the next update.
    void setOversamplingFactor (int n) { oversamplingExponent = n; }

    void reset() override {}
    void init() override {}
    void update() override;

    void processSampleMono (double* sample) override { lookup (sample); }

    void processSampleStereo (double* left, double* right) override
    {
        lookup (left);
        lookup (right);
    }

    // The curve at *sample, rounded to single precision.
    inline void lookup (double* sample) const;

    float getXScale() const { return xScale; }
    float getEffectiveRate() const { return effectiveRate; }
    const float* getTable() const { return table; }

private:
    int count = 0;
    int last = 0;
    float xMin = 0.0f, xMax = 0.0f, xRange = 0.0f, xOffset = 0.0f, xScale = 0.0f;
    int oversamplingExponent = 0;
    float effectiveRate = -1.0f;
    const float* table = nullptr;
};

inline void Diode1TableReader::lookup (double* sample) const
{
    const double u = ((double) xOffset + *sample) * (double) xScale;
    const float* T = table;

    // Near the ends the last full four-point window is missing: entry
    // count - 2 and entry 0 are held. (A NaN reads entry 0.)
    if (u >= (double) (count - 2))
    {
        *sample = (double) T[count - 2];
        return;
    }
    if (! (u >= 1.0))
    {
        *sample = (double) T[0];
        return;
    }

    const int i = (int) u; // floor, as u >= 1
    const double t = (u - i) + 1.0;
    const double y = 0.5 * T[i] * (t - 2.0) * t * (t - 3.0)
                     - T[i - 1] * (t - 1.0) * (t - 2.0) * (t - 3.0) * 0.1666666666666667
                     - T[i + 1] * (t - 1.0) * t * (t - 3.0) * 0.5
                     + T[i + 2] * (t - 1.0) * t * (t - 2.0) * 0.1666666666666667;
    *sample = (double) (float) y;
}

TORVANE_DSP_END
