// The TS9 ("Pro") chain: input high-pass, clipping stage with its gain filter,
// tone and volume network, and how the model feeds them.

#include "ModelTestRig.h"
#include "OpampLimiter.h"
#include "Tapers.h"
#include "models/TS9Overdrive2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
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

    // relative = 0 asks for equality to the last bit.
    template <int N>
    void expectTargets (const double* actual, const std::vector<double>& expected, const char* what, double relative = 0.0)
    {
        for (int i = 0; i < 2 * N + 1; ++i)
            EXPECT_NEAR (actual[i], expected[(size_t) i], relative * std::abs (expected[(size_t) i])) << what << ", coefficient " << i;
    }

    // The gain filter's polynomials, formed in single precision.
    std::vector<double> preClipperTargets (float drive, double fs)
    {
        const float r = audioTaper (drive) * 500000.0f + 51000.0f;
        const float den1 = r * 5.1e-11f + 2.209e-4f;
        const float den2 = r * 1.12659e-14f;
        const float num1 = r * 4.7e-8f + den1;
        return expectedTargets<2> ({ 1.0, den1, den2 }, { 1.0, num1, den2 }, fs);
    }

    // The tone network's polynomials from its four leg resistances.
    std::vector<double> toneTargets (double a, double b, double v, double w, double fs)
    {
        const double ab = a + b, vw = v + w;
        return expectedTargets<3> (
            { 11000.0 * a + 11000.0 * b,
              2.7324 * a + 4.9324 * b + 0.00242 * a * b + 0.011 * ab * vw,
              1.0648e-4 * ab + 4.84e-7 * a * b + 2.7324e-6 * a * vw + 4.9324e-6 * b * vw + 2.42e-9 * a * b * vw,
              1.0648e-10 * ab * vw + 4.84e-13 * a * b * vw },
            { 0.0, 0.01 * ab * v, 2.684e-6 * a * v + 4.84e-7 * b * v + 2.2e-9 * a * b * v, 0.0 },
            fs);
    }
}

TEST (TS9Chain, InputStageIsAHighPassWithoutDc)
{
    TS9InputStage stage;
    stage.setSampleRate (44100.0f);
    stage.update();

    std::vector<float> dc (44100, 1.0f);
    stage.processMono (dc.data(), (int) dc.size());
    EXPECT_LT (std::abs (dc.back()), 1e-9f) << "H(0) = 0";

    // At the Nyquist frequency the bilinear transform gives exactly the
    // analog gain at infinity, 1.
    std::vector<float> nyquist (4096);
    for (size_t i = 0; i < nyquist.size(); ++i)
        nyquist[i] = (i % 2 == 0) ? 0.5f : -0.5f;
    stage.reset();
    stage.processMono (nyquist.data(), (int) nyquist.size());
    EXPECT_NEAR (std::abs (nyquist.back()), 0.5f, 1e-6f);
}

TEST (TS9Chain, PreClipperFilterFormsItsPolynomialsInSinglePrecision)
{
    struct Case { float drive; float rate; };
    for (const auto c : { Case { 0.0f, 44100.0f }, Case { 0.5f, 96000.0f }, Case { 1.0f, 352800.0f } })
    {
        TS9PreClipperFilter filter;
        filter.setSampleRate (c.rate);
        filter.driveAmount = c.drive;
        filter.update();
        expectTargets<2> (filter.getTargetCoefficients(), preClipperTargets (c.drive, c.rate), "pre-clipper");
    }
    // Drive resistance: 51 kOhm at 0, 551 kOhm at 1.
    EXPECT_EQ (audioTaper (0.0f) * 500000.0f + 51000.0f, 51000.0f);
    EXPECT_EQ (audioTaper (1.0f) * 500000.0f + 51000.0f, 551000.0f);
}

// At 1x the stage is x + reader (limiter (preClipper (x))), the addition in
// single precision; with no gain filter coefficients yet (the filter's output
// is 0, and the table is near 0 there) it passes its input through.
TEST (TS9Chain, DriveStageAddsTheClippedSignalToItsInput)
{
    const std::vector<float> in = { 0.0f, 0.01f, -0.02f, 0.3f, 1.0f, -1.0f, 0.05f, 0.0f, 0.7f, -0.4f };

    TS9DriveStageOS fresh;
    fresh.setSampleRate (44100.0f);
    auto passed = in;
    fresh.processMono (passed.data(), (int) passed.size());
    for (size_t i = 0; i < in.size(); ++i)
        EXPECT_NEAR (passed[i], in[i], 1e-6f) << i;

    TS9DriveStageOS stage;
    stage.setSampleRate (44100.0f);
    stage.driveAmount = 0.7f;
    stage.setOversamplingFactor (0);
    stage.init();
    stage.applyOversamplingFactor();
    EXPECT_EQ (stage.preClipper.driveAmount, 0.7f) << "restored from the stage's copy";

    TS9PreClipperFilter filter;
    filter.setSampleRate (44100.0f);
    filter.driveAmount = 0.7f;
    filter.update();
    Diode2TableReaderPCA4 reader;
    reader.setGrid (-4.5f, 4.5f, 513, -1.0f, 1.0f, 513);
    reader.setTables (ts9DiodeTable.planes, ts9DiodeTable.basis, ts9DiodeTable.means);
    reader.setSampleRate (44100.0f);
    reader.update();

    auto left = in, right = in;
    for (auto& v : right)
        v = -v;
    stage.processStereo (left.data(), right.data(), (int) left.size());
    for (size_t i = 0; i < in.size(); ++i)
    {
        double x = (double) in[i];
        filter.processSampleMono (&x);
        x = OpampLimiter::limit (x);
        reader.processSampleMono (&x);
        EXPECT_EQ (left[i], in[i] + (float) x) << i;
        EXPECT_NEAR (right[i], -left[i], 1e-6f) << "the right channel runs its own state";
    }
}

TEST (TS9Chain, ToneStageLegsScalingAndSilence)
{
    // Tone 0.5 stays 0.5 through the taper table (A = B = 5 kOhm); 0.25 becomes
    // 1/12.
    ASSERT_EQ (potTaperTable (0.5f), 0.5f);
    ASSERT_EQ (potTaperTable (0.25f), 0.083333336f);

    struct Case { float tone; float level; double a, b, v, w; };
    const float t = potTaperTable (0.25f);
    for (const auto c : { Case { 0.5f, 0.5f, 5000.0, 5000.0, 50000.0, 50000.0 },
                          Case { t, 0.7f, t * 10000.0f, (1.0f - t) * 10000.0f, 0.7f * 100000.0f, (1.0f - 0.7f) * 100000.0f } })
    {
        TS9ToneStage stage;
        stage.setSampleRate (48000.0f);
        stage.toneAmount = c.tone;
        stage.levelAmount = c.level;
        stage.update();
        // The sums may be grouped differently: equal to the last few bits.
        expectTargets<3> (stage.getTargetCoefficients(), toneTargets (c.a, c.b, c.v, c.w, 48000.0), "tone stage", 1e-13);

        // The output is rounded to float and then scaled in single precision;
        // the history keeps the unscaled value.
        std::vector<float> in (512);
        for (size_t i = 0; i < in.size(); ++i)
            in[i] = (float) std::sin (0.05 * (double) i);
        auto out = in;
        stage.processMono (out.data(), (int) out.size());
        const double* k = stage.getCurrentCoefficients();
        double h[6] = {};
        for (size_t i = 0; i < in.size(); ++i)
            ASSERT_EQ (out[i], (float) sdomain::step<3> (k, h, (double) in[i]) * 1.2f) << i;
    }

    // Level 0: no numerator. The first update takes its coefficients at once,
    // so the stage is silent from the first sample.
    TS9ToneStage stage;
    stage.setSampleRate (48000.0f);
    stage.toneAmount = 0.5f;
    stage.levelAmount = 0.0f;
    stage.update();
    for (int i : { 3, 4, 5, 6 })
        EXPECT_EQ (stage.getTargetCoefficients()[i], 0.0) << i;
    std::vector<float> block (4096, 0.5f);
    stage.processMono (block.data(), (int) block.size());
    for (float v : block)
        ASSERT_EQ (v, 0.0f);
}

// The tone stage and the gain filter set firstUpdate only at construction:
// after a restart the next update ramps from the coefficients in force. The
// input stage takes its coefficients at once after every init.
// After a restart every filter takes its next coefficients at once (a model
// switched to, or prepared at another rate, must not ramp from stale
// coefficients); later updates ramp.
TEST (TS9Chain, ARestartTakesTheNextCoefficientsAtOnceAndLaterUpdatesRamp)
{
    TS9InputStage input;
    input.setSampleRate (44100.0f);
    input.update();
    input.restart();
    input.update();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (input.getCurrentCoefficients()[i], input.getTargetCoefficients()[i]);

    TS9ToneStage tone;
    tone.setSampleRate (44100.0f);
    tone.toneAmount = 0.5f;
    tone.levelAmount = 0.5f;
    tone.update();
    tone.restart();
    EXPECT_EQ (tone.toneAmount, 0.0f);
    tone.setSampleRate (96000.0f);
    tone.toneAmount = 0.5f;
    tone.levelAmount = 1.0f;
    tone.update();
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (tone.getCurrentCoefficients()[i], tone.getTargetCoefficients()[i]) << "taken at once";

    const std::vector<double> before (tone.getTargetCoefficients(), tone.getTargetCoefficients() + 7);
    tone.toneAmount = 0.25f;
    tone.update();
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (tone.getCurrentCoefficients()[i], before[(size_t) i]) << "still the old coefficients";
    std::vector<float> block ((size_t) tone.getRampLength() - 1, 0.0f);
    tone.processMono (block.data(), (int) block.size());
    EXPECT_NE (tone.getCurrentCoefficients()[4], tone.getTargetCoefficients()[4]) << "one frame short of the end";
    float one = 0.0f;
    tone.processMono (&one, 1);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (tone.getCurrentCoefficients()[i], tone.getTargetCoefficients()[i]) << "snapped at the end";

    TS9PreClipperFilter filter;
    filter.setSampleRate (88200.0f);
    filter.update();
    filter.init();
    filter.driveAmount = 1.0f;
    filter.update();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (filter.getCurrentCoefficients()[i], filter.getTargetCoefficients()[i]) << "taken at once";

    const std::vector<double> old (filter.getTargetCoefficients(), filter.getTargetCoefficients() + 5);
    filter.driveAmount = 0.2f;
    filter.update();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (filter.getCurrentCoefficients()[i], old[(size_t) i]);
    for (int n = 0; n < filter.getRampLength(); ++n)
    {
        double l = 0.0, r = 0.0;
        filter.processSampleStereo (&l, &r);
    }
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR (filter.getCurrentCoefficients()[i], filter.getTargetCoefficients()[i],
                     1e-12 * std::max (1.0, std::abs (filter.getTargetCoefficients()[i])))
            << "the summed steps end on the targets";
}

TEST (TS9Model, ParametersReachTheChainThroughPrepareAndItsTaper)
{
    auto model = std::make_unique<TS9Overdrive2>();
    EXPECT_STREQ (model->getName(), "TS9Overdrive");

    modeltest::Settings s;
    s.sampleRate = 48000.0f;
    s.drive = 0.3f;
    s.tone = 0.25f;
    s.level = 0.8f;
    s.oversamplingIndex = 2;
    modeltest::prepare (*model, s);

    auto& chain = model->getChain();
    EXPECT_EQ (chain.toneStage.toneAmount, 0.083333336f);
    EXPECT_EQ (chain.toneStage.levelAmount, 0.8f);
    EXPECT_EQ (chain.driveStage.driveAmount, 0.3f);
    // The stage's init in prepareToProcess cleared the filter's drive; the
    // factor it applied right after gave it back, with the oversampled rate.
    EXPECT_EQ (chain.driveStage.preClipper.driveAmount, 0.3f);
    EXPECT_EQ (chain.driveStage.preClipper.getSampleRate(), 192000.0f);
    const auto expected = preClipperTargets (0.3f, 192000.0);
    expectTargets<2> (chain.driveStage.preClipper.getTargetCoefficients(), expected, "after prepare");

    // A drive change updates the gain filter alone, at the oversampled rate.
    model->setParameter (2, 0.9f);
    model->parameterChanged (2);
    expectTargets<2> (chain.driveStage.preClipper.getTargetCoefficients(), preClipperTargets (0.9f, 192000.0), "after a drive change");

    // A restart clears the filter's drive but not the stage's copy.
    model->restart();
    EXPECT_EQ (chain.driveStage.preClipper.driveAmount, 0.0f);
    EXPECT_EQ (chain.driveStage.driveAmount, 0.9f);
}
