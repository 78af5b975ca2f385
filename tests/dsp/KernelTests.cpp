// The vectorised and pipelined kernels against plain scalar forms of the same
// arithmetic written out here, over random inputs, coefficients and
// histories: values must be equal (a zero may differ in its sign), and so must
// the state a kernel leaves for the next block.

#include "Oversampling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
    using oversampling::ChannelHistory;
    using oversampling::Output;
    constexpr int taps = oversampling::numTaps;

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
        if (expected == actual)
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << actual << " where the scalar form gives " << expected;
    }

    //==========================================================================
    // The oversampling filter step, exactly as documented: x[0] := s; the
    // folded numerator from (x[0] + x[14]) b0 to x[7] b7; minus a1 y[1] to
    // a14 y[14]; t := acc + 1e-20, y[0] := t, out := t - 1e-20; shift.
    double referenceStep (const double* b, const double* a, double* x, double* y, double s)
    {
        x[0] = s;
        double acc = (x[0] + x[14]) * b[0];
        for (int k = 1; k < 7; ++k)
            acc += (x[k] + x[14 - k]) * b[k];
        acc += x[7] * b[7];
        for (int k = 1; k < taps; ++k)
            acc -= a[k] * y[k];
        const double t = acc + 1e-20;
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
        double lastL = 0.0, lastR = 0.0;
        static double shape (double x, double& last) { return last = std::tanh (x) + 0.5 * last; }
        template <class F>
        void operator() (double* l, double* r, F factor)
        {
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
        sub[0] = (double) in * factor;
        for (int k = 0; k < factor; ++k)
            up[k] = sub[k] = referenceStep (b, a, h.upIn, h.upOut, sub[k]);
        if (withBlocks)
            for (int k = 0; k < factor; ++k)
                sub[k] = MemoryBlocks::shape (sub[k], last);
        if (output == Output::inputPlusClipped)
            for (int k = 0; k < factor; ++k)
                sub[k] = up[k] + sub[k];
        for (int k = 0; k < factor; ++k)
            sub[k] = referenceStep (b, a, h.downIn, h.downOut, sub[k]);
        return (float) sub[0];
    }

    template <int F>
    void checkScheme (Output output, bool stereo, bool aligner)
    {
        double b[taps], a[taps];
        randomCoefficients (b, a);
        ChannelHistory hl = randomHistory (F), hr = randomHistory (F);
        ChannelHistory refL = hl, refR = hr;
        MemoryBlocks blocks;
        double lastL = 0.0, lastR = 0.0;

        const int length = 300;
        auto left = randomSignal (length), right = randomSignal (length);
        std::vector<float> expectedL ((size_t) length), expectedR ((size_t) length);
        for (int i = 0; i < length; ++i)
        {
            expectedL[(size_t) i] = referenceScheme (b, a, refL, left[(size_t) i], F, output, ! aligner, lastL);
            expectedR[(size_t) i] = referenceScheme (b, a, refR, right[(size_t) i], F, output, ! aligner, lastR);
        }

        // Uneven blocks, some longer than the kernel's internal passes.
        int start = 0;
        for (int n : { 1, 100, 7, 31, 32, 33, 96 })
        {
            if (aligner)
            {
                if (stereo)
                    oversampling::alignStereo<F> (b, a, hl, hr, left.data() + start, right.data() + start, n);
                else
                    oversampling::alignMono<F> (b, a, hl, left.data() + start, n);
            }
            else if (output == Output::clipped)
            {
                if (stereo)
                    oversampling::processStereo<F, Output::clipped> (b, a, hl, hr, left.data() + start, right.data() + start, n, blocks);
                else
                    oversampling::processMono<F, Output::clipped> (b, a, hl, left.data() + start, n, blocks);
            }
            else
            {
                if (stereo)
                    oversampling::processStereo<F, Output::inputPlusClipped> (b, a, hl, hr, left.data() + start, right.data() + start, n, blocks);
                else
                    oversampling::processMono<F, Output::inputPlusClipped> (b, a, hl, left.data() + start, n, blocks);
            }
            start += n;
        }
        ASSERT_EQ (start, length);

        for (int i = 0; i < length; ++i)
        {
            ASSERT_TRUE (same (expectedL[(size_t) i], left[(size_t) i])) << "left at " << i;
            if (stereo)
            {
                ASSERT_TRUE (same (expectedR[(size_t) i], right[(size_t) i])) << "right at " << i;
            }
        }
        expectSameHistory (refL, hl, "left");
        if (stereo)
            expectSameHistory (refR, hr, "right");
    }
}

// Each factor, stereo and mono, the aligner (nothing between the filters)
// and a clipping stage's two output forms, with fresh random coefficients and
// histories each round.
TEST (OversamplingKernels, EqualThePlainSchemeBitForBit)
{
    for (int round = 0; round < 4; ++round)
        for (bool stereo : { true, false })
        {
            SCOPED_TRACE (testing::Message() << (stereo ? "stereo" : "mono") << ", round " << round);
            for (bool aligner : { true, false })
                for (Output output : { Output::clipped, Output::inputPlusClipped })
                {
                    if (aligner && output == Output::inputPlusClipped)
                        continue;
                    SCOPED_TRACE (aligner ? "aligner" : output == Output::clipped ? "clipped" : "input plus clipped");
                    checkScheme<2> (output, stereo, aligner);
                    checkScheme<4> (output, stereo, aligner);
                    checkScheme<8> (output, stereo, aligner);
                }
        }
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
    oversampling::processStereo<8, Output::clipped> (b, a, hl, hr, &l, &r, 0, blocks);
    oversampling::alignStereo<8> (b, a, hl, hr, &l, &r, 0);
    expectSameHistory (keptL, hl, "left");
    expectSameHistory (keptR, hr, "right");
    EXPECT_EQ (l, 0.5f);
}
