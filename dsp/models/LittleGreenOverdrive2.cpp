#include "models/LittleGreenOverdrive2.h"

#include "FadeLength.h"
#include "Tapers.h"

#include <cmath>

TORVANE_DSP_BEGIN

namespace
{
    // Per-rate-column means of this stage's diode table (44.1 kHz to 384 kHz).
    constexpr float littleGreenTableMeans[diodetables::numColumns] = {
        -2.41915389e-17f, -1.20957695e-16f, -6.04788473e-17f, 8.1214452e-17f,
        1.90076377e-17f, -2.85114566e-17f, 5.87508802e-17f, -8.63983532e-17f
    };

    // The output level is the knob value times a fixed 0.238.
    constexpr float levelScale = 0.238f;
}

float littleGreenDriveTaper (float x)
{
    return (std::pow (5.445f, x) - 1.0f) / 4.445f;
}

void LittleGreenPreClipperFilter::update()
{
    const double rd = (double) littleGreenDriveTaper (driveAmount) * 500000.0 + 5600.0;
    // The tone potentiometer's leg in the second ground branch: 20 kOhm at
    // "Tone" 0, none at "Tone" 1.
    const double rt = (1.0 - (double) potTaperTable (toneAmount)) * 20000.0;

    constexpr double cf = 1e-10, ra = 2000.0, ca = 2.2e-7, rb = 1000.0, cb = 1e-6;
    constexpr double cfCaCb = 2.2e-23; // Cf Ca Cb
    const double tf = rd * cf;
    const double ta = ra * ca;
    const double tb = (rt + rb) * cb;

    // Denominator (1 + s tf)(1 + s ta)(1 + s tb); the numerator adds
    // s Rd (Ca (1 + s tb) + Cb (1 + s ta)). The order of the products and
    // sums is part of the result in the last bits.
    const double den[] = {
        1.0,
        tf + ta + tb,
        tf * ta + tf * tb + ta * tb,
        rd * ra * (rt + rb) * cfCaCb,
    };
    const double num[] = {
        1.0,
        tf + ta + tb + rd * ca + rd * cb,
        tf * ta + tf * tb + ta * tb + tb * rd * ca + ta * rd * cb,
        den[3],
    };
    setAnalogCoefficients (den, num);
}

LittleGreenDriveStageOS::LittleGreenDriveStageOS()
    : PreClipperDiodeStage (littleGreenDiodeTable, 3.0f, littleGreenTableMeans)
{
}

void LittleGreenToneStage::update()
{
    const double t = (double) potTaperTable (toneAmount);
    const double a = t * 20000.0;
    const double b = (1.0 - t) * 20000.0;

    constexpr double c1 = 4.7e-8, r1 = 470.0, c2 = 1e-7, r2 = 2000.0;
    const double p = a * b + (a + b) * r1;

    const double den[] = { a + b, c1 * p + c2 * r2 * (a + b), c1 * c2 * r2 * p };
    const double num[] = { a + b, c1 * (a * b + (a + b) * (r1 + r2)), 0.0 };
    setAnalogCoefficients (den, num);
}

void LittleGreenVolumeStage::setSampleRate (float fs)
{
    sampleRate = fs;
    coefficientRampLength = fadeLengthForSampleRate (fs);
    rampCounter = coefficientRampLength;
}

void LittleGreenVolumeStage::init()
{
    rampCounter = 0;
    gainStep = 0.0f;
    currentGain = 0.0f;
    lastTarget = 0.0f;
}

void LittleGreenVolumeStage::beginBlock()
{
    if (lastTarget != targetGain || std::isnan (lastTarget) || std::isnan (targetGain))
    {
        rampCounter = 0;
        lastTarget = targetGain;
        gainStep = (targetGain - currentGain) / (float) coefficientRampLength;
    }
}

void LittleGreenVolumeStage::processStereo (float* left, float* right, int numSamples)
{
    beginBlock();
    for (int i = 0; i < numSamples; ++i)
    {
        if (rampCounter < coefficientRampLength)
        {
            ++rampCounter;
            currentGain += gainStep;
        }
        left[i] *= currentGain;
        right[i] *= currentGain;
    }
}

void LittleGreenVolumeStage::processMono (float* samples, int numSamples)
{
    beginBlock();
    for (int i = 0; i < numSamples; ++i)
    {
        if (rampCounter < coefficientRampLength)
        {
            ++rampCounter;
            currentGain += gainStep;
        }
        samples[i] *= currentGain;
    }
}

void LittleGreenChain::setParameter (int index, float value)
{
    switch (index)
    {
        case 2:
            driveStage.driveAmount = value;
            driveStage.preClipper.driveAmount = value;
            break;
        case 3:
            driveStage.toneAmount = value;
            driveStage.preClipper.toneAmount = value;
            toneStage.toneAmount = value;
            break;
        case 4:
            volumeStage.targetGain = value * levelScale;
            break;
        default:
            break;
    }
}

void LittleGreenChain::parameterChanged (int index)
{
    switch (index)
    {
        case 2:
            driveStage.update();
            break;
        case 3:
            driveStage.update();
            toneStage.update();
            break;
        case 4:
            volumeStage.update(); // nothing: the new target is picked up at the next block
            break;
        default:
            break;
    }
}

template class PreClipperDiodeStage<LittleGreenPreClipperFilter>;

TORVANE_DSP_END
