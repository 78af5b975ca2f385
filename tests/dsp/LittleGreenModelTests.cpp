// The LittleGreen ("Mad") chain: input buffer, clipping stage with its
// third-order gain filter, tone filter and ramped output level.

#include "AnalogCapture.h"
#include "ModelTestRig.h"
#include "OpampLimiter.h"
#include "models/LittleGreenOverdrive2.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

using namespace modeltest;

namespace
{
    template <size_t N>
    void expectPolynomial (const std::array<double, N>& actual, const std::array<double, N>& expected, double relTol, const char* what)
    {
        for (size_t i = 0; i < N; ++i)
        {
            if (relTol == 0.0)
                EXPECT_EQ (actual[i], expected[i]) << what << " coefficient " << i;
            else
                EXPECT_NEAR (actual[i], expected[i], std::abs (expected[i]) * relTol) << what << " coefficient " << i;
        }
    }
}

// The gain filter's polynomials: Overdrive sets the drive resistance through
// this pedal's taper, Tone the second ground branch through the S taper. The
// mid-travel values hold to the last bit.
TEST (LittleGreenChain, GainFilterPolynomials)
{
    EXPECT_EQ (littleGreenDriveTaper (0.5f), 0.2999892830848694f);
    EXPECT_EQ (littleGreenDriveTaper (0.0f), 0.0f);
    EXPECT_EQ (littleGreenDriveTaper (1.0f), 1.0f);

    struct Case
    {
        float drive, tone;
        std::array<double, 4> den, num;
        double relTol;
    };
    const Case cases[] = {
        { 0.5f, 0.5f,
          { 1, 0.011455559464154243, 5.018000269924546e-06, 7.530780650653839e-11 },
          { 1, 0.20128102214592458, 0.00045001867508128775, 7.530780650653839e-11 }, 0.0 },
        // Rd 5.6 kOhm, Rt 20 kOhm; Rd 505.6 kOhm, Rt 0 (values to ten digits).
        { 0.0f, 0.0f, { 1, 0.02144056, 9.2520064e-06, 5.1744e-12 }, { 1, 0.02827256, 3.75880064e-05, 5.1744e-12 }, 1e-12 },
        { 1.0f, 1.0f, { 1, 0.00149056, 5.128064e-07, 2.22464e-11 }, { 1, 0.61832256, 0.0003342088064, 2.22464e-11 }, 1e-12 },
    };
    for (const auto& c : cases)
    {
        AnalogCapture<LittleGreenPreClipperFilter, 3> filter;
        filter.driveAmount = c.drive;
        filter.toneAmount = c.tone;
        filter.update();
        SCOPED_TRACE (testing::Message() << "drive " << c.drive << ", tone " << c.tone);
        expectPolynomial (filter.den, c.den, c.relTol, "den");
        expectPolynomial (filter.num, c.num, c.relTol, "num");
    }
}

// The tone filter depends on the tapered tone T only through A B, so both
// ends of the knob give the same polynomials.
TEST (LittleGreenChain, ToneFilterPolynomials)
{
    struct Case { float tone; std::array<double, 3> den, num; };
    const Case cases[] = {
        { 0.5f, { 20000, 9.1418, 0.00102836 }, { 20000, 7.0218, 0 } },
        { 0.0f, { 20000, 4.4418, 8.836e-05 }, { 20000, 2.3218, 0 } },
        { 1.0f, { 20000, 4.4418, 8.836e-05 }, { 20000, 2.3218, 0 } },
    };
    for (const auto& c : cases)
    {
        AnalogCapture<LittleGreenToneStage, 2> stage;
        stage.toneAmount = c.tone;
        stage.update();
        SCOPED_TRACE (testing::Message() << "tone " << c.tone);
        expectPolynomial (stage.den, c.den, 1e-12, "den");
        expectPolynomial (stage.num, c.num, 1e-12, "num");
    }
}

// The buffer's cutoffs are constants: they survive restart, and a DC input
// decays to nothing.
TEST (LittleGreenChain, BufferKeepsItsCutoffsAndRemovesDC)
{
    LittleGreenBufferIn buffer;
    buffer.setSampleRate (44100.0f);
    buffer.restart();
    buffer.update();
    EXPECT_EQ (buffer.getHighpass (0).getG(), 0.0023508559762162066);
    EXPECT_EQ (buffer.getHighpass (1).getG(), 0.0011398073520425686);

    std::vector<float> l (44100, 1.0f), r (44100, -0.5f);
    buffer.processStereo (l.data(), r.data(), (int) l.size());
    EXPECT_LT (std::abs (l.back()), 1e-6f);
    EXPECT_LT (std::abs (r.back()), 1e-6f);
    EXPECT_LT (l[100], 0.99f) << "the filters are active";
}

// The output level ramps linearly from where it stands, without landing on
// the target and without a jump after init; a new target is seen only at a
// block start.
TEST (LittleGreenChain, VolumeRampEndsWhereTheStepsLeadIt)
{
    struct Case
    {
        float rate;
        float firstLevel, secondLevel; // secondLevel < 0: no second ramp
        float step, endGain;
    };
    const Case cases[] = {
        { 44100.0f, 0.5f, -1.0f, 5.81054700887762e-05f, 0.1190023422241211f },
        { 32000.0f, 0.5f, -1.0f, 0.0001162109401775524f, 0.11900138854980469f },
        { 44100.0f, 0.5f, 0.0f, -5.810661241412163e-05f, -8.908100426197052e-07f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, " << c.firstLevel << " then " << c.secondLevel);
        LittleGreenChain chain;
        auto& stage = chain.volumeStage;
        stage.setSampleRate (c.rate);
        stage.init();
        const int length = stage.getRampLength();

        chain.setParameter (4, c.firstLevel);
        EXPECT_EQ (stage.targetGain, c.firstLevel * 0.238f);
        std::vector<float> ones ((size_t) length + 100, 1.0f);
        stage.processMono (ones.data(), (int) ones.size());
        if (c.secondLevel >= 0.0f)
        {
            chain.setParameter (4, c.secondLevel);
            chain.parameterChanged (4);
            std::fill (ones.begin(), ones.end(), 1.0f);
            stage.processMono (ones.data(), (int) ones.size());
        }
        EXPECT_EQ (stage.getGainStep(), c.step);
        EXPECT_EQ (stage.getCurrentGain(), c.endGain);
        EXPECT_EQ (ones.back(), c.endGain);
        EXPECT_EQ (ones[(size_t) length - 1], c.endGain) << "the ramp takes exactly its length";
    }
    EXPECT_EQ (0.5f * 0.238f, 0.11900000274181366f);

    // Level 0 after init: the target equals the last one seen, nothing ramps
    // and the stage is silent from the first sample.
    LittleGreenVolumeStage stage;
    stage.setSampleRate (44100.0f);
    stage.init();
    std::vector<float> l (512, 1.0f), r (512, 1.0f);
    stage.processStereo (l.data(), r.data(), 512);
    for (size_t i = 0; i < l.size(); ++i)
        ASSERT_EQ (l[i] + r[i], 0.0f) << i;

    // Two targets within one block: only the one present at the next block
    // start is ramped to; the first sample of that block already moves.
    stage.targetGain = 0.3f;
    stage.targetGain = 0.1f;
    std::vector<float> m (4, 1.0f);
    stage.processMono (m.data(), 4);
    EXPECT_EQ (stage.getGainStep(), 0.1f / 2048.0f);
    EXPECT_EQ (m[0], 0.1f / 2048.0f);

    // A new sample rate stops a running ramp where it stands.
    stage.setSampleRate (48000.0f);
    const float held = stage.getCurrentGain();
    stage.processMono (m.data(), 4);
    EXPECT_EQ (stage.getCurrentGain(), held);
}

// The clipping stage: per sub-sample gain filter, limiter and table, and the
// output is the input plus the clipped signal. The filter's knob values come
// back from the stage after init cleared them, and the filter runs at the
// oversampled rate.
TEST (LittleGreenChain, ClippingStageAddsTheClippedSignalToItsInput)
{
    auto stage = std::make_unique<LittleGreenDriveStageOS>();
    stage->setSampleRate (44100.0f);
    stage->driveAmount = 0.7f;
    stage->toneAmount = 0.3f;
    stage->init();
    EXPECT_EQ (stage->preClipper.driveAmount, 0.0f);
    stage->setOversamplingFactor (0);
    stage->applyOversamplingFactor();
    EXPECT_EQ (stage->preClipper.driveAmount, 0.7f);
    EXPECT_EQ (stage->preClipper.toneAmount, 0.3f);

    // Reference at 1x: the same three blocks by hand.
    LittleGreenPreClipperFilter filter;
    filter.setSampleRate (44100.0f);
    filter.driveAmount = 0.7f;
    filter.toneAmount = 0.3f;
    filter.update();
    Diode2TableReaderPCA4 reader;
    static const float means[8] = { -2.41915389e-17f, -1.20957695e-16f, -6.04788473e-17f, 8.1214452e-17f,
                                    1.90076377e-17f, -2.85114566e-17f, 5.87508802e-17f, -8.63983532e-17f };
    reader.setGrid (-4.5f, 4.5f, 513, -3.0f, 3.0f, 513);
    reader.setTables (littleGreenDiodeTable.planes, littleGreenDiodeTable.basis, means);
    reader.setSampleRate (44100.0f);
    reader.update();

    auto in = sine (200.0, 0.6, 44100.0f, 600);
    auto out = in;
    stage->processMono (out.data(), (int) out.size());
    for (size_t i = 0; i < in.size(); ++i)
    {
        double x = (double) in[i];
        filter.processSampleMono (&x);
        x = OpampLimiter::limit (x);
        reader.processSampleMono (&x);
        ASSERT_EQ (out[i], in[i] + (float) x) << i;
    }

    // At 8x the filter runs at 352.8 kHz with its longest ramp. After an init
    // the new coefficients are taken at once.
    stage->init();
    stage->setOversamplingFactor (3);
    stage->applyOversamplingFactor();
    EXPECT_EQ (stage->preClipper.getSampleRate(), 352800.0f);
    EXPECT_EQ (stage->preClipper.getRampLength(), 8192);
    EXPECT_EQ (stage->preClipper.getCurrentCoefficients()[0], stage->preClipper.getTargetCoefficients()[0]);
    EXPECT_TRUE (stage->filterStateIsZero());
    EXPECT_EQ (stage->getReader().getRateColumn(), 6);

    // A factor applied without an init (the oversampling timer's tick) ramps
    // from the coefficients in use.
    stage->setOversamplingFactor (2);
    stage->applyOversamplingFactor();
    EXPECT_NE (stage->preClipper.getCurrentCoefficients()[0], stage->preClipper.getTargetCoefficients()[0]);
}

// How the knobs reach the chain: "Tone" acts before and after the clipper,
// "Overdrive" only on the gain filter, and the model's name.
TEST (LittleGreenChain, ModelRoutesTheKnobs)
{
    auto model = std::make_unique<LittleGreenOverdrive2>();
    EXPECT_STREQ (model->getName(), "LittleGreenOverdrive");
    Settings s;
    prepare (*model, s);
    auto& chain = model->getChain();
    EXPECT_EQ (chain.volumeStage.targetGain, 0.11900000274181366f);

    auto snapshot = [] (const double* c, int n) { return std::vector<double> (c, c + n); };
    const auto toneBefore = snapshot (chain.toneStage.getTargetCoefficients(), 5);
    const auto gainBefore = snapshot (chain.driveStage.preClipper.getTargetCoefficients(), 7);

    model->setParameter (2, 0.9f);
    model->parameterChanged (2);
    EXPECT_EQ (chain.driveStage.driveAmount, 0.9f);
    EXPECT_NE (snapshot (chain.driveStage.preClipper.getTargetCoefficients(), 7), gainBefore);
    EXPECT_EQ (snapshot (chain.toneStage.getTargetCoefficients(), 5), toneBefore);

    const auto gainAfterDrive = snapshot (chain.driveStage.preClipper.getTargetCoefficients(), 7);
    model->setParameter (3, 0.8f);
    model->parameterChanged (3);
    EXPECT_EQ (chain.driveStage.toneAmount, 0.8f);
    EXPECT_EQ (chain.driveStage.preClipper.toneAmount, 0.8f);
    EXPECT_EQ (chain.toneStage.toneAmount, 0.8f);
    EXPECT_NE (snapshot (chain.driveStage.preClipper.getTargetCoefficients(), 7), gainAfterDrive);
    EXPECT_NE (snapshot (chain.toneStage.getTargetCoefficients(), 5), toneBefore);

    // After a re-push the clipping stage still has both values.
    model->prepareToProcess();
    EXPECT_EQ (chain.driveStage.preClipper.driveAmount, 0.9f);
    EXPECT_EQ (chain.driveStage.preClipper.toneAmount, 0.8f);
}
