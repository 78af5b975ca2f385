/*
 * Implements the out-of-line parts of the oversampling scheme: capping the factor by the host
 * rate, loading the reversed filter pairs from the table, clearing and testing the histories, and
 * the dry-path aligner. A clipping stage stores a requested exponent, caps it and sets its
 * oversampled rate in updateOversampledRate, then loads coefficients and clears its histories in
 * applyOversamplingFactor. Before each block, takeDryPath decides whether the model's aligner can
 * share the stage's pass or must first run alone on its own buffers.
 */
#include "Oversampling.h"

#include "tables/OversamplingFilterTable.h"

#include <algorithm>
#include <cmath>
#include <utility>

TORVANE_DSP_BEGIN

namespace oversampling
{
    // Example: at 96000 Hz an exponent of 3 (8x) becomes 2 (4x); at 44100 Hz no branch matches and
    // the exponent comes back unchanged, even above 3.
    int capExponent (float baseRate, int exponent)
    {
        if (baseRate >= 68100.0f && baseRate < 136200.0f)
        {
            if (exponent > 2)
                return 2;
        }
        else if (baseRate >= 136200.0f && baseRate < 272400.0f)
        {
            if (exponent > 1)
                return 1;
        }
        else if (baseRate >= 272400.0f)
        {
            if (exponent > 0)
                return 0;
        }
        return exponent;
    }

    void loadCoefficients (int exponent, double* numerator, double* denominator)
    {
        // Exponents outside 1..3 give all-zero arrays; withFactor dispatches nothing for them, so
        // callers take the 1x route where no filter runs.
        if (exponent < 1 || exponent > 3)
        {
            for (int k = 0; k < numTaps; ++k)
                numerator[k] = denominator[k] = 0.0;
            return;
        }

        // The table keeps every array from index 14 down to 0.
        const OversamplingFilterPair& pair = oversamplingFilterTable[exponent - 1];
        // Reversing puts b0 and a0 at index 0, the order filterStep and the kernels read.
        for (int k = 0; k < numTaps; ++k)
        {
            numerator[k] = pair.numerator[numTaps - 1 - k];
            denominator[k] = pair.denominator[numTaps - 1 - k];
        }
    }

    void ChannelHistory::clear()
    {
        for (int k = 0; k < numTaps; ++k)
            upIn[k] = upOut[k] = downIn[k] = downOut[k] = 0.0;
    }

    bool ChannelHistory::isZero() const
    {
        for (int k = 0; k < numTaps; ++k)
            if (upIn[k] != 0.0 || upOut[k] != 0.0 || downIn[k] != 0.0 || downOut[k] != 0.0)
                return false;
        return true;
    }
}

//==============================================================================
OversamplingBase2::OversamplingBase2()
{
    OversamplingBase2::clearFilterState();
    OversamplingBase2::initOversampler();
}

void OversamplingBase2::resetOversampler()
{
    clearFilterState();
    initOversampler();
}

void OversamplingBase2::clearFilterState()
{
    historyLeft.clear();
    historyRight.clear();
}

void OversamplingBase2::updateOversampledRate()
{
    // The cap is written back into the requested exponent, so a later lower host rate does not
    // restore the higher factor unless setOversamplingFactor is called again. Example: at 192000
    // Hz exponent 3 becomes 1 and the rate is 2 * 192000 = 384000.
    oversamplingExponent = oversampling::capExponent (baseSampleRate, oversamplingExponent);
    oversampledRate = std::ldexp (1.0f, oversamplingExponent) * baseSampleRate;
}

void OversamplingBase2::applyOversamplingFactor()
{
    oversampling::loadCoefficients (oversamplingExponent, filterNumerator, filterDenominator);
    activeExponent = oversamplingExponent;
    oversamplingOn = activeExponent != 0;
    // Required: the kernels' zero-tap shortcut assumes histories of zero-stuffed input at the
    // active factor.
    clearFilterState();
}

OversamplingAlignment* OversamplingBase2::takeDryPath (bool stereo, int numSamples)
{
    // The exchange consumes the pending path, so it applies to one block only.
    auto* dry = std::exchange (pendingDryPath, nullptr);
    if (dry == nullptr)
        return nullptr;

    using oversampling::numTaps;
    // The fused pass runs one coefficient set for both paths, so the arrays must match exactly.
    const bool shared = ! TORVANE_SCALAR_DSP && activeExponent >= 1 && activeExponent <= 3
                        && dry->effectiveExponent == activeExponent
                        && std::equal (filterNumerator, filterNumerator + numTaps, dry->filterNumerator)
                        && std::equal (filterDenominator, filterDenominator + numTaps, dry->filterDenominator);
    if (shared)
        return dry;

    // Not shareable: the aligner runs now, before the stage's own work, and null tells the caller
    // to process alone.
    if (stereo)
        dry->processStereo (dryLeft, dryRight, numSamples);
    else
        dry->processMono (dryLeft, numSamples);
    return nullptr;
}

//==============================================================================
void OversamplingAlignment::init()
{
    for (int k = 0; k < oversampling::numTaps; ++k)
        filterNumerator[k] = filterDenominator[k] = 0.0;
}

void OversamplingAlignment::reset()
{
    historyLeft.clear();
    historyRight.clear();
}

void OversamplingAlignment::loadFilterCoefficients()
{
    // Capped by the aligner's own sampleRate, so it can differ from the stage's active exponent,
    // which then rules out sharing.
    effectiveExponent = oversampling::capExponent (sampleRate, requestedExponent);
    oversampling::loadCoefficients (effectiveExponent, filterNumerator, filterDenominator);
}

// At 1x the buffer stays bit for bit as it is.
void OversamplingAlignment::processStereo (float* left, float* right, int numSamples)
{
    // withFactor does nothing at exponent 0 or out of range.
    oversampling::withFactor (effectiveExponent, [&] (auto factor)
    {
        oversampling::alignStereo<decltype (factor)::value> (filterNumerator, filterDenominator, historyLeft,
                                                             historyRight, left, right, numSamples);
    });
}

void OversamplingAlignment::processMono (float* samples, int numSamples)
{
    oversampling::withFactor (effectiveExponent, [&] (auto factor)
    {
        oversampling::alignMono<decltype (factor)::value> (filterNumerator, filterDenominator, historyLeft, samples,
                                                           numSamples);
    });
}

TORVANE_DSP_END
