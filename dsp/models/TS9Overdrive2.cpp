#include "models/TS9Overdrive2.h"

#include "Tapers.h"

TORVANE_DSP_BEGIN

namespace
{
    // Output gain of the tone stage, applied in single precision after the
    // filter output has been rounded to float.
    constexpr float toneStageOutputGain = 1.2f;
}

void TS9InputStage::update()
{
    // 0.01 s to single precision.
    const double den[] = { 1.0, 0.009999999974752427 };
    const double num[] = { 0.0, 0.009999999974752427 };
    setAnalogCoefficients (den, num);
}

void TS9PreClipperFilter::update()
{
    // Single precision throughout, widened when stored.
    const float r = audioTaper (driveAmount) * 500000.0f + 51000.0f;
    // 2.209e-4 = 4.7 kOhm x 47 nF; 1.12659e-14 = 51 pF x 4.7 kOhm x 47 nF.
    const float den1 = r * 5.1e-11f + 2.209e-4f;
    const float den2 = r * 1.12659e-14f;
    const float num1 = r * 4.7e-8f + den1;

    const double den[] = { 1.0, (double) den1, (double) den2 };
    const double num[] = { 1.0, (double) num1, (double) den2 };
    setAnalogCoefficients (den, num);
}

void TS9ToneStage::update()
{
    // Leg resistances in single precision: tone potentiometer split at T,
    // volume potentiometer split at L. The sums below use the legs as they
    // are, not their nominal totals.
    const double a = (double) (toneAmount * 10000.0f);
    const double b = (double) ((1.0f - toneAmount) * 10000.0f);
    const double v = (double) (levelAmount * 100000.0f);
    const double w = (double) ((1.0f - levelAmount) * 100000.0f);

    const double ab = a + b;
    const double vw = v + w;
    const double aTimesB = a * b;

    const double den[] = {
        11000.0 * a + 11000.0 * b,
        2.7324 * a + 4.9324 * b + 0.00242 * aTimesB + 0.011 * ab * vw,
        1.0648e-4 * ab + 4.84e-7 * aTimesB + 2.7324e-6 * a * vw + 4.9324e-6 * b * vw + 2.42e-9 * aTimesB * vw,
        1.0648e-10 * ab * vw + 4.84e-13 * aTimesB * vw,
    };
    // Every numerator term carries the volume leg V: "Level" 0 is silence.
    const double num[] = {
        0.0,
        0.01 * ab * v,
        2.684e-6 * a * v + 4.84e-7 * b * v + 2.2e-9 * aTimesB * v,
        0.0,
    };
    setAnalogCoefficients (den, num);
}

void TS9ToneStage::processStereo (float* left, float* right, int numSamples)
{
    processStereoThenScale (left, right, numSamples, toneStageOutputGain);
}

void TS9ToneStage::processMono (float* samples, int numSamples)
{
    processMonoThenScale (samples, numSamples, toneStageOutputGain);
}

void TS9Chain::setParameter (int index, float value)
{
    switch (index)
    {
        case 2:
            driveStage.driveAmount = value;
            driveStage.preClipper.driveAmount = value;
            break;
        case 3: toneStage.toneAmount = potTaperTable (value); break;
        case 4: toneStage.levelAmount = value; break;
        default: break;
    }
}

void TS9Chain::parameterChanged (int index)
{
    switch (index)
    {
        // Only the gain filter depends on the drive; the reader's column
        // changes with the oversampling factor alone.
        case 2: driveStage.preClipper.update(); break;
        case 3:
        case 4: toneStage.update(); break;
        default: break;
    }
}

template class PreClipperDiodeStage<TS9PreClipperFilter>;

TORVANE_DSP_END
