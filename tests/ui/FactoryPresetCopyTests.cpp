// The factory-preset copy against links, and when it is recorded, on
// temporary folders: the copy follows no link, neither in the factory set nor
// in the presets folder, and writes only inside the presets folder; a copy
// that has succeeded is in the settings file at once, so no other window
// copies the set again over presets the user has deleted since.

#include "EditorFiles.h"
#include "EditorTestSupport.h"
#include "XmlText.h"

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    using namespace uitest;

    const char* const settingsSayingCopied =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<vantikPluginProperty>\r\n"
        "  <PresetProperties v100Copied=\"true\"/>\r\n</vantikPluginProperty>\r\n";

    void link (const juce::File& at, const juce::File& to)
    {
        at.getParentDirectory().createDirectory();
        ASSERT_TRUE (to.createSymbolicLink (at, false)) << at.getFullPathName();
    }

    // Everything below a folder as relative paths with '/', sorted; a link is
    // listed with " ->" and not entered.
    juce::StringArray pathsBelow (const juce::File& folder)
    {
        juce::StringArray paths;
        for (const auto& entry : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
        {
            const auto name = entry.getFileName();
            if (entry.isSymbolicLink())
                paths.add (name + " ->");
            else if (entry.isDirectory())
                for (const auto& below : pathsBelow (entry))
                    paths.add (name + "/" + below);
            else
                paths.add (name);
        }
        paths.sort (false);
        return paths;
    }

    juce::String treeOf (const juce::File& folder) { return pathsBelow (folder).joinIntoString (", "); }

    // A factory set: files with their text, and one sub-folder.
    void makeSet (const juce::File& set)
    {
        writeText (set.getChildFile ("Clean.txrp"), "clean");
        writeText (set.getChildFile ("Lead.txrp"), "lead");
        writeText (set.getChildFile ("Artists").getChildFile ("Crunch.txrp"), "crunch");
    }
}

struct FactoryPresetCopy : EditorFixture
{
    juce::File settings() const { return torvane::settingsFile(); }
    juce::File firstSet() const { return torvane::firstFactoryPresetSet(); }
    juce::File elsewhere() const { return root.getChildFile ("Elsewhere"); }

    // A window on another instance of the plug-in.
    ProcessorRig otherInstance;

    std::unique_ptr<Editor> openQuietEditor (ProcessorRig& on)
    {
        std::unique_ptr<Editor> editor (dynamic_cast<Editor*> (on->createEditor()));
        EXPECT_NE (editor, nullptr);
        if (editor != nullptr)
            editor->stopTimer();
        return editor;
    }
    std::unique_ptr<Editor> openQuietEditor() { return openQuietEditor (rig); }
};

//==============================================================================
// Links

// Links in the factory set are skipped, files and folders alike: a folder link
// back at the set would nest copies of it into the presets folder until the
// system's link limit, and a link of either kind may lead anywhere on the
// system. What the set holds itself is copied, and the copy counts as done.
TEST_F (FactoryPresetCopy, LinksInTheFactorySetAreNotFollowed)
{
    makeSet (firstSet());
    writeText (elsewhere().getChildFile ("Secret.txrp"), "secret");
    link (firstSet().getChildFile ("Loop"), firstSet());
    link (firstSet().getChildFile ("Artists").getChildFile ("Up"), firstSet());
    link (firstSet().getChildFile ("Outside"), elsewhere());
    link (firstSet().getChildFile ("Shared.txrp"), elsewhere().getChildFile ("Secret.txrp"));
    link (firstSet().getChildFile ("Gone.txrp"), elsewhere().getChildFile ("Missing.txrp"));

    openQuietEditor().reset();
    EXPECT_EQ (treeOf (presets()), "Artists/Crunch.txrp, Clean.txrp, Lead.txrp");
    EXPECT_EQ (bytesOf (settings()), settingsSayingCopied);

    // Done once: a deleted factory preset stays deleted.
    presets().getChildFile ("Lead.txrp").deleteFile();
    openQuietEditor().reset();
    EXPECT_FALSE (presets().getChildFile ("Lead.txrp").exists());
}

// Links in the presets folder where the copy would write are left alone, as
// the user's own files are, and nothing is written through them: not outside
// the folder (a folder link, a file link, a link to nothing) and not into
// another place inside it. Everything else of the set is copied, and the copy
// counts as done.
TEST_F (FactoryPresetCopy, LinksInThePresetsFolderAreNotWrittenThrough)
{
    makeSet (firstSet());
    writeText (firstSet().getChildFile ("Bass").getChildFile ("Fat.txrp"), "fat");
    writeText (firstSet().getChildFile ("Solo.txrp"), "solo");

    writeText (elsewhere().getChildFile ("Mine.txrp"), "mine");
    presets().getChildFile ("My Bass").createDirectory();
    link (presets().getChildFile ("Artists"), elsewhere());                               // folder, outside
    link (presets().getChildFile ("Bass"), presets().getChildFile ("My Bass"));           // folder, inside
    link (presets().getChildFile ("Clean.txrp"), elsewhere().getChildFile ("Mine.txrp"));  // file, outside
    link (presets().getChildFile ("Lead.txrp"), elsewhere().getChildFile ("Lead.txrp"));   // to nothing, outside

    openQuietEditor().reset();
    EXPECT_EQ (treeOf (elsewhere()), "Mine.txrp");
    EXPECT_EQ (elsewhere().getChildFile ("Mine.txrp").loadFileAsString(), "mine");
    EXPECT_EQ (treeOf (presets()), "Artists ->, Bass ->, Clean.txrp ->, Lead.txrp ->, Solo.txrp");
    EXPECT_EQ (presets().getChildFile ("Solo.txrp").loadFileAsString(), "solo");
    EXPECT_EQ (bytesOf (settings()), settingsSayingCopied);
}

//==============================================================================
// Names and kinds of files

// A name starting with "~" is an ordinary name in the set, not the home
// folder. A pipe and a file larger than any preset the reader takes are
// skipped without being opened (a pipe would wait for a writer), and the copy
// goes on past them: every ordinary file arrives under its own name, inside
// the presets folder and nowhere else, and the copy counts as done.
TEST_F (FactoryPresetCopy, TildeNamesPipesAndOversizedFilesDoNotStopTheCopy)
{
    const auto inSet = [this] (const juce::String& relative)
    {
        return juce::File (firstSet().getFullPathName() + "/" + relative);   // not getChildFile: "~x" is a name here
    };
    writeText (inSet ("~Init.txrp"), "init");
    writeText (inSet ("~Folder/X.txrp"), "x");
    writeText (inSet ("Clean.txrp"), "clean");
    ASSERT_EQ (mkfifo (inSet ("Pipe.txrp").getFullPathName().toRawUTF8(), 0600), 0);
    writeText (inSet ("Huge.txrp"), "huge");
    ASSERT_EQ (truncate (inSet ("Huge.txrp").getFullPathName().toRawUTF8(), (off_t) torvane::maxXmlFileBytes + 1), 0);
    // The reader's bound holds for the text after a byte order mark: a file
    // without one may be no larger than the bound, one with a UTF-8 mark
    // three bytes larger.
    const auto sized = [&] (const char* name, const char* start, size_t size)
    {
        inSet (name).create();
        ASSERT_TRUE (inSet (name).replaceWithData (start, std::strlen (start)));
        ASSERT_EQ (truncate (inSet (name).getFullPathName().toRawUTF8(), (off_t) size), 0);
    };
    sized ("Largest.txrp", "largest", torvane::maxXmlTextBytes);
    sized ("Over.txrp", "over", torvane::maxXmlTextBytes + 1);
    sized ("OverByThree.txrp", "over", torvane::maxXmlFileBytes);
    sized ("Marked.txrp", "\xef\xbb\xbfmarked", torvane::maxXmlFileBytes);
    sized ("MarkedOver.txrp", "\xef\xbb\xbfmarked", torvane::maxXmlFileBytes + 1);
    writeText (inSet ("Zed/Later.txrp"), "later");

    openQuietEditor().reset();
    EXPECT_EQ (treeOf (presets()), "Clean.txrp, Largest.txrp, Marked.txrp, Zed/Later.txrp, ~Folder/X.txrp, ~Init.txrp");
    EXPECT_EQ (juce::File (presets().getFullPathName() + "/~Init.txrp").loadFileAsString(), "init");
    EXPECT_EQ (juce::File (presets().getFullPathName() + "/~Folder/X.txrp").loadFileAsString(), "x");
    EXPECT_FALSE (juce::File ("~/Init.txrp").exists());   // where getChildFile would have put them
    EXPECT_FALSE (juce::File ("~/Folder").exists());
    EXPECT_EQ (bytesOf (settings()), settingsSayingCopied);
}

//==============================================================================
// Recording the copy

// The settings file says the set was copied while the window that copied it is
// still open, so another instance's window copies nothing, and a host that
// crashes before any window closes loses nothing.
TEST_F (FactoryPresetCopy, ACopyIsRecordedAsSoonAsItHasSucceeded)
{
    makeSet (firstSet());
    otherInstance.prepare (48000.0, 512);

    const auto first = openQuietEditor();
    EXPECT_EQ (presets().getChildFile ("Lead.txrp").loadFileAsString(), "lead");
    EXPECT_EQ (bytesOf (settings()), settingsSayingCopied);

    presets().getChildFile ("Lead.txrp").deleteFile();
    const auto second = openQuietEditor (otherInstance);
    EXPECT_FALSE (presets().getChildFile ("Lead.txrp").exists());
}

// A window opened before the set was copied (the set not yet installed, or
// its copy failed) must not take the record back when it closes after another
// window's copy has succeeded.
TEST_F (FactoryPresetCopy, AWindowOpenedBeforeTheCopyKeepsItsRecord)
{
    otherInstance.prepare (48000.0, 512);
    auto before = openQuietEditor();
    ASSERT_FALSE (presets().exists());

    makeSet (firstSet());
    openQuietEditor (otherInstance).reset();
    EXPECT_EQ (presets().getChildFile ("Lead.txrp").loadFileAsString(), "lead");

    presets().getChildFile ("Lead.txrp").deleteFile();
    before.reset();
    EXPECT_EQ (bytesOf (settings()), settingsSayingCopied);
    openQuietEditor().reset();
    EXPECT_FALSE (presets().getChildFile ("Lead.txrp").exists());
}
