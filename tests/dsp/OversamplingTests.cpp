#include "Oversampling.h"
#include "tables/OversamplingFilterTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <random>
#include <vector>

namespace
{
    using oversampling::Output;

    // Passes the sub-samples through unchanged.
    struct IdentityBlocks
    {
        template <class F> void operator() (double*, double*, F) const {}
        template <class F> void operator() (double*, F) const {}
    };

    // A block with memory: delays the sub-sample stream by one sub-sample per
    // channel, so it only gives the right result if it sees the sub-samples
    // in time order across and within input samples.
    struct DelayBlocks
    {
        double lastL = 0.0, lastR = 0.0;
        template <class F>
        void operator() (double* l, double* r, F factor)
        {
            for (int k = 0; k < factor; ++k)
            {
                std::swap (l[k], lastL);
                std::swap (r[k], lastR);
            }
        }
        template <class F>
        void operator() (double* s, F factor)
        {
            for (int k = 0; k < factor; ++k)
                std::swap (s[k], lastL);
        }
    };

    // The shape of a clipping stage: a block processor with the oversampler as
    // its second base, supplying only its blocks between the filters.
    template <Output output, class Blocks>
    class TestStage : public FxModuleBase, public OversamplingBase2
    {
    public:
        void setSampleRate (float fs) override
        {
            sampleRate = fs;
            OversamplingBase2::setSampleRate (fs);
        }
        void reset() override { clearFilterState(); }
        void init() override { initOversampler(); }
        void applyOversamplingFactor() override
        {
            updateOversampledRate();
            OversamplingBase2::applyOversamplingFactor();
            reset();
            update();
        }
        void processStereo (float* l, float* r, int n) override { processOversampledStereo<output> (l, r, n, blocks); }
        void processMono (float* s, int n) override { processOversampledMono<output> (s, n, blocks); }

        Blocks blocks;
    };

    template <class Stage>
    void prepare (Stage& stage, float fs, int exponent)
    {
        stage.setSampleRate (fs);
        stage.setOversamplingFactor (exponent);
        stage.applyOversamplingFactor();
    }

    void prepare (OversamplingAlignment& aligner, float fs, int exponent)
    {
        aligner.setSampleRate (fs);
        aligner.setOversamplingFactor (exponent);
        aligner.init();
        aligner.reset();
        aligner.update();
    }

    // One block each through a fresh stereo and a fresh mono stage whose
    // blocks delay the sub-samples: l and r stereo, m mono.
    template <Output output>
    void processWithDelayStages (int exponent, std::vector<float>& l, std::vector<float>& r, std::vector<float>& m)
    {
        TestStage<output, DelayBlocks> stereo, mono;
        prepare (stereo, 48000.0f, exponent);
        prepare (mono, 48000.0f, exponent);
        stereo.processStereo (l.data(), r.data(), (int) l.size());
        mono.processMono (m.data(), (int) m.size());
    }

    std::vector<float> randomSignal (int n, unsigned seed)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
        std::vector<float> v ((size_t) n);
        for (auto& x : v)
            x = dist (rng);
        return v;
    }

    std::complex<double> response (const double* b, const double* a, double w)
    {
        std::complex<double> num = 0.0, den = 0.0;
        for (int k = 0; k < oversampling::numTaps; ++k)
        {
            const auto z = std::polar (1.0, -w * k);
            num += b[k] * z;
            den += a[k] * z;
        }
        return num / den;
    }

    constexpr double pi = 3.141592653589793;
}

//==============================================================================
// Computed from the loaded coefficients at the oversampled rate, so a
// transcription fault in any of them shows in the response. The step reads
// b0 .. b7 only; b8 .. b14 must mirror b6 .. b0 to within the last digits.
// The DC gain is 1 to within what the rounding of the 17-digit coefficients
// allows: the denominators sum to 1.5, 2.2e-4 and 1.6e-8, so an error in any
// of their digits moves it far more. The pass band is flat to about 0.001 dB
// (8x: 0.07 dB) up to 0.44 of the base rate and falls off from about 0.446,
// -3 dB lying near 0.454.
TEST (OversamplingFilters, PassAndStopBandsOfEachPair)
{
    struct Case { int exponent; double dcTolerance, passRippleDb, stopDb; };
    for (const Case c : { Case { 1, 1e-14, 0.0011, 90.0 }, Case { 2, 5e-10, 0.0011, 90.0 }, Case { 3, 1e-5, 0.07, 80.0 } })
    {
        double b[15], a[15];
        oversampling::loadCoefficients (c.exponent, b, a);
        const int factor = 1 << c.exponent;
        EXPECT_EQ (a[0], 1.0);

        double folded[15];
        for (int k = 0; k < 15; ++k)
        {
            folded[k] = b[k <= 7 ? k : 14 - k];
            EXPECT_NEAR (b[k], folded[k], 2e-15 * std::fabs (b[k])) << "mirror of b" << k;
        }

        // f is a fraction of the base rate; the filter runs at factor times it.
        auto gainDb = [&] (double f) { return 20.0 * std::log10 (std::abs (response (folded, a, 2.0 * pi * f / factor))); };

        long double sumB = 0.0L, sumA = 0.0L; // extended precision: the sums cancel heavily
        for (int k = 0; k < 15; ++k)
        {
            sumB += b[k];
            sumA += a[k];
        }
        EXPECT_NEAR ((double) (sumB / sumA), 1.0, c.dcTolerance) << factor << "x";

        double worstPass = 0.0, worstStop = -1000.0;
        for (double f = 0.0; f <= 0.44; f += 0.0005)
            worstPass = std::max (worstPass, std::fabs (gainDb (f)));
        for (double f = 0.5; f <= 0.5 * factor; f += 0.0005)
            worstStop = std::max (worstStop, gainDb (f));
        EXPECT_LT (worstPass, c.passRippleDb) << factor << "x";
        EXPECT_LT (worstStop, -c.stopDb) << factor << "x";
        EXPECT_GT (gainDb (0.45), -0.6) << factor << "x";
        EXPECT_GT (gainDb (0.453), -3.0) << factor << "x";
        EXPECT_LT (gainDb (0.455), -3.0) << factor << "x";
    }
}

TEST (OversamplingFilters, LoadedReversedFromTheTable)
{
    OversamplingBase2 os;
    os.setOversamplingFactor (3);
    os.updateOversampledRate();
    os.applyOversamplingFactor();
    EXPECT_EQ (os.getFilterNumerator()[0], 2.7041144637563127e-05);
    EXPECT_EQ (os.getFilterNumerator()[7], -0.018595626479540751);
    EXPECT_EQ (os.getFilterDenominator()[1], -12.433714309750538);
    EXPECT_EQ (os.getFilterDenominator()[14], 0.33519644950310279);
    EXPECT_EQ (oversamplingFilterTable[0].denominator[14], 1.0);

    os.setOversamplingFactor (0);
    os.updateOversampledRate();
    os.applyOversamplingFactor();
    EXPECT_FALSE (os.isOversamplingOn());
    for (int k = 0; k < 15; ++k)
        EXPECT_TRUE (os.getFilterNumerator()[k] == 0.0 && os.getFilterDenominator()[k] == 0.0);

    double s = 0.25; // the mono steps do nothing while off
    os.filterUpMono (s);
    os.filterDownMono (s);
    EXPECT_EQ (s, 0.25);
}

//==============================================================================
TEST (OversamplingAlignment, ImpulseResponseAt2xAnd4x)
{
    OversamplingAlignment aligner;
    prepare (aligner, 44100.0f, 1);
    std::vector<float> x (8, 0.0f);
    x[0] = 1.0f;
    aligner.processMono (x.data(), 8);
    const float expected2x[] = { 1.6202672e-05f, 0.0016132282f, 0.027130876f, 0.17025153f, 0.47521555f, 0.52423900f, -0.050892211f, -0.31789044f };
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ (x[(size_t) i], expected2x[i]) << i;

    OversamplingAlignment aligner4;
    prepare (aligner4, 44100.0f, 2);
    std::vector<float> l (8, 0.0f), r (8, 0.0f);
    l[0] = r[0] = 1.0f;
    aligner4.processStereo (l.data(), r.data(), 8);
    EXPECT_FLOAT_EQ (l[5], 0.56497288f);
    EXPECT_EQ (l, r);
}

TEST (OversamplingAlignment, UnityGainAtDc)
{
    for (int exponent : { 1, 2 })
    {
        OversamplingAlignment aligner;
        prepare (aligner, 48000.0f, exponent);
        std::vector<float> x (4000, 1.0f);
        aligner.processMono (x.data(), (int) x.size());
        EXPECT_NEAR (x.back(), 1.0f, 1e-6) << exponent;
    }
}

TEST (OversamplingAlignment, ExponentZeroLeavesTheBufferBitIdentical)
{
    OversamplingAlignment aligner;
    prepare (aligner, 44100.0f, 0);
    auto l = randomSignal (64, 3);
    auto r = randomSignal (64, 4);
    l[1] = std::numeric_limits<float>::denorm_min();
    r[2] = std::nanf ("");
    const auto l0 = l, r0 = r;
    aligner.processStereo (l.data(), r.data(), 64);
    EXPECT_EQ (std::memcmp (l.data(), l0.data(), 64 * sizeof (float)), 0);
    EXPECT_EQ (std::memcmp (r.data(), r0.data(), 64 * sizeof (float)), 0);
    aligner.processMono (l.data(), 64);
    EXPECT_EQ (std::memcmp (l.data(), l0.data(), 64 * sizeof (float)), 0);
}

// A new exponent through update alone keeps the histories: the output goes on
// from the old filter state instead of starting from rest.
TEST (OversamplingAlignment, UpdateWithoutResetContinuesFromOldHistories)
{
    const auto input = randomSignal (256, 5);

    OversamplingAlignment aligner;
    prepare (aligner, 44100.0f, 1);
    auto first = input;
    aligner.processMono (first.data(), 128);
    aligner.setOversamplingFactor (2);
    aligner.update();
    EXPECT_EQ (aligner.getEffectiveExponent(), 2);
    EXPECT_FALSE (aligner.filterStateIsZero());
    auto continued = std::vector<float> (input.begin() + 128, input.end());
    aligner.processMono (continued.data(), 128);

    OversamplingAlignment fresh;
    prepare (fresh, 44100.0f, 2);
    auto fromRest = std::vector<float> (input.begin() + 128, input.end());
    fresh.processMono (fromRest.data(), 128);
    EXPECT_NE (continued[0], fromRest[0]);

    // After reset the same aligner does start from rest.
    aligner.reset();
    EXPECT_TRUE (aligner.filterStateIsZero());
    auto again = std::vector<float> (input.begin() + 128, input.end());
    aligner.processMono (again.data(), 128);
    EXPECT_EQ (again, fromRest);
}

//==============================================================================
TEST (OversamplingRateCap, ThresholdsAndWhoseExponentIsLowered)
{
    struct Case { float fs; int requested, capped; };
    const Case cases[] = {
        { 44100.0f, 3, 3 }, { 48000.0f, 3, 3 },
        { std::nextafter (68100.0f, 0.0f), 3, 3 }, { 68100.0f, 3, 2 }, { 96000.0f, 3, 2 }, { 96000.0f, 1, 1 },
        { std::nextafter (136200.0f, 0.0f), 3, 2 }, { 136200.0f, 3, 1 }, { 192000.0f, 2, 1 }, { 176400.0f, 0, 0 },
        { std::nextafter (272400.0f, 0.0f), 3, 1 }, { 272400.0f, 3, 0 }, { 384000.0f, 1, 0 },
    };

    for (const auto& c : cases)
    {
        TestStage<Output::clipped, IdentityBlocks> stage;
        prepare (stage, c.fs, c.requested);
        EXPECT_EQ (stage.getOversamplingExponent(), c.capped) << c.fs;
        EXPECT_EQ (stage.getActiveExponent(), c.capped) << c.fs;
        EXPECT_EQ (stage.isOversamplingOn(), c.capped != 0) << c.fs;
        EXPECT_EQ (stage.getOversampledRate(), (float) (1 << c.capped) * c.fs) << c.fs;

        OversamplingAlignment aligner;
        prepare (aligner, c.fs, c.requested);
        EXPECT_EQ (aligner.getRequestedExponent(), c.requested) << c.fs;
        EXPECT_EQ (aligner.getEffectiveExponent(), c.capped) << c.fs;
    }

    // 96 kHz with 8x requested runs at 4x.
    TestStage<Output::clipped, IdentityBlocks> stage;
    prepare (stage, 96000.0f, 3);
    EXPECT_EQ (stage.getOversampledRate(), 384000.0f);
    EXPECT_EQ (stage.getOversamplingExponent(), 2);
}

TEST (OversamplingBase2, ApplyingAFactorClearsAllHistories)
{
    TestStage<Output::clipped, IdentityBlocks> stage;
    prepare (stage, 44100.0f, 2);
    auto l = randomSignal (100, 8), r = randomSignal (100, 9);
    stage.processStereo (l.data(), r.data(), 100);
    ASSERT_FALSE (stage.filterStateIsZero());

    stage.OversamplingBase2::applyOversamplingFactor();
    EXPECT_TRUE (stage.filterStateIsZero());

    stage.processStereo (l.data(), r.data(), 100);
    stage.setOversamplingFactor (3);
    stage.OversamplingBase2::applyOversamplingFactor();
    EXPECT_TRUE (stage.filterStateIsZero());
    EXPECT_EQ (stage.getActiveExponent(), 3);
}

//==============================================================================
// With nothing between the filters the stage is the dry path: same delay,
// same phase, bit for bit. The input-plus-clipped form adds the input in float
// at 1x; above 1x it adds the up-filtered input before the down filter, so
// with nothing between the filters it gives twice the dry path.
TEST (OversampledStage, IdentityBlocksMatchTheAligner)
{
    const auto inL = randomSignal (300, 10), inR = randomSignal (300, 11);
    for (int exponent : { 0, 1, 2, 3 })
    {
        TestStage<Output::clipped, IdentityBlocks> stage;
        TestStage<Output::inputPlusClipped, IdentityBlocks> summing;
        TestStage<Output::clipped, IdentityBlocks> mono;
        OversamplingAlignment aligner;
        prepare (stage, 44100.0f, exponent);
        prepare (summing, 44100.0f, exponent);
        prepare (mono, 44100.0f, exponent);
        prepare (aligner, 44100.0f, exponent);

        auto sl = inL, sr = inR, ul = inL, ur = inR, m = inL, al = inL, ar = inR;
        // Uneven block sizes: the state carries across blocks.
        for (auto [start, n] : { std::pair { 0, 100 }, { 100, 1 }, { 101, 199 } })
        {
            stage.processStereo (sl.data() + start, sr.data() + start, n);
            summing.processStereo (ul.data() + start, ur.data() + start, n);
            mono.processMono (m.data() + start, n);
            aligner.processStereo (al.data() + start, ar.data() + start, n);
        }

        EXPECT_EQ (sl, al) << exponent;
        EXPECT_EQ (sr, ar) << exponent;
        EXPECT_EQ (m, al) << exponent;
        for (size_t i = 0; i < inL.size(); ++i)
        {
            if (exponent == 0)
            {
                ASSERT_EQ (ul[i], inL[i] + al[i]);
                ASSERT_EQ (ur[i], inR[i] + ar[i]);
            }
            else
            {
                ASSERT_NEAR (ul[i], 2.0f * al[i], 1e-6f) << exponent;
                ASSERT_NEAR (ur[i], 2.0f * ar[i], 1e-6f) << exponent;
            }
        }
    }
}

// A block with memory sees the sub-samples in time order: the stage equals
// the scheme assembled step by step from the single-step filters. For the
// input-plus-clipped form the reference spells out the arithmetic a faster
// kernel must keep bit for bit: at 1x the input sample plus the clipped one,
// in float; above 1x each up-filtered sub-sample plus its clipped sub-sample,
// in double, before the down filter.
TEST (OversampledStage, BlocksSeeSubSamplesInTimeOrder)
{
    const auto inL = randomSignal (200, 12), inR = randomSignal (200, 13);
    for (int exponent : { 0, 1, 2, 3 })
        for (const Output output : { Output::clipped, Output::inputPlusClipped })
        {
            const int factor = 1 << exponent;
            const bool summing = output == Output::inputPlusClipped;
            OversamplingBase2 reference;
            prepare (reference, 48000.0f, exponent);

            auto l = inL, r = inR, m = inL;
            if (summing)
                processWithDelayStages<Output::inputPlusClipped> (exponent, l, r, m);
            else
                processWithDelayStages<Output::clipped> (exponent, l, r, m);

            double lastL = 0.0, lastR = 0.0;
            for (size_t i = 0; i < inL.size(); ++i)
            {
                double subL[8] = {}, subR[8] = {}, upL[8] = {}, upR[8] = {};
                subL[0] = (double) inL[i] * factor;
                subR[0] = (double) inR[i] * factor;
                for (int k = 0; k < factor; ++k)
                {
                    if (reference.isOversamplingOn())
                        reference.filterUpStereo (subL[k], subR[k]);
                    upL[k] = subL[k];
                    upR[k] = subR[k];
                }
                for (int k = 0; k < factor; ++k)
                {
                    std::swap (subL[k], lastL);
                    std::swap (subR[k], lastR);
                }
                if (summing && factor > 1)
                    for (int k = 0; k < factor; ++k)
                    {
                        subL[k] = upL[k] + subL[k];
                        subR[k] = upR[k] + subR[k];
                    }
                for (int k = 0; k < factor; ++k)
                    if (reference.isOversamplingOn())
                        reference.filterDownStereo (subL[k], subR[k]);
                float expectedL = (float) subL[0], expectedR = (float) subR[0];
                if (summing && factor == 1)
                {
                    expectedL = inL[i] + expectedL;
                    expectedR = inR[i] + expectedR;
                }
                ASSERT_EQ (l[i], expectedL) << exponent << (summing ? " summing" : "") << " at " << i;
                ASSERT_EQ (r[i], expectedR) << exponent << (summing ? " summing" : "") << " at " << i;
                ASSERT_EQ (m[i], l[i]) << exponent << (summing ? " summing" : "") << " at " << i;
            }
        }
}
