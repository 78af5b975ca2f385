#include "models/CJOverdrive2.h"

#include "Tapers.h"

TORVANE_DSP_BEGIN

namespace
{
    // Per-rate-column means of this stage's diode table (44.1 kHz to 384 kHz).
    constexpr float cjTableMeans[diodetables::numColumns] = {
        1.45149233e-16f, -3.45593413e-18f, 2.85114566e-17f, -7.08466497e-17f,
        -1.20957695e-17f, -7.25746167e-17f, -1.13181839e-16f, -5.09750284e-17f
    };
}

void CJBufferIn::update()
{
    // 0.00141204 s^3 / (1 + 1.793 s + 0.185402 s^2 + 0.00141204 s^3).
    const double den[] = { 1.0, 1.7929999999999997, 0.18540199999999996, 0.0014120399999999998 };
    const double num[] = { 0.0, 0.0, 0.0, 0.0014120399999999998 };
    setAnalogCoefficients (den, num);
}

void CJPreClipperFilter::update()
{
    // All in single precision: R is the tapered drive on 1 MOhm plus 10 kOhm;
    // 5.1e-11 = Cf, 2.2e-4 = Rg Cg, 2.2e-7 = Cg, 1.122e-14 = Cf Rg Cg.
    const float r = driveAmount * 1000000.0f + 10000.0f;
    const float c = r * 5.1e-11f + 2.2e-4f;
    const float num1 = r * 2.2e-7f + c;
    const float s2 = r * 1.122e-14f;

    const double den[] = { 1.0, (double) c, (double) s2 };
    const double num[] = { 1.0, (double) num1, (double) s2 };
    setAnalogCoefficients (den, num);
}

CJDriveStageOS::CJDriveStageOS()
    : PreClipperDiodeStage (cjDiodeTable, 2.0f, cjTableMeans)
{
}

void CJDriveStageOS::handOverKnobValues()
{
    preClipper.driveAmount = audioTaper (driveAmount);
}

void CJToneVolumeStage::update()
{
    // Tone potentiometer legs d and e; volume potentiometer: b from the wiper
    // to ground, c the upper leg plus 1 kOhm.
    const double d = (double) reverseAudioTaper (toneAmount) * 25000.0;
    const double e = 25000.0 - d;
    const double b = (double) (levelAmount * 1000000.0f);
    const double c = 1000000.0 - b + 1000.0;

    constexpr double ra = 220.0, rb = 1000.0, ca = 2.2e-7, cb = 1e-6;
    const double s = d + e;
    const double q = ra * s + d * e;
    const double w = q + rb * (d + 2.0 * e);
    const double v = b + c;

    const double den[] = {
        s,
        cb * v * s + ca * w,
        rb * ca * ca * q + ca * cb * v * w,
        rb * ca * ca * cb * v * q,
    };
    const double num[] = {
        0.0,
        cb * b * s,
        ca * cb * b * (q + rb * d),
        0.0,
    };
    setAnalogCoefficients (den, num);
}

void CJChain::setParameter (int index, float value)
{
    switch (index)
    {
        case 2:
            driveStage.driveAmount = value;
            driveStage.preClipper.driveAmount = audioTaper (value);
            break;
        case 3:
            toneVolumeStage.toneAmount = value;
            break;
        case 4:
            toneVolumeStage.levelAmount = value;
            break;
        default:
            break;
    }
}

void CJChain::parameterChanged (int index)
{
    switch (index)
    {
        case 2:
            driveStage.update();
            break;
        case 3:
        case 4:
            toneVolumeStage.update();
            break;
        default:
            break;
    }
}

template class PreClipperDiodeStage<CJPreClipperFilter>;

TORVANE_DSP_END
