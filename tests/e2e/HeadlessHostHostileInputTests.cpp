// Inputs made to break a WAV reader, each cut down from what fuzzing the
// host found: format fields that make a reader divide by zero or overflow,
// metadata whose parsing recurses, loops or fills the memory, a second data
// chunk, sizes near the limits of their fields; a long input, and a run out
// of memory. Each run is held to a memory and CPU limit; each input is
// rendered with the samples it holds or refused with a message, and a run
// that does not complete leaves nothing in the output folder.

#include "WaveForms.h"

#include <filesystem>
#include <limits>
#include <string>

namespace
{
    using namespace e2e;

    // A reader caught in a loop ends at the CPU limit, as a failure.
    const juce::String limits = "ulimit -v 1048576; ulimit -t 10";

    // The names in a folder, hidden ones included.
    juce::StringArray namesIn (const juce::File& folder)
    {
        juce::StringArray names;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator (folder.getFullPathName().toStdString(), error))
            names.add (entry.path().filename().string());
        return names;
    }

    juce::MemoryBlock repeated (const std::string& piece, int times)
    {
        juce::MemoryOutputStream out;
        for (int i = 0; i < times; ++i)
            out.write (piece.data(), piece.size());
        return out.getMemoryBlock();
    }

    // A format chunk with every field given: tag, channels, rate, byte rate,
    // block align, bits.
    juce::MemoryBlock rawFormat (int tag, int channels, uint32_t rate, uint32_t byteRate, int blockAlign, int bits)
    {
        juce::MemoryOutputStream out;
        out.writeShort ((short) tag);
        out.writeShort ((short) channels);
        out.writeInt ((int) rate);
        out.writeInt ((int) byteRate);
        out.writeShort ((short) blockAlign);
        out.writeShort ((short) bits);
        return out.getMemoryBlock();
    }

    TEST (HeadlessHostHostileInput, EachIsRenderedWithTheSamplesItHoldsOrRefusedAndLeavesNothing)
    {
        TempFolder temp;
        const auto path = [&] (const char* name) { return (temp / name).getFullPathName(); };
        const auto stereo16 = samples (2, 1201, 16);
        const auto first = samples (2, 480, 16);
        const auto fmt = pcm (2, 16);

        // A LIST/adtl of labels whose size field says 0xFFFFFFFF: a reader
        // that trusts it reads the rest of the file into each label's text.
        juce::MemoryOutputStream labels;
        labels << text ("adtl", 4) << repeated ("labl\xff\xff\xff\xff", 10000) << repeated ("x", 40000);

        struct Case
        {
            Input input;
            const Samples* expected; // rendered with these samples, or
            juce::String message;    // refused with this message
        };
        const Case cases[] = {
            // 44 bytes: more than 64 bits a sample, a rate of 0xFFFFFFFF and a
            // byte rate of 0x80000000 (INT_MIN / -1 in JUCE's reader).
            { { "wide-bits.wav", WaveForm().chunk ("fmt ", rawFormat (1, 1, 0xffffffffu, 0x80000000u, 2, 72)).chunk ("data", {}).done() },
              nullptr, "cannot read " + path ("wide-bits.wav") + ": an encoding the host does not read" },
            // An odd-sized LIST/adtl last, its pad byte left out: the reader
            // walking its sub-chunks never reaches the end it computes.
            { { "unpadded-adtl.wav", WaveForm().chunk ("fmt ", fmt).chunk ("data", stereo16.bytes).chunk ("LIST", text ("adtlx", 5), {}, false).done() },
              &stereo16, {} },
            // 40,000 nested elements before the audio (a recursive parser's
            // stack), and 10,000 labels after it, each claiming the rest of
            // the file (a reader that keeps them runs out of memory).
            { { "nested-ixml.wav", WaveForm().chunk ("fmt ", fmt).chunk ("iXML", repeated ("<a>", 40000)).chunk ("data", stereo16.bytes).done() },
              &stereo16, {} },
            { { "label-flood.wav", WaveForm().chunk ("fmt ", fmt).chunk ("data", stereo16.bytes).chunk ("LIST", labels.getMemoryBlock()).done() },
              &stereo16, {} },
            // Two data chunks: the first is the audio (JUCE's reader takes the last).
            { { "two-data.wav", WaveForm().chunk ("fmt ", fmt).chunk ("data", first.bytes).chunk ("data", samples (2, 1, 16).bytes).done() },
              &first, {} },
            // An RF64 data size near INT64_MAX, and an extensible channel mask
            // with only its top bit set (SPEAKER_ALL).
            { { "rf64-near-max.wav", WaveForm ("RF64").chunk ("ds64", ds64 (1 << 20, std::numeric_limits<juce::int64>::max() - 1))
                                        .chunk ("fmt ", fmt).chunk ("data", stereo16.bytes, 0xffffffffu).done (0xffffffffu) },
              nullptr, path ("rf64-near-max.wav") + ": the header claims " + juce::String ((std::numeric_limits<juce::int64>::max() - 1) / 4)
                           + " frames, the file holds 1201" },
            { { "mask-top-bit.wav", WaveForm().chunk ("fmt ", extensible (2, 16, 16, false, 0x80000000u)).chunk ("data", stereo16.bytes).done() },
              &stereo16, {} },
        };

        const auto made = temp / "made"; // a folder the run makes for its output
        const auto output = made.getChildFile ("out.wav");
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.input.name);
            ASSERT_LT (c.input.bytes.getSize(), (size_t) 130000);
            const auto input = temp / c.input.name;
            ASSERT_TRUE (input.replaceWithData (c.input.bytes.getData(), c.input.bytes.getSize()));
            const auto run = passThrough (input, output, limits);
            if (c.expected == nullptr)
            {
                EXPECT_EQ (run.exitCode, 1);
                EXPECT_TRUE (run.errors.startsWith ("torvane_host: ") && run.errors.contains (c.message)) << run.errors;
                EXPECT_FALSE (made.exists()) << namesIn (made).joinIntoString (", ");
            }
            else
            {
                EXPECT_EQ (run.exitCode, 0) << run.errors;
                EXPECT_EQ (namesIn (made).joinIntoString (", "), "out.wav");
                const auto rendered = readWav (output);
                const auto& expected = c.expected->audio;
                const bool shaped = rendered.valid && rendered.audio.getNumChannels() == expected.getNumChannels()
                                    && rendered.audio.getNumSamples() == expected.getNumSamples();
                EXPECT_TRUE (shaped) << (rendered.valid ? juce::String (rendered.audio.getNumSamples()) + " frames" : juce::String ("no output"));
                if (shaped)
                {
                    EXPECT_LT (maxAbsDifference (expected, rendered.audio), 1.0e-6f);
                }
            }
            made.deleteRecursively();
        }
    }

    // 25 M frames of 8-bit mono (8.7 minutes at 48 kHz), a sparse file that
    // takes no disk but its ends: held whole as floats, and again as the
    // render, it would take 200 MB. The render stays within 160 MB of
    // address space (it needs less than 50) and holds every frame of the
    // input, its first and last ones checked; the output takes 100 MB of
    // disk while the test runs.
    TEST (HeadlessHostHostileInput, ALongInputIsRenderedWithinBoundedMemory)
    {
        TempFolder temp;
        constexpr juce::int64 frames = 25 << 20;
        const auto ends = samples (1, 1201, 8);
        const auto input = temp / "long.wav";
        {
            const auto header = WaveForm().chunk ("fmt ", pcm (1, 8)).chunk ("data", {}, (uint32_t) frames).done ((uint32_t) (36 + frames));
            juce::FileOutputStream out (input);
            ASSERT_TRUE (out.openedOk());
            out.write (header.getData(), header.getSize());
            out << ends.bytes;
            ASSERT_TRUE (out.setPosition ((juce::int64) header.getSize() + frames - 1201));
            out << ends.bytes;
        }
        ASSERT_EQ (input.getSize(), 44 + frames);

        const auto output = (temp / "made").getChildFile ("long-out.wav");
        const auto run = passThrough (input, output, "ulimit -v 163840; ulimit -t 60");
        ASSERT_EQ (run.exitCode, 0) << run.errors;

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (output.createInputStream().release(), true));
        ASSERT_NE (reader, nullptr);
        ASSERT_EQ (reader->numChannels, 1u);
        ASSERT_EQ (reader->lengthInSamples, frames);
        juce::AudioBuffer<float> got (1, 1201);
        for (const auto start : { (juce::int64) 0, frames - 1201 })
        {
            ASSERT_TRUE (reader->read (&got, 0, 1201, start, true, false));
            EXPECT_LT (maxAbsDifference (ends.audio, got), 1.0e-6f) << "from frame " << start;
        }
    }

    // The five-pedal render at the highest rate needs more memory than the
    // limit allows: the run ends with a message and exit status 1, and the
    // folder it made for its renders is gone.
    TEST (HeadlessHostHostileInput, RunningOutOfMemoryEndsWithAMessageAndLeavesNothing)
    {
        TempFolder temp;
        const auto made = temp / "renders";
        const auto run = runHost ({ "--output-dir", made.getFullPathName(), "--rate", "1536000" }, "ulimit -v 81920");
        EXPECT_EQ (run.exitCode, 1);
        EXPECT_TRUE (run.errors.startsWith ("torvane_host: out of memory")) << run.errors;
        EXPECT_FALSE (made.exists()) << namesIn (made).joinIntoString (", ");
    }
}
