// The preset menu over temporary preset folders: the tree's ids, order and
// menus, names and markers, stepping, loading and saving, reads refused outside
// the presets folder, folder scans that always end, and choices made in the
// popup menu and handled in its asynchronous callback.

#include "MenuTestSupport.h"
#include "PluginProcessor.h"
#include "VantikPresetMenu.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <memory>

namespace
{
    using Processor = TorvaneXR7114AudioProcessor;
    const juce::String sep = juce::File::getSeparatorString();

    // A menu as text: "name#id" for an entry ("v" when ticked), "name[...]"
    // for a sub-menu ("-" when disabled).
    juce::String describe (const juce::PopupMenu& menu)
    {
        juce::StringArray entries;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            if (item.subMenu != nullptr)
                entries.add (item.text + "[" + describe (*item.subMenu) + "]" + (item.isEnabled ? "" : "-"));
            else
                entries.add (item.text + "#" + juce::String (item.itemID) + (item.isTicked ? " v" : ""));
        }
        return entries.joinIntoString (", ");
    }

    using uitest::filesBelow;
    using uitest::hasDisplay;
    using namespace menutest;

    class PresetMenu : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            root.deleteRecursively();
            outside.deleteRecursively();
            ASSERT_TRUE (root.createDirectory());
            ASSERT_TRUE (outside.createDirectory());
            menu.setRootFolder (root.getFullPathName());
            menu.setWildcard ("*.txrp");
        }

        void TearDown() override
        {
            root.deleteRecursively();
            outside.deleteRecursively();
        }

        juce::File write (const juce::String& relative, const juce::String& text = "x")
        {
            const juce::File file (root.getFullPathName() + sep + relative);   // not getChildFile: "~x" is a name here
            EXPECT_TRUE (file.getParentDirectory().createDirectory());
            EXPECT_TRUE (file.replaceWithText (text));
            return file;
        }

        juce::String presetText() const { return processor.createStateXml (true)->toString(); }
        float tone() const { return processor.getHostParameter (Processor::toneIndex)->getValue(); }
        void setTone (float v) { processor.getHostParameter (Processor::toneIndex)->setValueNotifyingHost (v); }

        const juce::File root = torvane::presetsFolder();
        const juce::File outside = root.getSiblingFile ("Outside");
        Processor processor;
        VantikPresetMenu menu { "presetMenu_" };
    };
}

TEST_F (PresetMenu, SubFoldersFirstThenFilesInNaturalOrderWithDepthFirstIds)
{
    for (auto name : { "a.txrp", "B.txrp", "Lead 2.txrp", "Lead 10.txrp", "Sub/X.txrp" })
        write (name);

    menu.setCurrentItemPath ("Lead 2.txrp");

    EXPECT_EQ (describe (menu.getRootMenu()), "Sub[X.txrp#1], a.txrp#2, B.txrp#3, Lead 2.txrp#4 v, Lead 10.txrp#5");
    EXPECT_EQ (menu.getNextItemId(), 6);
    EXPECT_EQ (menu.getCurrentItemId(), 4);
    EXPECT_EQ (menu.getText(), "Lead 2");
    EXPECT_EQ (menu.getItemPath (0), root.getFullPathName() + sep + "Sub" + sep + "X.txrp");
    const char* names[] = { "X", "a", "B", "Lead 2", "Lead 10" };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (menu.getItemName (i), names[i]);
}

TEST_F (PresetMenu, HiddenAndEmptyFoldersListedOtherFilesNot)
{
    for (auto name : { ".hidden/H.txrp", "Sub/Deeper/D.txrp", "Sub/S.txrp", "Sub/readme.txt", ".h.txrp", "notes.txt", "z.txrp.bak" })
        write (name);
    ASSERT_TRUE (root.getChildFile ("Empty").createDirectory());
    ASSERT_TRUE (root.getChildFile ("OnlyText").getChildFile ("t.txt").create());

    menu.setCurrentItemPath ("Sub/S.txrp");

    EXPECT_EQ (describe (menu.getRootMenu()),
               ".hidden[H.txrp#1], Empty[]-, OnlyText[]-, Sub[Deeper[D.txrp#2], S.txrp#3 v], .h.txrp#4");
}

// A file whose path no channel can record as its preset (bytes of no
// character in its name, as a file copied from another system may have, or a
// path longer than the processor keeps) is not offered: choosing it could
// load it under no name, and stepping would stick on it.
TEST_F (PresetMenu, FilesNoChannelCouldNameAreNotListed)
{
    write ("A.txrp");
    write ("B.txrp");
    std::ofstream (root.getFullPathName().toStdString() + "/Bad\xff.txrp") << "x";
    juce::String deep;
    for (int level = 0; level < 5; ++level)
        deep << juce::String::repeatedString ("d", 220) << sep;
    write (deep + "Far.txrp");

    menu.setCurrentItemPath ("A.txrp");
    EXPECT_EQ (menu.getNextItemId(), 3);
    EXPECT_EQ (menu.getItemName (0), "A");
    EXPECT_EQ (menu.getItemName (1), "B");
    menu.selectNextItem();
    EXPECT_EQ (menu.getCurrentItemPath(), "B.txrp");
    menu.selectNextItem();
    EXPECT_EQ (menu.getCurrentItemPath(), "A.txrp");
}

// The menu lists what loads and nothing else. A folder named only with dots
// and spaces is no step a stored preset path may hold (on Windows, where
// trailing dots and spaces are dropped, ". ." may mean ".."), so neither it
// nor anything below it is listed; a name that merely starts or ends with
// dots is an ordinary one.
TEST_F (PresetMenu, WhatIsListedLoadsAndWhatCannotLoadIsNotListed)
{
    const juce::StringArray names { "A.txrp", " /B.txrp", ". ./D.txrp", "Sub/ . /E.txrp", "Sub/S.txrp", ".x./F.txrp", "..x/G.txrp" };
    for (const auto& name : names)
        write (name.replaceCharacter ('/', sep[0]), presetText());

    menu.setCurrentItemPath ("A.txrp");
    EXPECT_EQ (describe (menu.getRootMenu()), "..x[G.txrp#1], .x.[F.txrp#2], Sub[S.txrp#3], A.txrp#4 v");

    juce::StringArray listed;
    for (int i = 0; i < menu.getNextItemId() - 1; ++i)
        listed.add (menu.getItemPath (i));

    for (const auto& name : names)
    {
        const juce::File file (root.getFullPathName() + sep + name.replaceCharacter ('/', sep[0]));
        EXPECT_EQ (menu.loadPreset (&processor, name) == 1, listed.contains (file.getFullPathName())) << name;
    }
}

// Where "\" is a character of file names, a stored path still reads it as a
// folder step (states written on Windows hold such paths), so a file named
// "AC\DC.txrp" has no stored path of its own: it is not listed, and nothing is
// saved through it. Every entry that is listed loads its own sound, clean.
TEST_F (PresetMenu, ABackslashInANameNeverLeadsToAnotherFile)
{
    if (juce::File::getSeparatorChar() == '\\')
        GTEST_SKIP() << "\"\\\" separates folders here";

    const auto writeTone = [this] (const juce::String& relative, float value)
    {
        setTone (value);
        write (relative, presetText());
    };
    writeTone ("AC\\DC.txrp", 0.1f);
    writeTone ("AC/DC.txrp", 0.2f);
    writeTone ("Plain.txrp", 0.3f);
    writeTone ("Sub/Lead.txrp", 0.4f);
    write ("Back\\slash/Inside.txrp", presetText());
    const auto before = filesBelow (root);

    const auto toneInFile = [] (const juce::String& fullPath)
    {
        Processor reader;
        EXPECT_EQ (reader.loadPresetFile (juce::File (fullPath)), 1) << fullPath;
        return reader.getHostParameter (Processor::toneIndex)->getValue();
    };

    menu.setCurrentItemPath ("Plain.txrp");
    EXPECT_EQ (describe (menu.getRootMenu()), "AC[DC.txrp#1], Sub[Lead.txrp#2], Plain.txrp#3 v");
    for (int id = 1; id < menu.getNextItemId(); ++id)
    {
        SCOPED_TRACE (menu.getItemPath (id - 1));
        menu.selectItem (id);
        setTone (0.9f);
        EXPECT_EQ (menu.loadPreset (&processor, menu.getCurrentItemPath()), 1);
        EXPECT_NEAR (tone(), toneInFile (menu.getItemPath (id - 1)), 1e-5f);
        menu.setCurrentItemPath (menu.getCurrentItemPath());
        menu.checkModified (&processor);
        EXPECT_FALSE (menu.getText().endsWith ("*")) << menu.getText();
    }

    // Saves through a name with "\" are refused and change no file.
    setTone (0.7f);
    processor.setCurrentPresetPath ("Plain.txrp");
    for (const auto& name : { juce::String ("AC\\DC.txrp"), juce::String ("Sub\\Lead.txrp"), juce::String ("New\\One.txrp") })
    {
        const juce::File file (root.getFullPathName() + sep + name);
        EXPECT_FALSE (menu.savePreset (processor, file, PresetToSave::of (processor, ProgramChannel::current (processor)))) << name;
        EXPECT_EQ (processor.getCurrentPresetPath(), "Plain.txrp") << name;
    }
    EXPECT_EQ (filesBelow (root), before);
}

TEST_F (PresetMenu, EitherSeparatorOrAFullPathFindsTheSameItem)
{
    for (auto name : { "Sub/X.txrp", "a.txrp", "Lead.txrp", "~draft.txrp" })
        write (name);

    struct Case { juce::String path; const char* text; int id; };
    const Case cases[] = {
        { "~draft.txrp", "~draft", 2 },   // a name, not the home folder
        { "Sub\\X.txrp", "X", 1 },
        { "Sub/X.txrp", "X", 1 },
        { "./Sub//X.txrp", "X", 1 },
        { root.getFullPathName() + sep + "Sub" + sep + "X.txrp", "X", 1 },
        { "Lead.txrp", "Lead", 4 },
        // Not in the tree: the name the path gives, marked, the id kept.
        { "Init.txrp", "Init*", 3 },
        { "Sub\\Init.txrp", "Init*", 3 },
        { "lead.txrp", "lead*", 3 },
        { outside.getChildFile ("Lead.txrp").getFullPathName(), "Lead*", 3 },
    };

    for (const auto& c : cases)
    {
        menu.setCurrentItemPath ("a.txrp");
        menu.setCurrentItemPath (c.path);
        EXPECT_EQ (menu.getText(), c.text) << c.path;
        EXPECT_EQ (menu.getCurrentItemId(), c.id) << c.path;
    }

    // Stored paths stay relative, in this platform's separators.
    menu.setCurrentItemPath ("Sub\\X.txrp");
    EXPECT_EQ (menu.getCurrentItemPath(), "Sub" + sep + "X.txrp");

    // A root given with the other separator and a trailing one: the same.
    menu.setRootFolder (root.getFullPathName().replaceCharacter ('/', '\\') + "\\");
    menu.setCurrentItemPath ("a.txrp");
    menu.selectNextItem();
    EXPECT_EQ (menu.getCurrentItemPath(), "Lead.txrp");

    // Stepping goes on from the kept id.
    menu.setCurrentItemPath ("a.txrp");
    menu.setCurrentItemPath ("Init.txrp");
    menu.selectNextItem();
    EXPECT_EQ (menu.getText(), "Lead");
    EXPECT_EQ (menu.getCurrentItemPath(), "Lead.txrp");
}

TEST_F (PresetMenu, NextAndPreviousWrapAroundAndClearTheMarker)
{
    for (auto name : { "a.txrp", "b.txrp", "c.txrp" })
        write (name);

    struct Case { const char* start; bool next; const char* text; };
    const Case cases[] = {
        { "c.txrp", true, "a" },
        { "a.txrp", false, "c" },
        { "b.txrp", true, "c" },
        { "b.txrp", false, "a" },
        { "Init.txrp", true, "a" },    // no current item yet: id 0
        { "Init.txrp", false, "c" },
    };

    for (const auto& c : cases)
    {
        VantikPresetMenu fresh ("presetMenu_");
        fresh.setRootFolder (root.getFullPathName());
        fresh.setWildcard ("*.txrp");
        fresh.setCurrentItemPath (c.start);
        fresh.markModified();
        c.next ? fresh.selectNextItem() : fresh.selectPreviousItem();
        EXPECT_EQ (fresh.getText(), c.text) << c.start << (c.next ? " next" : " previous");
    }

    // An id kept from a larger tree steps back to the last item there is.
    menu.setCurrentItemPath ("c.txrp");
    ASSERT_TRUE (root.getChildFile ("b.txrp").deleteFile() && root.getChildFile ("c.txrp").deleteFile());
    menu.setCurrentItemPath ("c.txrp");
    EXPECT_EQ (menu.getText(), "c*");
    menu.selectPreviousItem();
    EXPECT_EQ (menu.getText(), "a");

    // No entries, or no root folder: nothing moves and no menu opens.
    ASSERT_TRUE (root.getChildFile ("a.txrp").deleteFile());
    for (const auto& folder : { root, root.getChildFile ("Missing") })
    {
        menu.setRootFolder (folder.getFullPathName());
        menu.setCurrentItemPath ("Init.txrp");
        menu.selectNextItem();
        menu.selectPreviousItem();
        EXPECT_EQ (menu.getText(), "Init*");
        EXPECT_EQ (openMenu (menu), nullptr);
    }
}

TEST_F (PresetMenu, LoadsByRelativeOrFullPathWithoutTouchingTheLabel)
{
    setTone (0.1f);
    ASSERT_TRUE (processor.savePresetFile (root.getChildFile ("Sub").getChildFile ("Tone.txrp")));
    menu.setCurrentItemPath ("Other.txrp");

    for (const auto& path : { juce::String ("Sub\\Tone.txrp"), juce::String ("Sub/Tone.txrp"),
                              root.getFullPathName() + sep + "Sub" + sep + "Tone.txrp" })
    {
        setTone (0.9f);
        EXPECT_EQ (menu.loadPreset (&processor, path), 1) << path;
        EXPECT_NEAR (tone(), 0.1f, 1e-5f) << path;
    }

    EXPECT_EQ (menu.getText(), "Other*");
    EXPECT_EQ (menu.getCurrentItemPath(), "Other.txrp");
    EXPECT_EQ (menu.loadPreset (nullptr, "Sub/Tone.txrp"), 0);
    EXPECT_EQ (menu.loadPreset (&processor, ""), 0);
}

// Only regular files inside the presets folder, within the reader's bound, are
// read; everything else reads as no preset at once and never shows clean.
TEST_F (PresetMenu, ReadsOutsideTheFolderOrOfNoRegularFileGiveNothing)
{
    const auto text = presetText();
    const auto outsidePreset = outside.getChildFile ("Lead.txrp");
    ASSERT_TRUE (outsidePreset.replaceWithText (text));
    ASSERT_TRUE (outsidePreset.createSymbolicLink (root.getChildFile ("Link.txrp"), true));
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (root.getChildFile ("Zero.txrp"), true));
    ASSERT_EQ (mkfifo (root.getChildFile ("Pipe.txrp").getFullPathName().toRawUTF8(), 0600), 0);
    write ("Big.txrp", text + juce::String::repeatedString (" ", (int) Processor::maxPatchTextBytes));
    ASSERT_TRUE (root.getChildFile ("Folder.txrp").createDirectory());
    write ("Sub/In.txrp", text);

    const juce::String paths[] = {
        outsidePreset.getFullPathName(),
        "../Outside/Lead.txrp",
        "..\\Outside\\Lead.txrp",
        "Sub/../../Outside/Lead.txrp",
        root.getFullPathName() + sep + ".." + sep + "Outside" + sep + "Lead.txrp",
        "Link.txrp",
        "Zero.txrp",
        "Pipe.txrp",
        "Big.txrp",
        "Folder.txrp",
        "Missing.txrp",
    };

    VantikPresetMenu fresh { "presetMenu_" };
    fresh.setRootFolder (root.getFullPathName());
    fresh.setWildcard ("*.txrp");

    setTone (0.7f);
    for (const auto& path : paths)
    {
        EXPECT_EQ (menu.loadPreset (&processor, path), 0) << path;
        EXPECT_NEAR (tone(), 0.7f, 1e-5f) << path;

        // Shown with the marker, by a menu that tried to load it and by one
        // that did not (the path came from a host state, say).
        for (auto* shownBy : { &fresh, &menu })
        {
            shownBy->setCurrentItemPath (path);
            shownBy->checkModified (&processor);
            EXPECT_TRUE (shownBy->getText().endsWith ("*")) << path << " " << shownBy->getText();
        }
    }

    // The same checks pass a preset inside the folder.
    EXPECT_EQ (menu.loadPreset (&processor, "Sub/In.txrp"), 1);
    menu.setCurrentItemPath ("Sub/In.txrp");
    setTone (0.2f);
    menu.checkModified (&processor);
    EXPECT_EQ (menu.getText(), "In*");
}

TEST_F (PresetMenu, ScansFollowNoFolderLinksAndStopAtTheDepthCap)
{
    write ("Sub/S.txrp");
    write ("a.txrp");
    ASSERT_TRUE (outside.getChildFile ("Lead.txrp").replaceWithText ("x"));
    ASSERT_TRUE (root.createSymbolicLink (root.getChildFile ("Sub").getChildFile ("Loop"), true));
    ASSERT_TRUE (root.getChildFile ("Sub").createSymbolicLink (root.getChildFile ("Sub").getChildFile ("Self"), true));
    ASSERT_TRUE (outside.createSymbolicLink (root.getChildFile ("Out"), true));

    menu.setCurrentItemPath ("a.txrp");
    EXPECT_EQ (describe (menu.getRootMenu()), "Sub[S.txrp#1], a.txrp#2 v");

    // A file at every level of a chain deeper than the cap: the levels down
    // to the cap are listed.
    juce::String path;
    for (int level = 0; level <= VantikOptionMenuTree::maxFolderDepth + 2; ++level)
    {
        write (path + "L" + juce::String (level) + ".txrp");
        path << "D" << sep;
    }
    menu.setCurrentItemPath ("a.txrp");
    EXPECT_EQ (menu.getNextItemId() - 1, 2 + VantikOptionMenuTree::maxFolderDepth + 1);
    EXPECT_EQ (menu.getItemName (0), "L" + juce::String (VantikOptionMenuTree::maxFolderDepth));
}

TEST_F (PresetMenu, MarkerFollowsTheCurrentValues)
{
    ASSERT_TRUE (processor.savePresetFile (root.getChildFile ("Clean.txrp")));
    menu.setCurrentItemPath ("Clean.txrp");
    menu.checkModified (&processor);
    EXPECT_EQ (menu.getText(), "Clean");

    menu.markModified();
    menu.markModified();
    EXPECT_EQ (menu.getText(), "Clean*");
    menu.checkModified (&processor);
    EXPECT_EQ (menu.getText(), "Clean*") << "checking never clears the marker";

    menu.setCurrentItemPath ("Clean.txrp");
    EXPECT_EQ (menu.getText(), "Clean");
    setTone (tone() + 0.01f);
    menu.checkModified (&processor);
    menu.checkModified (&processor);
    EXPECT_EQ (menu.getText(), "Clean*");
}

// A save that writes makes the file the current item and the channel's preset
// path; one that is refused or fails returns false and changes nothing: not
// the name, not the current item, not the preset path, and no file.
TEST_F (PresetMenu, SavedPresetIsFoundAfterTheRescanAndFailedWritesChangeNothing)
{
    const auto oldOutside = outside.getChildFile ("Old.txrp");
    ASSERT_TRUE (oldOutside.replaceWithText ("old"));
    ASSERT_TRUE (oldOutside.createSymbolicLink (root.getChildFile ("Old.txrp"), true));
    write ("Taken.txrp/Inside.txrp");
    ASSERT_TRUE (root.getChildFile ("Empty.txrp").createDirectory());
    write ("Note", "a file, not a folder");
    // Longer than any preset path the processor records: writing it would
    // leave a preset that no channel can name.
    juce::String tooLong;
    for (int level = 0; level < 5; ++level)
        tooLong << juce::String::repeatedString ("d", 220) << sep;
    tooLong << "Lead.txrp";
    ASSERT_GT (tooLong.length(), Processor::maxPresetPathLength);

    struct Case { juce::String path; const char* text; juce::String currentPath; };   // no text: not written
    const Case cases[] = {
        { "New.txrp", "New", "New.txrp" },
        { "Sub2\\Deep.txrp", "Deep", "Sub2" + sep + "Deep.txrp" },
        { root.getFullPathName() + sep + "Full.txrp", "Full", "Full.txrp" },
        // Refused or failed: outside the folder, over a folder (empty or
        // not), below a file, through a link that leads out (an old file
        // stays there).
        { outside.getChildFile ("Lead.txrp").getFullPathName(), nullptr, {} },
        { "Taken.txrp", nullptr, {} },
        { "Empty.txrp", nullptr, {} },
        { "Note" + sep + "Lead.txrp", nullptr, {} },
        { "Old.txrp", nullptr, {} },
        { tooLong, nullptr, {} },
        // A write the file system refuses (a name above its 255 bytes) into
        // folders it had to make: the folders go again.
        { "New" + sep + "Deeper" + sep + juce::String::repeatedString ("n", 300) + ".txrp", nullptr, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        processor.setCurrentPresetPath ("Init.txrp");
        menu.setCurrentItemPath ("Init.txrp");
        setTone (0.3f);
        const bool written = menu.savePreset (&processor, c.path);
        EXPECT_EQ (written, c.text != nullptr);
        if (! written)
        {
            EXPECT_EQ (menu.getText(), "Init*");
            EXPECT_EQ (menu.getCurrentItemPath(), "Init.txrp");
            EXPECT_EQ (processor.getCurrentPresetPath(), "Init.txrp");
            continue;
        }

        EXPECT_EQ (menu.getText(), c.text);
        EXPECT_EQ (menu.getCurrentItemPath(), c.currentPath);
        EXPECT_EQ (processor.getCurrentPresetPath(), c.currentPath);
        menu.checkModified (&processor);
        EXPECT_EQ (menu.getText(), c.text);
        setTone (0.6f);
        EXPECT_EQ (menu.loadPreset (&processor, menu.getCurrentItemPath()), 1);
        EXPECT_NEAR (tone(), 0.3f, 1e-5f);
    }

    EXPECT_FALSE (outside.getChildFile ("Lead.txrp").exists());
    EXPECT_EQ (oldOutside.loadFileAsString(), "old");
    EXPECT_TRUE (root.getChildFile ("Empty.txrp").isDirectory());
    EXPECT_FALSE (juce::File (root.getFullPathName() + sep + tooLong).exists());
    EXPECT_FALSE (root.getChildFile ("New").exists());
    EXPECT_EQ (root.getChildFile ("Note").loadFileAsString(), "a file, not a folder");
}

//==============================================================================
// Choices from the popup menu. The menu is opened as a click opens it, an entry
// is picked with the keyboard, and the message loop runs until the menu has
// closed and its callback has run (helpers at the top).
namespace
{
    struct Notification { juce::String path, text; };
}

TEST_F (PresetMenu, MenuChoicesNotifyByTheListenerRules)
{
    if (! hasDisplay())
        GTEST_SKIP() << "placing a popup menu needs a display";

    MenuHost host;
    for (auto name : { "A.txrp", "B.txrp", "Lead.txrp" })
        write (name);
    menu.setBounds (67, 3, 192, 26);
    menu.setCurrentItemPath ("Lead.txrp");

    std::vector<Notification> seen;
    menu.onTextChange = [&] { seen.push_back ({ menu.getCurrentItemPath(), menu.getText() }); };

    struct Step { std::function<void()> before; int entry; const char* text; int notifications; const char* seenText; };
    const Step steps[] = {
        // The current item, shown plainly: nothing.
        { {}, 3, "Lead", 0, "" },
        // The current item shown with the marker: chosen anew, the listeners
        // first (with the path, and the text as it was), then the plain name.
        { [&] { menu.markModified(); }, 3, "Lead", 1, "Lead*" },
        // Stepped away (to A), then Lead again.
        { [&] { menu.selectNextItem(); }, 3, "Lead", 1, "A" },
        // Another item.
        { {}, 2, "B", 1, "Lead" },
        // Dismissed: nothing.
        { {}, 0, "B", 0, "" },
    };

    for (size_t i = 0; i < std::size (steps); ++i)
    {
        const auto& s = steps[i];
        if (s.before)
            s.before();
        seen.clear();
        auto* window = openMenu (menu);
        ASSERT_NE (window, nullptr) << i;
        if (s.entry == 0)
            window->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        ASSERT_TRUE (pickEntry (window, s.entry)) << i;
        EXPECT_EQ (menu.getText(), s.text) << i;
        ASSERT_EQ ((int) seen.size(), s.notifications) << i;
        if (s.notifications > 0)
        {
            EXPECT_EQ (seen[0].path, menu.getCurrentItemPath()) << i;
            EXPECT_EQ (seen[0].text, s.seenText) << i;
        }
    }

    // A menu that follows a processor compares a choice with the processor's
    // current preset: the item it shows plainly is chosen anew when the
    // processor has moved on (a program change not shown yet), and not when
    // the processor's path names it in another spelling.
    VantikPresetMenu following { "presetMenu_", &processor };
    following.setRootFolder (root.getFullPathName());
    following.setWildcard ("*.txrp");
    following.onTextChange = [&] { seen.push_back ({ following.getCurrentItemPath(), following.getText() }); };
    following.setCurrentItemPath ("Lead.txrp");

    for (const auto& [current, notifications] : { std::pair<juce::String, int> { "B.txrp", 1 },
                                                  { "." + sep + "Lead.txrp", 0 },
                                                  { root.getFullPathName() + sep + "Lead.txrp", 0 } })
    {
        processor.setCurrentPresetPath (current);
        following.setCurrentItemPath ("Lead.txrp");
        seen.clear();
        ASSERT_TRUE (choose (following, 3)) << current;
        EXPECT_EQ ((int) seen.size(), notifications) << current;
        EXPECT_EQ (following.getText(), "Lead") << current;
    }
}

TEST_F (PresetMenu, MenuChoiceSurvivesARescanAndTheOwnerGoingAway)
{
    if (! hasDisplay())
        GTEST_SKIP() << "placing a popup menu needs a display";

    MenuHost host;
    for (auto name : { "A.txrp", "B.txrp", "Lead.txrp" })
        write (name);
    menu.setCurrentItemPath ("A.txrp");

    // A rescan while the menu is open renumbers the items: the entry picked is
    // still the file that was shown.
    auto* window = openMenu (menu);
    write ("0.txrp");
    menu.setCurrentItemPath ("A.txrp");
    ASSERT_TRUE (pickEntry (window, 2));
    EXPECT_EQ (menu.getText(), "B");
    EXPECT_EQ (menu.getCurrentItemPath(), "B.txrp");
    EXPECT_EQ (menu.getCurrentItemId(), 3);

    // The owner deleted after the choice, before the callback, or while the
    // menu is still open: nothing runs on it.
    for (const bool chooseFirst : { true, false })
    {
        int notifications = 0;
        auto owner = std::make_unique<VantikPresetMenu> ("presetMenu_");
        owner->setRootFolder (root.getFullPathName());
        owner->setWildcard ("*.txrp");
        owner->setCurrentItemPath ("A.txrp");
        owner->onTextChange = [&] { ++notifications; };

        ASSERT_TRUE (pickEntry (openMenu (*owner), chooseFirst ? 2 : 0, [&] { owner.reset(); })) << chooseFirst;
        EXPECT_EQ (notifications, 0) << chooseFirst;
    }
}
