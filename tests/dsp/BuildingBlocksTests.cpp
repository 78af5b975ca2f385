/*
 * Checks three building blocks to the last bit: OpampLimiter's knee and ceiling, OnePoleHighpass's
 * coefficient and its pass-through states, and SmoothVolumeFx's gain ramps and when it calls
 * update. Each test feeds fixed or seeded input and compares with exact expected values, so any
 * change in the order or precision of the arithmetic fails.
 */
#include "OnePoleHighpass.h"
#include "OpampLimiter.h"
#include "SmoothVolumeFx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{
    // A fixed seed gives the same sequence on every run, so a failing sample reproduces.
    std::vector<double> randomSignal (int n, unsigned seed)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<double> dist (-1.0, 1.0);
        std::vector<double> v ((size_t) n);
        for (auto& x : v)
            x = dist (rng);
        return v;
    }
}

//==============================================================================
TEST (OpampLimiter, KneeAndCeilingToTheLastBit)
{
    struct Case { double in, out; };
    // Below the knee the limiter only rounds to float (0.1 gives 0.1f); between the knee and
    // 4.660716391 it bends, e.g. 4.2 gives 4.19777..., and from there on it holds 4.4f.
    const Case cases[] = {
        { 0.0, 0.0 },
        { 1.0, 1.0 },
        { 4.153867856, 4.153867721557617 },   // knee: unity gain, rounded to float
        { 4.2, 4.197775363922119 },
        { 4.4, 4.337132453918457 },
        { 4.5, 4.376531600952148 },
        { 4.660716391, 4.400000095367432 },   // ceiling: 4.4 as a float
        { 5.0, 4.400000095367432 },
        { 10.0, 4.400000095367432 },
        { -4.2, -4.197775363922119 },
        { -5.0, -4.400000095367432 },
        { 0.1, (double) 0.1f },
    };

    OpampLimiter limiter;
    for (const auto& c : cases)
    {
        // The right channel gets the negated input, so the stereo path must give a curve symmetric
        // about zero.
        double mono = c.in, left = c.in, right = -c.in;
        limiter.processSampleMono (&mono);
        limiter.processSampleStereo (&left, &right);
        EXPECT_EQ (mono, c.out) << "input " << c.in;
        EXPECT_EQ (left, c.out) << "input " << c.in;
        EXPECT_EQ (right, -c.out) << "input " << -c.in;
    }

    // Every result is a float value, and the curve never exceeds the ceiling.
    for (double x = -6.0; x <= 6.0; x += 0.001)
    {
        const double y = OpampLimiter::limit (x);
        EXPECT_EQ (y, (double) (float) y);
        EXPECT_LE (std::fabs (y), 4.400000095367432);
    }
}

//==============================================================================
TEST (OnePoleHighpass, PrewarpedCoefficientsToTheLastBit)
{
    struct Case { float hz; double g; };
    // Expected g at 44100 Hz for 33, 16 and 4 Hz; 4 Hz is the output buffer's cutoff in the CJ
    // tests.
    for (const Case c : { Case { 33.0f, 0.0023508559762162066 }, Case { 16.0f, 0.0011398073520425686 }, Case { 4.0f, 0.00028495172232377304 } })
    {
        OnePoleHighpass hp;
        hp.setSampleRate (44100.0f);
        hp.setCutoff (c.hz);
        hp.update();
        EXPECT_EQ (hp.getG(), c.g) << c.hz << " Hz";
    }
}

TEST (OnePoleHighpass, ConstantInputDecaysToZero)
{
    OnePoleHighpass hp;
    hp.setSampleRate (44100.0f);
    hp.setCutoff (16.0f);
    hp.update();

    double left = 0.0, right = 0.0;
    // 88200 samples are two seconds at 44100 Hz; the inputs are set again each pass because
    // processing overwrites them in place.
    for (int i = 0; i < 88200; ++i)
    {
        left = 0.75;
        right = -0.25;
        hp.processSampleStereo (&left, &right);
    }
    EXPECT_NEAR (left, 0.0, 1e-12);
    EXPECT_NEAR (right, 0.0, 1e-12);
}

TEST (OnePoleHighpass, PassesInputUnchangedWithoutCutoff)
{
    const auto input = randomSignal (256, 1);

    // Three ways to reach a filter that must return every sample unchanged: never updated, updated
    // with cutoff 0, and reset by restart after a real cutoff.
    OnePoleHighpass fresh;   // right after construction
    OnePoleHighpass zero;    // cutoff 0 with update
    zero.setCutoff (0.0f);
    zero.update();
    OnePoleHighpass restarted; // a cutoff, then restart clears it
    restarted.setCutoff (33.0f);
    restarted.update();
    restarted.restart();

    for (double x : input)
    {
        double a = x, b = x, c = x, d = -x;
        fresh.processSampleMono (&a);
        zero.processSampleMono (&b);
        restarted.processSampleStereo (&c, &d);
        EXPECT_EQ (a, x);
        EXPECT_EQ (b, x);
        EXPECT_EQ (c, x);
        EXPECT_EQ (d, -x);
    }
}

//==============================================================================
namespace
{
    // Counts update calls, so the test can tell when SmoothVolumeFx recomputes its ramp.
    class CountingVolume : public SmoothVolumeFx
    {
    public:
        void update() override
        {
            ++updates;
            SmoothVolumeFx::update();
        }
        int updates = 0;
    };

    std::vector<float> runMono (SmoothVolumeFx& fx, int n)
    {
        // A buffer of ones makes each output sample equal to the gain applied to it.
        std::vector<float> buf ((size_t) n, 1.0f);
        fx.processMono (buf.data(), n);
        return buf;
    }
}

TEST (SmoothVolumeFx, FirstBlockJumpsThenRampsLandExactly)
{
    SmoothVolumeFx fx;
    fx.setSampleRate (44100.0f);
    fx.setGain (0.5f);
    // The very first block takes the gain at once, with no ramp from an earlier value.
    for (float v : runMono (fx, 64))
        ASSERT_EQ (v, 0.5f);

    // 0.5 -> 1.0 at 44100 Hz: steps of (1/2048) * 0.5, exactly 1.0 at the
    // 2048th sample after the block start, then held.
    fx.setGain (1.0f);
    const auto out = runMono (fx, 3000);
    // Each step is (1.0 - 0.5) / 2048; sample j gets 0.5 + (j + 1) * step, so sample 2047 lands on
    // exactly 1.0.
    const float step = (1.0f / 2048.0f) * 0.5f;
    for (int j = 0; j < 2048; ++j)
        ASSERT_EQ (out[(size_t) j], 0.5f + (float) (j + 1) * step) << j;
    EXPECT_LT (out[2046], 1.0f);
    for (int j = 2047; j < 3000; ++j)
        ASSERT_EQ (out[(size_t) j], 1.0f) << j;
}

TEST (SmoothVolumeFx, StereoRampCountsFramesAndEndsOnTarget)
{
    SmoothVolumeFx fx;
    fx.setSampleRate (96000.0f);
    // At 96000 Hz the ramp is 4096 frames long, so frame 4095 is the first to hold the target.
    ASSERT_EQ (fx.getRampLength(), 4096);
    fx.setGain (0.3f);
    std::vector<float> l (16, 1.0f), r (16, -1.0f);
    fx.processStereo (l.data(), r.data(), 16);

    fx.setGain (0.7f);
    l.assign (5000, 1.0f);
    r.assign (5000, -1.0f);
    fx.processStereo (l.data(), r.data(), 5000);
    for (size_t j = 0; j < l.size(); ++j)
        ASSERT_EQ (r[j], -l[j]);
    EXPECT_NE (l[4094], 0.7f);
    EXPECT_EQ (l[4095], 0.7f);
    EXPECT_EQ (l[4999], 0.7f);
}

TEST (SmoothVolumeFx, UpdateRunsOnlyWhenTheTargetChangesOrIsNotANumber)
{
    CountingVolume fx;
    fx.setGain (0.5f);
    runMono (fx, 8); // the first block always updates (lastTarget starts at -1)
    runMono (fx, 8);
    EXPECT_EQ (fx.updates, 1);

    // The same target again starts no ramp: the ramp under way goes on.
    fx.setGain (1.0f);
    // The reference reaches the same point (16 samples at 0.5, then a target of 1.0) without being
    // given the repeated target, so equal outputs show that the repeated target did not restart
    // the ramp.
    SmoothVolumeFx reference;
    reference.setGain (0.5f);
    runMono (reference, 16);
    reference.setGain (1.0f);
    const auto a1 = runMono (fx, 100);
    const auto b1 = runMono (reference, 100);
    fx.setGain (1.0f);
    const auto a2 = runMono (fx, 100);
    const auto b2 = runMono (reference, 100);
    EXPECT_EQ (a1, b1);
    EXPECT_EQ (a2, b2);
    EXPECT_EQ (fx.updates, 2);

    // NaN never equals the last target, so each of the three blocks calls update: 2 + 3 = 5.
    fx.setGain (std::numeric_limits<float>::quiet_NaN());
    for (int i = 0; i < 3; ++i)
        runMono (fx, 8);
    EXPECT_EQ (fx.updates, 5);
}
