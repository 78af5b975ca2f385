// Reading state chunks: the largest state the processor writes (24 preset
// paths of the longest stored length, every character spelled as a character
// reference) against a crafted chunk of the same size whose one attribute is
// "x&#1;" repeated, which the text check refuses before the framework's parser.
// "frameworkParse" is what that parser alone takes for the crafted text: the
// cost the check keeps out.

#include "PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
    juce::MemoryBlock largestState()
    {
        TorvaneXR7114AudioProcessor p;
        const auto longest = juce::String::repeatedString (juce::String::charToString ((juce::juce_wchar) 0x10ffff),
                                                           TorvaneXR7114AudioProcessor::maxPresetPathLength);
        for (int i = 0; i < TorvaneXR7114AudioProcessor::numPrograms; ++i)
            for (int c = 0; c < TorvaneXR7114AudioProcessor::numChannels; ++c)
                p.getProgramSlot (i).setPresetPath (c, longest);
        juce::MemoryBlock chunk;
        p.getStateInformation (chunk);
        return chunk;
    }

    std::string craftedText()
    {
        std::string references;
        while (references.size() < torvane::maxXmlTextBytes - 512)
            references += "x&#1;";
        return "<vantikPatch><Properties deviceProductID=\"" + std::string (torvane::productIdentifier)
               + "\" activePreset=\"0\"><Preset preset=\"0\" activeChannel=\"0\"><Channel channel=\"0\" presetPath=\""
               + references + "\"/></Preset></Properties></vantikPatch>";
    }

    // A state chunk as copyXmlToBinary lays it out: "VC2!", the byte count
    // (little-endian), the text and its zero byte.
    juce::MemoryBlock chunkAround (const std::string& text)
    {
        juce::MemoryOutputStream out;
        out.write ("VC2!", 4);
        out.writeInt ((int) text.size() + 1);
        out.write (text.data(), text.size() + 1);
        return out.getMemoryBlock();
    }

    void readState (benchmark::State& state, const juce::MemoryBlock& chunk)
    {
        TorvaneXR7114AudioProcessor p;
        for (auto _ : state)
            p.setStateInformation (chunk.getData(), (int) chunk.getSize());
        state.counters["bytes"] = (double) chunk.getSize();
    }

    void largest (benchmark::State& state) { readState (state, largestState()); }
    void crafted (benchmark::State& state) { readState (state, chunkAround (craftedText())); }

    void frameworkParse (benchmark::State& state)
    {
        const auto text = juce::String::fromUTF8 (craftedText().c_str());
        for (auto _ : state)
            benchmark::DoNotOptimize (juce::XmlDocument::parse (text));
    }
}

BENCHMARK (largest)->Unit (benchmark::kMillisecond);
BENCHMARK (crafted)->Unit (benchmark::kMillisecond);
BENCHMARK (frameworkParse)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
