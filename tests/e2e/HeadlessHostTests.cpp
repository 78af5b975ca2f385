// The headless host driven as a user drives it: a separate process with a
// command line, WAV files in and out, state files between runs, and plain
// errors for bad arguments.

#include "E2ESupport.h"

#include "PluginProcessor.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <thread>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int hostBlockSize = 512; // the host's default block size

    using e2e::HostRun;
    using e2e::runHost;

    juce::AudioBuffer<float> readAudio (const juce::File& file)
    {
        auto wav = e2e::readWav (file);
        EXPECT_TRUE (wav.valid) << file.getFullPathName();
        EXPECT_EQ (wav.rate, rate) << file.getFullPathName();
        return wav.audio;
    }

    // The processor rendered in this process the way the host renders it:
    // the layout, the state, then prepareToPlay, then blocks of the host's
    // size under the callback lock.
    juce::AudioBuffer<float> renderInProcess (TorvaneXR7114AudioProcessor& processor, const juce::AudioBuffer<float>& input,
                                              const juce::MemoryBlock* state = nullptr)
    {
        const auto set = input.getNumChannels() == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        EXPECT_TRUE (processor.setBusesLayout (layout));
        if (state != nullptr)
            processor.setStateInformation (state->getData(), (int) state->getSize());
        processor.setRateAndBufferSizeDetails (rate, hostBlockSize);
        processor.prepareToPlay (rate, hostBlockSize);

        juce::AudioBuffer<float> out;
        out.makeCopyOf (input);
        juce::MidiBuffer midi;
        for (int start = 0; start < out.getNumSamples(); start += hostBlockSize)
        {
            juce::AudioBuffer<float> view (out.getArrayOfWritePointers(), out.getNumChannels(), start,
                                           std::min (hostBlockSize, out.getNumSamples() - start));
            const juce::ScopedLock lock (processor.getCallbackLock());
            processor.processBlock (view, midi);
        }
        return out;
    }

    // What a path holds as lstat sees it (a link is not followed), and the
    // bytes of a file of up to 16 MB: enough to tell any change, including a
    // file replaced by an identical copy. (A folder's time changes with any
    // entry made and removed in it, so it is left out.)
    struct PathState
    {
        bool exists = false;
        mode_t mode = 0;
        ino_t inode = 0;
        off_t size = 0;
        long long modified = 0;
        std::string linkTarget;
        juce::MemoryBlock contents;

        bool operator== (const PathState& o) const
        {
            return std::tie (exists, mode, inode, size, modified, linkTarget, contents)
                   == std::tie (o.exists, o.mode, o.inode, o.size, o.modified, o.linkTarget, o.contents);
        }
    };

    PathState stateOf (const std::filesystem::path& path, bool withContents = true)
    {
        PathState state;
        struct stat st;
        if (::lstat (path.c_str(), &st) != 0)
            return state;
        state.exists = true;
        state.mode = st.st_mode;
        state.inode = st.st_ino;
        state.size = st.st_size;
        if (! S_ISDIR (st.st_mode))
            state.modified = (long long) st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
        if (S_ISLNK (st.st_mode))
            state.linkTarget = std::filesystem::read_symlink (path).string();
        else if (S_ISREG (st.st_mode) && withContents && st.st_size <= (16 << 20))
            juce::File (path.string()).loadFileAsData (state.contents);
        return state;
    }

    // Everything below a folder, links and special files included.
    using Snapshot = std::map<std::string, PathState>;

    Snapshot snapshot (const juce::File& folder, bool withContents = true)
    {
        Snapshot s;
        for (const auto& entry : std::filesystem::recursive_directory_iterator (folder.getFullPathName().toStdString()))
            s[entry.path().string()] = stateOf (entry.path(), withContents);
        return s;
    }

    juce::String describe (const Snapshot& before, const Snapshot& after)
    {
        juce::String d;
        for (const auto& [path, state] : after)
            if (before.count (path) == 0)
                d << "added " << path << "\n";
            else if (! (before.at (path) == state))
                d << "changed " << path << "\n";
        for (const auto& [path, state] : before)
            if (after.count (path) == 0)
                d << "removed " << path << "\n";
        return d;
    }

    // A plain WAV header (format tag, channels, rate, bits per sample) whose
    // data chunk claims `claimedBytes`, then `dataBytes` of silence: the
    // header a truncated file or a writer streaming to a pipe leaves.
    juce::MemoryBlock craftedWav (int format, int channels, uint32_t sampleRate, int bits, uint32_t claimedBytes, size_t dataBytes)
    {
        const int frameBytes = channels * bits / 8;
        juce::MemoryOutputStream out;
        out.write ("RIFF", 4);
        out.writeInt ((int) (uint32_t) std::min<uint64_t> (0xffffffffu, 36u + (uint64_t) claimedBytes));
        out.write ("WAVEfmt ", 8);
        out.writeInt (16);
        out.writeShort ((short) format);
        out.writeShort ((short) channels);
        out.writeInt ((int) sampleRate);
        out.writeInt ((int) (sampleRate * (uint32_t) frameBytes));
        out.writeShort ((short) frameBytes);
        out.writeShort ((short) bits);
        out.write ("data", 4);
        out.writeInt ((int) claimedBytes);
        out.writeRepeatedByte (0, dataBytes);
        return out.getMemoryBlock();
    }

    // A state chunk as the processor writes one: "VC2!", the text's length
    // (32-bit little-endian), the text and a zero byte.
    juce::MemoryBlock stateChunk (const std::string& text)
    {
        juce::MemoryBlock chunk;
        chunk.append ("VC2!", 4);
        const auto length = juce::ByteOrder::swapIfBigEndian ((uint32_t) text.size());
        chunk.append (&length, 4);
        chunk.append (text.c_str(), text.size() + 1);
        return chunk;
    }

    // The host as a process of its own whose id the test knows, to signal it:
    // /bin/sh sets no core file (SIGQUIT would leave one) and execs the host
    // in its place, with each signal's default action, as from a shell.
    struct SpawnedHost
    {
        explicit SpawnedHost (juce::StringArray args)
        {
            args.insert (0, "--quiet");
            args.insert (0, e2e::hostExecutable().getFullPathName());
            args.insert (0, "ulimit -c 0; exec \"$0\" \"$@\"");
            args.insert (0, "-c");
            args.insert (0, "/bin/sh");
            std::vector<std::string> strings;
            for (const auto& a : args)
                strings.push_back (a.toStdString());
            std::vector<char*> argv;
            for (auto& a : strings)
                argv.push_back (a.data());
            argv.push_back (nullptr);

            pid = e2e::spawnWithDefaultSignals (argv.data(), environ, -1, -1);
        }

        ~SpawnedHost()
        {
            if (pid > 0 && ! reaped)
            {
                ::kill (pid, SIGKILL);
                waitStatus();
            }
        }

        // Still running (a finished host is left unreaped, so its id stays its own).
        bool running() const
        {
            siginfo_t info {};
            return ::waitid (P_PID, (id_t) pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
        }

        int waitStatus()
        {
            int status = 0;
            ::waitpid (pid, &status, 0);
            reaped = true;
            return status;
        }

        pid_t pid = -1;
        bool reaped = false;
    };

    TEST (HeadlessHost, DefaultRenderWritesTheDryPhraseAndEveryPedalType)
    {
        e2e::TempFolder temp;
        const auto out = temp / "out";
        const auto run = runHost ({ "--output-dir", out.getFullPathName() });
        ASSERT_EQ (run.exitCode, 0) << run.errors;
        EXPECT_TRUE (run.errors.isEmpty()) << run.errors;

        const auto phrase = readAudio (out.getChildFile ("phrase.wav"));
        ASSERT_EQ (phrase.getNumChannels(), 2);
        ASSERT_GT (phrase.getNumSamples(), (int) rate);
        EXPECT_GT (e2e::rms (phrase), 0.01f);

        const juce::StringArray types { "Blues", "Boutique", "Mad", "Modern", "Pro" };
        std::vector<juce::AudioBuffer<float>> renders;
        for (const auto& type : types)
        {
            SCOPED_TRACE (type);
            renders.push_back (readAudio (out.getChildFile (type + ".wav")));
            const auto& audio = renders.back();
            ASSERT_EQ (audio.getNumChannels(), phrase.getNumChannels());
            ASSERT_EQ (audio.getNumSamples(), phrase.getNumSamples());
            EXPECT_TRUE (e2e::allFinite (audio));
            EXPECT_GT (e2e::rms (audio), 0.01f);
            EXPECT_GT (e2e::relativeDifference (phrase, audio), 0.1f) << "differs from the dry phrase";
        }
        EXPECT_EQ (out.getNumberOfChildFiles (juce::File::findFiles), types.size() + 1);

        // Each pedal has a sound of its own (the closest pair, Boutique and
        // Pro, differs by about 0.17 of its level).
        for (size_t a = 0; a < renders.size(); ++a)
            for (size_t b = a + 1; b < renders.size(); ++b)
                EXPECT_GT (e2e::relativeDifference (renders[a], renders[b]), 0.05f)
                    << types[(int) a] << " against " << types[(int) b];
    }

    // An input file with automation: the offline render is deterministic, the
    // automation lands at the first block boundary at or after its time, and
    // the saved state replays in a second run exactly as the processor plays
    // it in this process.
    TEST (HeadlessHost, AutomatedRenderIsDeterministicAndItsStateReplays)
    {
        e2e::TempFolder temp;
        const auto inputFile = temp / "in.wav";
        e2e::writeWav (inputFile, e2e::pluckedNotes (2, (int) (rate * 2.5), rate), rate);
        const auto input = readAudio (inputFile);

        auto automatedRun = [&] (const juce::String& name)
        {
            return runHost ({ "--input", inputFile.getFullPathName(),
                              "--output", (temp / (name + ".wav")).getFullPathName(),
                              "--set", "overdrive=0.9@0.5",
                              "--set", "overdriveType=Pro@1.0",
                              "--set", "oversampling=8 x@1.5",
                              "--save-state", (temp / (name + ".state")).getFullPathName() });
        };
        for (const auto* name : { "first", "second" })
        {
            const auto run = automatedRun (name);
            ASSERT_EQ (run.exitCode, 0) << run.errors;
        }

        const auto automated = readAudio (temp / "first.wav");
        ASSERT_EQ (automated.getNumSamples(), input.getNumSamples());
        EXPECT_TRUE (e2e::allFinite (automated));
        EXPECT_TRUE (e2e::identical (automated, readAudio (temp / "second.wav")));

        juce::MemoryBlock state, secondState;
        ASSERT_TRUE ((temp / "first.state").loadFileAsData (state));
        ASSERT_TRUE ((temp / "second.state").loadFileAsData (secondState));
        EXPECT_EQ (state, secondState);

        // Up to the block that starts at or after 0.5 s the render is the
        // untouched default; from that block on the new drive is heard.
        TorvaneXR7114AudioProcessor defaults;
        const auto untouched = renderInProcess (defaults, input);
        const int firstChangedBlock = (int) std::ceil (0.5 * rate / hostBlockSize) * hostBlockSize;
        EXPECT_EQ (e2e::maxAbsDifference (untouched, automated, 0, firstChangedBlock), 0.0f);
        EXPECT_GT (e2e::maxAbsDifference (untouched, automated, firstChangedBlock, firstChangedBlock + hostBlockSize), 1e-3f);

        // The state holds where the automation ended.
        TorvaneXR7114AudioProcessor restored;
        const auto inProcess = renderInProcess (restored, input, &state);
        EXPECT_NEAR (restored.getHostParameter (TorvaneXR7114AudioProcessor::overdriveIndex)->getValue(), 0.9f, 1e-5f);
        EXPECT_EQ (restored.getHostParameter (TorvaneXR7114AudioProcessor::overdriveTypeIndex)->getCurrentValueAsText(), "Pro");
        EXPECT_EQ (restored.getHostParameter (TorvaneXR7114AudioProcessor::oversamplingIndex)->getCurrentValueAsText(), "8 x");

        // A second run from the state, without automation, plays exactly
        // what the processor plays here from the same state.
        const auto replayFile = temp / "replay.wav";
        const auto replay = runHost ({ "--input", inputFile.getFullPathName(), "--output", replayFile.getFullPathName(),
                                       "--load-state", (temp / "first.state").getFullPathName() });
        ASSERT_EQ (replay.exitCode, 0) << replay.errors;
        const auto replayed = readAudio (replayFile);
        EXPECT_TRUE (e2e::identical (replayed, inProcess)) << "largest difference " << e2e::maxAbsDifference (replayed, inProcess);
        EXPECT_GT (e2e::relativeDifference (untouched, replayed), 0.1f);
    }

    // A session file's state chunk crafted to nest 50,000 elements behind
    // overlong '<' forms (250 kB, which crashed the host with a stack
    // overflow while it restored the state) is refused by the processor's
    // checked parser, which the host asks before it restores a state: exit
    // code 1 with a message, and nothing rendered or written.
    TEST (HeadlessHost, ACraftedStateChunkIsRefusedBeforeAnythingIsWritten)
    {
        e2e::TempFolder temp;
        const auto inputFile = temp / "in.wav";
        e2e::writeWav (inputFile, e2e::pluckedNotes (2, (int) rate / 4, rate), rate);

        std::string text = "<vantikPatch>";
        for (int i = 0; i < 50000; ++i)
            text += "\xc0\xbc" "a>";
        text += "</vantikPatch>" + std::string (50016, ' ');
        juce::MemoryBlock chunk;
        chunk.append ("VC2!", 4);
        const auto length = juce::ByteOrder::swapIfBigEndian ((uint32_t) text.size() + 1);
        chunk.append (&length, 4);
        chunk.append (text.c_str(), text.size() + 1);
        const auto crafted = temp / "crafted.state";
        ASSERT_TRUE (crafted.replaceWithData (chunk.getData(), chunk.getSize()));

        const auto run = runHost ({ "--input", inputFile.getFullPathName(), "--output", (temp / "out.wav").getFullPathName(),
                                    "--save-state", (temp / "out.saved").getFullPathName(), "--load-state", crafted.getFullPathName() });
        EXPECT_EQ (run.exitCode, 1);
        EXPECT_TRUE (run.errors.contains (crafted.getFullPathName() + " is not a state of this plug-in")) << run.errors;
        EXPECT_FALSE ((temp / "out.wav").exists());
        EXPECT_FALSE ((temp / "out.saved").exists());
    }

    // Every refused command line: exit code 1, one line on stderr naming the
    // fault, and no file written anywhere in the working folder.
    TEST (HeadlessHost, BadArgumentsFailWithAMessageAndWriteNothing)
    {
        e2e::TempFolder temp;
        const auto inputFile = temp / "in.wav";
        e2e::writeWav (inputFile, e2e::pluckedNotes (1, (int) rate / 4, rate), rate);
        const auto in = inputFile.getFullPathName();
        const auto out = (temp / "out.wav").getFullPathName();
        const auto outDir = (temp / "renders").getFullPathName();

        struct Case
        {
            juce::StringArray args;
            const char* message;
        };
        const Case cases[] = {
            { { "--output-dir", outDir, "--frobnicate" }, "unknown option --frobnicate" },
            { { "--output-dir", outDir, "--channels", "3" }, "channels must be 1 or 2" },
            { { "--output-dir", outDir, "--set", "nonsense=1" }, "no parameter 'nonsense'" },
            { { "--output-dir", outDir, "--set", "overdriveType=Fuzz" }, "'Fuzz' is not a choice of overdriveType" },
            { { "--input", in }, "--input needs --output" },
            { { "--input", in, "--output", out, "--set" }, "missing value after --set" },
            { { "--input", in, "--output", out, "--set", "nonsense=1" }, "no parameter 'nonsense'" },
            { { "--input", in, "--output", out, "--set", "overdrive" }, "expected NAME=VALUE" },
            { { "--input", in, "--output", out, "--set", "overdrive=loud" }, "'loud' is not a number" },
            { { "--input", in, "--output", out, "--set", "overdrive=1.5" }, "'1.5' is outside the range of overdrive" },
            { { "--input", in, "--output", out, "--set", "tone=-0.1" }, "'-0.1' is outside the range of tone" },
            { { "--input", in, "--output", out, "--set", "overdriveType=5" }, "'5' is not a choice of overdriveType" },
            { { "--input", in, "--output", out, "--set", "overdrive=0.5@soon" }, "bad time" },
            { { "--input", in, "--output", out, "--set", "oversampling=16 x" }, "'16 x' is not a choice of oversampling" },
            { { "--input", in, "--output", out, "--set", "onBypass=maybe" }, "'maybe' is not on or off" },
            { { "--input", (temp / "missing.wav").getFullPathName(), "--output", out }, "cannot read" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.args.joinIntoString (" "));
            const auto run = runHost (c.args);
            EXPECT_EQ (run.exitCode, 1);
            EXPECT_TRUE (run.errors.startsWith ("torvane_host: ")) << run.errors;
            EXPECT_TRUE (run.errors.contains (c.message)) << run.errors;

            for (const auto& f : temp.folder.findChildFiles (juce::File::findFilesAndDirectories, true))
                if (f != inputFile)
                {
                    ADD_FAILURE() << "written: " << f.getFullPathName();
                    f.deleteRecursively();
                }
        }
    }

    // Settings given without a time, or at time 0, hold from the first
    // sample, as a restored session does: the render that sets and saves them
    // and a second render from the saved state are the same, sample for sample.
    TEST (HeadlessHost, SettingsWithoutATimeSoundFromTheFirstSampleLikeTheirSavedState)
    {
        e2e::TempFolder temp;
        const auto inputFile = temp / "in.wav";
        e2e::writeWav (inputFile, e2e::pluckedNotes (2, (int) rate, rate), rate);
        const auto in = inputFile.getFullPathName();

        for (const auto* drive : { "overdrive=0.8", "overdrive=0.8@0" })
        {
            SCOPED_TRACE (drive);
            const auto state = (temp / "s.chunk").getFullPathName();
            const auto set = runHost ({ "--input", in, "--output", (temp / "set.wav").getFullPathName(),
                                        "--set", "overdriveType=Pro", "--set", drive, "--save-state", state });
            ASSERT_EQ (set.exitCode, 0) << set.errors;
            const auto restored = runHost ({ "--input", in, "--output", (temp / "restored.wav").getFullPathName(), "--load-state", state });
            ASSERT_EQ (restored.exitCode, 0) << restored.errors;

            const auto withSettings = readAudio (temp / "set.wav");
            const auto fromState = readAudio (temp / "restored.wav");
            EXPECT_TRUE (e2e::identical (withSettings, fromState)) << "largest difference " << e2e::maxAbsDifference (withSettings, fromState);
            EXPECT_GT (e2e::relativeDifference (readAudio (inputFile), withSettings), 0.1f);
        }
    }

    // Input the host cannot render as asked: exit code 1, a message that
    // names the file or the value and the fault, and every file in the
    // folder as it was, with nothing added. Each run is held to 1 GB of
    // address space: a header's claim must not decide how much is read.
    TEST (HeadlessHost, BadInputIsRefusedWithAMessageAndChangesNoFile)
    {
        e2e::TempFolder temp;
        const auto path = [&] (const char* name) { return (temp / name).getFullPathName(); };
        const auto write = [&] (const char* name, const juce::MemoryBlock& bytes)
        {
            juce::FileOutputStream out (temp / name);
            ASSERT_TRUE (out.openedOk() && out.write (bytes.getData(), bytes.getSize()));
        };

        e2e::writeWav (temp / "in.wav", e2e::pluckedNotes (2, (int) rate / 4, rate), rate);
        e2e::writeWav (temp / "out.wav", e2e::pluckedNotes (1, (int) rate / 8, rate), rate);
        write ("claims-200MB.wav", craftedWav (3, 2, 48000, 32, 200000000, 200)); // 244 bytes
        write ("streamed.wav", craftedWav (3, 2, 48000, 32, 0xffffffffu, 2048));
        write ("1Hz.wav", craftedWav (3, 1, 1, 32, 1920, 1920));
        write ("100Hz.wav", craftedWav (3, 1, 100, 32, 1920, 1920));
        write ("2MHz.wav", craftedWav (3, 1, 2000000, 32, 1920, 1920));
        write ("adpcm.wav", craftedWav (0x11, 1, 48000, 4, 1920, 1920));
        write ("three.wav", craftedWav (3, 3, 48000, 32, 1920, 1920));
        write ("notes.wav", juce::MemoryBlock ("some text", 9));
        (temp / "folder.wav").createDirectory();

        juce::MemoryBlock good;
        TorvaneXR7114AudioProcessor().getStateInformation (good);
        write ("good.state", good);
        write ("empty.state", {});
        juce::MemoryBlock noise (4096);
        std::mt19937 random (7);
        for (size_t i = 0; i < noise.getSize(); ++i)
            noise[i] = (char) random();
        write ("random.state", noise);
        write ("cut.state", juce::MemoryBlock (good.getData(), 4096));
        write ("other.state", stateChunk ("<someOtherPatch><Properties/></someOtherPatch>"));
        write ("bare.state", stateChunk ("<VANTIKPATCH version=\"1.0\"/>"));
        write ("huge.state", {});
        std::filesystem::resize_file (path ("huge.state").toStdString(), 1 << 30); // sparse: no disk used
        // A link to this folder, and one to a folder of renders.
        std::filesystem::create_directory_symlink (".", path ("here").toStdString());
        (temp / "od").createDirectory();
        std::filesystem::create_directory_symlink ("od", path ("odlink").toStdString());

        const auto in = path ("in.wav");
        const auto out = path ("out.wav");
        const auto renders = path ("renders");
        const auto toOut = [&] (const juce::StringArray& more)
        {
            juce::StringArray args { "--input", in, "--output", out };
            args.addArray (more);
            return args;
        };
        const auto withInput = [&] (const char* file) { return juce::StringArray { "--input", path (file), "--output", out }; };
        const auto withState = [&] (const char* file) { return juce::StringArray { "--input", in, "--output", out, "--load-state", path (file) }; };
        const auto withSet = [&] (const char* setting) { return juce::StringArray { "--input", in, "--output", out, "--set", setting }; };

        struct Case
        {
            juce::StringArray args;
            juce::String message;
        };
        const Case cases[] = {
            // A header that claims more audio than the file holds.
            { withInput ("claims-200MB.wav"), path ("claims-200MB.wav") + ": the header claims 25000000 frames, the file holds 25" },
            { withInput ("streamed.wav"), path ("streamed.wav") + ": the header claims 536870911 frames, the file holds 256" },
            // Rates the processor does not run at, in a file or for the phrase.
            { withInput ("1Hz.wav"), path ("1Hz.wav") + " is at 1 Hz; the processor runs at 1000 to 1536000 Hz" },
            { withInput ("100Hz.wav"), path ("100Hz.wav") + " is at 100 Hz" },
            { withInput ("2MHz.wav"), path ("2MHz.wav") + " is at 2000000 Hz" },
            { { "--output-dir", renders, "--rate", "100" }, "--rate 100 Hz: the processor runs at 1000 to 1536000 Hz" },
            // Files that cannot be read, and why.
            { withInput ("missing.wav"), "cannot read " + path ("missing.wav") + ": no such file" },
            { withInput ("folder.wav"), "cannot read " + path ("folder.wav") + ": not a regular file" },
            { withInput ("notes.wav"), "cannot read " + path ("notes.wav") + ": not a WAV file" },
            { withInput ("adpcm.wav"), "cannot read " + path ("adpcm.wav") + ": an encoding the host does not read" },
            { withInput ("three.wav"), "cannot read " + path ("three.wav") + ": 3 channels" },
            // States the processor would not restore, and one larger than any state.
            { withState ("missing.state"), "cannot read " + path ("missing.state") + ": no such file" },
            { withState ("empty.state"), path ("empty.state") + " is not a state of this plug-in" },
            { withState ("random.state"), path ("random.state") + " is not a state of this plug-in" },
            { withState ("cut.state"), path ("cut.state") + " is not a state of this plug-in" },
            { withState ("other.state"), path ("other.state") + " is not a state of this plug-in" },
            { withState ("bare.state"), path ("bare.state") + " is not a state of this plug-in" },
            { withState ("huge.state"), path ("huge.state") + " is 1073741824 bytes, larger than any state" },
            { withState ("folder.wav"), "cannot read " + path ("folder.wav") + ": not a regular file" },
            // Settings read strictly: one whole number, no wrap-around, a time within the input.
            { withSet ("overdrive=--0.9"), "'--0.9' is not a number" },
            { withSet ("overdrive=0.5.5"), "'0.5.5' is not a number" },
            { withSet ("overdrive=nan"), "'nan' is not a number" },
            { withSet ("overdriveType=4294967298"), "'4294967298' is not a choice of overdriveType" },
            { withSet ("overdriveType=-1"), "'-1' is not a choice of overdriveType" },
            { withSet ("overdrive=0.5@1.2.3"), "bad time in 'overdrive=0.5@1.2.3'" },
            { withSet ("overdrive=0.5@10"), "'overdrive=0.5@10' is never applied: the last block of the input starts at 0.245 s" },
            { withSet ("overdrive=0.5@0.249"), "'overdrive=0.5@0.249' is never applied" },
            { { "--output-dir", renders, "--set", "overdriveType=Pro" }, "overdriveType cannot be set in the five-pedal render" },
            { { "--output-dir", renders, "--set", "Txr7_000020=Pro@1" }, "overdriveType cannot be set in the five-pedal render" },
            { { "--output-dir", renders, "--block", "512x" }, "--block '512x' is not a whole number" },
            // Options that the mode in use would ignore.
            { { "--output-dir", renders, "--output", out }, "--output is only used with --input" },
            { toOut ({ "--rate", "44100" }), "--rate is not used with --input" },
            { toOut ({ "--channels", "1" }), "--channels is not used with --input" },
            { toOut ({ "--output-dir", renders }), "--output-dir is not used with --input" },
            // A state saved over the input or the output.
            { toOut ({ "--save-state", in }), "--save-state " + in + " is the input file" },
            { toOut ({ "--save-state", out }), "--save-state " + out + " is the output file" },
            // ... also through a link, where the output does not exist yet.
            { { "--input", in, "--output", path ("new.wav"), "--save-state", path ("here/new.wav") },
              "--save-state " + path ("new.wav") + " is the output file" },
            { { "--output-dir", path ("od"), "--save-state", path ("odlink/Pro.wav") }, "--save-state " + path ("od/Pro.wav") + " is the output file" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.args.joinIntoString (" "));
            const auto before = snapshot (temp.folder);
            const auto run = runHost (c.args, "ulimit -v 1048576");
            EXPECT_EQ (run.exitCode, 1);
            EXPECT_TRUE (run.errors.startsWith ("torvane_host: ")) << run.errors;
            EXPECT_TRUE (run.errors.contains (c.message)) << run.errors;
            const auto after = snapshot (temp.folder);
            EXPECT_TRUE (before == after) << describe (before, after);
        }
    }

    // An existing output that is not a regular file, or that is
    // write-protected, is refused before anything is rendered, for the
    // render and for the state alike, and stays exactly as it was.
    TEST (HeadlessHost, AnOutputThatIsNotAWritableRegularFileIsRefusedAndKept)
    {
        e2e::TempFolder temp;
        const auto in = (temp / "in.wav").getFullPathName();
        e2e::writeWav (temp / "in.wav", e2e::pluckedNotes (2, (int) rate / 4, rate), rate);
        ASSERT_TRUE ((temp / "kept.txt").replaceWithText ("kept"));
        const auto path = [&] (const char* name) { return (temp / name).getFullPathName().toStdString(); };

        ASSERT_EQ (::mkfifo (path ("fifo").c_str(), 0644), 0);
        std::filesystem::create_symlink (path ("kept.txt"), path ("link"));
        std::filesystem::create_symlink (path ("nowhere"), path ("dangling"));
        (temp / "empty").createDirectory();
        ASSERT_TRUE ((temp / "full").getChildFile ("inside.txt").create());
        ASSERT_TRUE ((temp / "readonly").replaceWithText ("read only"));
        ASSERT_EQ (::chmod (path ("readonly").c_str(), 0444), 0);
        // A device node of the null device's numbers, where the system allows one.
        const bool haveDevice = ::mknod (path ("device").c_str(), S_IFCHR | 0644, makedev (1, 3)) == 0;

        struct Case
        {
            const char* name;
            const char* kind;
        };
        const Case cases[] = { { "fifo", "is a fifo" }, { "link", "is a symbolic link" }, { "dangling", "is a symbolic link" },
                               { "empty", "is a folder" }, { "full", "is a folder" }, { "readonly", "is write-protected" },
                               { "device", "is a device" } };

        for (const auto& c : cases)
            for (const auto* option : { "--output", "--save-state" })
            {
                if (juce::String (c.name) == "device" && ! haveDevice)
                    continue;
                SCOPED_TRACE (juce::String (option) + " " + c.name);
                const auto target = (temp / c.name).getFullPathName();
                const auto out = juce::String (option) == "--output" ? target : (temp / "out.wav").getFullPathName();
                juce::StringArray args { "--input", in, "--output", out };
                if (juce::String (option) == "--save-state")
                    args.addArray ({ "--save-state", target });

                const auto before = snapshot (temp.folder);
                const auto run = runHost (args);
                EXPECT_EQ (run.exitCode, 1);
                EXPECT_TRUE (run.errors.contains (target + " " + c.kind)) << run.errors;
                const auto after = snapshot (temp.folder);
                EXPECT_TRUE (before == after) << describe (before, after);
            }
    }

    // A write that fails (here at the file size limit, as on a full disk) is
    // an error: exit code 1, a message naming the file and the cause, and
    // every file as it was, also the render when only the state fails, and
    // the input when it was to be replaced by its own render.
    TEST (HeadlessHost, AFailedWriteIsAnErrorAndLeavesEveryFileAsItWas)
    {
        e2e::TempFolder temp;
        const auto path = [&] (const char* name) { return (temp / name).getFullPathName(); };
        e2e::writeWav (temp / "in.wav", e2e::pluckedNotes (2, (int) rate, rate), rate); // 384 kB
        e2e::writeWav (temp / "short.wav", e2e::pluckedNotes (1, (int) rate / 100, rate), rate); // 2 kB
        e2e::writeWav (temp / "out.wav", e2e::pluckedNotes (1, (int) rate / 8, rate), rate);
        juce::MemoryBlock state;
        TorvaneXR7114AudioProcessor().getStateInformation (state); // 13 kB
        ASSERT_TRUE ((temp / "saved.state").replaceWithData (state.getData(), state.getSize()));
        ASSERT_EQ (runHost ({ "--output-dir", path ("renders") }).exitCode, 0); // earlier renders
        std::filesystem::create_directory_symlink ("renders", path ("rlink").toStdString());

        struct Case
        {
            juce::StringArray args;
            const char* limit; // in 512-byte blocks
            juce::String message;
        };
        const Case cases[] = {
            { { "--input", path ("in.wav"), "--output", path ("new.wav") }, "ulimit -f 64", "cannot write " + path ("new.wav") + ": File too large" },
            { { "--input", path ("in.wav"), "--output", path ("in.wav") }, "ulimit -f 64", "cannot write " + path ("in.wav") + ": File too large" },
            { { "--input", path ("short.wav"), "--output", path ("out.wav"), "--save-state", path ("saved.state") }, "ulimit -f 8",
              "cannot write " + path ("saved.state") + ": File too large" },
            { { "--output-dir", path ("renders") }, "ulimit -f 64", "/renders/phrase.wav: File too large" },
            // The folders made for the outputs are removed again, and only those.
            { { "--input", path ("in.wav"), "--output", path ("newdir/deeper/o.wav") }, "ulimit -f 64",
              "cannot write " + path ("newdir/deeper/o.wav") + ": File too large" },
            { { "--output-dir", path ("brandnew/x") }, "ulimit -f 64", "/brandnew/x/phrase.wav: File too large" },
            { { "--output-dir", path ("rlink/new") }, "ulimit -f 64", "/renders/new/phrase.wav: File too large" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.args.joinIntoString (" "));
            const auto before = snapshot (temp.folder);
            const auto run = runHost (c.args, c.limit);
            EXPECT_EQ (run.exitCode, 1);
            EXPECT_TRUE (run.errors.contains (c.message)) << run.errors;
            const auto after = snapshot (temp.folder);
            EXPECT_TRUE (before == after) << describe (before, after);
        }
    }

    // Waits until the host writes below the folder (a file added that holds
    // bytes, or one removed or rewritten: the temporary files it opens before
    // any work stay empty until then), or it has ended.
    void waitForAChange (const juce::File& folder, const Snapshot& before, const SpawnedHost& host)
    {
        const auto written = [&before] (const Snapshot& now)
        {
            for (const auto& [path, state] : now)
                if (before.count (path) == 0 ? state.size > 0 : ! (before.at (path) == state))
                    return true;
            for (const auto& [path, state] : before)
                if (now.count (path) == 0)
                    return true;
            return false;
        };
        while (host.running() && ! written (snapshot (folder, false)))
            std::this_thread::sleep_for (std::chrono::microseconds (200));
    }

    // A host stopped by a signal the moment it starts to write leaves each
    // previous output as it was or, when the signal came too late, as the
    // whole new render: never anything in between. After Ctrl-C, SIGTERM,
    // SIGQUIT, SIGPIPE, a crash's signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
    // SIGABRT) or any other whose default action ends the process, nothing
    // else is left behind and the host ends by that signal (or exits with
    // status 0 when it was done); after SIGKILL only a temporary file may be.
    TEST (HeadlessHost, AHostKilledWhileWritingLeavesThePreviousOutputsWhole)
    {
        struct Case
        {
            int signal;
            bool phraseRender; // else a take processed in place
        };
        const Case cases[] = { { SIGINT, false },  { SIGTERM, false }, { SIGQUIT, false }, { SIGPIPE, false }, { SIGKILL, false },
                               { SIGSEGV, false }, { SIGBUS, false },  { SIGFPE, false },  { SIGILL, false },  { SIGABRT, false },
                               { SIGXCPU, false }, { SIGALRM, false }, { SIGUSR1, false }, { SIGRTMIN, false },
                               { SIGINT, true },   { SIGQUIT, true },  { SIGSEGV, true },  { SIGKILL, true } };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (strsignal (c.signal)) + (c.phraseRender ? ", five-pedal render" : ", take in place"));
            e2e::TempFolder temp;
            const auto out = temp / "out";
            juce::StringArray args;
            if (c.phraseRender)
            {
                ASSERT_EQ (runHost ({ "--output-dir", out.getFullPathName() }).exitCode, 0);
                args = juce::StringArray { "--output-dir", out.getFullPathName(), "--channels", "1" };
            }
            else
            {
                const auto take = out.getChildFile ("take.wav");
                out.createDirectory();
                e2e::writeWav (take, e2e::pluckedNotes (2, (int) rate * 20, rate), rate);
                args = juce::StringArray { "--input", take.getFullPathName(), "--output", take.getFullPathName() };
            }

            const auto before = snapshot (out);
            const auto quickBefore = snapshot (out, false);
            SpawnedHost host (args);
            ASSERT_GT (host.pid, 0);
            waitForAChange (out, quickBefore, host);
            ::kill (host.pid, c.signal);
            const int status = host.waitStatus();
            EXPECT_TRUE (WIFSIGNALED (status) ? WTERMSIG (status) == c.signal : WIFEXITED (status) && WEXITSTATUS (status) == 0) << status;

            const auto after = snapshot (out);
            for (const auto& [file, previous] : before)
            {
                SCOPED_TRACE (file);
                if (after.count (file) != 0 && after.at (file) == previous)
                    continue;
                juce::WavAudioFormat format;
                std::unique_ptr<juce::AudioFormatReader> previousReader (format.createReaderFor (new juce::MemoryInputStream (previous.contents, false), true));
                const auto wav = e2e::readWav (juce::File (file));
                EXPECT_TRUE (wav.valid && (juce::int64) wav.audio.getNumSamples() == previousReader->lengthInSamples)
                    << (wav.valid ? "cut short" : "missing or damaged");
            }
            for (const auto& [file, state] : after)
                EXPECT_TRUE (before.count (file) != 0 || c.signal == SIGKILL) << "left behind: " << file;
        }
    }
}
