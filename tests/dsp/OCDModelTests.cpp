// The OCD ("Modern") chain: its drive stage, clipping stage and tone/volume
// network.

#include "models/OCDOverdrive2.h"
#include "OpampLimiter.h"
#include "Tapers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
    template <int N>
    std::vector<double> expectedTargets (const std::vector<double>& den, const std::vector<double>& num, double fs)
    {
        std::vector<double> t (2 * N + 1);
        sdomain::computeTargets<N> (den.data(), num.data(), fs, t.data());
        return t;
    }
}

TEST (OCDChain, DriveStageFollowsTheTaperedPotentiometer)
{
    struct Case { float drive; double r; };
    // (32^0.5 - 1) / 31 = 0.15022 in single precision.
    const double midTaper = (double) ((std::pow (32.0f, 0.5f) - 1.0f) / 31.0f);
    for (const auto c : { Case { 0.0f, 18000.0 }, Case { 1.0f, 518000.0 }, Case { 0.5f, midTaper * 500000.0 + 18000.0 } })
    {
        OCDDriveStage stage;
        stage.setSampleRate (44100.0f);
        stage.driveAmount = c.drive;
        stage.update();
        const auto t = expectedTargets<2> ({ 1.0, c.r * 2.2e-10 + 1.496e-4, c.r * 1.496e-17 * 2200.0 },
                                           { 1.0, (c.r * 6.8e-8 + 1.496e-4) + c.r * 2.2e-10, c.r * 1.496e-17 * 2200.0 }, 44100.0);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ (stage.getTargetCoefficients()[i], t[(size_t) i]) << "drive " << c.drive << " coefficient " << i;
    }
    EXPECT_NEAR (midTaper, 0.15022, 1e-5);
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
