// Input WAV files through the built headless host, as writers (and faulty
// writers) lay them out: each is rendered with exactly the audio it holds,
// or refused with a message before anything is written.

#include "WaveForms.h"

namespace
{
    using namespace e2e;

    // Every run is held to 1 GB of address space, so a size read from the
    // file cannot decide what is allocated, and to 20 s of CPU time, so a
    // reader caught in a loop ends as a failure rather than a hang.
    const juce::String limits = "ulimit -v 1048576; ulimit -t 20";

    // Files the reader reads right, among them sizes, pads and layouts it must
    // not mistake for faults: each arrives whole, sample for sample.
    TEST (HeadlessHostInput, EveryEncodingAndLayoutTheReaderReadsArrivesExactly)
    {
        e2e::TempFolder temp;
        const int frames = 1201;
        const auto mono8 = samples (1, frames, 8);   // an odd number of bytes, padded
        const auto stereo16 = samples (2, frames, 16);
        const auto stereo24 = samples (2, frames, 24);
        const auto mono32 = samples (1, frames, 32);
        const auto stereoFloat = samples (2, frames, 32, 32, true);
        const auto mono12In16 = samples (1, frames, 16, 12);
        const auto stereo20In24 = samples (2, frames, 24, 20);
        const auto info = text ("INFOINAM\x05\0\0\0take\0", 17);
        auto format18 = pcm (2, 16); // WAVEFORMATEX with no extension
        format18.append ("\0\0", 2);

        struct Case
        {
            Input input;
            const Samples& expected;
        };
        const Case cases[] = {
            { { "pcm8.wav", WaveForm().chunk ("fmt ", pcm (1, 8)).chunk ("data", mono8.bytes).chunk ("LIST", info).done() }, mono8 },
            { { "pcm16.wav", WaveForm().chunk ("fmt ", pcm (2, 16)).chunk ("data", stereo16.bytes).done() }, stereo16 },
            { { "pcm24.wav", WaveForm().chunk ("fmt ", pcm (2, 24)).chunk ("data", stereo24.bytes).done() }, stereo24 },
            { { "pcm32.wav", WaveForm().chunk ("fmt ", pcm (1, 32)).chunk ("data", mono32.bytes).done() }, mono32 },
            { { "float32.wav", WaveForm().chunk ("fmt ", format (3, 2, 32, 8)).chunk ("data", stereoFloat.bytes).done() }, stereoFloat },
            { { "extensible-float32.wav", WaveForm().chunk ("fmt ", extensible (2, 32, 32, true)).chunk ("data", stereoFloat.bytes).done() }, stereoFloat },
            // 12 and 20 bits in 16- and 24-bit containers: read as the containers.
            { { "12-in-16.wav", WaveForm().chunk ("fmt ", extensible (1, 16, 12, false)).chunk ("data", mono12In16.bytes).done() }, mono12In16 },
            { { "20-in-24.wav", WaveForm().chunk ("fmt ", extensible (2, 24, 20, false)).chunk ("data", stereo20In24.bytes).done() }, stereo20In24 },
            // A format chunk of 18 bytes (an empty extension), an odd-sized
            // chunk with its pad byte, an empty chunk after the audio, bytes
            // after the RIFF form, and RF64.
            { { "format18.wav", WaveForm().chunk ("fmt ", format18).chunk ("data", stereo16.bytes).done() }, stereo16 },
            { { "padded.wav", WaveForm().chunk ("fmt ", pcm (2, 16)).chunk ("LIST", text ("INFOx", 5)).chunk ("data", stereo16.bytes).done() }, stereo16 },
            { { "empty-after.wav", WaveForm().chunk ("fmt ", pcm (2, 16)).chunk ("data", stereo16.bytes).chunk ("JUNK", {}).done() }, stereo16 },
            { { "tagged.wav", WaveForm().chunk ("fmt ", pcm (2, 16)).chunk ("data", stereo16.bytes).bytesAfter (text ("TAG+title", 9)).done() }, stereo16 },
            // Chunks the host skips unread: an empty one before the audio, and
            // after it a 'bext' and a 'LIST' that claim far more than the file
            // holds.
            { { "empty-chunk.wav", WaveForm().chunk ("fmt ", pcm (2, 16)).chunk ("JUNK", {}).chunk ("data", stereo16.bytes).done() }, stereo16 },
            { { "huge-bext.wav", WaveForm().chunk ("fmt ", pcm (2, 16)).chunk ("data", stereo16.bytes).chunk ("bext", text ("v", 1), 0xfffffff0u).done() }, stereo16 },
            { { "huge-list.wav", WaveForm().chunk ("fmt ", pcm (2, 16)).chunk ("data", stereo16.bytes).chunk ("LIST", text ("adtl", 4), 0xfffffff0u).done() }, stereo16 },
            { { "rf64.wav", WaveForm ("RF64").chunk ("ds64", ds64 (4 + 36 + 24 + 8 + (juce::int64) stereo16.bytes.getSize(), (juce::int64) stereo16.bytes.getSize()))
                                .chunk ("fmt ", pcm (2, 16)).chunk ("data", stereo16.bytes, 0xffffffffu).done (0xffffffffu) }, stereo16 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.input.name);
            const auto input = temp / c.input.name;
            ASSERT_TRUE (input.replaceWithData (c.input.bytes.getData(), c.input.bytes.getSize()));
            const auto output = temp / "out.wav";
            const auto run = passThrough (input, output, limits);
            ASSERT_EQ (run.exitCode, 0) << run.errors;
            const auto rendered = e2e::readWav (output);
            ASSERT_TRUE (rendered.valid);
            ASSERT_EQ (rendered.audio.getNumChannels(), c.expected.audio.getNumChannels());
            ASSERT_EQ (rendered.audio.getNumSamples(), frames);
            EXPECT_LT (e2e::maxAbsDifference (c.expected.audio, rendered.audio), 1.0e-6f);
        }
    }

    // Files the reader would find no audio in, read wrong, or choke on:
    // refused with exit status 1 and a message, and nothing written.
    TEST (HeadlessHostInput, WhatTheReaderWouldMisreadIsRefusedWithAMessage)
    {
        e2e::TempFolder temp;
        const auto path = [&] (const char* name) { return (temp / name).getFullPathName(); };
        const auto noAudio = [&] (const char* name, const char* why) { return "no audio found in " + path (name) + " (" + why + ")"; };
        const auto encoding = [&] (const char* name) { return "cannot read " + path (name) + ": an encoding the host does not read"; };

        const auto audio = samples (2, 1200, 16).bytes;
        const auto fmt = pcm (2, 16);
        const auto ds64Data = [&] (juce::int64 dataSize)
        {
            return WaveForm ("RF64").chunk ("ds64", ds64 (1 << 20, dataSize)).chunk ("fmt ", fmt).chunk ("data", audio, 0xffffffffu).done (0xffffffffu);
        };
        const auto withFormat = [&] (const juce::MemoryBlock& format) { return WaveForm().chunk ("fmt ", format).chunk ("data", audio).done(); };

        struct Case
        {
            Input input;
            juce::String message;
        };
        const Case cases[] = {
            // No data chunk where the chunk sizes lead, or no format for it.
            { { "no-data.wav", WaveForm().chunk ("fmt ", fmt).chunk ("LIST", text ("INFO", 4)).done() }, noAudio ("no-data.wav", "it has no data chunk") },
            { { "no-format.wav", WaveForm().chunk ("data", audio).done() }, noAudio ("no-format.wav", "it has no format chunk") },
            { { "data-first.wav", WaveForm().chunk ("data", audio).chunk ("fmt ", fmt).done() },
              noAudio ("data-first.wav", "its data chunk comes before its format chunk") },
            { { "unpadded.wav", WaveForm().chunk ("fmt ", fmt).chunk ("LIST", text ("INFOx", 5), {}, false).chunk ("data", audio).done() },
              noAudio ("unpadded.wav", "its chunk sizes lead to no data chunk: a wrong size or a missing pad byte") },
            { { "long-format.wav", WaveForm().chunk ("fmt ", fmt, 100).chunk ("data", audio).done() },
              noAudio ("long-format.wav", "its chunk sizes lead to no data chunk: a wrong size or a missing pad byte") },
            { { "short-riff.wav", WaveForm().chunk ("fmt ", fmt).chunk ("JUNK", juce::MemoryBlock (28, true)).chunk ("data", audio).done (4 + 24 + 36) },
              noAudio ("short-riff.wav", "no data chunk within the size its RIFF header gives") },
            { { "empty-data.wav", WaveForm().chunk ("fmt ", fmt).chunk ("data", {}).done() }, noAudio ("empty-data.wav", "its data chunk holds no whole frame") },
            { { "no-ds64.wav", WaveForm ("RF64").chunk ("fmt ", fmt).chunk ("data", audio).done (0xffffffffu) },
              noAudio ("no-ds64.wav", "an RF64 file without its ds64 chunk") },
            // RF64 data sizes that are negative as signed numbers.
            { { "rf64-minus-8.wav", ds64Data (-8) }, path ("rf64-minus-8.wav") + ": the header claims a negative data size" },
            { { "rf64-minus-2^40.wav", ds64Data (-((juce::int64) 1 << 40) + ((juce::int64) 1 << 30)) },
              path ("rf64-minus-2^40.wav") + ": the header claims a negative data size" },
            // Encodings the reader reads as silence or as the wrong numbers,
            // and frames wider than their samples.
            { { "pcm12.wav", withFormat (format (1, 1, 12, 2)) }, encoding ("pcm12.wav") },
            { { "pcm20.wav", withFormat (format (1, 2, 20, 6)) }, encoding ("pcm20.wav") },
            { { "float8.wav", withFormat (format (3, 2, 8, 2)) }, encoding ("float8.wav") },
            { { "float16.wav", withFormat (format (3, 2, 16, 4)) }, encoding ("float16.wav") },
            { { "float24.wav", withFormat (format (3, 2, 24, 6)) }, encoding ("float24.wav") },
            { { "extensible-float16.wav", withFormat (extensible (2, 16, 16, true)) }, encoding ("extensible-float16.wav") },
            { { "extensible-float24.wav", withFormat (extensible (2, 24, 24, true)) }, encoding ("extensible-float24.wav") },
            { { "wide-frames.wav", withFormat (format (1, 2, 24, 8)) }, encoding ("wide-frames.wav") },
            // A chunk before the audio that claims far more than the file holds.
            { { "huge-list-first.wav", WaveForm().chunk ("fmt ", fmt).chunk ("LIST", text ("adtl", 4), 0xfffffff0u).chunk ("data", audio).done() },
              noAudio ("huge-list-first.wav", "its chunk sizes lead to no data chunk: a wrong size or a missing pad byte") },
        };

        const auto output = temp / "out.wav";
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.input.name);
            const auto input = temp / c.input.name;
            ASSERT_TRUE (input.replaceWithData (c.input.bytes.getData(), c.input.bytes.getSize()));
            const auto run = passThrough (input, output, limits);
            EXPECT_EQ (run.exitCode, 1);
            EXPECT_TRUE (run.errors.startsWith ("torvane_host: ")) << run.errors;
            EXPECT_TRUE (run.errors.contains (c.message)) << run.errors;
            EXPECT_FALSE (output.exists());
            output.deleteFile();
        }
    }
}
