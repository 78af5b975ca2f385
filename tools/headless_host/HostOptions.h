#pragma once

#include <juce_core/juce_core.h>

// The headless host's command line (the options are listed in
// HeadlessHost.cpp) and the one way it reports an error.

// Prints "torvane_host: MESSAGE" on stderr and exits with status 1.
[[noreturn]] void fail (const juce::String& message);

struct Options
{
    juce::File input, output, outputDir { juce::File::getCurrentWorkingDirectory().getChildFile ("out") };
    juce::File loadState, saveState;
    double rate = 48000.0;
    int channels = 2;
    int blockSize = 512;
    bool realtime = false;
    bool quiet = false;
    juce::StringArray changes;

    bool processesAFile() const { return input != juce::File(); }
};

Options parseOptions (int argc, char** argv);
