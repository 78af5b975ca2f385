// The vectorised and pipelined kernels against plain scalar forms of the same
// arithmetic written out here, over random inputs, coefficients and
// histories: values must be equal (a zero may differ in its sign), and so must
// the state a kernel leaves for the next block.

#include "DiodeTableReaders.h"
#include "FxSZBase.h"
#include "Oversampling.h"
#include "SZBase.h"
#include "tables/DiodeTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
    using oversampling::ChannelHistory;
    using oversampling::Output;
    constexpr int taps = oversampling::numTaps;

    // One generator with a fixed seed serves all tests, so values repeat from run to run when
    // tests run in the same order; each draw advances it.
    std::mt19937& rng()
    {
        static std::mt19937 generator (20240617);
        return generator;
    }

    double uniform (double lo, double hi)
    {
        return std::uniform_real_distribution<double> (lo, hi) (rng());
    }

    std::vector<float> randomSignal (int n, float amplitude = 1.0f)
    {
        std::vector<float> v ((size_t) n);
        for (auto& x : v)
            x = (float) uniform (-amplitude, amplitude);
        return v;
    }

    // Equal values; +0 and -0 count as equal.
    testing::AssertionResult same (double expected, double actual)
    {
        // Plain == treats +0 and -0 as equal, and a NaN never matches.
        if (expected == actual)
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << actual << " where the scalar form gives " << expected;
    }

    // Equal signals by same(), naming the first sample that differs.
    template <class T>
    testing::AssertionResult sameSignal (const std::vector<T>& expected, const std::vector<T>& actual)
    {
        // A length mismatch is reported before any values are compared.
        if (expected.size() != actual.size())
            return testing::AssertionFailure() << actual.size() << " samples where the scalar form gives " << expected.size();
        for (size_t i = 0; i < expected.size(); ++i)
            if (const auto r = same (expected[i], actual[i]); ! r)
                return testing::AssertionFailure() << "at " << i << ": " << r.message();
        return testing::AssertionSuccess();
    }

    //==========================================================================
    // The oversampling filter step, exactly as documented: x[0] := s; the
    // folded numerator from (x[0] + x[14]) b0 to x[7] b7; minus a1 y[1] to
    // a14 y[14]; t := acc + 1e-20, y[0] := t, out := t - 1e-20; shift.
    double referenceStep (const double* b, const double* a, double* x, double* y, double s)
    {
        x[0] = s;
        // The numerator is folded for symmetric taps: b[k] multiplies both x[k] and x[14 - k], so
        // only b[0] to b[7] are read.
        double acc = (x[0] + x[14]) * b[0];
        for (int k = 1; k < 7; ++k)
            acc += (x[k] + x[14 - k]) * b[k];
        acc += x[7] * b[7];
        // a[0] is never read; the feedback runs over y[1] onward.
        for (int k = 1; k < taps; ++k)
            acc -= a[k] * y[k];
        // Adding then removing 1e-20 rounds away anything far smaller: an acc near 1e-300 gives t
        // = 1e-20 and out = 0, keeping denormals out of the state.
        const double t = acc + 1e-20;
        // y[0] keeps the offset value t, while y[1] below gets out, so the feedback uses the value
        // the caller receives.
        y[0] = t;
        const double out = t - 1e-20;
        for (int k = taps - 1; k >= 1; --k)
            x[k] = x[k - 1];
        for (int k = taps - 1; k >= 2; --k)
            y[k] = y[k - 1];
        y[1] = out;
        return out;
    }

    // Random coefficients: any numerator, a denominator small enough that the
    // recursion stays bounded over a test signal.
    void randomCoefficients (double* b, double* a)
    {
        for (int k = 0; k < taps; ++k)
        {
            b[k] = uniform (-1.0, 1.0);
            // a[0] is 1 as the normalised leading term; small feedback terms keep the recursion
            // bounded over 300 samples.
            a[k] = k == 0 ? 1.0 : uniform (-0.06, 0.06);
        }
    }

    // Random histories, as the scheme leaves them at factor F: the up
    // filter's inputs are the zero-stuffed samples, so only every F-th one
    // (counted back from the next input sample) holds a value.
    ChannelHistory randomHistory (int factor)
    {
        ChannelHistory h {};
        for (int j = 0; j < taps; ++j)
        {
            // For factor 4 only indices 4, 8 and 12 hold values; index 0 stays zero because the
            // next step overwrites x[0] anyway.
            h.upIn[j] = j > 0 && j % factor == 0 ? uniform (-2.0, 2.0) : 0.0;
            h.upOut[j] = uniform (-1.0, 1.0);
            h.downIn[j] = uniform (-1.0, 1.0);
            h.downOut[j] = uniform (-1.0, 1.0);
        }
        return h;
    }

    void expectSameHistory (const ChannelHistory& expected, const ChannelHistory& actual, const char* what)
    {
        for (int j = 0; j < taps; ++j)
        {
            EXPECT_TRUE (same (expected.upIn[j], actual.upIn[j])) << what << " upIn " << j;
            EXPECT_TRUE (same (expected.upOut[j], actual.upOut[j])) << what << " upOut " << j;
            EXPECT_TRUE (same (expected.downIn[j], actual.downIn[j])) << what << " downIn " << j;
            EXPECT_TRUE (same (expected.downOut[j], actual.downOut[j])) << what << " downOut " << j;
        }
    }

    // A block with memory and a nonlinearity, like a clipping stage: each
    // channel's sub-samples become tanh (x) plus half the previous result.
    struct MemoryBlocks
    {
        // lastL serves both the mono form and the left channel; lastR is used only in stereo.
        double lastL = 0.0, lastR = 0.0;
        // Updates last through the reference; e.g. x = 0 with last = 1 gives 0 + 0.5 = 0.5, which
        // becomes the new last.
        static double shape (double x, double& last) { return last = std::tanh (x) + 0.5 * last; }
        template <class F>
        void operator() (double* l, double* r, F factor)
        {
            // All left sub-samples are shaped before any right ones, so each channel's memory runs
            // in its own sub-sample order.
            for (int k = 0; k < factor; ++k)
                l[k] = shape (l[k], lastL);
            for (int k = 0; k < factor; ++k)
                r[k] = shape (r[k], lastR);
        }
        template <class F>
        void operator() (double* s, F factor)
        {
            for (int k = 0; k < factor; ++k)
                s[k] = shape (s[k], lastL);
        }
    };

    // The per-input-sample scheme on one channel, step by step: stuffing, up
    // filter, the blocks (or none), the up-filtered input added back
    // (inputPlusClipped above 1x), down filter, sub-sample 0 as a float.
    float referenceScheme (const double* b, const double* a, ChannelHistory& h, float in, int factor,
                           Output output, bool withBlocks, double& last)
    {
        double sub[8] = {}, up[8] = {};
        if (factor == 1)
        {
            // No filter: the blocks on the input sample itself; the input
            // is added back in float.
            sub[0] = withBlocks ? MemoryBlocks::shape ((double) in, last) : (double) in;
            // At 1x the input is added back in float arithmetic, after the block result is rounded
            // to float.
            return output == Output::inputPlusClipped ? in + (float) sub[0] : (float) sub[0];
        }
        // Zero-stuffing: the sample is scaled by the factor into sub-sample 0 and the rest stay
        // zero, e.g. factor 4 with 0.5 gives {2, 0, 0, 0}.
        sub[0] = (double) in * factor;
        for (int k = 0; k < factor; ++k)
            up[k] = sub[k] = referenceStep (b, a, h.upIn, h.upOut, sub[k]);
        if (withBlocks)
            for (int k = 0; k < factor; ++k)
                sub[k] = MemoryBlocks::shape (sub[k], last);
        if (output == Output::inputPlusClipped)
            for (int k = 0; k < factor; ++k)
                sub[k] = up[k] + sub[k];
        // Every sub-sample passes through the down filter so its history stays current, though
        // only sub-sample 0 is returned.
        for (int k = 0; k < factor; ++k)
            sub[k] = referenceStep (b, a, h.downIn, h.downOut, sub[k]);
        return (float) sub[0];
    }

    template <int F>
    void checkScheme (Output output, bool stereo, bool aligner)
    {
        double b[taps], a[taps];
        randomCoefficients (b, a);
        // The kernels work on hl and hr while refL and refR take the reference steps; both start
        // from the same random values.
        ChannelHistory hl = randomHistory (F), hr = randomHistory (F);
        ChannelHistory refL = hl, refR = hr;
        MemoryBlocks blocks;
        double lastL = 0.0, lastR = 0.0;

        const int length = 300;
        auto left = randomSignal (length), right = randomSignal (length);
        std::vector<float> expectedL ((size_t) length), expectedR ((size_t) length);
        for (int i = 0; i < length; ++i)
        {
            // withBlocks is ! aligner, because the aligner has nothing between its filters.
            expectedL[(size_t) i] = referenceScheme (b, a, refL, left[(size_t) i], F, output, ! aligner, lastL);
            expectedR[(size_t) i] = referenceScheme (b, a, refR, right[(size_t) i], F, output, ! aligner, lastR);
        }

        // A clipping stage above 1x runs with the model's dry path in its
        // pass: a second pair of signals through the filters alone, with
        // histories of its own.
        ChannelHistory dryL = randomHistory (F), dryR = randomHistory (F);
        ChannelHistory refDryL = dryL, refDryR = dryR;
        auto dryLeft = randomSignal (length), dryRight = randomSignal (length);
        std::vector<float> expectedDryL ((size_t) length), expectedDryR ((size_t) length);
        // The dry path runs no blocks, so its memory argument is never used.
        double unused = 0.0;
        // The dry reference runs only where the kernels take a dry path: above 1x and not for the
        // aligner.
        for (int i = 0; i < length && F > 1 && ! aligner; ++i)
        {
            expectedDryL[(size_t) i] = referenceScheme (b, a, refDryL, dryLeft[(size_t) i], F, Output::clipped, false, unused);
            expectedDryR[(size_t) i] = referenceScheme (b, a, refDryR, dryRight[(size_t) i], F, Output::clipped, false, unused);
        }

        // Uneven blocks, some longer than the kernel's internal passes.
        int start = 0;
        // The block sizes add up to 300, the length checked below.
        for (int n : { 1, 100, 7, 31, 32, 33, 96 })
        {
            float* l = left.data() + start;
            float* r = right.data() + start;
            // Only kernels above 1x take the dry-path arguments, and the aligner is only reached
            // for F > 1.
            if constexpr (F > 1)
            {
                float* dl = dryLeft.data() + start;
                float* dr = dryRight.data() + start;
                if (aligner && stereo)
                    oversampling::alignStereo<F> (b, a, hl, hr, l, r, n);
                else if (aligner)
                    oversampling::alignMono<F> (b, a, hl, l, n);
                else if (output == Output::clipped && stereo)
                    oversampling::processStereoWithDryPath<F, Output::clipped> (b, a, hl, hr, l, r, dryL, dryR, dl, dr, n, blocks);
                else if (output == Output::clipped)
                    oversampling::processMonoWithDryPath<F, Output::clipped> (b, a, hl, l, dryL, dl, n, blocks);
                else if (stereo)
                    oversampling::processStereoWithDryPath<F, Output::inputPlusClipped> (b, a, hl, hr, l, r, dryL, dryR, dl, dr, n, blocks);
                else
                    oversampling::processMonoWithDryPath<F, Output::inputPlusClipped> (b, a, hl, l, dryL, dl, n, blocks);
            }
            else if (output == Output::clipped)
            {
                if (stereo)
                    oversampling::processStereo<F, Output::clipped> (b, a, hl, hr, l, r, n, blocks);
                else
                    oversampling::processMono<F, Output::clipped> (b, a, hl, l, n, blocks);
            }
            else
            {
                if (stereo)
                    oversampling::processStereo<F, Output::inputPlusClipped> (b, a, hl, hr, l, r, n, blocks);
                else
                    oversampling::processMono<F, Output::inputPlusClipped> (b, a, hl, l, n, blocks);
            }
            start += n;
        }
        ASSERT_EQ (start, length);

        ASSERT_TRUE (sameSignal (expectedL, left)) << "left";
        if (stereo)
        {
            ASSERT_TRUE (sameSignal (expectedR, right)) << "right";
        }
        expectSameHistory (refL, hl, "left");
        if (stereo)
            expectSameHistory (refR, hr, "right");

        if (F > 1 && ! aligner)
        {
            ASSERT_TRUE (sameSignal (expectedDryL, dryLeft)) << "dry left";
            if (stereo)
            {
                ASSERT_TRUE (sameSignal (expectedDryR, dryRight)) << "dry right";
            }
            expectSameHistory (refDryL, dryL, "dry left");
            if (stereo)
                expectSameHistory (refDryR, dryR, "dry right");
        }
    }
}

// Each factor, stereo and mono, the aligner (nothing between the filters)
// and a clipping stage's two output forms (above 1x with the dry path in the
// same pass, as a model runs it), with fresh random coefficients and
// histories each round.
TEST (OversamplingKernels, EqualThePlainSchemeBitForBit)
{
    // Both forms the processor may run: AVX (where present) and SSE2.
#if TORVANE_X86_DISPATCH
    const bool avx = cpu::useAvx;
#endif
    // Even rounds use AVX where it is available and odd rounds use SSE2; every round draws fresh
    // coefficients and histories from the shared generator.
    for (int round = 0; round < 4; ++round)
        for (bool stereo : { true, false })
        {
#if TORVANE_X86_DISPATCH
            cpu::useAvx = avx && round % 2 == 0;
#endif
            SCOPED_TRACE (testing::Message() << (stereo ? "stereo" : "mono") << ", round " << round);
            for (bool aligner : { true, false })
                for (Output output : { Output::clipped, Output::inputPlusClipped })
                {
                    // The aligner has no clipped output to add the input back to, so only its
                    // clipped form is run.
                    if (aligner && output == Output::inputPlusClipped)
                        continue;
                    SCOPED_TRACE (aligner ? "aligner" : output == Output::clipped ? "clipped" : "input plus clipped");
                    // Factor 1 has no filters, so it is not run for the aligner.
                    if (! aligner)
                        checkScheme<1> (output, stereo, aligner);
                    checkScheme<2> (output, stereo, aligner);
                    checkScheme<4> (output, stereo, aligner);
                    checkScheme<8> (output, stereo, aligner);
                }
        }
#if TORVANE_X86_DISPATCH
    // The dispatch flag is restored so later tests see the processor's own choice.
    cpu::useAvx = avx;
#endif
}

// A block of no samples leaves every history as it was.
TEST (OversamplingKernels, EmptyBlockLeavesTheState)
{
    double b[taps], a[taps];
    randomCoefficients (b, a);
    ChannelHistory hl = randomHistory (8), hr = randomHistory (8);
    const ChannelHistory keptL = hl, keptR = hr;
    MemoryBlocks blocks;
    float l = 0.5f, r = -0.5f;
    ChannelHistory dryL = randomHistory (8), dryR = randomHistory (8);
    const ChannelHistory keptDryL = dryL;
    float dl = 0.25f, dr = -0.25f;
    // n = 0 on both the dry-path kernel and the aligner; the sample values must also stay as they
    // were.
    oversampling::processStereoWithDryPath<8, Output::clipped> (b, a, hl, hr, &l, &r, dryL, dryR, &dl, &dr, 0, blocks);
    oversampling::alignStereo<8> (b, a, hl, hr, &l, &r, 0);
    expectSameHistory (keptDryL, dryL, "dry left");
    expectSameHistory (keptL, hl, "left");
    expectSameHistory (keptR, hr, "right");
    EXPECT_EQ (l, 0.5f);
}

//==============================================================================
// The s-domain filters: direct form I in the documented order of terms, with
// the (acc - 1e-20) + 1e-20 guard; a block filter's ramp lands on the targets,
// a per-sample filter's does not.
namespace
{
    template <int N>
    double referenceSdomainStep (const double* c, double* h, double x)
    {
        // Row N - 1 lists the order in which feedforward terms are added, e.g. for N = 2: b1
        // x[n-1], then b2 x[n-2], then b0 x; entries past N + 1 are unused. Float sums depend on
        // this order.
        static const int forward[4][5] = { { 1, 0 }, { 1, 2, 0 }, { 2, 3, 1, 0 }, { 3, 4, 2, 1, 0 } };
        const double* a = c;     // a1 .. aN
        const double* b = c + N; // b0 .. bN
        // h[0 .. N-1] holds past inputs, newest first, and h[N .. 2N-1] holds past outputs.
        const auto input = [&] (int k) { return k == 0 ? x : h[k - 1]; };
        double acc = b[forward[N - 1][0]] * input (forward[N - 1][0]);
        for (int t = 1; t <= N; ++t)
            acc += b[forward[N - 1][t]] * input (forward[N - 1][t]);
        // Feedback is subtracted from the oldest output down to the newest: a[N-1] h[2N-1] first.
        for (int k = N; k >= 1; --k)
            acc -= a[k - 1] * h[N + k - 1];
        // The guard subtracts first and then adds, the reverse of the oversampling step's order.
        const double y = (acc - 1e-20) + 1e-20;
        for (int k = N - 1; k > 0; --k)
            h[k] = h[k - 1];
        h[0] = x;
        for (int k = 2 * N - 1; k > N; --k)
            h[k] = h[k - 1];
        h[N] = y;
        return y;
    }

    // A block filter whose coefficients, ramp and histories a test sets.
    template <int N>
    struct OpenBlockFilter : FxSZBaseN<N>
    {
        using Base = FxSZBaseN<N>;
        using Base::currentCoefficients, Base::targetCoefficients, Base::coefficientSteps;
        using Base::historyLeft, Base::historyRight, Base::rampCounter;
        // Empty, so nothing recomputes the coefficients that randomise sets.
        void update() override {}
        // Exposes the base's scaled stereo kernel so the test can pass a gain.
        void processScaled (float* l, float* r, int n, double gain) { Base::processStereoScaled (l, r, n, gain); }
        void processMonoWithGain (float* s, int n, double gain) { Base::processMonoScaled (s, n, gain); }

        // Random state with a ramp that ends inside the next block.
        void randomise()
        {
            for (int c = 0; c < Base::numCoefficients; ++c)
            {
                // The first N coefficients are the feedback terms a1 to aN, kept within ±0.2; the
                // feedforward terms range over ±1.
                const bool feedback = c < N;
                this->currentCoefficients[c] = feedback ? uniform (-0.2, 0.2) : uniform (-1.0, 1.0);
                this->targetCoefficients[c] = feedback ? uniform (-0.2, 0.2) : uniform (-1.0, 1.0);
                this->coefficientSteps[c] = uniform (-1e-4, 1e-4);
            }
            for (int k = 0; k < 2 * N; ++k)
            {
                this->historyLeft[k] = uniform (-1.0, 1.0);
                this->historyRight[k] = uniform (-1.0, 1.0);
            }
            this->rampPending = false;
            // Counter 40 short of the ramp length, so the ramp finishes at frame 40, inside the
            // third block that checkBlockFilter runs.
            this->rampCounter = (int16_t) (this->coefficientRampLength - 40);
        }
    };

    template <int N>
    void checkBlockFilter (bool stereo, double gain)
    {
        OpenBlockFilter<N> filter;
        filter.randomise();
        double cur[2 * N + 1], target[2 * N + 1], steps[2 * N + 1], hl[2 * N], hr[2 * N];
        std::copy (filter.currentCoefficients, filter.currentCoefficients + 2 * N + 1, cur);
        std::copy (filter.targetCoefficients, filter.targetCoefficients + 2 * N + 1, target);
        std::copy (filter.coefficientSteps, filter.coefficientSteps + 2 * N + 1, steps);
        std::copy (filter.historyLeft, filter.historyLeft + 2 * N, hl);
        std::copy (filter.historyRight, filter.historyRight + 2 * N, hr);
        int counter = filter.rampCounter;
        const int length = filter.getRampLength();

        auto left = randomSignal (150), right = randomSignal (150);
        std::vector<float> expectedL (left.size()), expectedR (right.size());
        for (size_t i = 0; i < left.size(); ++i)
        {
            // Mirrors the block kernel: step the counter and coefficients before the sample, and
            // on reaching the length snap exactly to the targets.
            if (counter < length)
            {
                ++counter;
                for (int c = 0; c < 2 * N + 1; ++c)
                    cur[c] += steps[c];
                if (counter == length)
                    std::copy (target, target + 2 * N + 1, cur);
            }
            // Gain is applied in double after the step and then rounded to float, the order the
            // kernel must match.
            expectedL[i] = (float) (referenceSdomainStep<N> (cur, hl, (double) left[i]) * gain);
            expectedR[i] = (float) (referenceSdomainStep<N> (cur, hr, (double) right[i]) * gain);
        }

        // 30 + 1 + 119 = 150, with the ramp's end falling inside the last run.
        for (auto [start, n] : { std::pair { 0, 30 }, { 30, 1 }, { 31, 119 } })
        {
            if (stereo)
                filter.processScaled (left.data() + start, right.data() + start, n, gain);
            else
                filter.processMonoWithGain (left.data() + start, n, gain);
        }
        ASSERT_TRUE (sameSignal (expectedL, left)) << "order " << N << " left";
        if (stereo)
        {
            ASSERT_TRUE (sameSignal (expectedR, right)) << "order " << N << " right";
        }
        for (int k = 0; k < 2 * N; ++k)
        {
            EXPECT_TRUE (same (hl[k], filter.historyLeft[k])) << "order " << N << " left history " << k;
            if (stereo)
            {
                EXPECT_TRUE (same (hr[k], filter.historyRight[k])) << "order " << N << " right history " << k;
            }
        }
    }

    // A per-sample filter whose coefficients, ramp and histories a test sets.
    template <int N>
    struct OpenSampleFilter : SZBaseN<N>
    {
        using Base = SZBaseN<N>;
        using Base::historyLeft, Base::historyRight, Base::rampCounter;
        void randomise()
        {
            for (int c = 0; c < Base::numCoefficients; ++c)
            {
                this->currentCoefficients[c] = c < N ? uniform (-0.2, 0.2) : uniform (-1.0, 1.0);
                this->coefficientSteps[c] = uniform (-1e-4, 1e-4);
            }
            for (int k = 0; k < 2 * N; ++k)
            {
                this->historyLeft[k] = uniform (-1.0, 1.0);
                this->historyRight[k] = uniform (-1.0, 1.0);
            }
            // Counter 20 short, so the ramp stops at sample 20, inside the third run of
            // checkSampleFilter.
            this->rampCounter = (int16_t) (this->coefficientRampLength - 20);
        }
    };

    template <int N>
    void checkSampleFilter (bool stereo)
    {
        OpenSampleFilter<N> filter;
        filter.randomise();
        double cur[2 * N + 1], steps[2 * N + 1], hl[2 * N], hr[2 * N];
        std::copy (filter.getCurrentCoefficients(), filter.getCurrentCoefficients() + 2 * N + 1, cur);
        std::copy (filter.getCoefficientSteps(), filter.getCoefficientSteps() + 2 * N + 1, steps);
        std::copy (filter.historyLeft, filter.historyLeft + 2 * N, hl);
        std::copy (filter.historyRight, filter.historyRight + 2 * N, hr);
        int counter = filter.rampCounter;
        const int length = filter.getRampLength();

        // Runs work on doubles in place; inputs span ±3.
        std::vector<double> left (64), right (64), expectedL (64), expectedR (64);
        for (size_t i = 0; i < left.size(); ++i)
        {
            left[i] = uniform (-3.0, 3.0);
            right[i] = uniform (-3.0, 3.0);
            // Steps stop at the length with no snap to a target, unlike the block filter's
            // reference above.
            if (counter < length)
            {
                ++counter;
                for (int c = 0; c < 2 * N + 1; ++c)
                    cur[c] += steps[c];
            }
            expectedL[i] = referenceSdomainStep<N> (cur, hl, left[i]);
            expectedR[i] = referenceSdomainStep<N> (cur, hr, right[i]);
        }

        // 8 + 1 + 55 = 64.
        for (auto [start, n] : { std::pair { 0, 8 }, { 8, 1 }, { 9, 55 } })
        {
            if (stereo)
                filter.processRunStereo (left.data() + start, right.data() + start, n);
            else
                filter.processRunMono (left.data() + start, n);
        }
        ASSERT_TRUE (sameSignal (expectedL, left)) << "order " << N << " left";
        if (stereo)
        {
            ASSERT_TRUE (sameSignal (expectedR, right)) << "order " << N << " right";
        }
        // Only the left history is compared.
        for (int k = 0; k < 2 * N; ++k)
            EXPECT_TRUE (same (hl[k], filter.historyLeft[k])) << "order " << N << " left history " << k;
    }
}

TEST (BlockFilterKernels, EqualThePlainRecursionBitForBit)
{
    for (int round = 0; round < 3; ++round)
        for (bool stereo : { true, false })
            for (double gain : { 1.0, (double) 0.238f })
            {
                SCOPED_TRACE (testing::Message() << (stereo ? "stereo" : "mono") << ", gain " << gain);
                checkBlockFilter<1> (stereo, gain);
                checkBlockFilter<2> (stereo, gain);
                checkBlockFilter<3> (stereo, gain);
                checkBlockFilter<4> (stereo, gain);
            }
}

TEST (SampleFilterKernels, RunsEqualThePlainRecursionBitForBit)
{
    for (int round = 0; round < 3; ++round)
        for (bool stereo : { true, false })
        {
            SCOPED_TRACE (stereo ? "stereo" : "mono");
            // Only orders 2 and 3 of the per-sample filter are checked.
            checkSampleFilter<2> (stereo);
            checkSampleFilter<3> (stereo);
        }
}

//==============================================================================
// The two-dimensional table reader: the bilinear sum of the reconstructed
// grid values as documented, against the vectorised lookup, over the whole
// grid and beyond its edges, in every column, for a table of each y range.
TEST (TableReaderKernel, EqualsThePlainInterpolationBitForBit)
{
    using namespace diodetables;
    struct Case { const DiodeTablePCA4* table; float y; };
    for (const Case& t : { Case { &ocdDiodeTable, 1.0f }, Case { &littleGreenDiodeTable, 3.0f }, Case { &cjDiodeTable, 2.0f } })
        for (int column = 0; column < numColumns; ++column)
        {
            Diode2TableReaderPCA4 reader;
            reader.setGrid (-4.5f, 4.5f, gridCount, -t.y, t.y, gridCount);
            reader.setTables (t.table->planes, t.table->basis, t.table->means);
            // With no factor set, these eight rates map one to one onto columns 0 to 7; the ASSERT
            // below checks that mapping.
            static const float rates[] = { 44100.0f, 48000.0f, 88200.0f, 96000.0f, 176400.0f, 192000.0f, 352800.0f, 384000.0f };
            reader.setSampleRate (rates[column]);
            reader.update();
            ASSERT_EQ (reader.getRateColumn(), column);

            const float* P = t.table->planes;
            const float* B = t.table->basis;
            const float m = t.table->means[column];
            const auto grid = [&] (int i, int j)
            {
                const int n = i * gridCount + j;
                // Same grouping as gridValue, which the bit-exact comparison requires.
                return ((B[8 + column] * P[planeSize + n] + B[column] * P[n]) + B[16 + column] * P[2 * planeSize + n])
                       + B[24 + column] * P[3 * planeSize + n] + m;
            };
            const auto locate = [] (double u, int& n0, int& n1, double& f)
            {
                // u at or past 512 clamps to the last node and negative u to node 0; the negated
                // test also sends NaN to node 0. Otherwise, e.g. u = 256.25 gives nodes 256 and
                // 257 with f = 0.25.
                if (u >= 512.0) { n0 = n1 = 512; f = 0.0; }
                else if (! (u >= 0.0)) { n0 = n1 = 0; f = 0.0; }
                else { n0 = (int) u; n1 = n0 + 1; f = u - n0; }
            };
            // Both scales are computed in float and then widened; for y = 1 they are 512/9 and
            // 256.
            const double xScale = (double) (512.0f / 9.0f), yScale = (double) (512.0f / (2.0f * t.y));

            for (int trial = 0; trial < 4000; ++trial)
            {
                // Trials 0 to 3 use x = -9, -4.5, 0 and 4.5, trials 4 to 7 use -10, and the rest
                // draw from ±5, which reaches past both edges.
                const double x = trial < 8 ? (trial < 4 ? 4.5 * (trial - 2) : -10.0) : uniform (-5.0, 5.0);
                // q sits exactly on the top edge every 97th trial and 0.5 below the bottom edge
                // every 89th; otherwise it draws from ±1.1 y.
                const double q = trial % 97 == 0 ? (double) t.y : trial % 89 == 0 ? -(double) t.y - 0.5
                                                                                  : uniform (-1.1 * t.y, 1.1 * t.y);
                int i0, i1, j0, j1;
                double fx, fy;
                locate (((double) 4.5f + x) * xScale, i0, i1, fx);
                locate (((double) t.y + q) * yScale, j0, j1, fy);
                // The bilinear weights are summed in this fixed order of corners, which the
                // reader's map must reproduce bit for bit.
                const double expected = (double) grid (i0, j0) * (1.0 - fx) * (1.0 - fy)
                                        + (double) grid (i1, j0) * fx * (1.0 - fy)
                                        + (double) grid (i0, j1) * (1.0 - fx) * fy
                                        + (double) grid (i1, j1) * fx * fy;
                ASSERT_TRUE (same (expected, reader.map (x, q))) << "column " << column << " x " << x << " q " << q;
            }
        }
}
