#include "models/OCDOverdrive2.h"

#include "Tapers.h"

#include <cmath>

TORVANE_DSP_BEGIN

namespace
{
    // Drive potentiometer taper of this pedal: 0 at 0, 1 at 1, 0.15 at mid
    // travel. Single precision.
    float ocdDriveTaper (float x)
    {
        return (std::pow (32.0f, x) - 1.0f) / 31.0f;
    }

    // The network ends in a fixed attenuation, applied in double before the
    // output is rounded to float.
    constexpr double toneVolumeOutputGain = (double) 0.238f;
}

void OCDDriveStage::update()
{
    // 500 kOhm drive potentiometer in series with 18 kOhm.
    const double r = (double) ocdDriveTaper (driveAmount) * 500000.0 + 18000.0;
    // 1.496e-4 = 2.2 kOhm x 68 nF; 1.496e-17 = 220 pF x 68 nF.
    const double den[] = { 1.0, r * 2.2e-10 + 1.496e-4, r * 1.496e-17 * 2200.0 };
    const double num[] = { 1.0, (r * 6.8e-8 + 1.496e-4) + r * 2.2e-10, r * 1.496e-17 * 2200.0 };
    setAnalogCoefficients (den, num);
}

OCDDiodeStageOS::OCDDiodeStageOS()
    : DiodeTableClippingStage (ocdDiodeTable, 1.0f)
{
    OCDDiodeStageOS::reset();
    OCDDiodeStageOS::init();
}

void OCDDiodeStageOS::processStereo (float* left, float* right, int numSamples)
{
    processOversampledStereo (left, right, numSamples, [this] (double* l, double* r, auto factor)
    {
        for (int k = 0; k < factor; ++k)
            limiter.processSampleStereo (l + k, r + k);
        reader.processRunStereo (l, r, factor);
    });
}

void OCDDiodeStageOS::processMono (float* samples, int numSamples)
{
    processOversampledMono (samples, numSamples, [this] (double* s, auto factor)
    {
        for (int k = 0; k < factor; ++k)
            limiter.processSampleMono (s + k);
        reader.processRunMono (s, factor);
    });
}

void OCDToneVolumeStage::update()
{
    const double rl = (double) audioTaper (levelAmount) * 100000.0;
    const double rt = (double) audioTaper (toneAmount) * 25000.0;
    const double rlrt = rl * rt;

    const double den[] = {
        1.0,
        0.017133 + 1.047e-6 * rl + 4.7e-8 * rt,
        5.20443e-5 + 4.738251e-9 * rl + 8.05251e-10 * rt + 4.7e-14 * rlrt,
        1.69884e-9 + 2.5747821e-12 * rl + 2.4460821e-12 * rt + 1.84851e-16 * rlrt,
        7.984548e-17 * rl + 7.984548e-17 * rt + 6.0489e-21 * rlrt,
    };
    // No constant term: the network passes no DC, and with the level at 0 the
    // whole numerator vanishes.
    const double num[] = {
        0.0,
        1e-6 * rl,
        1.8933e-8 * rl + 4.7e-14 * rlrt,
        1.287e-13 * rl + 8.89851e-16 * rlrt,
        6.0489e-21 * rlrt,
    };
    setAnalogCoefficients (den, num);
}

void OCDToneVolumeStage::processStereo (float* left, float* right, int numSamples)
{
    processStereoScaled (left, right, numSamples, toneVolumeOutputGain);
}

void OCDToneVolumeStage::processMono (float* samples, int numSamples)
{
    processMonoScaled (samples, numSamples, toneVolumeOutputGain);
}

void OCDChain::setParameter (int index, float value)
{
    switch (index)
    {
        case 2: driveStage.driveAmount = value; break;
        case 3: toneVolumeStage.toneAmount = value; break;
        case 4: toneVolumeStage.levelAmount = value; break;
        default: break;
    }
}

void OCDChain::parameterChanged (int index)
{
    switch (index)
    {
        case 2: driveStage.update(); break;
        case 3:
        case 4: toneVolumeStage.update(); break;
        default: break;
    }
}

TORVANE_DSP_END
