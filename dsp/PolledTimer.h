#pragma once

#include <atomic>
#include <cstdint>

// A periodic timer that is started and stopped from any thread without locks
// and ticks on the thread that polls it.
//
// The pedal models start their oversampling timer from the audio thread, where
// no lock may be taken, and expect its ticks on the message thread. The
// plug-in polls every model's timer from one message-thread timer (and, in an
// offline render, from the audio thread with the audio clock); tests poll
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

    // Inside a tick: stops the timer unless it was restarted since the tick
    // (whose number poll returned) was issued.
    void stopFromTick (uint32_t tick)
    {
        auto expected = (tick << 1) | 1u;
        state.compare_exchange_strong (expected, tick << 1, std::memory_order_release, std::memory_order_relaxed);
    }

    bool isRunning() const { return (state.load (std::memory_order_acquire) & 1u) != 0; }

    // Returns a tick number (never 0) when a tick is due at time nowMs, else
    // 0; a (re)start seen here begins a new period at nowMs. One poller at a
    // time: a poll that finds another one under way returns 0 at once
    // instead of waiting.
    uint32_t poll (double nowMs)
    {
        if (polling.test_and_set (std::memory_order_acquire))
            return 0;

        const uint32_t tick = pollAlone (nowMs);
        polling.clear (std::memory_order_release);
        return tick;
    }

private:
    uint32_t pollAlone (double nowMs)
    {
        const auto s = state.load (std::memory_order_acquire);
        if ((s & 1u) == 0)
            return 0;

        const auto generation = s >> 1;
        const double period = interval.load (std::memory_order_relaxed);
        if (generation != seenGeneration)
        {
            seenGeneration = generation;
            deadline = nowMs + period;
            return 0;
        }

        if (nowMs < deadline)
            return 0;

        deadline += period;
        if (deadline <= nowMs)
            deadline = nowMs + period;
        return generation;
    }

    // Bit 0: running. Bits 1 and up: generation, raised by every start(), so
    // a running timer's generation is never 0.
    std::atomic<uint32_t> state { 0 };
    std::atomic<int> interval { 100 };
    std::atomic_flag polling = ATOMIC_FLAG_INIT;

    // Owned by whoever holds `polling`.
    uint32_t seenGeneration = 0;
    double deadline = 0.0;
};
