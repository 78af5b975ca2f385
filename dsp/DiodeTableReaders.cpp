/*
 * Derives the clipper rate and its rate column, and sets each diode reader's grid scaling. The
 * two-input reader caches all that a lookup reads in lookupConstants: setGrid, setTables and
 * update each end in refreshLookup, and update rebuilds only when the effective rate changes.
 * Per-sample code therefore reads that cache alone.
 */
#include "DiodeTableReaders.h"

#include <algorithm>
#include <cmath>

TORVANE_DSP_BEGIN

float diodeReaderEffectiveRate (float hostRate, int oversamplingExponent)
{
    // For example, exponent 3 at a 96000 Hz host gives 8, capped to 4 below, so the clipper runs
    // at 384000 Hz.
    int factor = (int) std::pow (2.0f, (float) oversamplingExponent);
    if (hostRate > 68100.0f)
        factor = std::min (factor, 4);
    if (hostRate > 136200.0f)
        factor = std::min (factor, 2);
    return (float) factor * hostRate;
}

int pcaRateColumn (float rate, int currentColumn)
{
    const float kiloHertz = rate / 1000.0f;
    // The test is negated so that a NaN rate also keeps the current column.
    if (! (kiloHertz >= 0.0f && kiloHertz < 1000.0f))
        return currentColumn;

    // Truncation to whole kilohertz: 44100 gives 44 and column 0, and 88200 gives 88 and column 2.
    switch ((int) kiloHertz)
    {
        case 44:  return 0;
        case 48:  return 1;
        case 88:  return 2;
        case 96:  return 3;
        case 176: return 4;
        case 192: return 5;
        case 352: return 6;
        case 384: return 7;
        default:  return currentColumn;
    }
}

//==============================================================================
Diode2TableReaderPCA4::Diode2TableReaderPCA4()
{
    sampleRate = 44100.0f;
    Diode2TableReaderPCA4::reset();
    Diode2TableReaderPCA4::init();
}

Diode2TableReaderPCA4::~Diode2TableReaderPCA4()
{
    // The tables are only pointed at, so nothing is freed here.
    planes = nullptr;
    basis = nullptr;
    means = nullptr;
}

void Diode2TableReaderPCA4::setGrid (float newXMin, float newXMax, int newXCount,
                                     float newYMin, float newYMax, int newYCount)
{
    xMin = newXMin;
    xMax = newXMax;
    xCount = newXCount;
    yMin = newYMin;
    yMax = newYMax;
    yCount = newYCount;

    planeSize = xCount * yCount;
    xLast = xCount - 1;
    yLast = yCount - 1;
    xRange = xMax - xMin;
    xOffset = -xMin;
    // Maps xMin..xMax onto node indices 0..xLast. For xMin -2, xMax 2 and xCount 5, the offset is
    // 2 and the scale 1, so x = 0.5 reads u = 2.5.
    xScale = (float) xLast / (xMax - xMin);
    yRange = yMax - yMin;
    yOffset = -yMin;
    yScale = (float) yLast / (yMax - yMin);
    refreshLookup();
}

void Diode2TableReaderPCA4::setTables (const float* newPlanes, const float* newBasis, const float* newMeans)
{
    planes = newPlanes;
    basis = newBasis;
    means = newMeans;
    refreshLookup();
}

void Diode2TableReaderPCA4::refreshLookup()
{
    Lookup& g = lookupConstants;
    g.xOffset = (double) xOffset;
    g.xScale = (double) xScale;
    g.yOffset = (double) yOffset;
    g.yScale = (double) yScale;
    g.xLast = xLast;
    g.yLast = yLast;
    g.yCount = yCount;
    g.planeSize = planeSize;
    g.planes = planes;
    // Basis holds eight entries per plane, one per rate column. Until both pointers are set, the
    // weights keep their previous values.
    if (basis != nullptr && means != nullptr)
    {
        g.weight0 = basis[rateColumn];
        g.weight1 = basis[8 + rateColumn];
        g.weight2 = basis[16 + rateColumn];
        g.weight3 = basis[24 + rateColumn];
        g.mean = means[rateColumn];
    }
}

void Diode2TableReaderPCA4::reset()
{
    previousOutLeft = 0.0;
    previousOutRight = 0.0;
}

void Diode2TableReaderPCA4::update()
{
    const float rate = diodeReaderEffectiveRate (sampleRate, oversamplingExponent);
    // lastRate starts at -1, so the first update always selects a column and rebuilds the cache.
    if (rate == lastRate)
        return;
    rateColumn = pcaRateColumn (rate, rateColumn);
    lastRate = rate;
    refreshLookup();
}

//==============================================================================
Diode1TableReader::Diode1TableReader()
{
    sampleRate = 44100.0f;
    Diode1TableReader::reset();
    Diode1TableReader::init();
}

Diode1TableReader::~Diode1TableReader()
{
    table = nullptr;
}

void Diode1TableReader::setGrid (float newXMin, float newXMax, int newCount)
{
    xMin = newXMin;
    xMax = newXMax;
    count = newCount;
    last = count - 1;
    xRange = xMax - xMin;
    xOffset = -xMin;
    xScale = (float) last / (xMax - xMin);
}

void Diode1TableReader::update()
{
    const float rate = diodeReaderEffectiveRate (sampleRate, oversamplingExponent);
    // Only recorded here; lookup does not read it.
    if (rate != effectiveRate)
        effectiveRate = rate;
}

TORVANE_DSP_END
