// Several threads at once, as in a host: one automates all eight parameters
// at random (model switches and oversampling changes included), one runs
// processBlock for thousands of blocks, one saves and restores the state and
// changes programs, and the message thread reads program names and preset
// paths as an editor and a host's program list do. Built with
// ThreadSanitizer in CI, this shows the hand-over between them is race-free;
// in every build it shows the output stays finite and bounded throughout.

#include "ProcessorRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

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
