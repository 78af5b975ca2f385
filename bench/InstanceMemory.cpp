// Memory that each further plug-in instance costs: builds processors one
// after another, prepares each for 48 kHz stereo in 128-sample blocks and
// renders a block through it, and prints the growth of the heap (bytes in use
// by malloc) and of the resident set per instance.
//
//   build/bench/instance_memory [instances]     (default 8)
//
// The first instance also pays for what a process holds once (JUCE's
// singletons, the pages of the embedded tables it reads), so the figure of
// interest is the growth from the first instance to the last, divided by the
// number of further instances.

#include "PluginProcessor.h"

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
    double residentMiB()
    {
        std::ifstream status ("/proc/self/status");
        std::string line;
        while (std::getline (status, line))
            if (line.rfind ("VmRSS:", 0) == 0)
                return std::atof (line.c_str() + 6) / 1024.0; // kB
        return 0.0;
    }

    double heapMiB()
    {
        const auto info = mallinfo2();
        return (double) (info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
    }
}

int main (int argc, char** argv)
{
    const int instances = argc > 1 ? std::max (2, std::atoi (argv[1])) : 8;
    juce::ScopedJuceInitialiser_GUI juceSystem;

    std::vector<std::unique_ptr<TorvaneXR7114AudioProcessor>> processors;
    juce::AudioBuffer<float> buffer (2, 128);
    juce::MidiBuffer midi;
    double heapAfterFirst = 0.0, rssAfterFirst = 0.0;

    std::printf ("%9s %12s %12s\n", "instances", "heap MiB", "RSS MiB");
    for (int i = 1; i <= instances; ++i)
    {
        auto processor = std::make_unique<TorvaneXR7114AudioProcessor>();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::stereo());
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        processor->setBusesLayout (layout);
        processor->setRateAndBufferSizeDetails (48000.0, 128);
        processor->prepareToPlay (48000.0, 128);
        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < 128; ++s)
                buffer.setSample (c, s, 0.25f * (float) ((s * 7 + c * 3) % 11 - 5) / 5.0f);
        processor->processBlock (buffer, midi);
        processors.push_back (std::move (processor));

        const double heap = heapMiB(), rss = residentMiB();
        if (i == 1)
        {
            heapAfterFirst = heap;
            rssAfterFirst = rss;
        }
        std::printf ("%9d %12.2f %12.2f\n", i, heap, rss);
    }

    const double further = (double) (instances - 1);
    std::printf ("per further instance: heap %.3f MiB, RSS %.3f MiB\n",
                 (heapMiB() - heapAfterFirst) / further, (residentMiB() - rssAfterFirst) / further);
    return 0;
}
