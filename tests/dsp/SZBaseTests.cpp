/*
 * Tests the per-sample filter SZBaseN at orders 2 and 3, with each test typed over both orders.
 * The tests check that its coefficient ramp length follows the sample rate and that it outputs
 * exact zeros until it first gets analog coefficients. From then on its output, cast to float,
 * must match the block filter FxSZBaseN sample for sample. Ramps end on the sum of their
 * per-sample steps rather than snapping to the target, and a setter call mid-ramp restarts the
 * ramp from the current coefficients.
 */
#include "FxSZBase.h"
#include "SZBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
    // Two sets of component-derived polynomials per order (ascending powers of
    // s, denominator first): a non-inverting op-amp gain stage at two drive
    // settings, and a third-order low-pass at two cutoffs.
    struct Poly { std::vector<double> den, num; };

    // Three coefficients per polynomial (order 2). The numerator's s coefficient exceeds the
    // denominator's by r * 6.8e-8, so the two polynomials move further apart as r grows.
    Poly gainStage (double r)
    {
        return { { 1.0, r * 2.2e-10 + 1.496e-4, r * 1.496e-17 * 2200.0 },
                 { 1.0, (r * 6.8e-8 + 1.496e-4) + r * 2.2e-10, r * 1.496e-17 * 2200.0 } };
    }

    // Both polynomials have a constant term of 1, so the gain at s = 0 is exactly 1 for any t.
    Poly thirdOrder (double t)
    {
        return { { 1.0, 2.0 * t, 2.0 * t * t, t * t * t }, { 1.0, 0.0, 0.0, 0.0 } };
    }

    // if constexpr instantiates only the branch for N. The first, second and third helpers give
    // three distinct targets per order, so ramps always move between different coefficient sets.
    template <int N>
    Poly firstPoly() { if constexpr (N == 2) return gainStage (18000.0); else return thirdOrder (1.0e-4); }
    template <int N>
    Poly secondPoly() { if constexpr (N == 2) return gainStage (518000.0); else return thirdOrder (2.0e-5); }
    template <int N>
    Poly thirdPoly() { if constexpr (N == 2) return gainStage (100000.0); else return thirdOrder (5.0e-5); }

    template <class T>
    class SZBaseOrders : public ::testing::Test {};

    // Wraps the order in a type so typed tests can read it as TypeParam::value.
    template <int N>
    struct Order { static constexpr int value = N; };
    using Orders = ::testing::Types<Order<2>, Order<3>>;
}

TYPED_TEST_SUITE (SZBaseOrders, Orders);

TYPED_TEST (SZBaseOrders, RampLengthFollowsTheOversampledRate)
{
    constexpr int N = TypeParam::value;
    SZBaseN<N> filter;
    // Before any setSampleRate the length is 2048, the same as at 44.1 kHz. Each doubling of the
    // rate in the table doubles the length.
    EXPECT_EQ (filter.getRampLength(), 2048);
    for (auto [fs, length] : { std::pair { 32000.0f, 1024 }, { 44100.0f, 2048 }, { 88200.0f, 4096 }, { 352800.0f, 8192 } })
    {
        filter.setSampleRate (fs);
        EXPECT_EQ (filter.getRampLength(), length) << fs;
    }
}

// Before its first coefficients the filter outputs exact zeros; from then on
// it is the same recursion as the block filter of the same order.
TYPED_TEST (SZBaseOrders, SilentUntilFirstCoefficientsThenMatchesBlockFilter)
{
    constexpr int N = TypeParam::value;
    SZBaseN<N> filter;
    FxSZBaseN<N> reference;
    filter.setSampleRate (88200.0f);
    reference.setSampleRate (88200.0f);

    std::mt19937 rng (7);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    const auto p = firstPoly<N>();

    for (int i = 0; i < 600; ++i)
    {
        // Both filters get the same coefficients at sample 100. The comparison below also covers
        // samples 0 to 99, so the reference must output zeros there too.
        if (i == 100)
        {
            filter.setAnalogCoefficients (p.den.data(), p.num.data());
            reference.setAnalogCoefficients (p.den.data(), p.num.data());
        }
        const float l = dist (rng), r = dist (rng);
        double dl = l, dr = r;
        filter.processSampleStereo (&dl, &dr);
        float fl = l, fr = r;
        reference.processStereo (&fl, &fr, 1);

        if (i < 100)
        {
            ASSERT_EQ (dl, 0.0);
            ASSERT_EQ (dr, 0.0);
        }
        ASSERT_EQ ((float) dl, fl) << i;
        ASSERT_EQ ((float) dr, fr) << i;
    }
}

// The ramp ends on the summed increments, not on the targets.
TYPED_TEST (SZBaseOrders, RampEndsWithoutSnap)
{
    constexpr int N = TypeParam::value;
    // C counts the coefficients the filter exposes: 5 at order 2, 7 at order 3.
    constexpr int C = 2 * N + 1;
    SZBaseN<N> filter;
    filter.setSampleRate (44100.0f);
    const auto a = firstPoly<N>();
    const auto b = secondPoly<N>();
    filter.setAnalogCoefficients (a.den.data(), a.num.data());
    // The second call starts a ramp from a toward b. The loop below replays it by adding each step
    // once per sample for the ramp's length.
    filter.setAnalogCoefficients (b.den.data(), b.num.data());

    double expected[C];
    for (int c = 0; c < C; ++c)
        expected[c] = filter.getCurrentCoefficients()[c];

    const int length = filter.getRampLength();
    for (int i = 0; i < length + 100; ++i)
    {
        double x = 0.0;
        filter.processSampleMono (&x);
        if (i < length)
            for (int c = 0; c < C; ++c)
                expected[c] += filter.getCoefficientSteps()[c];
    }

    bool someDiffer = false;
    for (int c = 0; c < C; ++c)
    {
        EXPECT_EQ (filter.getCurrentCoefficients()[c], expected[c]) << c;
        EXPECT_NEAR (filter.getCurrentCoefficients()[c], filter.getTargetCoefficients()[c], 1e-12 * std::max (1.0, std::fabs (filter.getTargetCoefficients()[c])));
        // At least one coefficient must end off its target by rounding; otherwise exact equality
        // could come from a snap.
        someDiffer |= filter.getCurrentCoefficients()[c] != filter.getTargetCoefficients()[c];
    }
    EXPECT_TRUE (someDiffer) << "no rounding residue left to show the missing snap";
}

// A second setter call mid-ramp restarts the ramp from where it stands.
TYPED_TEST (SZBaseOrders, SecondSetterRestartsFromCurrentCoefficients)
{
    constexpr int N = TypeParam::value;
    constexpr int C = 2 * N + 1;
    SZBaseN<N> filter;
    filter.setSampleRate (352800.0f);
    const auto a = firstPoly<N>();
    const auto b = secondPoly<N>();
    const auto c3 = thirdPoly<N>();
    filter.setAnalogCoefficients (a.den.data(), a.num.data());
    filter.setAnalogCoefficients (b.den.data(), b.num.data());

    for (int i = 0; i < 3000; ++i)
    {
        // 3000 pairs at 352.8 kHz, against a ramp of 8192, leave the ramp partway through.
        double l = 0.0, r = 0.0; // stereo advances the ramp once per pair
        filter.processSampleStereo (&l, &r);
    }

    double mid[C];
    for (int c = 0; c < C; ++c)
        mid[c] = filter.getCurrentCoefficients()[c];
    filter.setAnalogCoefficients (c3.den.data(), c3.num.data());

    // 8192 is the ramp length at 352.8 kHz, so each step is the remaining distance divided by
    // 8192.
    const double r = 1.0 / 8192.0;
    for (int c = 0; c < C; ++c)
    {
        EXPECT_EQ (filter.getCurrentCoefficients()[c], mid[c]);
        EXPECT_EQ (filter.getCoefficientSteps()[c], (filter.getTargetCoefficients()[c] - mid[c]) * r);
    }

    // One full ramp length of mono samples brings the restarted ramp to its target.
    for (int i = 0; i < 8192; ++i)
    {
        double x = 0.0;
        filter.processSampleMono (&x);
    }
    for (int c = 0; c < C; ++c)
        EXPECT_NEAR (filter.getCurrentCoefficients()[c], filter.getTargetCoefficients()[c], 1e-12 * std::max (1.0, std::fabs (filter.getTargetCoefficients()[c])));
}
