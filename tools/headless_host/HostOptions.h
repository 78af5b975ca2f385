#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// The headless host's command line (the options are listed in
// HeadlessHost.cpp) and the one way it reports an error.

// Removes the temporary files of outputs not yet in place, prints
// "torvane_host: MESSAGE" on stderr and exits with status 1.
[[noreturn]] void fail (const juce::String& message);

// From now on an exception that nothing catches (std::bad_alloc, on any
// thread) ends the run as fail() does: "torvane_host: out of memory" (or the
// exception's text), the temporary files removed, exit status 1.
void failOnUncaughtExceptions();

// Each file is the one the system opens for the path given (resolvePath),
// and outputDir is "out" in the working folder unless given.
struct Options
{
    juce::File input, output, outputDir;
    juce::File loadState, saveState;
    double rate = 48000.0;
    int channels = 2;
    int blockSize = 512;
    bool realtime = false;
    bool quiet = false;
    juce::StringArray changes;

    bool processesAFile() const { return input != juce::File(); }
};

// Fails with a message for an unknown option, a value that does not read, an
// option the mode in use would ignore, and a path that names no file.
Options parseOptions (int argc, char** argv);

// The file the system opens for a path given on the command line: the folder
// it names resolved as the system resolves it (links followed, then the ".."
// after them; folders that do not exist yet taken as written) and the name
// in it, literally ("~" is a name like any other). A relative path needs the
// working folder: when that cannot be found (it has been removed) the path
// names no file. `verb` ("read", "write") begins the message of a refusal;
// a file's path must end in a name (not "/", "." or "..").
juce::File resolvePath (const char* verb, const char* path, bool isFolder);

// Numbers read strictly: the whole text is one number in plain decimal
// notation, nothing before or after it, and it fits the type (a number that
// is not finite is not one).
std::optional<double> parseNumber (const juce::String& text);
std::optional<int> parseWholeNumber (const juce::String& text);

// Whether the processor runs at this rate, and which rates it runs at, as
// text for a message.
bool isSupportedRate (double rate);
juce::String supportedRates();
