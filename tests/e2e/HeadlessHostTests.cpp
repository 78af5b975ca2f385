// The headless host driven as a user drives it: a separate process with a
// command line, WAV files in and out, state files between runs, and plain
// errors for bad arguments.

#include "E2ESupport.h"

#include "PluginProcessor.h"

#include <sys/stat.h>

#include <filesystem>
#include <map>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int hostBlockSize = 512; // the host's default block size

    struct HostRun
    {
        int exitCode = -1;
        juce::String errors; // what the host wrote to stderr
    };

    // Every argument goes to the host as one argv entry, spaces included
    // ("oversampling=8 x@1.5"): no shell, so no quoting.
    HostRun runHost (juce::StringArray args)
    {
        args.insert (0, "--quiet");
        args.insert (0, e2e::hostExecutable().getFullPathName());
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
    // overflow while it restored the state) is refused: the host renders and
    // saves exactly what it does without the state.
    TEST (HeadlessHost, ACraftedStateChunkIsRefusedAndTheDefaultsPlay)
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
        ASSERT_TRUE ((temp / "crafted.state").replaceWithData (chunk.getData(), chunk.getSize()));

        for (const auto* name : { "crafted", "plain" })
        {
            juce::StringArray args { "--input", inputFile.getFullPathName(), "--output", (temp / (juce::String (name) + ".wav")).getFullPathName(),
                                     "--save-state", (temp / (juce::String (name) + ".saved")).getFullPathName() };
            if (juce::String (name) == "crafted")
                args.addArray ({ "--load-state", (temp / "crafted.state").getFullPathName() });
            const auto run = runHost (args);
            ASSERT_EQ (run.exitCode, 0) << name << ": " << run.errors;
        }

        EXPECT_TRUE (e2e::identical (readAudio (temp / "crafted.wav"), readAudio (temp / "plain.wav")));
        juce::MemoryBlock crafted, plain;
        ASSERT_TRUE ((temp / "crafted.saved").loadFileAsData (crafted));
        ASSERT_TRUE ((temp / "plain.saved").loadFileAsData (plain));
        EXPECT_EQ (crafted, plain);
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
    // folder as it was, with nothing added.
    TEST (HeadlessHost, BadInputIsRefusedWithAMessageAndChangesNoFile)
    {
        e2e::TempFolder temp;
        const auto path = [&] (const char* name) { return (temp / name).getFullPathName(); };

        e2e::writeWav (temp / "in.wav", e2e::pluckedNotes (2, (int) rate / 4, rate), rate);
        e2e::writeWav (temp / "out.wav", e2e::pluckedNotes (1, (int) rate / 8, rate), rate);

        const auto in = path ("in.wav");
        const auto out = path ("out.wav");
        const auto renders = path ("renders");
        const auto toOut = [&] (const juce::StringArray& more)
        {
            juce::StringArray args { "--input", in, "--output", out };
            args.addArray (more);
            return args;
        };
        const auto withSet = [&] (const char* setting) { return juce::StringArray { "--input", in, "--output", out, "--set", setting }; };

        struct Case
        {
            juce::StringArray args;
            juce::String message;
        };
        const Case cases[] = {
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
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.args.joinIntoString (" "));
            const auto before = snapshot (temp.folder);
            const auto run = runHost (c.args);
            EXPECT_EQ (run.exitCode, 1);
            EXPECT_TRUE (run.errors.startsWith ("torvane_host: ")) << run.errors;
            EXPECT_TRUE (run.errors.contains (c.message)) << run.errors;
            const auto after = snapshot (temp.folder);
            EXPECT_TRUE (before == after) << describe (before, after);
        }
    }
}
