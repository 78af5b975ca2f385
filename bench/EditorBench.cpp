// How long opening the plug-in's window takes: createEditor builds the 29
// children and decodes the window's images every time (nothing is cached),
// the three large knob strips among them. "createEditor" times the
// construction alone; "openAndClose" adds the destruction, which rewrites the
// settings file. The special folders point at a temporary folder, so the
// settings file and the presets folder are written there.

#include "Folders.h"
#include "PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
    struct PreparedProcessor
    {
        PreparedProcessor()
        {
            processor.setRateAndBufferSizeDetails (48000.0, 512);
            processor.prepareToPlay (48000.0, 512);
        }
        TorvaneXR7114AudioProcessor processor;
    };

    void createEditor (benchmark::State& state)
    {
        PreparedProcessor p;
        for (auto _ : state)
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (p.processor.createEditor());
            benchmark::DoNotOptimize (editor.get());
            state.PauseTiming();
            editor.reset();
            state.ResumeTiming();
        }
    }

    void openAndClose (benchmark::State& state)
    {
        PreparedProcessor p;
        for (auto _ : state)
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (p.processor.createEditor());
            benchmark::DoNotOptimize (editor.get());
        }
    }
}

BENCHMARK (createEditor)->Unit (benchmark::kMillisecond);
BENCHMARK (openAndClose)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceSystem;

    const auto folder = juce::File::createTempFile ("torvane-editor-bench");
    folder.createDirectory();
    torvane::redirectSpecialFolders (folder.getChildFile ("Documents"), folder.getChildFile ("Common"));

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    torvane::redirectSpecialFolders ({}, {});
    folder.deleteRecursively();
    return 0;
}
