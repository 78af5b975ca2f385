// The processor at the high host rates: 88.2, 96 and 192 kHz, every pedal
// type at every oversampling choice, and a re-prepare at another rate.

#include "ProcessorRig.h"

#include "FadeLength.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using Processor = TorvaneXR7114AudioProcessor;

namespace
{
    // Plucked notes on the low strings, E2 to G3, one every 0.1 s: eight
    // decaying harmonics each, peaks of about 0.5 (left) and 0.4 (right), and
    // no step anywhere in the signal itself.
    juce::AudioBuffer<float> guitarPhrase (double rate, double seconds)
    {
        const int length = (int) (rate * seconds);
        juce::AudioBuffer<float> b (2, length);
        const double notes[] = { 82.41, 110.0, 146.83, 196.0 };
        const double noteLength = 0.1;
        for (int i = 0; i < length; ++i)
        {
            const double t = i / rate;
            const int note = (int) (t / noteLength);
            const double u = t - note * noteLength;
            double v = 0.0;
            for (int h = 1; h <= 8; ++h)
                v += (0.5 / h) * std::sin (2.0 * 3.141592653589793 * h * notes[note % 4] * u) * std::exp (-u * (3.0 + 2.0 * h));
            v *= std::min (1.0, u * 2000.0); // a 0.5 ms pick attack
            const double release = noteLength - u;  // and a 10 ms damping before the next
            if (release < 0.01)
                v *= 0.5 - 0.5 * std::cos (3.141592653589793 * release / 0.01);
            b.setSample (0, i, (float) (0.6 * v));
            b.setSample (1, i, (float) (0.5 * v));
        }
        return b;
    }

    // The largest change from one sample to the next, on any channel.
    float largestStep (const juce::AudioBuffer<float>& b)
    {
        float step = 0.0f;
        for (int c = 0; c < b.getNumChannels(); ++c)
            for (int i = 1; i < b.getNumSamples(); ++i)
                step = std::max (step, std::abs (b.getSample (c, i) - b.getSample (c, i - 1)));
        return step;
    }

    template <class Model>
    std::pair<int, int> exponentsOf (PedalModelBase& model)
    {
        auto& m = dynamic_cast<Model&> (model);
        return { m.getChain().clippingStage().getActiveExponent(), m.getDryAlignment().getEffectiveExponent() };
    }

    // The exponent the clipping stage runs at and the one the dry path is
    // aligned with.
    std::pair<int, int> exponentsOf (Processor& p, int type)
    {
        auto& model = p.getModel (type);
        switch (type)
        {
            case Processor::bluesBreakerIndex: return exponentsOf<BluesBreakerOverdrive2> (model);
            case Processor::cjIndex:           return exponentsOf<CJOverdrive2> (model);
            case Processor::littleGreenIndex:  return exponentsOf<LittleGreenOverdrive2> (model);
            case Processor::ocdIndex:          return exponentsOf<OCDOverdrive2> (model);
            default:                           return exponentsOf<TS9Overdrive2> (model);
        }
    }

    juce::AudioBuffer<float> renderFresh (double rate, int type, int factor, const juce::AudioBuffer<float>& input, int blockSize = 512)
    {
        ProcessorRig rig;
        rig.setChoice (Processor::overdriveTypeIndex, type);
        rig.setChoice (Processor::oversamplingIndex, factor);
        rig.prepare (rate, blockSize);
        return rig.runInBlocks (input, blockSize);
    }

    struct HighRate
    {
        double rate;
        int fadeLength;   // samples of every processor fade at this rate
        int maxExponent;  // 4x from 68100 Hz, 2x from 136200 Hz
    };

    const HighRate highRates[] = { { 88200.0, 4096, 2 }, { 96000.0, 4096, 2 }, { 192000.0, 8192, 1 } };
}

// Every type at every choice of factor, prepared at the high rate with the
// choice already made: the factor is capped, the fades have the rate's length,
// the output is finite and within 1 dB of the same setting at 48 kHz
// (measured: within 0.13 dB). Then one processor plays on while the type runs
// through all five and the pedal goes off and on again, each change after the
// last fade has ended: no sample step larger than the largest in the dry
// input or in any type's own output.
TEST (ProcessorAtHighRates, EveryTypeAndFactorRendersCleanlyAndSwitchesWithoutClicks)
{
    const double seconds = 0.4, skip = 0.05;
    double referenceDb[Processor::numModels][4];
    {
        const auto input = guitarPhrase (48000.0, seconds);
        for (int type = 0; type < Processor::numModels; ++type)
            for (int factor = 0; factor < 4; ++factor)
                referenceDb[type][factor] = 20.0 * std::log10 (rmsFrom (renderFresh (48000.0, type, factor, input), (int) (48000.0 * skip)));
    }

    for (const auto& c : highRates)
        for (int factor = 0; factor < 4; ++factor)
        {
            const auto where = juce::String (c.rate) + " Hz, choice " + juce::String (factor);
            const int expectedExponent = std::min (factor, c.maxExponent);
            const auto input = guitarPhrase (c.rate, seconds);
            float boundStep = largestStep (input);

            for (int type = 0; type < Processor::numModels; ++type)
            {
                ProcessorRig rig;
                rig.setChoice (Processor::overdriveTypeIndex, type);
                rig.setChoice (Processor::oversamplingIndex, factor);
                rig.prepare (c.rate, 512);
                EXPECT_EQ (rig->getFadeLength(), c.fadeLength) << where;
                EXPECT_EQ (rig->getFadeLength(), fadeLengthForSampleRate (c.rate)) << where;
                for (int m = 0; m < Processor::numModels; ++m)
                {
                    const auto [stage, aligner] = exponentsOf (*rig.processor, m);
                    EXPECT_EQ (stage, expectedExponent) << where << ", model " << m;
                    EXPECT_EQ (aligner, expectedExponent) << where << ", model " << m;
                }

                const auto out = rig.runInBlocks (input, 512);
                ASSERT_TRUE (allFinite (out)) << where << ", type " << type;
                const double db = 20.0 * std::log10 (rmsFrom (out, (int) (c.rate * skip)));
                EXPECT_NEAR (db, referenceDb[type][factor], 1.0) << where << ", type " << type;
                boundStep = std::max (boundStep, largestStep (out));
            }

            // Changes every 0.15 s, longer than any fade (8192 samples at
            // 192 kHz are 43 ms).
            ProcessorRig rig;
            rig.setChoice (Processor::oversamplingIndex, factor);
            rig.prepare (c.rate, 512);
            auto out = guitarPhrase (c.rate, 1.3);
            const int blocksPerChange = (int) (0.15 * c.rate) / 512;
            int block = 0;
            auto playChange = [&]
            {
                for (int i = 0; i < blocksPerChange && (block + 1) * 512 <= out.getNumSamples(); ++i, ++block)
                {
                    juce::AudioBuffer<float> view (out.getArrayOfWritePointers(), 2, block * 512, 512);
                    rig.run (view);
                }
            };
            playChange();
            for (int type : { Processor::cjIndex, Processor::littleGreenIndex, Processor::ocdIndex, Processor::ts9Index })
            {
                rig.setChoice (Processor::overdriveTypeIndex, type);
                playChange();
                EXPECT_EQ (rig->getCurrentModelIndex(), type) << where;
            }
            rig.set (Processor::onBypassIndex, 0.0f);
            playChange();
            EXPECT_EQ (rig->getBypassGain(), 0.0f) << where;
            rig.set (Processor::onBypassIndex, 1.0f);
            playChange();
            EXPECT_EQ (rig->getBypassGain(), 1.0f) << where;
            rig.setChoice (Processor::overdriveTypeIndex, Processor::bluesBreakerIndex);
            playChange();
            EXPECT_FALSE (rig->isModelSwitchPending()) << where;

            ASSERT_EQ (block, 8 * blocksPerChange) << where << ": the phrase is long enough";
            juce::AudioBuffer<float> played (out.getArrayOfWritePointers(), 2, 0, block * 512);
            ASSERT_TRUE (allFinite (played)) << where;
            EXPECT_LE (largestStep (played), boundStep) << where;
        }
}

namespace
{
    // A processor prepared at 44.1 kHz and played, then prepared again at
    // 96 kHz, then at 48 kHz, each time with another block size, against a
    // fresh processor prepared at that rate: the same output, bit for bit.
    // "8 x" runs at 4x at 96 kHz and at 8x again at 48 kHz.
    void expectRePrepareMatchesFresh (int type)
    {
        auto configure = [type] (ProcessorRig& rig)
        {
            rig.setChoice (Processor::overdriveTypeIndex, type);
            rig.setChoice (Processor::oversamplingIndex, 3);
            rig.set (Processor::overdriveIndex, 0.7f);
            rig.set (Processor::toneIndex, 0.3f);
            rig.set (Processor::levelIndex, 0.6f);
        };

        ProcessorRig rig;
        configure (rig);
        rig.prepare (44100.0, 256);
        rig.runInBlocks (guitarPhrase (44100.0, 0.3), 256);

        struct Step { double rate; int blockSize; int exponent; };
        for (const auto s : { Step { 96000.0, 1024, 2 }, Step { 48000.0, 480, 3 } })
        {
            rig.prepare (s.rate, s.blockSize);
            ProcessorRig fresh;
            configure (fresh);
            fresh.prepare (s.rate, s.blockSize);
            EXPECT_EQ (exponentsOf (*rig.processor, type).first, s.exponent) << s.rate;
            EXPECT_EQ (rig->getFadeLength(), fresh->getFadeLength()) << s.rate;

            const auto input = guitarPhrase (s.rate, 0.5);
            const auto a = rig.runInBlocks (input, s.blockSize);
            const auto b = fresh.runInBlocks (input, s.blockSize);
            int differing = 0;
            float largest = 0.0f;
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < input.getNumSamples(); ++i)
                    if (a.getSample (c, i) != b.getSample (c, i))
                    {
                        ++differing;
                        largest = std::max (largest, std::abs (a.getSample (c, i) - b.getSample (c, i)));
                    }
            EXPECT_EQ (differing, 0) << "type " << type << " at " << s.rate << " Hz, largest difference " << largest;
        }
    }
}

TEST (ProcessorAtHighRates, RePrepareAtAnotherRateMatchesAFreshProcessor)
{
    for (int type : { Processor::bluesBreakerIndex, Processor::ocdIndex })
        expectRePrepareMatchesFresh (type);
}

// The TS9 tone stage and the gain filters inside the Pro, Mad and Boutique
// clipping stages take their first coefficients after a restart at once, like
// every other filter: had they ramped from those of the old rate, Pro would
// differ from a fresh processor by up to 0.14 for half a second, and Mad and
// Boutique by a few 1e-6 in every sample from then on.
TEST (ProcessorAtHighRates, RePrepareAtAnotherRateMatchesAFreshProcessorForTheRampedFilters)
{
    for (int type : { Processor::cjIndex, Processor::littleGreenIndex, Processor::ts9Index })
        expectRePrepareMatchesFresh (type);
}
