#include "Render.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>

namespace juce
{
    // JUCE's Linux message loop (juce_linux_Messaging.cpp): delivers what is
    // queued and returns false when nothing is, without waiting. JUCE's own
    // plug-in wrappers declare it the same way to run a host's event loop.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    // Every message queued by now, delivered without sleeping (as
    // runDispatchLoopUntil does, a millisecond, whenever the queue is empty).
    void deliverPendingMessages()
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
    }
}

RenderResult render (juce::AudioProcessor& processor, const AudioSource& input, const RenderSettings& s,
                     std::vector<ParameterChange> changes, WavStream& output)
{
    RenderResult result;
    std::stable_sort (changes.begin(), changes.end(), [] (auto& a, auto& b) { return a.seconds < b.seconds; });
    size_t nextChange = 0;

    const auto messageLoopInterval = std::max ((juce::int64) 1, (juce::int64) (s.rate * 0.05));
    juce::AudioBuffer<float> block (s.channels, s.blockSize);
    juce::MidiBuffer midi;
    const auto startWall = std::chrono::steady_clock::now();

    for (juce::int64 start = 0; start < s.length; start += s.blockSize)
    {
        const int n = (int) std::min ((juce::int64) s.blockSize, s.length - start);
        while (nextChange < changes.size() && changes[nextChange].seconds * s.rate <= (double) start)
            applyChange (processor, changes[nextChange++]);

        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), s.channels, n);
        input (view, start);

        {
            const juce::ScopedLock lock (processor.getCallbackLock());
            const auto t0 = std::chrono::steady_clock::now();
            if (processor.isSuspended())
                view.clear();
            else
                processor.processBlock (view, midi);
            result.secondsInProcessBlock += std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count();
        }
        output.write (view, 0, n);

        if (s.realtime)
        {
            const auto due = startWall + std::chrono::duration<double> ((double) (start + n) / s.rate);
            while (std::chrono::steady_clock::now() < due)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        }
        else if ((start + n) / messageLoopInterval != start / messageLoopInterval)
        {
            // Offline, the messages queued are delivered every 50 ms of
            // audio, and the render goes on at once.
            deliverPendingMessages();
        }
    }

    result.frames = s.length;
    return result;
}
