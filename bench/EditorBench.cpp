// How long opening the plug-in's window takes: createEditor builds the 29
// children and takes the window's images from JUCE's image cache, so only
// the first window of a process decodes them (the three large knob strips
// above all); the repetitions measure the later ones. "createEditor" times the
// construction alone; "openAndClose" adds the destruction, which rewrites the
// settings file. The special folders point at a temporary folder, so the
// settings file and the presets folder are written there.
//
// The preset menu on a large presets folder (1,000 presets in 50 folders, and
// 10,000 in 100): "presetMenuRescan" is what choosing a preset by its path
// costs (the folder tree is scanned and the menus are built again), and
// "plainTreeRescan" the same scan without the preset menu's rule for what it
// lists, so the two side by side give the rule's cost; "presetMenuLoad" is
// loading one preset through the processor's checked reader. "insideRule" is the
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

    // Presets written by the processor itself into `folders` folders of
    // equal size, once per size for the whole run, and the preset menu over
    // them.
    struct LargePresetFolder : PreparedProcessor
    {
        explicit LargePresetFolder (int presets, int folders = 50)
        {
            const auto root = torvane::presetsFolder();
            root.deleteRecursively();
            menu.setRootFolder (root.getFullPathName());
            menu.setWildcard ("*.txrp");
            plain.setRootFolder (root.getFullPathName());
            plain.setWildcard ("*.txrp");
            for (int folder = 0; folder < folders; ++folder)
                for (int preset = 0; preset < presets / folders; ++preset)
                    processor.savePresetFile (root.getChildFile ("Bank " + juce::String (folder + 1))
                                                  .getChildFile ("Lead " + juce::String (preset + 1) + ".txrp"));
            preset = "Bank " + juce::String (folders / 2) + "/Lead 10.txrp";
        }

        static LargePresetFolder& withPresets (int presets);

        // The same tree listed with no rule of the preset menu: every file
        // matching the wildcard, every folder, paths taken literally.
        struct PlainTree : VantikOptionMenuTree
        {
            using VantikOptionMenuTree::VantikOptionMenuTree;
            juce::File fileForPath (const juce::String& path) const override { return torvane::childOf (torvane::presetsFolder(), path); }
        };

        VantikPresetMenu menu { "presets" };
        PlainTree plain { "plain" };
        juce::String preset;
        int size = 0;
    };

    // One folder at a time, kept while benchmarks of its size run; released
    // before JUCE shuts down.
    std::unique_ptr<LargePresetFolder> sharedFolder;

    LargePresetFolder& LargePresetFolder::withPresets (int presets)
    {
        if (sharedFolder == nullptr || sharedFolder->size != presets)
        {
            sharedFolder.reset();
            sharedFolder = std::make_unique<LargePresetFolder> (presets, presets >= 10000 ? 100 : 50);
            sharedFolder->size = presets;
        }
        return *sharedFolder;
    }

    // Choosing a preset by its path: the tree is scanned, every file and
    // folder judged by the rule for stored preset paths, and the menus built.
    void presetMenuRescan (benchmark::State& state)
    {
        auto& f = LargePresetFolder::withPresets ((int) state.range (0));
        for (auto _ : state)
            f.menu.setCurrentItemPath (f.preset);
        state.counters["items"] = f.menu.getNextItemId() - 1;
    }

    // The same scan and menus without the rule, for comparison.
    void plainTreeRescan (benchmark::State& state)
    {
        auto& f = LargePresetFolder::withPresets ((int) state.range (0));
        for (auto _ : state)
            f.plain.setCurrentItemPath (f.preset);
        state.counters["items"] = f.plain.getNextItemId() - 1;
    }

    void presetMenuLoad (benchmark::State& state)
    {
        auto& f = LargePresetFolder::withPresets (1000);
        for (auto _ : state)
            benchmark::DoNotOptimize (f.menu.loadPreset (&f.processor, f.preset));
    }

    void insideRule (benchmark::State& state)
    {
        auto& f = LargePresetFolder::withPresets (1000);
        const auto target = torvane::presetsFolder().getChildFile ("Bank 25/../" + f.preset);
        for (auto _ : state)
            benchmark::DoNotOptimize (torvane::isInsidePresetsFolder (target));
    }
}

BENCHMARK (createEditor)->Unit (benchmark::kMillisecond);
BENCHMARK (openAndClose)->Unit (benchmark::kMillisecond);
BENCHMARK (presetMenuRescan)->Arg (1000)->Arg (10000)->Unit (benchmark::kMillisecond);
BENCHMARK (plainTreeRescan)->Arg (1000)->Arg (10000)->Unit (benchmark::kMillisecond);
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
    sharedFolder.reset();

    torvane::redirectSpecialFolders ({}, {});
    folder.deleteRecursively();
    return 0;
}
