/*
 * Implements the three stages of the "Blues" pedal and the chain that owns them. The gain and
 * filter stages turn knob values into analog polynomial coefficients, given in ascending powers of
 * s. The diode stage runs per oversampled chunk: it scales a copy of the signal by 22, limits it,
 * reads it through the diode curve, adds back 0.68 of the unscaled input, and limits the sum
 * again. The chain stores knob values in setParameter and recomputes only the affected stage in
 * parameterChanged.
 */
#include "models/BluesBreakerOverdrive2.h"

#include <cmath>

TORVANE_DSP_BEGIN

namespace
{
    // Gain applied to the copy that is clipped; the fed-through path stays unscaled.
    constexpr double clipperInputGain = 22.0;
    // The share of the stage input fed past the diodes, as the single-precision
    // constant widened to double.
    constexpr double feedThroughGain = (double) 0.68f;
    // Output factor of the filter stage, applied in single precision after the
    // filter output has been rounded to float.
    constexpr float filterStageOutputGain = 0.3f;
}

float bluesBreakerToneTaper (float value)
{
    // Example: value 0.5 gives 9^0.5 = 3, then (3 - 1) * 0.125 = 0.25, so the result is 0.75.
    // Value 0 gives exactly 0 and value 1 gives exactly 1.
    return 1.0f - (std::pow (9.0f, 1.0f - value) - 1.0f) * 0.125f;
}

//==============================================================================
void BluesBreakerGainStage::update()
{
    // Linear 500 kOhm drive potentiometer; the product is formed in single
    // precision.
    const double r = (double) (driveAmount * 500000.0f);

    // Every term that depends on drive is linear in r. At drive 0.5, r = 250000, so the s term
    // becomes 0.010127 + 1.175e-5.
    const double den[] = {
        1.0,
        0.010127 + 4.7e-11 * r,
        1.271551e-6 + 4.75969e-13 * r,
        1.551e-11 + 5.9762897e-17 * r,
        7.2897e-22 * r,
    };
    const double num[] = {
        0.0,
        0.01,
        1.27e-6 + 1.0047e-10 * r,
        1.551e-11 + 8.05969e-15 * r,
        7.2897e-22 * r,
    };
    setAnalogCoefficients (den, num);
}

//==============================================================================
BluesBreakerDiodeStage::BluesBreakerDiodeStage()
{
    // The grid and table must be set before reset and init, which act on the reader.
    reader.setGrid (xMin, xMax, xCount);
    reader.setTable (bluesBreakerDiodeCurve);
    // Qualified calls run this class's own versions during construction.
    BluesBreakerDiodeStage::reset();
    BluesBreakerDiodeStage::init();
}

void BluesBreakerDiodeStage::setSampleRate (float fs)
{
    sampleRate = fs;
    reader.setSampleRate (fs);
    OversamplingBase2::setSampleRate (fs);
}

void BluesBreakerDiodeStage::reset()
{
    reader.reset();
    clearFilterState();
}

void BluesBreakerDiodeStage::init()
{
    reader.init();
    initOversampler();
}

void BluesBreakerDiodeStage::update()
{
    reader.update();
}

// The oversampled rate is computed first so that the reader gets the factor before update picks
// its column. The reset then clears state that belonged to the old rate.
void BluesBreakerDiodeStage::applyOversamplingFactor()
{
    updateOversampledRate();
    reader.setOversamplingFactor (oversamplingExponent);
    OversamplingBase2::applyOversamplingFactor();
    reset();
    update();
}

void BluesBreakerDiodeStage::processStereo (float* left, float* right, int numSamples)
{
    // The chunk size comes from the type of factor, so the scratch arrays below can have a
    // compile-time size on the stack.
    processOversampledStereo (left, right, numSamples, [this] (double* l, double* r, auto factor)
    {
        double tl[decltype (factor)::value];
        double tr[decltype (factor)::value];
        for (int k = 0; k < factor; ++k)
        {
            tl[k] = clipperInputGain * l[k];
            tr[k] = clipperInputGain * r[k];
        }
        for (int k = 0; k < factor; ++k)
            limiter.processSampleStereo (tl + k, tr + k);
        for (int k = 0; k < factor; ++k)
            reader.processSampleStereo (tl + k, tr + k);
        for (int k = 0; k < factor; ++k)
        {
            // l and r still hold the unclipped input here, because only the tl and tr copies went
            // through the limiter and the curve.
            l[k] = l[k] * feedThroughGain + tl[k];
            r[k] = r[k] * feedThroughGain + tr[k];
        }
        for (int k = 0; k < factor; ++k)
            limiter.processSampleStereo (l + k, r + k);
    });
}

void BluesBreakerDiodeStage::processMono (float* samples, int numSamples)
{
    processOversampledMono (samples, numSamples, [this] (double* s, auto factor)
    {
        double t[decltype (factor)::value];
        for (int k = 0; k < factor; ++k)
            t[k] = clipperInputGain * s[k];
        for (int k = 0; k < factor; ++k)
            limiter.processSampleMono (t + k);
        for (int k = 0; k < factor; ++k)
            reader.processSampleMono (t + k);
        for (int k = 0; k < factor; ++k)
            s[k] = s[k] * feedThroughGain + t[k];
        for (int k = 0; k < factor; ++k)
            limiter.processSampleMono (s + k);
    });
}

//==============================================================================
void BluesBreakerFilterStage::update()
{
    // The tone potentiometer's two parts in double from the single-precision
    // taper; the level potentiometer's two parts in single precision.
    const double tau = (double) bluesBreakerToneTaper (toneAmount);
    // Example: tone 0.5 gives tau 0.75, so ta is 18750 and tb is 6250.
    const double ta = tau * 25000.0;
    const double tb = (1.0 - tau) * 25000.0;
    // Example: level 0.5 gives la and lb of 50000 each.
    const double la = (double) (levelAmount * 100000.0f);
    const double lb = (double) ((1.0f - levelAmount) * 100000.0f);

    // 6.8 kOhm, 1 kOhm and 1 MOhm; 100 nF, 10 nF and 10 nF folded in.
    const double den[] = {
        6800.0 + 1000.0 + tb + la + lb,

        780.068 + 7.8e-5 * ta + 0.100068 * tb + 0.100868 * la + 0.100088 * lb
            + 1e-8 * ta * tb + 1e-8 * ta * la + 1e-8 * ta * lb + 1.2e-7 * tb * la + 2e-8 * tb * lb + 1e-7 * la * lb,

        0.0068 + 7.8e-6 * ta + 6.8e-6 * tb + 8.80748e-6 * la + 8.80068e-6 * lb
            + 1e-9 * ta * tb + 1.00858e-9 * ta * la + 1.00078e-9 * ta * lb + 2.00748e-9 * tb * la
            + 2.00068e-9 * tb * lb + 8.8e-12 * la * lb
            + 1.1e-15 * ta * tb * la + 1e-16 * ta * tb * lb + 1e-15 * ta * la * lb + 2e-15 * tb * la * lb,

        6.8e-11 * la + 6.8e-11 * lb + 7.8e-14 * ta * la + 7.8e-14 * ta * lb + 6.8e-14 * tb * la
            + 6.8e-14 * tb * lb + 6.8e-17 * la * lb + 1e-17 * ta * tb * la + 1e-17 * ta * tb * lb
            + 7.8e-20 * ta * la * lb + 6.8e-20 * tb * la * lb + 1e-23 * ta * tb * la * lb,
    };
    // Every numerator term carries the level part La: "Level" 0 is silence.
    const double num[] = { 0.0, 0.1 * la, 1e-9 * ta * la, 0.0 };
    setAnalogCoefficients (den, num);
}

void BluesBreakerFilterStage::processStereo (float* left, float* right, int numSamples)
{
    // The filter output is rounded to float, then scaled by 0.3 in single precision.
    processStereoThenScale (left, right, numSamples, filterStageOutputGain);
}

void BluesBreakerFilterStage::processMono (float* samples, int numSamples)
{
    processMonoThenScale (samples, numSamples, filterStageOutputGain);
}

//==============================================================================
void BluesBreakerChain::setParameter (int index, float value)
{
    // Only indices 2, 3 and 4 are used; any other index is ignored. This only stores the value,
    // and nothing is recomputed until parameterChanged.
    switch (index)
    {
        case 2: gainStage.driveAmount = value; break;
        case 3: filterStage.toneAmount = value; break;
        case 4: filterStage.levelAmount = value; break;
        default: break;
    }
}

void BluesBreakerChain::parameterChanged (int index)
{
    switch (index)
    {
        case 2: gainStage.update(); break;
        // Tone and level both enter the same coefficients, so either index triggers the filter
        // update.
        case 3:
        case 4: filterStage.update(); break;
        default: break;
    }
}

TORVANE_DSP_END
