#pragma once

// A file system that fails on cue for one file: the test binary that links
// FailingFileCalls.cpp replaces the C library's rename, open and write, the
// calls through which JUCE's files and libstdc++'s std::filesystem rename,
// create and write a file. Calls about any other file go to the real ones.

#include <juce_core/juce_core.h>

namespace failing
{
    // The error each call about the target fails with; 0 lets it through.
    struct Faults
    {
        int renameOnto = 0;   // a rename whose new name is the target
        int create = 0;       // an open of the target that may create it
        int write = 0;        // a write to a descriptor open on the target
    };

    // Arms the faults for one file, named by its full path, for the object's
    // life, and counts the calls about it (failed or not). One at a time.
    class ScopedFaults
    {
    public:
        ScopedFaults (const juce::File& target, Faults faults);
        ~ScopedFaults();

        int renames() const;
        int creates() const;
        int writes() const;

        JUCE_DECLARE_NON_COPYABLE (ScopedFaults)
    };
}
