// Preset and settings writes on a file system that refuses to rename onto the
// file (a failing drive's EIO, a network share that will not rename over an
// existing file) and then fails to create or write it: the old file stays as
// it was, byte for byte, and the save says it failed. Nothing is deleted to
// copy the new file into its place, and the rename is tried once.
//
// This binary replaces the C library's rename, open and write
// (FailingFileCalls.h); its special folders are temporary ones.

#include "EditorTestSupport.h"
#include "FailingFileCalls.h"

#include <cerrno>
#include <filesystem>

namespace
{
    using namespace uitest;
    using failing::ScopedFaults;
}

using WriteFaults = EditorFixture;

// The faults reach JUCE's calls and libstdc++'s, or the cases below would
// prove nothing.
TEST_F (WriteFaults, TheFaultsReachJuceAndTheStandardLibrary)
{
    const auto from = root.getChildFile ("from");
    const auto target = root.getChildFile ("target");
    writeText (from, "new");
    {
        ScopedFaults faults (target, { EIO, ENOSPC, 0 });
        std::error_code error;
        std::filesystem::rename (from.getFullPathName().toStdString(), target.getFullPathName().toStdString(), error);
        EXPECT_EQ (error.value(), EIO);
        EXPECT_FALSE (from.moveFileTo (target));   // a rename, then a copy it cannot create
        EXPECT_EQ (faults.renames(), 2);
        EXPECT_EQ (faults.creates(), 1);
    }
    {
        ScopedFaults faults (target, { 0, 0, ENOSPC });
        juce::FileOutputStream out (target);
        ASSERT_TRUE (out.openedOk());
        out.writeText ("text", false, false, nullptr);
        out.flush();
        EXPECT_TRUE (out.getStatus().failed());
        EXPECT_EQ (faults.writes(), 1);
    }
    EXPECT_EQ (bytesOf (from), "new");
    EXPECT_EQ (target.getSize(), 0);
}
