#pragma once

// Shared helpers of the end-to-end tests: where the built artefacts are, a
// temporary folder per test, WAV files, a deterministic test signal and the
// headless host run as a user runs it.

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>

#include <cmath>
#include <memory>
#include <utility>

namespace e2e
{
    // Paths of the built artefacts, handed in by the build.
    inline juce::File vst3Bundle() { return juce::File (TORVANE_VST3_BUNDLE); }
    inline juce::File lv2Bundle() { return juce::File (TORVANE_LV2_BUNDLE); }
    inline juce::File hostExecutable() { return juce::File (TORVANE_HOST); }
    inline juce::String lv2Uri() { return JucePlugin_LV2URI; }

    // A fresh, empty folder below the system's temporary folder; removed with
    // everything in it when the object goes.
    struct TempFolder
    {
        TempFolder()
            : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("torvane-e2e-" + juce::Uuid().toString()))
        {
            folder.createDirectory();
        }
        ~TempFolder() { folder.deleteRecursively(); }

        juce::File operator/ (const juce::String& name) const { return folder.getChildFile (name); }

        juce::File folder;
    };

    // Writes 32-bit float samples, so a reader gets back exactly these values.
    inline void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate)
    {
        file.deleteFile();
        std::unique_ptr<juce::OutputStream> stream = file.createOutputStream();
        ASSERT_NE (stream, nullptr);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), rate, (unsigned int) audio.getNumChannels(), 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        stream.release(); // the writer owns it now
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
    }

    struct WavFile
    {
        juce::AudioBuffer<float> audio;
        double rate = 0.0;
        bool valid = false;
    };

    inline WavFile readWav (const juce::File& file)
    {
        WavFile result;
        auto stream = file.createInputStream();
        if (stream == nullptr)
            return result;
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));
        if (reader == nullptr)
            return result;
        result.audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        result.valid = reader->read (&result.audio, 0, result.audio.getNumSamples(), 0, true, true);
        result.rate = reader->sampleRate;
        return result;
    }

    // Plucked-string-like notes, a different one on each channel: decaying
    // partials with silence between the notes, so the pedals' gain, clipping
    // and tone all show, and a moderate level (peak about 0.5).
    inline juce::AudioBuffer<float> pluckedNotes (int channels, int length, double rate)
    {
        juce::AudioBuffer<float> b (channels, length);
        const double notes[] = { 110.0, 146.83, 196.0, 164.81 };
        const int noteLength = (int) (rate * 0.4);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < length; ++i)
            {
                const int note = (i / noteLength + c) % 4;
                const double t = (i % noteLength) / rate;
                const double f = notes[note];
                double v = 0.0;
                for (int h = 1; h <= 4; ++h)
                    v += std::sin (2.0 * juce::MathConstants<double>::pi * f * h * t) / h;
                b.setSample (c, i, (float) (0.27 * v * std::exp (-7.0 * t)));
            }
        return b;
    }

    inline float maxAbsDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b,
                                   int start = 0, int end = -1)
    {
        if (end < 0)
            end = a.getNumSamples();
        float worst = 0.0f;
        for (int c = 0; c < a.getNumChannels(); ++c)
            for (int i = start; i < end; ++i)
                worst = std::max (worst, std::abs (a.getSample (c, i) - b.getSample (c, i)));
        return worst;
    }

    // Bit-for-bit equality of two buffers of the same shape.
    inline bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return false;
        for (int c = 0; c < a.getNumChannels(); ++c)
            if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
                return false;
        return true;
    }

    inline bool allFinite (const juce::AudioBuffer<float>& a)
    {
        for (int c = 0; c < a.getNumChannels(); ++c)
            for (int i = 0; i < a.getNumSamples(); ++i)
                if (! std::isfinite (a.getSample (c, i)))
                    return false;
        return true;
    }

    inline float rms (const juce::AudioBuffer<float>& a)
    {
        double sum = 0.0;
        for (int c = 0; c < a.getNumChannels(); ++c)
            for (int i = 0; i < a.getNumSamples(); ++i)
                sum += (double) a.getSample (c, i) * a.getSample (c, i);
        return (float) std::sqrt (sum / std::max (1, a.getNumChannels() * a.getNumSamples()));
    }

    // RMS of the difference relative to the RMS of the first: how far apart
    // two renders of the same input sound, independent of level.
    inline float relativeDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        juce::AudioBuffer<float> d;
        d.makeCopyOf (a);
        for (int c = 0; c < d.getNumChannels(); ++c)
            d.addFrom (c, 0, b, c, 0, d.getNumSamples(), -1.0f);
        return rms (d) / std::max (rms (a), 1e-12f);
    }

    struct HostRun
    {
        int exitCode = -1;
        juce::String errors; // what the host wrote to stderr
    };

    // Runs the built headless host with --quiet and these arguments, each one
    // argv entry, spaces included ("oversampling=8 x@1.5"): no shell, so no
    // quoting. `limits` are shell ulimit commands ("ulimit -f 8"): the host
    // then runs under /bin/sh, which sets them (and no core file) and waits
    // for it, so a host killed by a signal exits with 128 + its number (where
    // ChildProcess would report 0).
    inline HostRun runHost (juce::StringArray args, const juce::String& limits = {})
    {
        args.insert (0, "--quiet");
        args.insert (0, hostExecutable().getFullPathName());
        if (limits.isNotEmpty())
        {
            args.insert (0, "ulimit -c 0; " + limits + "; \"$0\" \"$@\"");
            args.insert (0, "-c");
            args.insert (0, "/bin/sh");
        }
        juce::ChildProcess child;
        HostRun run;
        if (! child.start (args, juce::ChildProcess::wantStdErr))
        {
            ADD_FAILURE() << "cannot start " << args[0];
            return run;
        }
        run.errors = child.readAllProcessOutput();
        EXPECT_TRUE (child.waitForProcessToFinish (60000)) << args.joinIntoString (" ");
        run.exitCode = (int) child.getExitCode();
        return run;
    }

    // Starts argv[0] as a shell starts a command, every signal at its default
    // action, with standard output and error on the given descriptors (-1:
    // /dev/null). The child's id, or -1 when it could not be started.
    inline pid_t spawnWithDefaultSignals (char* const argv[], char* const envp[], int out, int err)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        for (const auto& [fd, target] : { std::pair { out, 1 }, std::pair { err, 2 } })
        {
            if (fd >= 0)
                posix_spawn_file_actions_adddup2 (&actions, fd, target);
            else
                posix_spawn_file_actions_addopen (&actions, target, "/dev/null", O_WRONLY, 0);
        }
        posix_spawnattr_t attributes;
        posix_spawnattr_init (&attributes);
        sigset_t defaults;
        sigfillset (&defaults);
        posix_spawnattr_setsigdefault (&attributes, &defaults);
        posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGDEF);
        pid_t pid = -1;
        if (posix_spawn (&pid, argv[0], &actions, &attributes, argv, envp) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy (&actions);
        posix_spawnattr_destroy (&attributes);
        return pid;
    }

    // One instance of the built VST3 through JUCE's hosting classes, not yet
    // prepared; null (the test failed) when it does not load.
    inline std::unique_ptr<juce::AudioPluginInstance> createVst3Instance (double rate, int blockSize)
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, vst3Bundle().getFullPathName());
        if (types.size() != 1)
        {
            ADD_FAILURE() << "no single plug-in in " << vst3Bundle().getFullPathName();
            return {};
        }
        juce::String error;
        auto plugin = format.createInstanceFromDescription (*types[0], rate, blockSize, error);
        EXPECT_NE (plugin, nullptr) << error;
        return plugin;
    }

    // Runs a copy of the input through the plug-in in host-sized blocks.
    inline juce::AudioBuffer<float> render (juce::AudioProcessor& plugin, const juce::AudioBuffer<float>& input, int blockSize)
    {
        juce::AudioBuffer<float> out;
        out.makeCopyOf (input);
        juce::MidiBuffer midi;
        for (int start = 0; start < out.getNumSamples(); start += blockSize)
        {
            juce::AudioBuffer<float> view (out.getArrayOfWritePointers(), out.getNumChannels(), start,
                                           std::min (blockSize, out.getNumSamples() - start));
            plugin.processBlock (view, midi);
            midi.clear();
        }
        return out;
    }
}
