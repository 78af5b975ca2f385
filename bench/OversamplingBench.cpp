#include "Oversampling.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

// Costs of the oversampling filters: one step of the 14th-order IIR, and the
// up/down round trip of the dry-path aligner (the same filters a clipping
// stage runs) per input sample and channel at each factor.

namespace
{
    constexpr int blockSize = 512;

    std::vector<float> noise (unsigned seed)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
        std::vector<float> v (blockSize);
        for (auto& x : v)
            x = dist (rng);
        return v;
    }

    // Cost per item, reported in seconds (shown as ns).
    benchmark::Counter perItem (double items)
    {
        return benchmark::Counter (items, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }
}

static void BM_FilterStep (benchmark::State& state)
{
    OversamplingBase2 os;
    os.setSampleRate (44100.0f);
    os.setOversamplingFactor (1);
    os.updateOversampledRate();
    os.applyOversamplingFactor();

    const auto input = noise (1);
    std::vector<double> buffer (input.begin(), input.end());
    for (auto _ : state)
    {
        for (auto& s : buffer)
            os.filterUpMono (s);
        benchmark::DoNotOptimize (buffer.data());
        benchmark::ClobberMemory();
        for (int i = 0; i < blockSize; ++i)
            buffer[(size_t) i] = input[(size_t) i];
    }
    state.counters["per_step"] = perItem (blockSize);
}
BENCHMARK (BM_FilterStep);

static void BM_RoundTripStereo (benchmark::State& state)
{
    OversamplingAlignment aligner;
    aligner.setSampleRate (44100.0f);
    aligner.setOversamplingFactor ((int) state.range (0));
    aligner.init();
    aligner.reset();
    aligner.update();

    const auto inL = noise (2), inR = noise (3);
    auto l = inL, r = inR;
    for (auto _ : state)
    {
        l = inL;
        r = inR;
        aligner.processStereo (l.data(), r.data(), blockSize);
        benchmark::DoNotOptimize (l.data());
        benchmark::DoNotOptimize (r.data());
        benchmark::ClobberMemory();
    }
    state.counters["per_sample_channel"] = perItem (2.0 * blockSize);
}
BENCHMARK (BM_RoundTripStereo)->ArgName ("exponent")->Arg (1)->Arg (2)->Arg (3);

static void BM_RoundTripMono (benchmark::State& state)
{
    OversamplingAlignment aligner;
    aligner.setSampleRate (44100.0f);
    aligner.setOversamplingFactor ((int) state.range (0));
    aligner.init();
    aligner.reset();
    aligner.update();

    const auto in = noise (4);
    auto x = in;
    for (auto _ : state)
    {
        x = in;
        aligner.processMono (x.data(), blockSize);
        benchmark::DoNotOptimize (x.data());
        benchmark::ClobberMemory();
    }
    state.counters["per_sample_channel"] = perItem (blockSize);
}
BENCHMARK (BM_RoundTripMono)->ArgName ("exponent")->Arg (1)->Arg (2)->Arg (3);
