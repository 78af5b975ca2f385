// The OCD ("Modern") chain: its drive stage, clipping stage and tone/volume
// network.

#include "AnalogPolynomials.h"
#include "models/OCDOverdrive2.h"
#include "OpampLimiter.h"
#include "Tapers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// The drive stage is the non-inverting gain 1 + Zf/Zg: Zf the drive
// resistance R in parallel with 220 pF, Zg 2.2 kOhm in series with 68 nF, and
// R a 500 kOhm potentiometer on the pedal's taper (32^x - 1) / 31 in series
// with 18 kOhm. The expected polynomials come from those component values.
TEST (OCDChain, DriveStageFollowsTheTaperedPotentiometer)
{
    const double cf = 220e-12, rg = 2200.0, cg = 68e-9;
    auto taper = [] (float x) { return (std::pow (32.0f, x) - 1.0f) / 31.0f; };

    for (const float drive : { 0.0f, 0.25f, 0.5f, 0.8f, 1.0f })
    {
        analogpoly::Recorder<OCDDriveStage, 2> stage;
        stage.setSampleRate (44100.0f);
        stage.driveAmount = drive;
        stage.update();

        const double r = (double) taper (drive) * 500000.0 + 18000.0;
        const double den[] = { 1.0, r * cf + rg * cg, r * cf * rg * cg };
        const double num[] = { 1.0, r * cf + rg * cg + r * cg, r * cf * rg * cg };
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_NEAR (stage.den[k], den[k], 1e-14 * den[k]) << "drive " << drive << ", den s^" << k;
            EXPECT_NEAR (stage.num[k], num[k], 1e-14 * num[k]) << "drive " << drive << ", num s^" << k;
        }
    }

    // The figures printed for the circuit: R = 18 kOhm at drive 0 and
    // 518 kOhm at drive 1, the taper 0.15022 at mid travel.
    analogpoly::Recorder<OCDDriveStage, 2> stage;
    stage.setSampleRate (44100.0f);
    stage.driveAmount = 0.0f;
    stage.update();
    const double den0[] = { 1.0, 1.5356e-4, 5.92416e-10 }, num0[] = { 1.0, 1.37756e-3, 5.92416e-10 };
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_NEAR (stage.den[k], den0[k], 1e-14 * den0[k]) << "drive 0, den s^" << k;
        EXPECT_NEAR (stage.num[k], num0[k], 1e-14 * num0[k]) << "drive 0, num s^" << k;
    }
    stage.driveAmount = 1.0f;
    stage.update();
    EXPECT_NEAR (stage.den[1], 518000.0 * cf + rg * cg, 1e-18);
    EXPECT_NEAR (stage.num[1] - stage.den[1], 518000.0 * cg, 1e-15);
    EXPECT_NEAR (taper (0.5f), 0.15022, 5e-6);
}

// The tone and volume network's fourth-order polynomials, term by term as the
// circuit's table prints them: Rl the level and Rt the tone potentiometer's
// resistance (100 kOhm and 25 kOhm on the audio taper).
TEST (OCDChain, ToneVolumePolynomialsMatchThePrintedTable)
{
    using analogpoly::Term;
    const int rl[] = { 1, 0 }, rt[] = { 0, 1 }, rlrt[] = { 1, 1 };
    auto term = [] (const char* k, const int* p) { return Term { k, { p[0], p[1], 0, 0 } }; };
    const analogpoly::Polynomial den = {
        { { "1" } },
        { { "0.017133" }, term ("1.047e-6", rl), term ("4.7e-8", rt) },
        { { "5.20443e-5" }, term ("4.738251e-9", rl), term ("8.05251e-10", rt), term ("4.7e-14", rlrt) },
        { { "1.69884e-9" }, term ("2.5747821e-12", rl), term ("2.4460821e-12", rt), term ("1.84851e-16", rlrt) },
        { term ("7.984548e-17", rl), term ("7.984548e-17", rt), term ("6.0489e-21", rlrt) },
    };
    const analogpoly::Polynomial num = {
        {},
        { term ("1e-6", rl) },
        { term ("1.8933e-8", rl), term ("4.7e-14", rlrt) },
        { term ("1.287e-13", rl), term ("8.89851e-16", rlrt) },
        { term ("6.0489e-21", rlrt) },
    };

    std::vector<analogpoly::Sample> samples;
    for (const float tone : { 0.0f, 0.3f, 0.5f, 1.0f })
        for (const float level : { 0.0f, 0.5f, 0.8f, 1.0f })
        {
            analogpoly::Recorder<OCDToneVolumeStage, 4> stage;
            stage.setSampleRate (48000.0f);
            stage.toneAmount = tone;
            stage.levelAmount = level;
            stage.update();
            samples.push_back (analogpoly::recorded (stage, { (double) audioTaper (level) * 100000.0, (double) audioTaper (tone) * 25000.0, 0.0, 0.0 },
                                                     "tone " + std::to_string (tone) + ", level " + std::to_string (level)));
        }
    analogpoly::expectMatches (den, samples, true, "tone/volume");
    analogpoly::expectMatches (num, samples, false, "tone/volume");
}

TEST (OCDChain, ToneVolumeStageScalesItsOutputAndIsSilentAtLevelZero)
{
    OCDToneVolumeStage stage;
    stage.setSampleRate (48000.0f);
    stage.toneAmount = 0.5f;
    stage.levelAmount = 0.5f;
    stage.update();

    ASSERT_EQ (audioTaper (0.5f), 0.1f) << "mid travel of both potentiometers is 10 percent";
    std::vector<float> in (512);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = (float) std::sin (0.05 * (double) i);
    auto out = in;
    stage.processMono (out.data(), (int) out.size());

    // Rebuild the unscaled output from the stage's own coefficients.
    const double* c = stage.getCurrentCoefficients();
    double h[8] = {};
    for (size_t i = 0; i < in.size(); ++i)
    {
        const double y = sdomain::step<4> (c, h, (double) in[i]);
        ASSERT_EQ (out[i], (float) (y * (double) 0.238f)) << i;
    }

    // Level 0: the numerator vanishes; once the ramp is over nothing new
    // reaches the output and what the network still holds dies away.
    stage.levelAmount = 0.0f;
    stage.update();
    EXPECT_EQ (stage.getTargetCoefficients()[4], 0.0);
    EXPECT_EQ (stage.getTargetCoefficients()[8], 0.0);
    std::vector<float> block (48000, 0.5f);
    stage.processMono (block.data(), (int) block.size());
    for (size_t i = 44000; i < block.size(); ++i)
        ASSERT_LT (std::abs (block[i]), 1e-9f) << i;
}

TEST (OCDChain, ClippingStageIsLimiterThenTablePerSubSample)
{
    OCDDiodeStageOS stage;
    stage.setSampleRate (44100.0f);
    stage.setOversamplingFactor (0);
    stage.init();
    stage.applyOversamplingFactor();

    // At 1x: reader (limiter (x)) sample by sample, the reader carrying its
    // previous output along.
    Diode2TableReaderPCA4 reference;
    reference.setGrid (-4.5f, 4.5f, 513, -1.0f, 1.0f, 513);
    reference.setTables (ocdDiodeTable.planes, ocdDiodeTable.basis, ocdDiodeTable.means);
    reference.setSampleRate (44100.0f);
    reference.update();

    std::vector<float> in = { 0.0f, 0.5f, 2.0f, 4.3f, 6.0f, -6.0f, -1.0f, 0.1f };
    auto out = in;
    stage.processMono (out.data(), (int) out.size());
    for (size_t i = 0; i < in.size(); ++i)
    {
        double x = OpampLimiter::limit ((double) in[i]);
        reference.processSampleMono (&x);
        EXPECT_EQ (out[i], (float) x) << i;
        EXPECT_LE (std::abs (out[i]), 1.0f) << "the table's output range";
    }

    // At 4x the stage starts from rest after every factor change.
    stage.setOversamplingFactor (2);
    stage.applyOversamplingFactor();
    EXPECT_TRUE (stage.filterStateIsZero());
    EXPECT_EQ (stage.getReader().getPreviousOutLeft(), 0.0);
    EXPECT_EQ (stage.getReader().getRateColumn(), 4);
    EXPECT_EQ (stage.getOversampledRate(), 176400.0f);
}
