#pragma once

#include <atomic>
#include <cstdint>

// A periodic timer that is started and stopped from any thread without locks
// and ticks on the thread that polls it.
//
// The pedal models start their oversampling timer from the audio thread, where
// no lock may be taken, and expect its ticks on the message thread. The
// plug-in polls every model's timer from one message-thread timer; tests poll
// with a clock of their own, which makes the timing deterministic.
//
// start() also restarts a running timer's period. A tick may stop the timer
// only if nobody restarted it since that tick was issued: a restart that
// races with a stop is never lost.
class PolledTimer
{
public:
    // Any thread. Lock-free.
    void start (int intervalMs)
    {
        interval.store (intervalMs, std::memory_order_relaxed);
        auto s = state.load (std::memory_order_relaxed);
        while (! state.compare_exchange_weak (s, ((s >> 1) + 1) << 1 | 1u, std::memory_order_release, std::memory_order_relaxed))
        {
        }
    }

    // Any thread. Stops the timer whatever its generation.
    void stop()
    {
        auto s = state.load (std::memory_order_relaxed);
        while (! state.compare_exchange_weak (s, s & ~1u, std::memory_order_release, std::memory_order_relaxed))
        {
        }
    }

    // From the polling thread, inside a tick: stops the timer unless it was
    // restarted since the tick was issued.
    void stopFromTick()
    {
        auto expected = (tickGeneration << 1) | 1u;
        state.compare_exchange_strong (expected, tickGeneration << 1, std::memory_order_release, std::memory_order_relaxed);
    }

    bool isRunning() const { return (state.load (std::memory_order_acquire) & 1u) != 0; }

    // Polling thread only. Returns true when a tick is due at time nowMs; a
    // (re)start seen here begins a new period at nowMs.
    bool poll (double nowMs)
    {
        const auto s = state.load (std::memory_order_acquire);
        if ((s & 1u) == 0)
            return false;

        const auto generation = s >> 1;
        const double period = interval.load (std::memory_order_relaxed);
        if (generation != seenGeneration)
        {
            seenGeneration = generation;
            deadline = nowMs + period;
            return false;
        }

        if (nowMs < deadline)
            return false;

        deadline += period;
        if (deadline <= nowMs)
            deadline = nowMs + period;
        tickGeneration = generation;
        return true;
    }

private:
    // Bit 0: running. Bits 1 and up: generation, raised by every start().
    std::atomic<uint32_t> state { 0 };
    std::atomic<int> interval { 100 };

    // Owned by the polling thread.
    uint32_t seenGeneration = 0;
    uint32_t tickGeneration = 0;
    double deadline = 0.0;
};
