/*
 * Tests the filter base that turns analog s-domain coefficients into digital ones by the bilinear
 * transform and ramps between coefficient sets. A first-order high-pass is checked to the last
 * bit, and impulse responses for orders 1 to 4 are compared with the analog response at warped
 * frequencies. Other tests cover silence before coefficients exist and after init, the length and
 * restart of the ramp, a sample-rate change that leaves the coefficients alone, and a decaying
 * tail kept out of the denormal range.
 */
#include "FxSZBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <vector>

namespace
{
    constexpr double pi = 3.141592653589793;

    template <int N>
    class TestFilter : public FxSZBaseN<N>
    {
    public:
        using FxSZBaseN<N>::currentCoefficients;
        using FxSZBaseN<N>::targetCoefficients;
    };

    // Analog transfer function evaluated at s.
    std::complex<double> analogResponse (const std::vector<double>& den, const std::vector<double>& num, std::complex<double> s)
    {
        // Both polynomials are in ascending powers of s, den[0] + den[1] s + ..., and the loop
        // uses den.size() for both, so num must be at least as long as den.
        std::complex<double> d = 0.0, n = 0.0, p = 1.0;
        for (size_t i = 0; i < den.size(); ++i)
        {
            d += den[i] * p;
            n += num[i] * p;
            p *= s;
        }
        return n / d;
    }

    // Runs an impulse through the filter and compares the transform of its
    // response with the analog response at the bilinear-warped frequency.
    template <int N>
    void expectResponseMatchesAnalog (const std::vector<double>& den, const std::vector<double>& num, double fs)
    {
        TestFilter<N> filter;
        filter.setSampleRate ((float) fs);
        filter.setAnalogCoefficients (den.data(), num.data());

        // 32768 samples give the slowest response tested here time to decay before the transform
        // is taken.
        std::vector<float> impulse (1 << 15, 0.0f);
        impulse[0] = 1.0f;
        filter.processMono (impulse.data(), (int) impulse.size());

        // The first coefficients apply at once, with no ramp
        // (SampleRateChangeKeepsCoefficientsUntilUpdate sees current equal target right after
        // setting them), so the whole impulse response comes from the final filter.
        for (double hz : { 50.0, 440.0, 1000.0, 4000.0, 12000.0, 20000.0 })
        {
            const double w = 2.0 * pi * hz / fs;
            std::complex<double> digital = 0.0;
            for (size_t n = 0; n < impulse.size(); ++n)
                digital += (double) impulse[n] * std::polar (1.0, -w * (double) n);

            // The bilinear transform maps digital frequency w to analog 2 fs tan(w / 2), so the
            // two responses should agree at that point.
            const double analogW = 2.0 * fs * std::tan (w / 2.0);
            const auto analog = analogResponse (den, num, { 0.0, analogW });
            EXPECT_NEAR (std::abs (digital - analog), 0.0, 1e-4 * std::max (1.0, std::abs (analog)))
                << "order " << N << " at " << hz << " Hz";
        }
    }
}

TEST (BilinearTransform, HighPassExampleToTheLastBit)
{
    const double den[] = { 1.0, 0.01 };
    const double num[] = { 0.0, 0.01 };
    // 883 = 1 + 0.01 x 2 x 44100, the z^0 term of (1 + z^-1) + 0.01 x 2 fs (1 - z^-1).
    EXPECT_EQ (bilinearCoefficient (den, 1, 0, 44100.0), 883.0);
    EXPECT_EQ (bilinearCoefficient (den, -1, 0, 44100.0), 0.0);
    EXPECT_EQ (factorial (0), 1.0);
    EXPECT_EQ (factorial (5), 120.0);

    TestFilter<1> filter;
    filter.setSampleRate (44100.0f);
    filter.setAnalogCoefficients (den, num);
    const double* c = filter.getTargetCoefficients();
    // Layout is a1, b0, b1, normalised by 883: a1 = (1 - 882) / 883 = -881/883, b0 = 882/883, b1 =
    // -882/883.
    EXPECT_EQ (c[0], -0.9977349943374858);
    EXPECT_EQ (c[1], 0.9988674971687429);
    EXPECT_EQ (c[2], -882.0 / 883.0);
}

TEST (BilinearTransform, ResponseMatchesTheAnalogCircuitAtEveryOrder)
{
    const double fs = 48000.0;
    // First order: the 0.01 s high-pass.
    expectResponseMatchesAnalog<1> ({ 1.0, 0.01 }, { 0.0, 0.01 }, fs);
    // Second order: a non-inverting op-amp gain stage with its feedback
    // capacitor (gain 1 at DC and at high frequencies, a bump in between).
    expectResponseMatchesAnalog<2> ({ 1.0, 1.5356e-4, 5.92416e-10 }, { 1.0, 1.37756e-3, 5.92416e-10 }, fs);
    // Third order: Butterworth low-pass at 1 kHz.
    const double w3 = 2.0 * pi * 1000.0;
    expectResponseMatchesAnalog<3> ({ 1.0, 2.0 / w3, 2.0 / (w3 * w3), 1.0 / (w3 * w3 * w3) }, { 1.0, 0.0, 0.0, 0.0 }, fs);
    // Fourth order: Butterworth band-pass shape (two poles pairs, s^2 on top).
    const double w4 = 2.0 * pi * 2000.0;
    expectResponseMatchesAnalog<4> ({ 1.0, 2.6131259 / w4, 3.4142136 / (w4 * w4), 2.6131259 / (w4 * w4 * w4), 1.0 / (w4 * w4 * w4 * w4) },
                                    { 0.0, 0.0, 1.0 / (w4 * w4), 0.0, 0.0 }, fs);
}

TEST (FxSZBase, OutputsZerosUntilTheFirstCoefficients)
{
    TestFilter<2> filter;
    std::vector<float> block (64, 0.75f);
    // With no coefficients set, the filter writes zeros over a 0.75 input.
    filter.processMono (block.data(), 64);
    for (float v : block)
        EXPECT_EQ (v, 0.0f);

    // After init the filter is silent again, even though it ran before.
    const double den[] = { 1.0, 1e-4, 1e-9 };
    filter.setAnalogCoefficients (den, den);
    filter.processMono (block.data(), 64);
    // init clears whatever the earlier run left, so the next block is silent again.
    filter.init();
    std::vector<float> second (64, 0.5f);
    filter.processMono (second.data(), 64);
    for (float v : second)
        EXPECT_EQ (v, 0.0f);
}

TEST (FxSZBase, RampCountsFramesAndLandsExactlyOnTheTargets)
{
    for (bool stereo : { false, true })
    {
        TestFilter<2> filter;
        filter.setSampleRate (44100.0f);
        // At 44100 Hz the ramp is 2048 frames; SampleRateChangeKeepsCoefficientsUntilUpdate shows
        // 4096 at 96000 Hz.
        ASSERT_EQ (filter.getRampLength(), 2048);

        const double denA[] = { 1.0, 1e-4, 1e-9 }, numA[] = { 1.0, 3e-4, 1e-9 };
        const double denB[] = { 1.0, 2e-4, 3e-9 }, numB[] = { 1.0, 5e-3, 3e-9 };
        filter.setAnalogCoefficients (denA, numA);
        std::vector<float> l (4096, 0.1f), r (4096, 0.1f);
        // The first coefficients take effect directly, and these 16 frames run before the new
        // targets are set.
        filter.processStereo (l.data(), r.data(), 16);

        filter.setAnalogCoefficients (denB, numB);

        // 2047 frames: still short of the targets.
        if (stereo)
            filter.processStereo (l.data(), r.data(), 2047);
        else
            filter.processMono (l.data(), 2047);
        bool allOnTarget = true;
        for (int c = 0; c < 5; ++c)
            allOnTarget = allOnTarget && filter.getCurrentCoefficients()[c] == filter.getTargetCoefficients()[c];
        EXPECT_FALSE (allOnTarget);

        // Frame 2048 lands exactly, and the coefficients stay there.
        if (stereo)
            filter.processStereo (l.data(), r.data(), 100);
        else
            filter.processMono (l.data(), 100);
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ (filter.getCurrentCoefficients()[c], filter.getTargetCoefficients()[c]) << "stereo " << stereo;

        // Half way through a ramp, new targets restart it from where it stands.
        filter.setAnalogCoefficients (denA, numA);
        filter.processMono (l.data(), 1024);
        // Snapshot of the coefficients 1024 frames into a ramp toward A.
        const std::vector<double> midway (filter.getCurrentCoefficients(), filter.getCurrentCoefficients() + 5);
        filter.setAnalogCoefficients (denB, numB);
        filter.processMono (l.data(), 1);
        for (int c = 0; c < 5; ++c)
        {
            // The restarted ramp divides the whole remaining distance by the full 2048 frames,
            // starting from the midway values rather than from the old targets.
            const double expectedStep = (filter.getTargetCoefficients()[c] - midway[c]) / 2048.0;
            EXPECT_NEAR (filter.getCurrentCoefficients()[c] - midway[c], expectedStep, std::abs (expectedStep) * 1e-9 + 1e-18);
        }
    }
}

TEST (FxSZBase, SampleRateChangeKeepsCoefficientsUntilUpdate)
{
    TestFilter<1> filter;
    filter.setSampleRate (44100.0f);
    const double den[] = { 1.0, 0.01 }, num[] = { 0.0, 0.01 };
    filter.setAnalogCoefficients (den, num);
    const double a1 = filter.getCurrentCoefficients()[0];

    // Only the ramp length follows the new rate here; both coefficient sets still hold the 44100
    // Hz values.
    filter.setSampleRate (96000.0f);
    EXPECT_EQ (filter.getRampLength(), 4096);
    EXPECT_EQ (filter.getCurrentCoefficients()[0], a1);
    EXPECT_EQ (filter.getTargetCoefficients()[0], a1);
}

TEST (FxSZBase, DenormalGuardKeepsDecayingTailsOutOfTheDenormalRange)
{
    TestFilter<1> filter;
    filter.setSampleRate (44100.0f);
    const double den[] = { 1.0, 0.01 }, num[] = { 0.0, 0.01 };
    filter.setAnalogCoefficients (den, num);
    std::vector<float> block (1 << 17, 0.0f);
    block[0] = 1.0f;
    // 131072 samples is about 297 time constants of 441 samples, so the tail falls by around
    // e^-297, far below the float minimum of about 1.18e-38; each output must therefore be exactly
    // zero or at least that minimum.
    filter.processMono (block.data(), (int) block.size());
    // Without the guard the decaying tail would pass through the float
    // denormal range on its way to zero.
    for (float v : block)
        EXPECT_TRUE (v == 0.0f || std::abs (v) >= std::numeric_limits<float>::min()) << v;
}
