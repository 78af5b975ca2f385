// The BluesBreaker ("Blues") chain: gain stage, clipping stage on the diode
// curve, tone and level network.

#include "AnalogPolynomials.h"
#include "OpampLimiter.h"
#include "models/BluesBreakerOverdrive2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

namespace
{
    constexpr double pi = 3.141592653589793;

    // Magnitude in dB of a block filter's target coefficients at hz.
    template <int N>
    double magnitudeDb (const double* c, double hz, double fs)
    {
        // z1 is e^(-j 2 pi hz / fs); powers of it evaluate both polynomials in z^-1 on the unit
        // circle.
        const auto z1 = std::polar (1.0, -2.0 * pi * hz / fs); // z^-1
        std::complex<double> num = 0.0, den = 1.0, p = 1.0;
        for (int k = 0; k <= N; ++k)
        {
            // The layout is c[0..N-1] = a1..aN with a0 implied, then c[N..2N] = b0..bN; den
            // therefore starts at 1 and only takes c[k - 1] for k from 1 up.
            num += c[N + k] * p;
            if (k > 0)
                den += c[k - 1] * p;
            p *= z1;
        }
        // With N = 4 this reads nine coefficients; a flat response gives |num / den| = 1, i.e. 0
        // dB.
        return 20.0 * std::log10 (std::abs (num / den));
    }
}

TEST (BluesBreakerChain, GainStageFollowsTheDrivePotentiometer)
{
    struct Case { float drive; double hz; double db; double tolerance; };
    // At drive 0 the stage is flat within 0.01 dB from 500 Hz to 18 kHz but 2.1 dB down at 20 Hz;
    // full drive gives 29.1 dB at 1 kHz, half drive 23.3 dB.
    const Case cases[] = {
        { 0.0f, 500.0, 0.0, 0.01 },  { 0.0f, 1000.0, 0.0, 0.01 }, { 0.0f, 5000.0, 0.0, 0.01 },
        { 0.0f, 18000.0, 0.0, 0.01 }, { 0.0f, 20.0, -2.1, 0.05 },
        { 1.0f, 1000.0, 29.1, 0.05 }, { 0.5f, 1000.0, 23.3, 0.05 },
    };
    // Both sample rates must meet the same analog targets, which checks the mapping to z at more
    // than one rate.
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

// The gain stage's fourth-order polynomials, term by term as the circuit's
// table prints them, with R = "Overdrive" x 500 kOhm formed in single
// precision.
TEST (BluesBreakerChain, GainPolynomialsMatchThePrintedTable)
{
    using analogpoly::Term;
    const Term one { "1" };
    // r builds a term carrying R to the first power; plain terms like "0.010127" are constants.
    auto r = [] (const char* k) { return Term { k, { 1, 0, 0, 0 } }; };
    // At drive 0, R = 0 and only the constants remain, e.g. den s^1 = 0.010127; the num's empty
    // s^0 entry means that coefficient must be exactly 0.
    const analogpoly::Polynomial den = {
        { one },
        { { "0.010127" }, r ("4.7e-11") },
        { { "1.271551e-6" }, r ("4.75969e-13") },
        { { "1.551e-11" }, r ("5.9762897e-17") },
        { r ("7.2897e-22") },
    };
    const analogpoly::Polynomial num = {
        {},
        { { "0.01" } },
        { { "1.27e-6" }, r ("1.0047e-10") },
        { { "1.551e-11" }, r ("8.05969e-15") },
        { r ("7.2897e-22") },
    };

    std::vector<analogpoly::Sample> samples;
    // Drive 0 alone would hide every R constant; the non-zero drives make them large enough for
    // expectMatches to see a one-digit change.
    for (const float drive : { 0.0f, 0.1f, 0.5f, 1.0f })
    {
        analogpoly::Recorder<BluesBreakerGainStage, 4> stage;
        stage.setSampleRate (44100.0f);
        stage.driveAmount = drive;
        stage.update();
        // R is formed as drive * 500000.0f in float before widening, matching the single-precision
        // value the table was set against.
        samples.push_back (analogpoly::recorded (stage, { (double) (drive * 500000.0f), 0.0, 0.0, 0.0 }, "drive " + std::to_string (drive)));
    }
    analogpoly::expectMatches (den, samples, true, "gain");
    analogpoly::expectMatches (num, samples, false, "gain");
}

// The tone and level network's third-order polynomials, term by term as the
// circuit's table prints them: Ta and Tb the two parts of the 25 kOhm tone
// potentiometer on its taper 1 - (9^(1 - x) - 1) / 8 (in double from the
// single-precision taper), La and Lb those of the 100 kOhm level
// potentiometer (in single precision).
TEST (BluesBreakerChain, FilterPolynomialsMatchThePrintedTable)
{
    using analogpoly::Term;
    // Exponents of Ta, Tb, La, Lb.
    auto t = [] (const char* k, int ta, int tb, int la, int lb) { return Term { k, { ta, tb, la, lb } }; };
    const analogpoly::Polynomial den = {
        { { "6800" }, { "1000" }, t ("1", 0, 1, 0, 0), t ("1", 0, 0, 1, 0), t ("1", 0, 0, 0, 1) },
        { { "780.068" }, t ("7.8e-5", 1, 0, 0, 0), t ("0.100068", 0, 1, 0, 0), t ("0.100868", 0, 0, 1, 0), t ("0.100088", 0, 0, 0, 1),
          t ("1e-8", 1, 1, 0, 0), t ("1e-8", 1, 0, 1, 0), t ("1e-8", 1, 0, 0, 1), t ("1.2e-7", 0, 1, 1, 0), t ("2e-8", 0, 1, 0, 1),
          t ("1e-7", 0, 0, 1, 1) },
        { { "0.0068" }, t ("7.8e-6", 1, 0, 0, 0), t ("6.8e-6", 0, 1, 0, 0), t ("8.80748e-6", 0, 0, 1, 0), t ("8.80068e-6", 0, 0, 0, 1),
          t ("1e-9", 1, 1, 0, 0), t ("1.00858e-9", 1, 0, 1, 0), t ("1.00078e-9", 1, 0, 0, 1), t ("2.00748e-9", 0, 1, 1, 0),
          t ("2.00068e-9", 0, 1, 0, 1), t ("8.8e-12", 0, 0, 1, 1), t ("1.1e-15", 1, 1, 1, 0), t ("1e-16", 1, 1, 0, 1),
          t ("1e-15", 1, 0, 1, 1), t ("2e-15", 0, 1, 1, 1) },
        { t ("6.8e-11", 0, 0, 1, 0), t ("6.8e-11", 0, 0, 0, 1), t ("7.8e-14", 1, 0, 1, 0), t ("7.8e-14", 1, 0, 0, 1),
          t ("6.8e-14", 0, 1, 1, 0), t ("6.8e-14", 0, 1, 0, 1), t ("6.8e-17", 0, 0, 1, 1), t ("1e-17", 1, 1, 1, 0),
          t ("1e-17", 1, 1, 0, 1), t ("7.8e-20", 1, 0, 1, 1), t ("6.8e-20", 0, 1, 1, 1), t ("1e-23", 1, 1, 1, 1) },
    };
    // Both numerator terms carry La, so level 0 (La = 0) zeroes the whole numerator.
    const analogpoly::Polynomial num = {
        {},
        { t ("0.1", 0, 0, 1, 0) },
        { t ("1e-9", 1, 0, 1, 0) },
        {},
    };

    std::vector<analogpoly::Sample> samples;
    // 5 tones times 4 levels give 20 samples, tone-major, so index tone * 4 + level; index 8 is
    // tone 0.5, level 0.
    for (const float tone : { 0.0f, 0.25f, 0.5f, 0.8f, 1.0f })
        for (const float level : { 0.0f, 0.3f, 0.5f, 1.0f })
        {
            analogpoly::Recorder<BluesBreakerFilterStage, 3> stage;
            stage.setSampleRate (48000.0f);
            stage.toneAmount = tone;
            stage.levelAmount = level;
            stage.update();
            // Float taper: tone 0.5 gives 9^0.5 = 3, (3 - 1) * 0.125 = 0.25, tau = 0.75, so Ta =
            // 18750 and Tb = 6250; tone 0 gives tau 0, tone 1 gives tau 1.
            const double tau = (double) (1.0f - (std::pow (9.0f, 1.0f - tone) - 1.0f) * 0.125f);
            samples.push_back (analogpoly::recorded (stage,
                                                     { tau * 25000.0, (1.0 - tau) * 25000.0, (double) (level * 100000.0f), (double) ((1.0f - level) * 100000.0f) },
                                                     "tone " + std::to_string (tone) + ", level " + std::to_string (level)));
        }
    analogpoly::expectMatches (den, samples, true, "filter");
    analogpoly::expectMatches (num, samples, false, "filter");

    // "Tone" 0.5 splits the potentiometer 18750 / 6250 ohms exactly.
    EXPECT_EQ (samples[2 * 4].vars[0], 18750.0);
    EXPECT_EQ (samples[2 * 4].vars[1], 6250.0);
}

TEST (BluesBreakerChain, ToneTaper)
{
    struct Case { float value; float taper; };
    // The same taper arithmetic gives these three points exactly: 0 to 0, 0.5 to 0.75, 1 to 1.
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
    // Tolerance is 4e-8 for the grid offset plus 1e-6 relative; for 1e-5 the output should be
    // about 2.268e-4.
    for (size_t i = 0; i < small.size(); ++i)
        EXPECT_NEAR (out[i], 22.68 * small[i], 4e-8 + 1e-6 * std::abs (22.68 * small[i])) << small[i];

    // Order and precision of each sub-sample's steps, against the curve read
    // by a reader of its own; and the limiter's bound.
    Diode1TableReader reader;
    // 8193 points over -4.5..4.5 put the middle entry at 0 and span the limiter's 4.4f bound with
    // room to spare.
    reader.setGrid (-4.5f, 4.5f, 8193);
    reader.setTable (bluesBreakerDiodeCurve);
    const std::vector<float> in = { 0.0f, 0.001f, -0.01f, 0.05f, 0.2f, -0.3f, 1.0f, -3.0f, 10.0f, -100.0f };
    auto left = in, right = in;
    // The right channel gets -0.5 times the input so the two channels differ; only its bound is
    // checked.
    for (auto& v : right)
        v = -0.5f * v;
    stage.processStereo (left.data(), right.data(), (int) left.size());
    for (size_t i = 0; i < in.size(); ++i)
    {
        const double s = (double) in[i];
        // Rebuilds one sub-sample by hand: limit 22 s, read the curve, add 0.68f s, limit again;
        // e.g. 10 gives 220, capped at the ceiling before the reader sees it.
        double t = OpampLimiter::limit (22.0 * s);
        EXPECT_LE (std::abs (t), (double) 4.4f) << "the reader stays inside its range";
        reader.processSampleMono (&t);
        const double expected = OpampLimiter::limit (s * (double) 0.68f + t);
        // Exact equality, so any change in the order or precision of these steps fails.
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
    // One coefficient set serves all 512 samples, so any change of coefficients within the block
    // would break the exact match.
    const double* k = stage.getCurrentCoefficients();
    double h[6] = {};
    for (size_t i = 0; i < in.size(); ++i)
    {
        // The double output is rounded to float first, then multiplied by 0.3f.
        const float expected = (float) sdomain::step<3> (k, h, (double) in[i]) * 0.3f;
        ASSERT_EQ (left[i], expected) << i;
        ASSERT_EQ (right[i], expected) << i;
    }

    // Its init keeps the knob values (the base's init only).
    stage.restart();
    EXPECT_EQ (stage.toneAmount, 0.5f);
    stage.levelAmount = 0.0f;
    stage.update();
    // With N = 3 the numerator b0..b3 sits at indices 3..6; level 0 makes every table term vanish,
    // so all must be exactly 0.
    for (int i = 3; i < 7; ++i)
        EXPECT_EQ (stage.getTargetCoefficients()[i], 0.0) << "numerator coefficient " << i - 3;
    // A constant 0.5 input must still give exact zeros on every sample of a long block.
    std::vector<float> block (4096, 0.5f);
    stage.processMono (block.data(), (int) block.size());
    for (float v : block)
        ASSERT_EQ (v, 0.0f);
}

TEST (BluesBreakerModel, ParametersReachTheirStages)
{
    BluesBreakerOverdrive2 model;
    EXPECT_STREQ (model.getName(), "BluesBreakerOverdrive");
    // Indices 2, 3 and 4 must reach drive, tone and level respectively.
    model.setParameter (2, 0.2f);
    model.setParameter (3, 0.6f);
    model.setParameter (4, 0.7f);
    auto& chain = model.getChain();
    EXPECT_EQ (chain.gainStage.driveAmount, 0.2f);
    EXPECT_EQ (chain.filterStage.toneAmount, 0.6f);
    EXPECT_EQ (chain.filterStage.levelAmount, 0.7f);
}
