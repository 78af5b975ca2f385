// Several threads at once, as in a host: one automates all eight parameters
// at random (model switches and oversampling changes included), one runs
// processBlock for thousands of blocks, one saves and restores the state and
// changes programs, and the message thread reads program names and preset
// paths as an editor and a host's program list do. Built with
// ThreadSanitizer in CI, this shows the hand-over between them is race-free;
// in every build it shows the output stays finite and bounded throughout.

#include "PatchTestSupport.h"
#include "ProcessorRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <random>
#include <thread>
#include <vector>

using Processor = TorvaneXR7114AudioProcessor;

// Live and offline (the oversampling timers count audio in both).
class Stress : public ::testing::TestWithParam<bool>
{
};

TEST_P (Stress, AutomationAudioStateAndProgramNamesAtOnce)
{
    ProcessorRig rig;
    rig->setNonRealtime (GetParam());
    rig.prepare (48000.0, 128);

    std::atomic<bool> done { false };
    std::atomic<int> badBlocks { 0 };
    std::atomic<int> blocksRun { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 128);
        float phase = 0.0f;
        for (int block = 0; block < 4000; ++block)
        {
            for (int i = 0; i < 128; ++i, phase += 0.031f)
            {
                buffer.setSample (0, i, 0.9f * std::sin (phase));
                buffer.setSample (1, i, 0.9f * std::sin (phase * 1.5f));
            }
            rig.run (buffer);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 128; ++i)
                    if (! std::isfinite (buffer.getSample (c, i)) || std::abs (buffer.getSample (c, i)) > 8.0f)
                    {
                        badBlocks.fetch_add (1);
                        c = 2;
                        break;
                    }
            blocksRun.fetch_add (1);
            std::this_thread::sleep_for (std::chrono::microseconds (150));
        }
        done = true;
    });

    std::thread automation ([&]
    {
        std::mt19937 random (99);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        while (! done)
        {
            rig.set ((int) (random() % 8), unit (random));
            std::this_thread::sleep_for (std::chrono::microseconds (300));
        }
    });

    std::thread state ([&]
    {
        std::mt19937 random (7);
        juce::MemoryBlock chunk;
        while (! done)
        {
            switch (random() % 4)
            {
                case 0: rig->getStateInformation (chunk); break;
                case 1: if (chunk.getSize() > 0) rig->setStateInformation (chunk.getData(), (int) chunk.getSize()); break;
                case 2: rig->setCurrentProgram ((int) (random() % 12)); break;
                default: rig->setCurrentPresetPath ("Stress " + juce::String ((int) (random() % 100)) + ".txrp"); break;
            }
            std::this_thread::sleep_for (std::chrono::microseconds (700));
        }
    });

    int namesRead = 0;
    while (! done)
    {
        for (int i = 0; i < 12; ++i)
            namesRead += rig->getProgramName (i).isNotEmpty() ? 1 : 0;
        namesRead += rig->getCurrentPresetPath().isNotEmpty() ? 1 : 0;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    audio.join();
    automation.join();
    state.join();
    EXPECT_GT (namesRead, 0);
    EXPECT_EQ (blocksRun.load(), 4000);
    EXPECT_EQ (badBlocks.load(), 0);
}

INSTANTIATE_TEST_SUITE_P (RealtimeAndOffline, Stress, ::testing::Values (false, true),
                          [] (const auto& info) { return info.param ? "Offline" : "Realtime"; });

// No pauses anywhere: two threads write the knobs, the pedal type and the
// factor as fast as they can while the audio thread runs one-sample blocks,
// so changes keep arriving while the block start orders the ones it took.
TEST (Stress, ParameterWritersWithoutPauseAgainstOneSampleBlocks)
{
    ProcessorRig rig;
    rig.prepare (48000.0, 64);
    std::atomic<bool> done { false };

    auto writer = [&] (unsigned seed, std::vector<int> indices)
    {
        std::mt19937 random (seed);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        while (! done)
            rig.set (indices[random() % indices.size()], unit (random));
    };
    std::thread first (writer, 1u, std::vector<int> { Processor::inputVolIndex, Processor::overdriveIndex, Processor::toneIndex, Processor::levelIndex });
    std::thread second (writer, 2u, std::vector<int> { Processor::dryWetIndex, Processor::toneIndex, Processor::overdriveTypeIndex, Processor::oversamplingIndex });

    juce::AudioBuffer<float> buffer (2, 1);
    bool finite = true;
    for (int block = 0; block < 200000; ++block)
    {
        const float x = 0.5f * std::sin (0.03f * (float) block);
        buffer.setSample (0, 0, x);
        buffer.setSample (1, 0, x);
        rig.run (buffer);
        finite = finite && std::isfinite (buffer.getSample (0, 0)) && std::isfinite (buffer.getSample (1, 0));
    }
    done = true;
    first.join();
    second.join();
    EXPECT_TRUE (finite);
}

// Whole programs applied from two threads at once, without pauses, while the
// audio runs: a host thread restores states and changes programs, the message
// thread switches A/B and steps through preset files. The applies never
// overlap each other or the audio callback.
TEST (Stress, WholeProgramAppliesFromHostAndMessageThreads)
{
    // As JUCE's VST3 wrapper creates the processor too: applies that meet
    // between two blocks make the audio thread report the values that play.
    for (auto wrapper : { juce::AudioProcessor::wrapperType_Undefined, juce::AudioProcessor::wrapperType_VST3 })
    {
        SCOPED_TRACE (juce::AudioProcessor::getWrapperTypeDescription (wrapper));
        juce::AudioProcessor::setTypeOfNextNewPlugin (wrapper);
        ProcessorRig rig;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        rig.prepare (48000.0, 32);

        const auto folder = torvane::presetsFolder().getChildFile ("Stress");
        juce::Array<juce::File> presets;
        for (int k = 0; k < 3; ++k)
        {
            rig.setChoice (Processor::overdriveTypeIndex, k + 2);
            rig.set (Processor::toneIndex, 0.2f * (float) k);
            rig.setChoice (Processor::oversamplingIndex, k);
            presets.add (folder.getChildFile ("Preset " + juce::String (k) + ".txrp"));
            ASSERT_TRUE (rig->savePresetFile (presets.getLast()));
        }
        rig->getProgramSlot (0).value[1][Processor::overdriveTypeIndex] = 0.5f;
        juce::MemoryBlock chunk;
        rig->getStateInformation (chunk);

        std::atomic<bool> done { false };
        std::thread audio ([&]
        {
            juce::AudioBuffer<float> buffer (2, 32);
            for (int block = 0; block < 30000; ++block)
            {
                for (int i = 0; i < 32; ++i)
                    for (int c = 0; c < 2; ++c)
                        buffer.setSample (c, i, 0.5f * std::sin (0.03f * (float) (block * 32 + i)));
                rig.run (buffer);
            }
            done = true;
        });

        std::thread host ([&]
        {
            for (int k = 0; ! done; ++k)
            {
                if (k % 2 == 0)
                    rig->setStateInformation (chunk.getData(), (int) chunk.getSize());
                else
                    rig->setCurrentProgram (k % 12);
            }
        });

        for (int k = 0; ! done; ++k)
        {
            if (k % 2 == 0)
                rig->applyChannel ((k / 2) % 2);
            else
                rig->loadPresetFile (presets[(k / 2) % presets.size()]);
        }

        audio.join();
        host.join();
        folder.deleteRecursively();
    }
}

// A host automates "level" on its own thread at the very moment the message
// thread switches A/B, trial after trial, while the audio thread runs, none of
// them pausing. However the writes interleave, the parameter, the active
// channel's stored value, the value the next save writes and the value the
// model plays agree; the channel switched away from keeps its own value or
// takes the automated one, never the other channel's.
TEST (Stress, AutomationAgainstTheChannelSwitchEndsConsistent)
{
    ProcessorRig rig;
    rig.prepare (48000.0, 32);
    auto& slot = rig->getProgramSlot (0);
    auto* level = rig->getHostParameter (Processor::levelIndex);
    const float own[2] = { 0.25f, 0.75f };

    constexpr int trials = 3000;
    std::vector<float> automated (trials);
    std::vector<int> offsets (trials);   // spins before the host's write, to sweep it across the switch
    std::mt19937 random (11);
    for (int k = 0; k < trials; ++k)
    {
        automated[(size_t) k] = level->convertTo0to1 (level->convertFrom0to1 ((float) (random() % 100000) * 0.00001f));
        offsets[(size_t) k] = (int) (random() % 4000);
    }

    std::atomic<int> trial { -1 }, hostDone { -1 }, switchDone { -1 }, audioDone { -1 };

    std::thread host ([&]
    {
        for (int k = 0; k < trials; ++k)
        {
            while (trial.load() != k) {}
            for (int spin = offsets[(size_t) k]; spin > 0; spin = spin - 1 + (trial.load() < 0 ? 1 : 0)) {}
            level->setValueNotifyingHost (automated[(size_t) k]);
            hostDone.store (k);
        }
    });

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 32);
        for (int k = 0; k < trials; ++k)
        {
            while (trial.load() != k) {}
            do
            {
                for (int i = 0; i < 32; ++i)
                    for (int c = 0; c < 2; ++c)
                        buffer.setSample (c, i, 0.5f * std::sin (0.03f * (float) i));
                rig.run (buffer);
            } while (hostDone.load() != k || switchDone.load() != k);
            audioDone.store (k);
        }
    });

    int inconsistent = 0;
    juce::AudioBuffer<float> settle (2, 1024);
    for (int k = 0; k < trials && inconsistent < 10; ++k)
    {
        for (int c = 0; c < 2; ++c)
            slot.value[c][Processor::levelIndex] = own[c];
        const int to = k % 2 == 0 ? 1 : 0;

        trial.store (k);
        rig->applyChannel (to);
        switchDone.store (k);
        while (audioDone.load() != k) {}

        settle.clear();
        rig.run (settle);   // the apply's fade out and in: every model holds the values

        const float playing = level->getValue();
        const float stored = slot.value[to][Processor::levelIndex];
        const float other = slot.value[1 - to][Processor::levelIndex];
        const auto snapped = [level] (float v) { return level->convertTo0to1 (level->convertFrom0to1 (v)); };
        const float snappedAutomation = snapped (automated[(size_t) k]);
        const auto preset = rig->createStateXml (true);
        const auto* saved = preset->getChildByName ("Properties")->getChildElement (Processor::levelIndex);

        const bool consistent = stored == playing
                                && saved->getAllSubText() == juce::String (playing, 5)
                                && rig->getModel (rig->getCurrentModelIndex()).getParameter (4) == playing
                                && (playing == snapped (own[to]) || playing == snappedAutomation)
                                && (other == own[1 - to] || other == snappedAutomation);
        if (! consistent)
        {
            ++inconsistent;
            ADD_FAILURE() << "trial " << k << ": parameter " << playing << ", stored " << stored << ", saved "
                          << saved->getAllSubText() << ", other channel " << other << ", automated " << automated[(size_t) k];
        }
    }

    // Let the threads run out if a failure stopped the trials early.
    for (int k = trial.load() + 1; k < trials; ++k)
    {
        trial.store (k);
        switchDone.store (k);
        while (audioDone.load() != k) {}
    }
    host.join();
    audio.join();
    EXPECT_EQ (inconsistent, 0);
}

// A host restores a state on one thread and automates "level" on another at a
// random moment within the restore, trial after trial, neither pausing. The
// state gives every program and channel a "level" of its own and selects
// program 5 on channel B; before each restore program 0 plays on channel A.
// The automation belongs to the sound that plays: every program and channel
// but the selected one ends exactly as a restore without automation leaves
// it, and the selected one holds what its parameter holds. The same for the
// current program's chunk, which selects channel B of program 0.
TEST (Stress, AutomationDuringARestoreChangesOnlyTheProgramThatPlays)
{
    using Clock = std::chrono::steady_clock;
    const auto snapped = [] (Processor& p, int index, float v)
    {
        const auto* parameter = p.getHostParameter (index);
        return parameter->convertTo0to1 (parameter->convertFrom0to1 (v));
    };

    ProcessorRig source;
    for (int i = 0; i < Processor::numPrograms; ++i)
    {
        auto& slot = source->getProgramSlot (i);
        slot.activeChannel = i % 2;
        for (int c = 0; c < Processor::numChannels; ++c)
            slot.value[c][Processor::levelIndex] = snapped (*source.processor, Processor::levelIndex, 0.2f + 0.03f * (float) i + 0.015f * (float) c);
    }
    source->setCurrentProgram (5);
    juce::MemoryBlock state, currentProgramState;
    source->getStateInformation (state);
    source->getCurrentProgramStateInformation (currentProgramState);

    using Restore = std::function<void (Processor&)>;
    struct Case { const char* what; Restore restore; };
    const Case cases[] = {
        { "state", [&] (Processor& p) { p.setStateInformation (state.getData(), (int) state.getSize()); } },
        { "current program", [&] (Processor& p) { p.setCurrentProgramStateInformation (currentProgramState.getData(), (int) currentProgramState.getSize()); } },
    };

    constexpr int trials = 1000;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto playProgramZero = [] (Processor& p)
        {
            p.setCurrentProgram (0);
            p.applyChannel (0);
        };

        // What the restore leaves without automation.
        ProcessorRig expected;
        expected->setStateInformation (state.getData(), (int) state.getSize());
        playProgramZero (*expected.processor);
        c.restore (*expected.processor);
        const int selected = expected->getCurrentProgram();
        const int selectedChannel = expected->getProgramSlot (selected).activeChannel.load();

        ProcessorRig rig;
        rig->setStateInformation (state.getData(), (int) state.getSize());
        auto* level = rig->getHostParameter (Processor::levelIndex);
        const float automation = snapped (*rig.processor, Processor::levelIndex, 0.1f);

        // The automation falls anywhere from the restore's start to a while
        // after its end.
        const auto start = Clock::now();
        for (int k = 0; k < 20; ++k)
            c.restore (*rig.processor);
        const auto span = 3 * (Clock::now() - start) / 40;

        std::vector<Clock::duration> delays (trials);
        std::mt19937 random (23);
        for (auto& delay : delays)
            delay = span * (int) (random() % 1000) / 1000;

        std::atomic<int> trial { -1 }, automated { -1 };
        std::thread host ([&]
        {
            for (int k = 0; k < trials; ++k)
            {
                while (trial.load() != k) {}
                for (const auto until = Clock::now() + delays[(size_t) k]; Clock::now() < until;) {}
                level->setValueNotifyingHost (0.1f);
                automated.store (k);
            }
        });

        int bad = 0;
        for (int k = 0; k < trials; ++k)
        {
            playProgramZero (*rig.processor);
            trial.store (k);
            c.restore (*rig.processor);
            while (automated.load() != k) {}

            juce::String wrong;
            if (rig->getCurrentProgram() != selected)
                wrong << "current program " << rig->getCurrentProgram() << "; ";
            for (int i = 0; i < Processor::numPrograms; ++i)
            {
                auto& slot = rig->getProgramSlot (i);
                auto& want = expected->getProgramSlot (i);
                if (slot.activeChannel.load() != want.activeChannel.load())
                    wrong << "program " << i << " active channel " << slot.activeChannel.load() << "; ";
                for (int ch = 0; ch < Processor::numChannels; ++ch)
                    for (int index = 0; index < Processor::numHostParameters; ++index)
                    {
                        const float got = slot.value[ch][index];
                        const bool plays = i == selected && ch == selectedChannel;
                        const float parameter = rig->getHostParameter (index)->getValue();
                        const bool right = plays ? got == parameter && (got == want.value[ch][index] || (index == Processor::levelIndex && got == automation))
                                                 : got == want.value[ch][index];
                        if (! right)
                            wrong << "program " << i << " channel " << ch << " parameter " << index << ": " << got
                                  << " for " << (float) want.value[ch][index] << (plays ? ", parameter " + juce::String (parameter) : "") << "; ";
                    }
            }

            if (wrong.isNotEmpty() && ++bad <= 3)
                ADD_FAILURE() << "trial " << k << ": " << wrong;
        }
        host.join();
        EXPECT_EQ (bad, 0) << "restores of " << trials << " that lost a stored value";
    }
}

// A host restores a full state on one thread while the current program's
// chunk arrives on another, pair after pair, neither pausing. Each pair starts
// from program 0 playing; the state selects program 5, so the two orders end
// differently (the chunk lands in program 0 and the state then replaces it,
// or the chunk lands in program 5 of the state). Every pair must end exactly
// as one of the two orders does.
TEST (Stress, AStateAndTheCurrentProgramsChunkRestoredAtOnceEndAsOneOfTheirOrders)
{
    juce::MemoryBlock base, state, chunk;
    {
        ProcessorRig source;
        source->getStateInformation (base);
        for (int i = 0; i < Processor::numPrograms; ++i)
            for (int c = 0; c < Processor::numChannels; ++c)
                source->getProgramSlot (i).value[c][Processor::toneIndex] = patchtest::legal (*source.processor, Processor::toneIndex, 0.01f * (float) (1 + i + 20 * c));
        source->getProgramSlot (5).setPresetPath (1, "State.txrp");
        source->setCurrentProgram (5);
        source->getStateInformation (state);

        auto& slot = source->getProgramSlot (5);
        slot.activeChannel = 1;
        slot.setPresetPath (1, "Chunk.txrp");
        slot.value[1][Processor::levelIndex] = patchtest::legal (*source.processor, Processor::levelIndex, 0.9f);
        source->getCurrentProgramStateInformation (chunk);
    }

    const auto restoreState = [&state] (Processor& p) { p.setStateInformation (state.getData(), (int) state.getSize()); };
    const auto restoreChunk = [&chunk] (Processor& p) { p.setCurrentProgramStateInformation (chunk.getData(), (int) chunk.getSize()); };
    const auto inOrder = [&] (bool stateFirst)
    {
        ProcessorRig p;
        p->setStateInformation (base.getData(), (int) base.getSize());
        stateFirst ? (restoreState (*p.processor), restoreChunk (*p.processor)) : (restoreChunk (*p.processor), restoreState (*p.processor));
        return patchtest::Snapshot (*p.processor);
    };
    const patchtest::Snapshot stateFirst = inOrder (true), chunkFirst = inOrder (false);
    ASSERT_FALSE (stateFirst == chunkFirst);

    ProcessorRig rig;
    constexpr int pairs = 2000;
    std::atomic<int> pair { -1 }, chunkDone { -1 };
    std::thread other ([&]
    {
        for (int k = 0; k < pairs; ++k)
        {
            while (pair.load() != k) {}
            restoreChunk (*rig.processor);
            chunkDone.store (k);
        }
    });

    int neither = 0;
    for (int k = 0; k < pairs; ++k)
    {
        rig->setStateInformation (base.getData(), (int) base.getSize());
        pair.store (k);
        restoreState (*rig.processor);
        while (chunkDone.load() != k) {}

        const patchtest::Snapshot end (*rig.processor);
        if (! (end == stateFirst) && ! (end == chunkFirst) && ++neither <= 3)
            ADD_FAILURE() << "pair " << k << " ended as neither order; current program " << end.currentProgram;
    }
    other.join();
    EXPECT_EQ (neither, 0) << "of " << pairs << " pairs";
}
