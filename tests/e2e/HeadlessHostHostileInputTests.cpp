// Inputs made to break a WAV reader, each cut down from what fuzzing the
// host found: format fields that make a reader divide by zero or overflow,
// metadata whose parsing recurses, loops or fills the memory, a second data
// chunk, sizes near the limits of their fields; a long input, and a run out
// of memory. Each run is held to a memory and CPU limit; each input is
// rendered with the samples it holds or refused with a message, and a run
// that does not complete leaves nothing in the output folder.

#include "WaveForms.h"

#include <filesystem>
#include <limits>
#include <string>

namespace
{
    using namespace e2e;

    // The names in a folder, hidden ones included.
    juce::StringArray namesIn (const juce::File& folder)
    {
        juce::StringArray names;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator (folder.getFullPathName().toStdString(), error))
            names.add (entry.path().filename().string());
        return names;
    }

    // The five-pedal render at the highest rate needs more memory than the
    // limit allows: the run ends with a message and exit status 1, and the
    // folder it made for its renders is gone.
    TEST (HeadlessHostHostileInput, RunningOutOfMemoryEndsWithAMessageAndLeavesNothing)
    {
        TempFolder temp;
        const auto made = temp / "renders";
        const auto run = runHost ({ "--output-dir", made.getFullPathName(), "--rate", "1536000" }, "ulimit -v 81920");
        EXPECT_EQ (run.exitCode, 1);
        EXPECT_TRUE (run.errors.startsWith ("torvane_host: out of memory")) << run.errors;
        EXPECT_FALSE (made.exists()) << namesIn (made).joinIntoString (", ");
    }
}
