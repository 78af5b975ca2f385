#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// The headless host's command line (the options are listed in
// HeadlessHost.cpp) and the one way it reports an error.

// Removes the temporary files of outputs not yet in place, prints
// "torvane_host: MESSAGE" on stderr and exits with status 1.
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

// Fails with a message for an unknown option, a value that does not read, and
// an option the mode in use would ignore.
Options parseOptions (int argc, char** argv);

// Numbers read strictly: the whole text is one number in plain decimal
// notation, nothing before or after it, and it fits the type (a number that
// is not finite is not one).
std::optional<double> parseNumber (const juce::String& text);
std::optional<int> parseWholeNumber (const juce::String& text);

// Whether the processor runs at this rate, and which rates it runs at, as
// text for a message.
bool isSupportedRate (double rate);
juce::String supportedRates();
