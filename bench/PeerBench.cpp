// The processor at 1x beside a one-model open-source overdrive in the same
// run: GxTubeScreamer ("gxts9", a TS9 simulation from Debian's guitarix-lv2),
// hosted through lilv. Both at 48 kHz in blocks of 128 samples; the peer is a
// mono plug-in, so two instances make the stereo pair. The counter
// "ns_per_sample_channel" is comparable between the two.
//
// Built only where the peer's bundle and lilv are installed (bench/CMakeLists.txt).

#include "BenchProcessor.h"

#include <benchmark/benchmark.h>
#include <lilv/lilv.h>

#include <array>
#include <vector>

namespace
{
    using bench::blockSize;
    using bench::sampleRate;
    // The LV2 URI looked up among all installed bundles; if none provides it, the peer benchmark
    // is skipped rather than failing the run.
    const char* const peerUri = "http://guitarix.sourceforge.net/plugins/gxts9#ts9sim";

    // Fills one whole block per call, carrying the phase so consecutive blocks join without a
    // jump.
    void twoTones (std::vector<float>& left, std::vector<float>& right, double& phase)
    {
        bench::twoTones (left.data(), right.data(), blockSize, phase);
    }

    // Each iteration handles 2 × 128 = 256 sample-channels; the inverted rate turns that into time
    // per sample-channel, the same unit for both benchmarks.
    benchmark::Counter perSampleChannel()
    {
        return benchmark::Counter (2.0 * blockSize, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }
}

// No exponent is passed, so the oversampling parameter keeps its default; the argument 0..4 picks
// the pedal type.
static void BM_TorvaneAt1x (benchmark::State& state)
{
    auto processor = bench::preparedProcessor ((int) state.range (0));

    juce::AudioBuffer<float> buffer (2, blockSize);
    std::vector<float> left (blockSize), right (blockSize);
    juce::MidiBuffer midi;
    double phase = 0.0;
    for (auto _ : state)
    {
        // Signal generation and copying are left out of the timing, so only processBlock is
        // measured.
        state.PauseTiming();
        twoTones (left, right, phase);
        buffer.copyFrom (0, 0, left.data(), blockSize);
        buffer.copyFrom (1, 0, right.data(), blockSize);
        state.ResumeTiming();
        processor->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    state.counters["ns_per_sample_channel"] = perSampleChannel();
    // Labels each run with the pedal name, indexed by the same argument 0..4.
    state.SetLabel (bench::pedalNames[state.range (0)]);
}
BENCHMARK (BM_TorvaneAt1x)->DenseRange (0, 4);

static void BM_PeerGxTubeScreamer (benchmark::State& state)
{
    LilvWorld* world = lilv_world_new();
    lilv_world_load_all (world);
    LilvNode* uri = lilv_new_uri (world, peerUri);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
    // The early return frees the URI node and the world, the only things allocated so far.
    if (plugin == nullptr)
    {
        state.SkipWithError ("gxts9 is not installed");
        lilv_node_free (uri);
        lilv_world_free (world);
        return;
    }

    // Level, tone, drive, out, in, bypass (1 = processing).
    std::array<float, 6> controls { -16.0f, 400.0f, 0.7f, 0.0f, 0.0f, 1.0f };
    std::vector<float> inputs[2] { std::vector<float> (blockSize), std::vector<float> (blockSize) };
    std::vector<float> outputs[2] { std::vector<float> (blockSize), std::vector<float> (blockSize) };
    LilvInstance* instances[2];
    for (int c = 0; c < 2; ++c)
    {
        instances[c] = lilv_plugin_instantiate (plugin, sampleRate, nullptr);
        // The controls are indexed by port number, so ports 0, 1, 2 and 5 read their entries,
        // while ports 3 and 4 are audio and get the buffers below. Both instances share the one
        // control array.
        for (uint32_t port : { 0u, 1u, 2u, 5u })
            lilv_instance_connect_port (instances[c], port, &controls[port]);
        lilv_instance_connect_port (instances[c], 3, outputs[c].data());
        lilv_instance_connect_port (instances[c], 4, inputs[c].data());
        lilv_instance_activate (instances[c]);
    }

    double phase = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        // The vectors are written in place, so their storage stays at the addresses connected to
        // port 4.
        twoTones (inputs[0], inputs[1], phase);
        state.ResumeTiming();
        lilv_instance_run (instances[0], blockSize);
        lilv_instance_run (instances[1], blockSize);
        benchmark::DoNotOptimize (outputs[0].data());
        benchmark::DoNotOptimize (outputs[1].data());
    }
    state.counters["ns_per_sample_channel"] = perSampleChannel();

    // Each instance is deactivated before it is freed, then the node and world go last.
    for (auto* instance : instances)
    {
        lilv_instance_deactivate (instance);
        lilv_instance_free (instance);
    }
    lilv_node_free (uri);
    lilv_world_free (world);
}
BENCHMARK (BM_PeerGxTubeScreamer);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceSystem;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
