#pragma once

// Per-sample readers of the diode clipping tables (tables/DiodeTables.h).
//
// Diode2TableReaderPCA4 reads a clipper with memory, y[n] = f(x[n], y[n-1]):
// it reconstructs the map of the current clipper rate from four planes and
// interpolates it bilinearly in (x, previous output). Diode1TableReader reads
// a memoryless curve with four-point Lagrange interpolation. Neither owns its
// table: they point at the one embedded, read-only copy.

#include "DspBase.h"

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

    // The map value at (*sample, *previousOutput); both become it.
    inline void lookup (double* sample, double* previousOutput);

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
    // Map value of grid point (i, j) in the current column, in single
    // precision and in this order of operations.
    float gridValue (int i, int j) const
    {
        const int n = i * yCount + j;
        const int c = rateColumn;
        return ((basis[8 + c] * planes[planeSize + n] + basis[c] * planes[n])
                + basis[16 + c] * planes[2 * planeSize + n])
               + basis[24 + c] * planes[3 * planeSize + n] + means[c];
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
};

inline void Diode2TableReaderPCA4::lookup (double* sample, double* previousOutput)
{
    int i0, i1, j0, j1;
    double fx, fy;
    locate (((double) xOffset + *sample) * (double) xScale, xLast, i0, i1, fx);
    locate (((double) yOffset + *previousOutput) * (double) yScale, yLast, j0, j1, fy);

    const double gx = 1.0 - fx;
    const double gy = 1.0 - fy;
    const double out = (double) gridValue (i0, j0) * gx * gy
                       + (double) gridValue (i1, j0) * fx * gy
                       + (double) gridValue (i0, j1) * gx * fy
                       + (double) gridValue (i1, j1) * fx * fy;
    *sample = out;
    *previousOutput = out;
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
