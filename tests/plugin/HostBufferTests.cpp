// What hosts hand the processor besides ordinary audio: samples that are not
// numbers (an upstream plug-in's glitch) and buffers with fewer channels than
// the bus layout. Ordinary input keeps its exact output bits.

#include "ProcessorRig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

using Processor = TorvaneXR7114AudioProcessor;

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 256;

    // A two-tone guitar-like signal that drives every pedal into clipping.
    juce::AudioBuffer<float> twoTones (int length)
    {
        juce::AudioBuffer<float> b (2, length);
        for (int i = 0; i < length; ++i)
        {
            const double t = i / rate;
            const float s = (float) (0.45 * std::sin (2.0 * 3.141592653589793 * 196.0 * t)
                                     + 0.25 * std::sin (2.0 * 3.141592653589793 * 293.7 * t));
            b.setSample (0, i, s);
            b.setSample (1, i, -0.8f * s);
        }
        return b;
    }

    juce::AudioBuffer<float> render (int type, int factor, const juce::AudioBuffer<float>& input)
    {
        ProcessorRig rig;
        rig.setChoice (Processor::overdriveTypeIndex, type);
        rig.setChoice (Processor::oversamplingIndex, factor);
        rig.set (Processor::overdriveIndex, 0.8f);
        rig.prepare (rate, blockSize);
        return rig.runInBlocks (input, blockSize);
    }

    // FNV-1a over the bits of every sample.
    uint64_t bitsHash (const juce::AudioBuffer<float>& b)
    {
        uint64_t h = 1469598103934665603ull;
        for (int c = 0; c < b.getNumChannels(); ++c)
            for (int i = 0; i < b.getNumSamples(); ++i)
            {
                uint32_t bits;
                const float v = b.getSample (c, i);
                std::memcpy (&bits, &v, sizeof bits);
                for (int k = 0; k < 4; ++k)
                    h = (h ^ ((bits >> (8 * k)) & 0xffu)) * 1099511628211ull;
            }
        return h;
    }
}

// Finite input gives exactly the output bits it gave before non-finite
// samples were screened out: every pedal at 1x and 8x.
TEST (HostBuffers, FiniteInputKeepsItsOutputBits)
{
    const uint64_t pinned[Processor::numModels][2] = {
        { 12003744996416334977ull, 5216849507597849833ull },
        { 15963083824914698811ull, 857784756144632610ull },
        { 4791752910447753119ull, 5726094562548637112ull },
        { 13467321343511163306ull, 9070528463468764544ull },
        { 6303432856226243450ull, 13470851542993960839ull },
    };

    const auto input = twoTones (24000);
    for (int type = 0; type < Processor::numModels; ++type)
        for (int f = 0; f < 2; ++f)
            EXPECT_EQ (bitsHash (render (type, f * 3, input)), pinned[type][f])
                << "type " << type << " factor index " << f * 3;
}

// One sample that is not a number (NaN, +inf or -inf) counts as silence: it
// reaches no filter, history or meter, so the output stays finite and is the
// output of the same input with that sample at zero. Every pedal and factor.
TEST (HostBuffers, NonFiniteInputSamplesCountAsSilence)
{
    const float badValues[] = { std::numeric_limits<float>::quiet_NaN(),
                                std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity() };
    const int badAt = 4800;
    auto input = twoTones (60000);
    input.setSample (0, badAt, 0.0f);

    for (int type = 0; type < Processor::numModels; ++type)
        for (int factor = 0; factor < 4; ++factor)
        {
            const auto reference = render (type, factor, input);
            for (float bad : badValues)
            {
                SCOPED_TRACE ("type " + juce::String (type) + ", factor index " + juce::String (factor)
                              + ", bad sample " + juce::String (bad));
                auto hostile = input;
                hostile.setSample (0, badAt, bad);
                const auto out = render (type, factor, hostile);
                ASSERT_TRUE (allFinite (out));

                float difference = 0.0f;
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < out.getNumSamples(); ++i)
                        difference = std::max (difference, std::abs (out.getSample (c, i) - reference.getSample (c, i)));
                EXPECT_EQ (difference, 0.0f);
            }
        }
}

// A buffer with fewer channels than the layout (a mono buffer into the stereo
// layout): every path of the callback touches only the channels it has,
// while suspended, after an unusable prepare, and in ordinary processing.
TEST (HostBuffers, ShortBuffersAreTouchedOnlyWhereTheyHaveChannels)
{
    auto monoBlock = [] { juce::AudioBuffer<float> b (1, 128); for (int i = 0; i < 128; ++i) b.setSample (0, i, 0.5f); return b; };
    juce::MidiBuffer midi;

    ProcessorRig suspended;
    suspended.prepare (rate, 128);
    suspended->suspendProcessing (true);
    auto buffer = monoBlock();
    suspended->processBlock (buffer, midi);
    EXPECT_EQ (buffer.getMagnitude (0, 0, 128), 0.0f);

    ProcessorRig unusable;
    unusable.prepare (0.0, 128);
    buffer = monoBlock();
    unusable->processBlock (buffer, midi);
    EXPECT_EQ (buffer.getMagnitude (0, 0, 128), 0.0f);

    ProcessorRig playing;
    playing.prepare (rate, 128);
    for (int block = 0; block < 4; ++block)
    {
        buffer = monoBlock();
        playing->processBlock (buffer, midi);
        ASSERT_TRUE (allFinite (buffer));
    }
}
