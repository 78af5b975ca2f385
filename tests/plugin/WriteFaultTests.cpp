// Preset and settings writes on a file system that refuses to rename onto the
// file (a failing drive's EIO, a network share that will not rename over an
// existing file) and then fails to create or write it: the old file stays as
// it was, byte for byte, and the save says it failed. Nothing is deleted to
// copy the new file into its place, and the rename is tried once.
//
// This binary replaces the C library's rename, open and write
// (FailingFileCalls.h); its special folders are temporary ones.

#include "EditorFiles.h"
#include "EditorTestSupport.h"
#include "FailingFileCalls.h"
#include "VantikAlertComponent.h"
#include "VantikOverwriteComponent.h"

#include <cerrno>
#include <filesystem>
#include <map>

namespace
{
    using namespace uitest;
    using failing::Faults;
    using failing::ScopedFaults;

    const char* const oldPreset = "<?xml version=\"1.0\"?><old preset=\"kept\"/>";
    const juce::String copiedSettings =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<vantikPluginProperty>\r\n"
        "  <PresetProperties v100Copied=\"true\"/>\r\n</vantikPluginProperty>\r\n";

    // The rename onto the file fails, and then so does what a copy into its
    // place would do.
    const struct
    {
        const char* name;
        Faults faults;
    } failedRenames[] = {
        { "then its writes fail", { EIO, 0, ENOSPC } },
        { "then creating it fails", { EIO, ENOSPC, 0 } },
    };

    // Every file (with its text) and folder below a folder; links are not
    // followed.
    std::map<juce::String, juce::String> entriesBelow (const juce::File& folder)
    {
        std::map<juce::String, juce::String> entries;
        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories,
                                                                juce::File::FollowSymlinks::no))
            entries[entry.getFile().getFullPathName()] = entry.isDirectory() ? "(folder)" : entry.getFile().loadFileAsString();
        return entries;
    }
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

// The processor's save, over a preset and as a new one in folders it makes:
// false, the old preset as it was, no temporary file and no folder left.
TEST_F (WriteFaults, APresetSaveWhoseRenameFailsKeepsTheOldPresetAndFails)
{
    const auto sep = juce::File::getSeparatorString();
    for (const auto& failure : failedRenames)
        for (const auto& name : { juce::String ("Lead.txrp"), "New" + sep + "Deeper" + sep + "Lead.txrp" })
        {
            SCOPED_TRACE (juce::String (failure.name) + ", " + name);
            presets().deleteRecursively();
            writeText (presets().getChildFile ("Lead.txrp"), oldPreset);
            const auto target = presets().getChildFile (name);
            const auto before = entriesBelow (documents);

            ScopedFaults faults (target, failure.faults);
            EXPECT_FALSE (processor().savePresetFile (target));
            EXPECT_EQ (faults.renames(), 1);
            EXPECT_EQ (entriesBelow (documents), before);
        }
}

// The editor's Save Preset over the current preset: the prompt's OK says the
// save failed, and the channel keeps its preset.
TEST_F (WriteFaults, SavePresetWhoseRenameFailsSaysSoAndKeepsTheOldPreset)
{
    const auto file = presets().getChildFile ("Lead.txrp");
    processor().setCurrentPresetPath ("Lead.txrp");
    const auto editor = openEditor();
    editor->stopTimer();

    for (const auto& failure : failedRenames)
    {
        SCOPED_TRACE (failure.name);
        writeText (file, oldPreset);
        editor->handleOptionMenuResult (1);
        auto* overwrite = child<VantikOverwriteComponent> (*editor, "overwritePresetComponent_");
        ASSERT_TRUE (overwrite->isVisible());
        const auto before = entriesBelow (documents);
        {
            ScopedFaults faults (file, failure.faults);
            click (*child<juce::Button> (*overwrite, "OK"));
            EXPECT_EQ (faults.renames(), 1);
        }

        auto* alert = child<VantikAlertComponent> (*editor, "alert_");
        EXPECT_TRUE (alert->isVisible());
        EXPECT_EQ (alert->getMessage(), juce::String ("Couldn't save the preset!\n\n\"Lead.txrp\""));
        EXPECT_EQ (entriesBelow (documents), before);
        EXPECT_EQ (processor().getCurrentPresetPath(), "Lead.txrp");
        if (alert->isVisible())
            click (*child<juce::Button> (*alert, "OK"));
    }
}

// Closing the window rewrites the settings file. When that fails, the file
// keeps its record of the factory presets copied, so the next opening does
// not bring back a factory preset the user has deleted.
TEST_F (WriteFaults, ClosingTheWindowWhenTheRenameFailsKeepsTheSettingsFile)
{
    const auto settings = torvane::settingsFile();
    const auto deleted = presets().getChildFile ("Clean.txrp");
    writeText (torvane::firstFactoryPresetSet().getChildFile ("Clean.txrp"), "factory clean");
    writeText (presets().getChildFile ("Mine.txrp"), "mine");

    for (const auto& failure : failedRenames)
    {
        SCOPED_TRACE (failure.name);
        writeText (settings, copiedSettings);
        auto editor = openEditor();
        const auto before = entriesBelow (documents);
        {
            ScopedFaults faults (settings, failure.faults);
            editor.reset();
            EXPECT_EQ (faults.renames(), 1);
        }
        EXPECT_EQ (entriesBelow (documents), before);
        EXPECT_EQ (bytesOf (settings), copiedSettings);

        openEditor().reset();
        EXPECT_FALSE (deleted.exists());
    }
}

// A folder where the settings file goes is the user's: the write fails, from
// the editor's window too, and the folder stays.
TEST_F (WriteFaults, AnEmptyFolderWhereTheSettingsFileGoesStaysAFolder)
{
    const auto settings = torvane::settingsFile();
    ASSERT_TRUE (settings.createDirectory());
    const auto before = entriesBelow (documents);

    ScopedFaults faults (settings, {});
    EXPECT_FALSE (torvane::writeSettingsFile (settings, true));
    EXPECT_EQ (faults.renames(), 1);
    openEditor().reset();
    EXPECT_TRUE (settings.isDirectory());
    EXPECT_EQ (entriesBelow (documents), before);
}
