// Three threads at once, as in a host: one automates all eight parameters at
// random (model switches and oversampling changes included), one runs
// processBlock for thousands of blocks, and the message thread runs the
// timers. Built with ThreadSanitizer in CI, this shows the hand-over between
// them is race-free; in every build it shows the output stays finite and
// bounded throughout.

#include "ProcessorRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

// In real time the message thread delivers the models' timer ticks; in an
// offline render the audio thread does too, on the audio clock.
class Stress : public ::testing::TestWithParam<bool>
{
};

TEST_P (Stress, AutomationAudioAndTimersAtOnce)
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

    while (! done)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    audio.join();
    automation.join();
    EXPECT_EQ (blocksRun.load(), 4000);
    EXPECT_EQ (badBlocks.load(), 0);
}

INSTANTIATE_TEST_SUITE_P (RealtimeAndOffline, Stress, ::testing::Values (false, true),
                          [] (const auto& info) { return info.param ? "Offline" : "Realtime"; });
