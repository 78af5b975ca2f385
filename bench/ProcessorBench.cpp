// Real-time factor of the whole processor per pedal type and oversampling
// factor: 48 kHz stereo in blocks of 128 samples, as a host would call it.
// The counter "x_realtime" is how many times faster than real time one block
// is processed; "ns_per_sample" is the cost per sample frame (both channels).

#include "PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 128;

    void processorBlock (benchmark::State& state)
    {
        const int type = (int) state.range (0);
        const int factor = (int) state.range (1);

        TorvaneXR7114AudioProcessor processor;
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::stereo());
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        processor.setBusesLayout (layout);
        for (auto [index, value] : { std::pair { 2, type }, std::pair { 7, factor } })
        {
            auto* p = processor.getHostParameter (index);
            p->setValueNotifyingHost (p->convertTo0to1 ((float) value));
        }
        auto* drive = processor.getHostParameter (3);
        drive->setValueNotifyingHost (0.7f);
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);

        juce::AudioBuffer<float> input (2, blockSize), buffer (2, blockSize);
        juce::MidiBuffer midi;
        double phase = 0.0;
        for (auto _ : state)
        {
            state.PauseTiming();
            for (int i = 0; i < blockSize; ++i, phase += 2.0 * 3.141592653589793 * 196.0 / rate)
            {
                buffer.setSample (0, i, 0.5f * (float) std::sin (phase));
                buffer.setSample (1, i, 0.5f * (float) std::sin (1.5 * phase));
            }
            state.ResumeTiming();
            processor.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        const double blockSeconds = blockSize / rate;
        state.counters["x_realtime"] = benchmark::Counter (blockSeconds * (double) state.iterations(),
                                                            benchmark::Counter::kIsRate);
        state.counters["ns_per_sample"] = benchmark::Counter ((double) state.iterations() * blockSize,
                                                               benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        static const char* names[] = { "Blues", "Boutique", "Mad", "Modern", "Pro" };
        state.SetLabel (std::string (names[type]) + " " + std::to_string (1 << factor) + "x");
    }
}

BENCHMARK (processorBlock)->ArgsProduct ({ { 0, 1, 2, 3, 4 }, { 0, 1, 2, 3 } })->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceSystem;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
