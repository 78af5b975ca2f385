// How long opening the plug-in's window takes: createEditor builds the 29
// children and takes the window's images from JUCE's image cache, so only
// the first window of a process decodes them (the three large knob strips
// above all); the repetitions measure the later ones. "createEditor" times the
// construction alone; "openAndClose" adds the destruction, which rewrites the
// settings file. The special folders point at a temporary folder, so the
// settings file and the presets folder are written there.
//
// The preset menu on a large presets folder (1,000 presets in 50 folders):
// "presetMenuRescan" is what choosing a preset by its path costs (the folder
// tree is scanned and the menus are built again), "presetMenuLoad" loading
// one preset through the processor's checked reader. "insideRule" is the
// check the save browser makes of its target every 200 ms (the resolved
// path, symbolic links followed, against the presets folder).

#include "Folders.h"
#include "PluginProcessor.h"
#include "VantikPresetMenu.h"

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

    // 50 folders of 20 presets each, written by the processor itself, and
    // the preset menu over them.
    struct LargePresetFolder : PreparedProcessor
    {
        LargePresetFolder()
        {
            menu.setRootFolder (torvane::presetsFolder().getFullPathName());
            for (int folder = 0; folder < 50; ++folder)
                for (int preset = 0; preset < 20; ++preset)
                    menu.savePreset (&processor, "Bank " + juce::String (folder + 1) + "/Lead " + juce::String (preset + 1) + ".txrp");
        }
        VantikPresetMenu menu { "presets" };
        const juce::String preset { "Bank 25/Lead 10.txrp" };
    };

    void presetMenuRescan (benchmark::State& state)
    {
        LargePresetFolder f;
        for (auto _ : state)
            f.menu.setCurrentItemPath (f.preset);
        state.counters["items"] = f.menu.getNextItemId() - 1;
    }

    void presetMenuLoad (benchmark::State& state)
    {
        LargePresetFolder f;
        for (auto _ : state)
            benchmark::DoNotOptimize (f.menu.loadPreset (&f.processor, f.preset));
    }

    void insideRule (benchmark::State& state)
    {
        LargePresetFolder f;
        const auto target = torvane::presetsFolder().getChildFile ("Bank 25/../" + f.preset);
        for (auto _ : state)
            benchmark::DoNotOptimize (torvane::isInsidePresetsFolder (target));
    }
}

BENCHMARK (createEditor)->Unit (benchmark::kMillisecond);
BENCHMARK (openAndClose)->Unit (benchmark::kMillisecond);
BENCHMARK (presetMenuRescan)->Unit (benchmark::kMillisecond);
BENCHMARK (presetMenuLoad)->Unit (benchmark::kMicrosecond);
BENCHMARK (insideRule)->Unit (benchmark::kMicrosecond);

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
