// Behaviour every pedal model shares, run on each of them, and the fade
// machine, meter and dry path of the shared template, run on the OCD model.

#include "ModelTestRig.h"
#include "models/BluesBreakerOverdrive2.h"
#include "models/CJOverdrive2.h"
#include "models/LittleGreenOverdrive2.h"
#include "models/OCDOverdrive2.h"
#include "models/TS9Overdrive2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace modeltest;

template <class Model>
class EveryModel : public ::testing::Test
{
};

using ModelTypes = ::testing::Types<OCDOverdrive2, LittleGreenOverdrive2, CJOverdrive2, TS9Overdrive2, BluesBreakerOverdrive2>;
TYPED_TEST_SUITE (EveryModel, ModelTypes);

// Seconds of silence after which a model's output must have died away. The
// CJ's 1 MOhm volume potentiometer behind its 1 uF coupling capacitor holds a
// tail with a time constant of about one second.
template <class Model>
constexpr double quietSeconds = 0.5;
template <>
constexpr double quietSeconds<CJOverdrive2> = 4.5;
// The TS9's output capacitor into its volume potentiometer and the
// BluesBreaker's tone and level network: tails of about 0.1 s.
template <>
constexpr double quietSeconds<TS9Overdrive2> = 1.5;
template <>
constexpr double quietSeconds<BluesBreakerOverdrive2> = 1.5;

// Sine through the model at every rate, factor and channel layout: finite,
// bounded, and quiet input stays quiet.
TYPED_TEST (EveryModel, RunsAtEveryFactorMonoAndStereo)
{
    for (float rate : { 44100.0f, 48000.0f })
        for (int factor = 0; factor < 4; ++factor)
            for (bool stereo : { false, true })
            {
                auto model = std::make_unique<TypeParam>();
                Settings s;
                s.sampleRate = rate;
                s.oversamplingIndex = factor;
                s.drive = 1.0f;
                s.inputVolume = 1.0f;
                prepare (*model, s);

                const size_t length = (size_t) rate / 2;
                auto left = sine (110.0, 0.9, rate, length);
                auto right = sine (165.0, 0.9, rate, length);
                if (stereo)
                    runStereo (*model, left, right, s.blockSize);
                else
                    runMono (*model, left, s.blockSize);

                SCOPED_TRACE (testing::Message() << rate << " Hz, exponent " << factor << (stereo ? " stereo" : " mono"));
                EXPECT_TRUE (allFinite (left));
                EXPECT_LT (peak (left), 8.0);
                EXPECT_GT (peak (left, length / 2), 0.01) << "the chain passes signal";
                if (stereo)
                {
                    EXPECT_TRUE (allFinite (right));
                    EXPECT_GT (peak (right, length / 2), 0.01);
                }

                // Silence after the signal: the output dies away (judged over
                // the last quarter second of quietSeconds).
                const size_t quietLength = (size_t) (rate * quietSeconds<TypeParam>);
                std::vector<float> quietL (quietLength, 0.0f), quietR (quietLength, 0.0f);
                if (stereo)
                    runStereo (*model, quietL, quietR, s.blockSize);
                else
                    runMono (*model, quietL, s.blockSize);
                EXPECT_LT (peak (quietL, quietLength - length / 2), 1e-5);
            }
}

// More drive: more small-signal gain, and more odd harmonics on a moderate
// signal that passes nearly clean at drive 0 and clips at full drive. (A loud
// signal is no measure: a circuit with part of its input fed past the diodes,
// as in the BluesBreaker, clips loud input hardest at low drive.)
TYPED_TEST (EveryModel, DriveRaisesGainAndOddHarmonics)
{
    const float rate = 48000.0f;
    const double hz = 187.5; // 256 samples per period
    const size_t length = 48000;
    const size_t start = length - 90 * 256; // whole periods, after the settling
    const double moderate = 0.02;
    double lastGain = 0.0, firstOddRatio = -1.0, lastOddRatio = -1.0;

    for (float drive : { 0.0f, 0.5f, 1.0f })
    {
        Settings s;
        s.sampleRate = rate;
        s.drive = drive;
        s.oversamplingIndex = 2;

        TypeParam quiet;
        prepare (quiet, s);
        auto small = sine (hz, 0.001, rate, length);
        runMono (quiet, small, s.blockSize);
        const double gain = amplitudeAt (small, start, length, hz, rate) / 0.001;

        TypeParam loud;
        prepare (loud, s);
        auto big = sine (hz, moderate, rate, length);
        runMono (loud, big, s.blockSize);
        const double fundamental = amplitudeAt (big, start, length, hz, rate);
        const double odd = amplitudeAt (big, start, length, 3 * hz, rate) + amplitudeAt (big, start, length, 5 * hz, rate);
        const double oddRatio = odd / fundamental;

        SCOPED_TRACE (testing::Message() << "drive " << drive << ": gain " << gain << ", odd/fundamental " << oddRatio);
        EXPECT_GT (gain, lastGain);
        EXPECT_GE (oddRatio, lastOddRatio - 1e-4);
        lastGain = gain;
        lastOddRatio = oddRatio;
        if (firstOddRatio < 0.0)
            firstOddRatio = oddRatio;
    }
    EXPECT_LT (firstOddRatio, 0.01) << "nearly clean at drive 0";
    EXPECT_GT (lastOddRatio, 0.05) << "full drive clips audibly";
}

// With "Level" 0 the chain is silent, so the output is (1 - DryWet) times the
// dry input delayed exactly like the oversampled path.
TYPED_TEST (EveryModel, LevelZeroLeavesOnlyTheAlignedDryShare)
{
    for (int factor : { 0, 1, 3 })
        for (float mix : { 0.0f, 0.25f })
        {
            Settings s;
            s.level = 0.0f;
            s.dryWet = 1.0f - mix;
            s.oversamplingIndex = factor;
            TypeParam model;
            prepare (model, s);

            OversamplingAlignment aligner;
            aligner.setSampleRate (s.sampleRate);
            aligner.setOversamplingFactor (factor);
            aligner.init();
            aligner.reset();
            aligner.update();

            const size_t length = 16384;
            auto left = sine (440.0, 0.5, s.sampleRate, length);
            auto right = sine (330.0, 0.5, s.sampleRate, length);
            auto dryL = left, dryR = right;
            runStereo (model, left, right, s.blockSize);
            for (size_t start = 0; start < length; start += 256)
                aligner.processStereo (dryL.data() + start, dryR.data() + start, 256);

            // The level ramp has settled after the first ramp length.
            for (size_t i = 8192; i < length; ++i)
            {
                ASSERT_NEAR (left[i], mix * dryL[i], 1e-6f) << "factor " << factor << " mix " << mix << " at " << i;
                ASSERT_NEAR (right[i], mix * dryR[i], 1e-6f);
            }
        }
}

//==============================================================================
// The shared template, on the OCD model.

namespace
{
    Settings ocdDefaults (float rate = 44100.0f)
    {
        Settings s;
        s.sampleRate = rate;
        return s;
    }

    // Runs one block of a constant signal and returns its output.
    std::vector<float> block (OCDOverdrive2& model, int n, float value = 0.25f)
    {
        std::vector<float> l ((size_t) n, value), r ((size_t) n, value);
        model.processStereo (l.data(), r.data(), n);
        return l;
    }
}

TEST (PedalModel, ParameterTableAndOversamplingIndex)
{
    OCDOverdrive2 model;
    EXPECT_STREQ (model.getName(), "OCDOverdrive");
    EXPECT_EQ (model.getNumParameters(), 7);
    const char* names[] = { "OnBypass", "InputVolume", "Overdrive", "Tone", "Level", "DryWet", "Oversampling" };
    const float defaults[] = { 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, 1.0f, 0.0f };
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_STREQ (model.getParameterName (i), names[i]);
        EXPECT_EQ (model.getParameterDefault (i), defaults[i]);
        EXPECT_EQ (model.getParameter (i), defaults[i]);
    }
    EXPECT_STREQ (model.getParameterName (7), "");
    EXPECT_EQ (model.getParameterDefault (-1), 0.0f);

    struct Case { float value; int index; };
    const Case cases[] = { { 0.0f, 0 }, { 1.0f / 3.0f, 1 }, { 2.0f / 3.0f, 2 }, { 1.0f, 3 }, { 0.5f, 2 },
                           { 0.16f, 0 }, { -4.0f, 0 }, { 7.0f, 3 }, { std::nanf (""), 0 } };
    for (const auto& c : cases)
    {
        model.setParameter (6, c.value);
        EXPECT_EQ (model.getOversamplingIndex(), c.index) << c.value;
    }
}

TEST (PedalModel, OnOffFadeLengths)
{
    struct Case { float rate; int length; };
    for (const auto c : { Case { 44100.0f, 198 }, Case { 48000.0f, 215 } })
    {
        OCDOverdrive2 model;
        prepare (model, ocdDefaults (c.rate));
        EXPECT_EQ (model.getModelFadeLength(), (int) (c.rate * 0.09f));
        EXPECT_EQ (model.getFadeState(), OCDOverdrive2::active);

        model.setParameter (0, 0.0f);
        model.parameterChanged (0);
        EXPECT_EQ (model.getFadeState(), OCDOverdrive2::fadeToBypass);
        EXPECT_EQ (model.getModelFadeLength(), c.length) << c.rate;

        // The fade ends within its length (plus the sample that finds the end),
        // and the output is then the untouched input.
        block (model, c.length - 2);
        EXPECT_EQ (model.getFadeState(), OCDOverdrive2::fadeToBypass);
        block (model, 4);
        EXPECT_EQ (model.getFadeState(), OCDOverdrive2::bypassed);
        const auto out = block (model, 64, 0.3f);
        for (float v : out)
            EXPECT_EQ (v, 0.3f);

        // Back on: fades from the input to the chain.
        model.setParameter (0, 1.0f);
        model.parameterChanged (0);
        EXPECT_EQ (model.getFadeState(), OCDOverdrive2::fadeToEffect);
        EXPECT_EQ (model.getWetGain(), 0.0f);
        block (model, c.length + 2);
        EXPECT_EQ (model.getFadeState(), OCDOverdrive2::active);
    }
}

// The oversampling timer counts the audio the model processes: at 44.1 kHz
// one 100 ms period is 4410 samples, whatever the wall clock does.
constexpr int timerPeriod44k = 4410;

// The whole sequence of an oversampling change while on: a linear fade to
// silence over fs / 4 samples, silence until the first timer tick after
// silence was reached, the new factor applied at that tick (wet and dry paths
// together), and a fade back in.
TEST (PedalModel, OversamplingChangeFadesOutAppliesAndFadesIn)
{
    OCDOverdrive2 model;
    prepare (model, ocdDefaults());
    block (model, 4096);

    model.setParameter (6, 1.0f);
    model.parameterChanged (6);
    EXPECT_EQ (model.getFadeState(), OCDOverdrive2::fadeOutToSilence);
    EXPECT_EQ (model.getModelFadeLength(), 11025);
    EXPECT_TRUE (model.isOversamplingChangePending());

    // Still the old factor while fading out; the ticks at 4410 and 8820
    // samples find the chain still sounding.
    float previousWet = model.getWetGain();
    for (int i = 0; i < 43; ++i)
    {
        block (model, 256);
        EXPECT_LE (model.getWetGain(), previousWet);
        previousWet = model.getWetGain();
    }
    EXPECT_EQ (model.getChain().diodeStage.getActiveExponent(), 0);
    EXPECT_EQ (model.getFadeState(), OCDOverdrive2::fadeOutToSilence) << "11008 of 11025 samples";
    block (model, 64);
    EXPECT_EQ (model.getFadeState(), OCDOverdrive2::silent);

    // Silent up to the third tick, at 13230 samples.
    int processed = 11072;
    while (processed + 256 < 3 * timerPeriod44k)
    {
        for (float v : block (model, 256))
            EXPECT_EQ (v, 0.0f);
        processed += 256;
    }
    EXPECT_TRUE (model.isOversamplingChangePending());
    EXPECT_EQ (model.getChain().diodeStage.getActiveExponent(), 0);

    block (model, 256);
    EXPECT_FALSE (model.isOversamplingChangePending());
    EXPECT_EQ (model.getChain().diodeStage.getActiveExponent(), 3);
    EXPECT_EQ (model.getDryAlignment().getEffectiveExponent(), 3);
    EXPECT_EQ (model.getFadeState(), OCDOverdrive2::fadeInFromSilence);

    for (int i = 0; i < 44; ++i)
        block (model, 256);
    EXPECT_EQ (model.getFadeState(), OCDOverdrive2::active);
    EXPECT_EQ (model.getWetGain(), 1.0f);
}

// A second change while fading out or silent keeps the output where it is:
// no jump back to full level, and the newest factor is the one applied.
TEST (PedalModel, SecondOversamplingChangeNeverJumpsBackUp)
{
    OCDOverdrive2 model;
    prepare (model, ocdDefaults());
    model.setParameter (6, 1.0f / 3.0f);
    model.parameterChanged (6);
    for (int i = 0; i < 20; ++i)
        block (model, 256);
    const float wetHalfWay = model.getWetGain();
    ASSERT_GT (wetHalfWay, 0.4f);
    ASSERT_LT (wetHalfWay, 0.6f);

    model.setParameter (6, 2.0f / 3.0f);
    model.parameterChanged (6);
    EXPECT_EQ (model.getWetGain(), wetHalfWay);
    EXPECT_EQ (model.getFadeState(), OCDOverdrive2::fadeOutToSilence);

    for (int i = 0; i < 30; ++i)
        block (model, 256);
    EXPECT_EQ (model.getFadeState(), OCDOverdrive2::silent);

    // A third change while silent: stays silent, and the timer's period
    // starts again from this change.
    model.setParameter (6, 1.0f);
    model.parameterChanged (6);
    EXPECT_EQ (model.getFadeState(), OCDOverdrive2::silent);
    for (int processed = 0; processed + 256 < timerPeriod44k; processed += 256)
        block (model, 256);
    EXPECT_EQ (model.getFadeState(), OCDOverdrive2::silent);
    block (model, 256);
    EXPECT_EQ (model.getFadeState(), OCDOverdrive2::fadeInFromSilence);
    EXPECT_EQ (model.getChain().diodeStage.getActiveExponent(), 3);

    // A change while fading back in fades out from where the gain stands.
    for (int i = 0; i < 10; ++i)
        block (model, 256);
    const float wetRising = model.getWetGain();
    model.setParameter (6, 0.0f);
    model.parameterChanged (6);
    EXPECT_EQ (model.getFadeState(), OCDOverdrive2::fadeOutToSilence);
    EXPECT_EQ (model.getWetGain(), wetRising);
    EXPECT_FLOAT_EQ (model.getDryGain(), 1.0f - wetRising);
}

TEST (PedalModel, OversamplingChangeWhileOffAppliesAtTheFirstTickWithoutFade)
{
    OCDOverdrive2 model;
    auto s = ocdDefaults();
    s.on = false;
    prepare (model, s);
    EXPECT_EQ (model.getFadeState(), OCDOverdrive2::bypassed);

    model.setParameter (6, 2.0f / 3.0f);
    model.parameterChanged (6);
    EXPECT_EQ (model.getFadeState(), OCDOverdrive2::bypassed);
    for (float v : block (model, timerPeriod44k - 1, 0.5f))
        EXPECT_EQ (v, 0.5f);
    EXPECT_EQ (model.getChain().diodeStage.getActiveExponent(), 0);

    block (model, 1);
    EXPECT_EQ (model.getChain().diodeStage.getActiveExponent(), 2);
    EXPECT_EQ (model.getFadeState(), OCDOverdrive2::bypassed);
    EXPECT_FALSE (model.isOversamplingChangePending());
}

TEST (PedalModel, PrepareDuringAFadeSettlesAtOnce)
{
    OCDOverdrive2 model;
    prepare (model, ocdDefaults());
    model.setParameter (6, 1.0f);
    model.parameterChanged (6);
    block (model, 2048);
    ASSERT_EQ (model.getFadeState(), OCDOverdrive2::fadeOutToSilence);

    model.prepareToProcess();
    EXPECT_EQ (model.getFadeState(), OCDOverdrive2::active);
    EXPECT_EQ (model.getWetGain(), 1.0f);
    EXPECT_EQ (model.getChain().diodeStage.getActiveExponent(), 3);
    EXPECT_EQ (model.getModelFadeLength(), 3969);
    EXPECT_FALSE (model.isOversamplingChangePending());

    for (int i = 0; i < 8; ++i)
        block (model, 2048);
    EXPECT_EQ (model.getFadeState(), OCDOverdrive2::active);
}

TEST (PedalModel, MeterAndClipLight)
{
    OCDOverdrive2 model;
    prepare (model, ocdDefaults());
    EXPECT_EQ (model.getPeakDecay(), 0.99988663f);
    EXPECT_FLOAT_EQ (model.getClipHoldStep(), 256.0f / 220500.0f);

    // One full-scale sample lights the clip light.
    std::vector<float> l (256, 0.0f), r (256, 0.0f);
    l[10] = 1.0f;
    model.processStereo (l.data(), r.data(), 256);
    EXPECT_EQ (model.getClipLevel(), 1.0f);
    EXPECT_GT (model.getMeterLevel(), 0.97f);

    // It stays lit for 1 / clipHoldStep blocks (861.3: 862 blocks in all).
    int litBlocks = 1;
    for (int i = 0; i < 2000 && model.getClipLevel() == 1.0f; ++i, ++litBlocks)
        block (model, 256, 0.0f);
    EXPECT_EQ (litBlocks - 1, 862);

    // The meter decays to exactly zero, never into a denormal.
    EXPECT_EQ (model.getMeterLevel(), 0.0f);

    // A hold step of 0 when no block size was given: once lit, always lit.
    OCDOverdrive2 noBlocks;
    auto s = ocdDefaults();
    s.blockSize = 0;
    prepare (noBlocks, s);
    EXPECT_EQ (noBlocks.getClipHoldStep(), 0.0f);

    OCDOverdrive2 hugeBlocks;
    s.blockSize = 50000;
    prepare (hugeBlocks, s);
    EXPECT_EQ (hugeBlocks.getClipHoldStep(), 1.0f / (44100.0f * 5.0f));
}

TEST (PedalModel, MeterFloorAndHold)
{
    OCDOverdrive2 model;
    prepare (model, ocdDefaults());
    // 0.5 falls below the floor after about 17 time constants of 0.2 s.
    std::vector<float> l (64 * 2756, 0.0f), r (64 * 2756, 0.0f);
    l[0] = 0.5f;
    float lastNonZero = 0.0f;
    for (size_t start = 0; start < l.size(); start += 64)
    {
        model.processStereo (l.data() + start, r.data() + start, 64);
        if (model.getMeterLevel() > 0.0f)
            lastNonZero = model.getMeterLevel();
    }
    EXPECT_EQ (model.getMeterLevel(), 0.0f);
    EXPECT_GE (lastNonZero, 2e-8f) << "values below the floor become exactly zero";
    EXPECT_EQ (model.getClipLevel(), 0.0f) << "half scale never lights the clip light";

    // Bypassed: meter and light keep their last values.
    model.setParameter (0, 0.0f);
    model.prepareToProcess();
    block (model, 256, 1.0f);
    EXPECT_EQ (model.getMeterLevel(), 0.0f);
}

// DryWet 0: the input as it arrived, delayed exactly as the aligner alone
// delays it (at 4x, where the delay is a few samples).
TEST (PedalModel, DryWetZeroIsTheAlignedInput)
{
    auto s = ocdDefaults (48000.0f);
    s.dryWet = 0.0f;
    s.oversamplingIndex = 2;
    s.drive = 1.0f;
    OCDOverdrive2 model;
    prepare (model, s);

    OversamplingAlignment aligner;
    aligner.setSampleRate (48000.0f);
    aligner.setOversamplingFactor (2);
    aligner.init();
    aligner.reset();
    aligner.update();

    auto left = sine (1000.0, 0.7, 48000.0f, 4096);
    std::vector<float> right (left.size(), 0.0f);
    auto expectedL = left, expectedR = right;
    runStereo (model, left, right, 256);
    aligner.processStereo (expectedL.data(), expectedR.data(), (int) expectedL.size());
    EXPECT_EQ (left, expectedL);
    EXPECT_EQ (right, expectedR);
}

// A block longer than the prepared size is processed whole, in pieces of the
// prepared size, without growing anything.
TEST (PedalModel, LongBlocksAreProcessedWholeInPieces)
{
    auto s = ocdDefaults();
    s.blockSize = 100;
    OCDOverdrive2 a, b;
    prepare (a, s);
    prepare (b, s);

    auto inL = sine (220.0, 0.8, 44100.0f, 3000);
    auto inR = sine (330.0, 0.8, 44100.0f, 3000);
    auto aL = inL, aR = inR, bL = inL, bR = inR;
    a.processStereo (aL.data(), aR.data(), 3000);
    runStereo (b, bL, bR, 100);
    EXPECT_EQ (a.getBlockSize(), 100);
    EXPECT_EQ (aL, bL);
    EXPECT_EQ (aR, bR);
}
