// Real-time factor of the whole processor per pedal type and oversampling
// factor: 48 kHz stereo in blocks of 128 samples, as a host would call it.
// The counter "x_realtime" is how many times faster than real time one block
// is processed; "ns_per_sample" is the cost per sample frame (both channels).
// "automationChange" is what one host automation change of a knob costs on
// the thread that makes it (the parameter listener storing it in the program
// and queueing it for the audio thread): "ns_per_change".

#include "BenchProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
    using bench::blockSize;
    using bench::sampleRate;

    void processorBlock (benchmark::State& state)
    {
        const int type = (int) state.range (0);
        const int factor = (int) state.range (1);

        auto processor = bench::preparedProcessor (type, factor);

        juce::AudioBuffer<float> input (2, blockSize), buffer (2, blockSize);
        juce::MidiBuffer midi;
        double phase = 0.0;
        for (auto _ : state)
        {
            state.PauseTiming();
            bench::twoTones (buffer.getWritePointer (0), buffer.getWritePointer (1), blockSize, phase);
            state.ResumeTiming();
            processor->processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        const double blockSeconds = blockSize / sampleRate;
        state.counters["x_realtime"] = benchmark::Counter (blockSeconds * (double) state.iterations(),
                                                            benchmark::Counter::kIsRate);
        state.counters["ns_per_sample"] = benchmark::Counter ((double) state.iterations() * blockSize,
                                                               benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        state.SetLabel (std::string (bench::pedalNames[type]) + " " + std::to_string (1 << factor) + "x");
    }

    void automationChange (benchmark::State& state)
    {
        auto processor = bench::preparedProcessor (0);
        const int knobs[] = { 1, 3, 4, 5, 6 };
        float value = 0.25f;
        for (auto _ : state)
        {
            for (const int index : knobs)
                processor->getHostParameter (index)->setValueNotifyingHost (value);
            value = 0.75f - value;
        }
        state.counters["ns_per_change"] = benchmark::Counter ((double) state.iterations() * std::size (knobs),
                                                               benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
}

BENCHMARK (automationChange);
BENCHMARK (processorBlock)->ArgsProduct ({ { 0, 1, 2, 3, 4 }, { 0, 1, 2, 3 } })->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceSystem;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
