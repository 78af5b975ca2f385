// The BluesBreaker ("Blues") chain: gain stage, clipping stage on the diode
// curve, tone and level network.

#include "OpampLimiter.h"
#include "models/BluesBreakerOverdrive2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace
{
    constexpr double pi = 3.141592653589793;

    // Magnitude in dB of a block filter's target coefficients at hz.
    template <int N>
    double magnitudeDb (const double* c, double hz, double fs)
    {
        const auto z1 = std::polar (1.0, -2.0 * pi * hz / fs); // z^-1
        std::complex<double> num = 0.0, den = 1.0, p = 1.0;
        for (int k = 0; k <= N; ++k)
        {
            num += c[N + k] * p;
            if (k > 0)
                den += c[k - 1] * p;
            p *= z1;
        }
        return 20.0 * std::log10 (std::abs (num / den));
    }
}

TEST (BluesBreakerChain, GainStageFollowsTheDrivePotentiometer)
{
    struct Case { float drive; double hz; double db; double tolerance; };
    const Case cases[] = {
        { 0.0f, 500.0, 0.0, 0.01 },  { 0.0f, 1000.0, 0.0, 0.01 }, { 0.0f, 5000.0, 0.0, 0.01 },
        { 0.0f, 18000.0, 0.0, 0.01 }, { 0.0f, 20.0, -2.1, 0.05 },
        { 1.0f, 1000.0, 29.1, 0.05 }, { 0.5f, 1000.0, 23.3, 0.05 },
    };
    for (float fs : { 44100.0f, 96000.0f })
        for (const auto& c : cases)
        {
            BluesBreakerGainStage stage;
            stage.setSampleRate (fs);
            stage.driveAmount = c.drive;
            stage.update();
            EXPECT_NEAR (magnitudeDb<4> (stage.getTargetCoefficients(), c.hz, fs), c.db, c.tolerance)
                << "drive " << c.drive << " at " << c.hz << " Hz, " << fs << " Hz";
        }
}

TEST (BluesBreakerChain, ToneTaper)
{
    struct Case { float value; float taper; };
    for (const auto c : { Case { 0.0f, 0.0f }, Case { 0.5f, 0.75f }, Case { 1.0f, 1.0f } })
        EXPECT_EQ (bluesBreakerToneTaper (c.value), c.taper) << c.value;
}

TEST (BluesBreakerChain, DiodeStageGainFeedThroughAndBound)
{
    BluesBreakerDiodeStage stage;
    stage.setSampleRate (44100.0f);
    stage.setOversamplingFactor (0);
    stage.init();
    stage.applyOversamplingFactor();

    // Small signals (|22 x| < 0.01): limiter and curve are the identity, so
    // the gain is 22 + 0.68. The reader's grid lands 3.4e-8 off its middle
    // entry, which bounds the error at the smallest inputs.
    std::vector<float> small = { 1e-5f, -1e-4f, 2.5e-4f, -4.5e-4f };
    auto out = small;
    stage.processMono (out.data(), (int) out.size());
    for (size_t i = 0; i < small.size(); ++i)
        EXPECT_NEAR (out[i], 22.68 * small[i], 4e-8 + 1e-6 * std::abs (22.68 * small[i])) << small[i];

    // Order and precision of each sub-sample's steps, against the curve read
    // by a reader of its own; and the limiter's bound.
    Diode1TableReader reader;
    reader.setGrid (-4.5f, 4.5f, 8193);
    reader.setTable (bluesBreakerDiodeCurve);
    const std::vector<float> in = { 0.0f, 0.001f, -0.01f, 0.05f, 0.2f, -0.3f, 1.0f, -3.0f, 10.0f, -100.0f };
    auto left = in, right = in;
    for (auto& v : right)
        v = -0.5f * v;
    stage.processStereo (left.data(), right.data(), (int) left.size());
    for (size_t i = 0; i < in.size(); ++i)
    {
        const double s = (double) in[i];
        double t = OpampLimiter::limit (22.0 * s);
        EXPECT_LE (std::abs (t), (double) 4.4f) << "the reader stays inside its range";
        reader.processSampleMono (&t);
        const double expected = OpampLimiter::limit (s * (double) 0.68f + t);
        EXPECT_EQ (left[i], (float) expected) << in[i];
        EXPECT_LE (std::abs (left[i]), 4.4f);
        EXPECT_LE (std::abs (right[i]), 4.4f);
    }
}

TEST (BluesBreakerChain, FilterStageScalesAfterRoundingAndIsSilentAtLevelZero)
{
    BluesBreakerFilterStage stage;
    stage.setSampleRate (48000.0f);
    stage.toneAmount = 0.5f;
    stage.levelAmount = 0.5f;
    stage.update();

    std::vector<float> in (512);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = (float) std::sin (0.05 * (double) i);
    auto left = in, right = in;
    stage.processStereo (left.data(), right.data(), (int) left.size());
    const double* k = stage.getCurrentCoefficients();
    double h[6] = {};
    for (size_t i = 0; i < in.size(); ++i)
    {
        const float expected = (float) sdomain::step<3> (k, h, (double) in[i]) * 0.3f;
        ASSERT_EQ (left[i], expected) << i;
        ASSERT_EQ (right[i], expected) << i;
    }

    // Its init keeps the knob values (the base's init only).
    stage.restart();
    EXPECT_EQ (stage.toneAmount, 0.5f);
    stage.levelAmount = 0.0f;
    stage.update();
    for (int i = 3; i < 7; ++i)
        EXPECT_EQ (stage.getTargetCoefficients()[i], 0.0) << "numerator coefficient " << i - 3;
    std::vector<float> block (4096, 0.5f);
    stage.processMono (block.data(), (int) block.size());
    for (float v : block)
        ASSERT_EQ (v, 0.0f);
}

TEST (BluesBreakerModel, ParametersReachTheirStages)
{
    BluesBreakerOverdrive2 model;
    EXPECT_STREQ (model.getName(), "BluesBreakerOverdrive");
    model.setParameter (2, 0.2f);
    model.setParameter (3, 0.6f);
    model.setParameter (4, 0.7f);
    auto& chain = model.getChain();
    EXPECT_EQ (chain.gainStage.driveAmount, 0.2f);
    EXPECT_EQ (chain.filterStage.toneAmount, 0.6f);
    EXPECT_EQ (chain.filterStage.levelAmount, 0.7f);
}
