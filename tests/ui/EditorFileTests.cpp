// The option menu and the editor's files, on temporary folders: what each menu
// item opens or shows (saving over a preset only inside the presets folder),
// the menu itself shown asynchronously, the settings file's exact bytes and
// how its flag is read, and the one-time copy of the factory presets.

#include "EditorFiles.h"
#include "EditorTestSupport.h"
#include "VantikAlertComponent.h"
#include "VantikOverwriteComponent.h"
#include "VantikPresetBrowser.h"

#include <sys/stat.h>

#include <functional>

namespace
{
    using namespace uitest;

    const char* const expectedSettings[2] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<vantikPluginProperty>\r\n"
        "  <PresetProperties v100Copied=\"false\"/>\r\n</vantikPluginProperty>\r\n",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<vantikPluginProperty>\r\n"
        "  <PresetProperties v100Copied=\"true\"/>\r\n</vantikPluginProperty>\r\n",
    };

    // A factory set: files with their text, and one sub-folder.
    void makeSet (const juce::File& set, const juce::String& tag)
    {
        writeText (set.getChildFile ("Clean.txrp"), tag + " clean");
        writeText (set.getChildFile ("Lead.txrp"), tag + " lead");
        writeText (set.getChildFile ("Artists").getChildFile ("Crunch.txrp"), tag + " crunch");
    }
}

struct EditorFiles : EditorFixture
{
    juce::File settings() const { return torvane::settingsFile(); }
    juce::File firstSet() const { return torvane::firstFactoryPresetSet(); }
    juce::File fallbackSet() const { return torvane::fallbackFactoryPresetSet(); }

    std::unique_ptr<Editor> openQuietEditor()
    {
        auto editor = openEditor();
        editor->stopTimer();
        return editor;
    }

    // The panels the option menu opens.
    template <typename Panel>
    Panel* panel (Editor& editor, const char* name) { return child<Panel> (editor, name); }
};

TEST_F (EditorFiles, FoldersComeFromTheRedirectedSpecialLocations)
{
    const auto sep = juce::File::getSeparatorString();
    EXPECT_EQ (settings().getFullPathName(),
               documents.getFullPathName() + sep + "Vantik" + sep + "Settings" + sep + "TorvaneXR7114.setting");
    EXPECT_EQ (firstSet().getFullPathName(), commonData.getFullPathName() + sep + "Vantik" + sep + "Default Presets"
                                                 + sep + "TorvaneXR7114" + sep + "Ver.1.0.0");
    EXPECT_EQ (fallbackSet().getFileName(), "All");
    EXPECT_EQ (fallbackSet().getParentDirectory(), firstSet().getParentDirectory());
    EXPECT_EQ (torvane::userManualFile().getFullPathName(), commonData.getFullPathName() + sep + "Vantik" + sep
                                                                 + "User Manuals" + sep + "TorvaneXR7114 Manual.pdf");
}

//==============================================================================
// Option menu

TEST_F (EditorFiles, SavePresetAsksBeforeOverwritingAPresetOfTheFolder)
{
    const auto sep = juce::File::getSeparatorString();
    const auto file = writePreset ("Leads" + sep + "Solo.txrp");
    processor().setCurrentPresetPath ("Leads" + sep + "Solo.txrp");
    const auto editor = openQuietEditor();

    editor->handleOptionMenuResult (1);
    auto* overwrite = panel<VantikOverwriteComponent> (*editor, "overwritePresetComponent_");
    EXPECT_TRUE (overwrite->isVisible());
    EXPECT_EQ (overwrite->getPresetFile(), file);
    EXPECT_EQ (overwrite->getMessage(),
               "Are you sure you want to overwrite this preset?\n\n\"Leads" + sep + "Solo.txrp\"");
    EXPECT_FALSE (panel<VantikPresetBrowser> (*editor, "savePresetBrowser_")->isVisible());
}

// "Save Preset" asked on program 0, and the host switches to program 3 before
// OK (a foot controller does this): the file gets program 0's sound and stays
// program 0's preset; program 3 plays on with its own preset and name.
TEST_F (EditorFiles, SavePresetWritesTheProgramItWasAskedFor)
{
    constexpr int tone = Processor::toneIndex;
    setValue (tone, 0.9f);
    writePreset ("Lead.txrp");
    setValue (tone, 0.2f);
    processor().setCurrentPresetPath ("Lead.txrp");
    auto& three = processor().getProgramSlot (3);
    three.value[0][tone] = 0.8f;
    three.setPresetPath (0, "Three.txrp");
    const auto editor = openQuietEditor();

    editor->handleOptionMenuResult (1);
    auto* overwrite = panel<VantikOverwriteComponent> (*editor, "overwritePresetComponent_");
    ASSERT_TRUE (overwrite->isVisible());
    processor().setCurrentProgram (3);
    click (*child<juce::Button> (*overwrite, "OK"));

    EXPECT_FALSE (overwrite->isVisible());
    Processor check;
    ASSERT_EQ (check.loadPresetFile (presets().getChildFile ("Lead.txrp")), 1);
    EXPECT_NEAR (check.getHostParameter (tone)->getValue(), 0.2f, 1e-5f);
    EXPECT_EQ (processor().getProgramSlot (0).getPresetPath (0), "Lead.txrp");
    EXPECT_EQ (three.getPresetPath (0), "Three.txrp");
    EXPECT_NEAR (value (tone), 0.8f, 1e-5f);
    editor->timerCallback();
    EXPECT_EQ (child<juce::Label> (*editor, "presetMenu_")->getText(), "Three*");
}

// "Save Preset" over presets of every name the menu lists: each row's file is
// written in place, through nothing outside the presets folder (a name
// starting with "~" is no path in a home folder, and the working directory
// sees nothing), and no other file changes.
TEST_F (EditorFiles, SavePresetOverAnExistingPresetWritesThatFileAlone)
{
    constexpr int tone = Processor::toneIndex;
    const auto sep = juce::File::getSeparatorString();
    const juce::String longName = juce::String::repeatedString ("L", 250) + ".txrp";   // 255 bytes, the longest name
    const juce::String names[] = { "Lead.txrp", "~Ambient.txrp", "Sub" + sep + "~Solo.txrp", longName, "Sub" + sep + longName };

    const auto workingFolder = root.getChildFile ("Working");
    ASSERT_TRUE (workingFolder.createDirectory());
    const auto previousWorkingFolder = juce::File::getCurrentWorkingDirectory();
    workingFolder.setAsCurrentWorkingDirectory();
    const auto editor = openQuietEditor();

    for (const auto& name : names)
    {
        SCOPED_TRACE (name);
        const juce::File file (presets().getFullPathName() + sep + name);
        setValue (tone, 0.1f);
        ASSERT_TRUE (processor().savePresetFile (file));
        processor().setCurrentPresetPath (name);
        setValue (tone, 0.3f);
        auto before = filesBelow (documents);

        editor->handleOptionMenuResult (1);
        auto* overwrite = panel<VantikOverwriteComponent> (*editor, "overwritePresetComponent_");
        ASSERT_TRUE (overwrite->isVisible());
        EXPECT_EQ (overwrite->getPresetFile(), file);
        click (*child<juce::Button> (*overwrite, "OK"));
        EXPECT_FALSE (panel<VantikAlertComponent> (*editor, "alert_")->isVisible());

        Processor check;
        ASSERT_EQ (check.loadPresetFile (file), 1);
        EXPECT_NEAR (check.getHostParameter (tone)->getValue(), 0.3f, 1e-5f);
        auto after = filesBelow (documents);
        before.erase (file.getFullPathName());
        after.erase (file.getFullPathName());
        EXPECT_EQ (after, before) << "only the preset was written";
        EXPECT_EQ (processor().getCurrentPresetPath(), name);
    }

    previousWorkingFolder.setAsCurrentWorkingDirectory();
    EXPECT_EQ (workingFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

// The prompt writes the sound it was asked for. A state restored by the host
// while it is open, giving the channel another preset, does not reach the
// file, and the restored channel keeps its own preset's name.
TEST_F (EditorFiles, SavePresetWritesTheSoundItWasAskedForAcrossARestore)
{
    constexpr int tone = Processor::toneIndex;
    setValue (tone, 0.6f);
    processor().setCurrentPresetPath ("Clean.txrp");
    writePreset ("Clean.txrp");
    juce::MemoryBlock clean;
    processor().getStateInformation (clean);

    setValue (tone, 0.2f);
    const auto lead = writePreset ("Lead.txrp");
    processor().setCurrentPresetPath ("Lead.txrp");
    setValue (tone, 0.25f);
    const auto editor = openQuietEditor();

    editor->handleOptionMenuResult (1);
    auto* overwrite = panel<VantikOverwriteComponent> (*editor, "overwritePresetComponent_");
    ASSERT_TRUE (overwrite->isVisible());
    processor().setStateInformation (clean.getData(), (int) clean.getSize());
    click (*child<juce::Button> (*overwrite, "OK"));

    Processor check;
    ASSERT_EQ (check.loadPresetFile (lead), 1);
    EXPECT_NEAR (check.getHostParameter (tone)->getValue(), 0.25f, 1e-5f);
    EXPECT_EQ (processor().getCurrentPresetPath(), "Clean.txrp");
    EXPECT_NEAR (processor().getProgramSlot (0).value[0][tone], 0.6f, 1e-5f);
    editor->timerCallback();
    EXPECT_EQ (child<juce::Label> (*editor, "presetMenu_")->getText(), "Clean");
}

// A write that fails (the preset became a folder while the prompt was open)
// closes the prompt and says so with the error icon; nothing is written.
TEST_F (EditorFiles, ASavePresetThatCannotWriteSaysSo)
{
    writePreset ("Lead.txrp");
    processor().setCurrentPresetPath ("Lead.txrp");
    const auto editor = openQuietEditor();

    editor->handleOptionMenuResult (1);
    auto* overwrite = panel<VantikOverwriteComponent> (*editor, "overwritePresetComponent_");
    ASSERT_TRUE (overwrite->isVisible());
    ASSERT_TRUE (presets().getChildFile ("Lead.txrp").deleteFile());
    ASSERT_TRUE (presets().getChildFile ("Lead.txrp").createDirectory());
    click (*child<juce::Button> (*overwrite, "OK"));

    EXPECT_FALSE (overwrite->isVisible());
    auto* alert = panel<VantikAlertComponent> (*editor, "alert_");
    EXPECT_TRUE (alert->isVisible());
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), alert);
    EXPECT_EQ (alert->getMessage(), "Couldn't save the preset!\n\n\"Lead.txrp\"");
    EXPECT_TRUE (sameImage (alert->getLoadedIcon(), vantik::overlay::alertIcon (4)));
    EXPECT_TRUE (presets().getChildFile ("Lead.txrp").isDirectory());
    EXPECT_EQ (processor().getCurrentPresetPath(), "Lead.txrp");

    click (*child<juce::Button> (*alert, "OK"));
    EXPECT_FALSE (alert->isVisible());
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
}

// Saving over needs a file inside the presets folder that a save may write.
// A preset path that is empty, names no file, names a folder, leads out of
// the folder (a host state can carry any path) or through a folder link,
// which the preset menu never lists, opens the save browser, and nothing is
// written.
TEST_F (EditorFiles, SavePresetOpensTheSaveBrowserForAnythingButAFileOfTheFolder)
{
    const auto outside = root.getChildFile ("Elsewhere").getChildFile ("Victim.txrp");
    writeText (outside, "keep me");
    presets().getChildFile ("Folder.txrp").createDirectory();

    // A host state whose current preset path is the full path of a file
    // outside the presets folder.
    processor().setCurrentPresetPath (outside.getFullPathName());
    juce::MemoryBlock chunk;
    processor().getStateInformation (chunk);
    ProcessorRig restored;
    restored.prepare (48000.0, 512);
    restored->setStateInformation (chunk.getData(), (int) chunk.getSize());
    ASSERT_EQ (restored->getCurrentPresetPath(), outside.getFullPathName());

    // The same file reached from the presets folder by ".." steps.
    const auto up = juce::String ("..") + juce::File::getSeparatorString();
    const auto climbing = up + up + up + up + "Elsewhere" + juce::File::getSeparatorString() + "Victim.txrp";
    ASSERT_EQ (presets().getChildFile (climbing), outside);

    const auto sep = juce::File::getSeparatorString();
    const juce::String paths[] = { outside.getFullPathName(), "", "Missing.txrp", "Folder.txrp", climbing, "LinkSub" + sep + "Old.txrp" };
    for (const auto& path : paths)
    {
        SCOPED_TRACE (path);
        restored->setCurrentPresetPath (path);
        std::unique_ptr<Editor> editor (dynamic_cast<Editor*> (restored->createEditor()));
        editor->stopTimer();
        presets().deleteRecursively();
        presets().getChildFile ("Folder.txrp").createDirectory();
        writeText (presets().getChildFile ("Sub").getChildFile ("Old.txrp"), "old");
        ASSERT_TRUE (presets().getChildFile ("Sub").createSymbolicLink (presets().getChildFile ("LinkSub"), true));

        editor->handleOptionMenuResult (1);
        EXPECT_TRUE (panel<VantikPresetBrowser> (*editor, "savePresetBrowser_")->isVisible());
        EXPECT_FALSE (panel<VantikOverwriteComponent> (*editor, "overwritePresetComponent_")->isVisible());
        EXPECT_TRUE (presets().isDirectory());
        EXPECT_EQ (outside.loadFileAsString(), "keep me");
        EXPECT_EQ (presets().getChildFile ("Sub").getChildFile ("Old.txrp").loadFileAsString(), "old");
    }
}

TEST_F (EditorFiles, SavePresetAsCreatesTheFolderAndOpensTheSaveBrowser)
{
    const auto editor = openQuietEditor();
    ASSERT_FALSE (presets().exists());

    editor->handleOptionMenuResult (2);
    EXPECT_TRUE (presets().isDirectory());
    EXPECT_TRUE (panel<VantikPresetBrowser> (*editor, "savePresetBrowser_")->isVisible());
}

TEST_F (EditorFiles, GoToPresetFolderOpensItOnlyWhenItExists)
{
    const auto editor = openQuietEditor();
    editor->handleOptionMenuResult (3);
    EXPECT_TRUE (opened.isEmpty());
    EXPECT_FALSE (presets().exists());

    presets().createDirectory();
    editor->handleOptionMenuResult (3);
    EXPECT_EQ (opened, juce::StringArray { presets().getFullPathName() });
}

TEST_F (EditorFiles, UserManualOpensThePdfOrSaysWhereItIsMissing)
{
    const auto editor = openQuietEditor();
    const auto manual = torvane::userManualFile();

    editor->handleOptionMenuResult (4);
    auto* alert = panel<VantikAlertComponent> (*editor, "alert_");
    EXPECT_TRUE (alert->isVisible());
    EXPECT_EQ (alert->getMessage(), "User manual on: \"" + manual.getFullPathName() + "\" is not available.");
    EXPECT_EQ (alert->getLoadedIcon().getWidth(), 325);   // the error icon layer (the warning one is 326 wide)
    EXPECT_TRUE (opened.isEmpty());
    alert->hide();

    writeText (manual, "%PDF-1.4");
    editor->handleOptionMenuResult (4);
    EXPECT_FALSE (alert->isVisible());
    EXPECT_EQ (opened, juce::StringArray { manual.getFullPathName() });
}

TEST_F (EditorFiles, WebsiteOpensTheMakersSiteAndOtherResultsDoNothing)
{
    const auto editor = openQuietEditor();
    for (int id : { 0, -1, 6, 99 })
        editor->handleOptionMenuResult (id);
    EXPECT_TRUE (opened.isEmpty());
    for (auto* c : editor->getChildren())
        if (c->getBounds() == editor->getLocalBounds())
            EXPECT_FALSE (c->isVisible()) << c->getName();

    editor->handleOptionMenuResult (5);
    EXPECT_EQ (opened, juce::StringArray { juce::String (torvane::makerWebsite) });
}

// The file button shows the menu and returns at once; the choice is handled
// when the menu closes. Placing a menu needs a display.
TEST_F (EditorFiles, TheFileButtonShowsTheOptionMenuAsynchronously)
{
    if (! hasDisplay())
        GTEST_SKIP() << "placing a popup menu needs a display";

    const auto editor = openQuietEditor();
    editor->setVisible (true);
    editor->addToDesktop (0);

    editor->fileButtonClicked();   // returns with the menu open
    auto* menuWindow = juce::Component::getCurrentlyModalComponent();
    ASSERT_NE (menuWindow, nullptr);
    EXPECT_FALSE (panel<VantikPresetBrowser> (*editor, "savePresetBrowser_")->isVisible());

    // Down twice and return: "Save Preset As...".
    juce::Component::SafePointer<juce::Component> window (menuWindow);
    window->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    window->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    window->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pumpUntil ([&] { return window == nullptr; });

    EXPECT_TRUE (panel<VantikPresetBrowser> (*editor, "savePresetBrowser_")->isVisible());
    panel<VantikPresetBrowser> (*editor, "savePresetBrowser_")->hide();
}

// The window closes while its menu is open; a choice made afterwards reaches
// no editor.
TEST_F (EditorFiles, AMenuOutlivingItsWindowIsHarmless)
{
    if (! hasDisplay())
        GTEST_SKIP() << "placing a popup menu needs a display";

    auto editor = openQuietEditor();
    editor->setVisible (true);
    editor->addToDesktop (0);
    editor->fileButtonClicked();
    juce::Component::SafePointer<juce::Component> window (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (window, nullptr);

    editor.reset();
    ASSERT_NE (window, nullptr);
    window->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    window->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    window->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));   // "Save Preset As..."
    EXPECT_TRUE (pumpUntil ([&] { return window == nullptr; }));
    EXPECT_FALSE (presets().exists());
}

//==============================================================================
// Settings file

TEST_F (EditorFiles, TheSettingsFileIsWrittenInExactlyThisForm)
{
    for (bool copied : { false, true })
    {
        ASSERT_TRUE (torvane::writeSettingsFile (settings(), copied));
        EXPECT_EQ (bytesOf (settings()), expectedSettings[copied ? 1 : 0]);
    }
}

// A link in the settings file's place is replaced by the file itself, never
// written through: a link to nothing outside the settings folder creates
// nothing there, and a file a link points at keeps its contents. Closing the
// window writes the same way.
TEST_F (EditorFiles, TheSettingsFileIsNeverWrittenThroughALink)
{
    const auto outside = root.getChildFile ("Outside");
    const auto missing = outside.getChildFile ("planted.setting");
    const auto existing = outside.getChildFile ("kept.setting");
    writeText (existing, "kept");

    for (const auto& target : { missing, existing })
    {
        SCOPED_TRACE (target.getFileName());
        settings().getParentDirectory().deleteRecursively();
        ASSERT_TRUE (settings().getParentDirectory().createDirectory());
        ASSERT_TRUE (target.createSymbolicLink (settings(), true));

        ASSERT_TRUE (torvane::writeSettingsFile (settings(), true));
        EXPECT_FALSE (settings().isSymbolicLink());
        EXPECT_EQ (bytesOf (settings()), expectedSettings[1]);
        EXPECT_FALSE (missing.exists());
        EXPECT_EQ (bytesOf (existing), "kept");
    }

    settings().deleteFile();
    ASSERT_TRUE (missing.createSymbolicLink (settings(), true));
    openQuietEditor().reset();
    EXPECT_FALSE (missing.exists());
    EXPECT_FALSE (settings().isSymbolicLink());
    EXPECT_EQ (bytesOf (settings()), expectedSettings[0]);
}

// Documents, or a folder below it on the way to the settings file or the
// presets folder, is a link to a folder that is not there (a drive that is not
// mounted now). Opening and closing the window, with a factory set to copy,
// leaves the link as it was and makes nothing where it points: a settings
// write on the way through it simply fails, and so does the copy.
TEST_F (EditorFiles, OpeningAndClosingTheWindowLeavesALinkToAMissingFolderAlone)
{
    makeSet (firstSet(), "first");
    const auto away = root.getChildFile ("Away");
    ASSERT_TRUE (away.createDirectory());
    const auto unmounted = away.getChildFile ("Unmounted");

    const juce::File links[] = { documents, documents.getChildFile ("Vantik"), settings().getParentDirectory(),
                                 presets().getParentDirectory(), presets() };
    for (const auto& link : links)
    {
        SCOPED_TRACE (link.getFullPathName());
        documents.deleteRecursively();
        ASSERT_TRUE (link.getParentDirectory().createDirectory());
        ASSERT_TRUE (unmounted.createSymbolicLink (link, true));

        openQuietEditor().reset();
        EXPECT_TRUE (link.isSymbolicLink());
        EXPECT_EQ (link.getLinkedTarget(), unmounted);
        EXPECT_EQ (away.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << "nothing where it points";
        if (settings().isAChildOf (link))
            EXPECT_FALSE (settings().exists());
        else
            EXPECT_EQ (bytesOf (settings()), expectedSettings[0]) << "the copy could not be made";
        link.deleteFile();
    }
}

TEST_F (EditorFiles, TheCopiedFlagIsReadAsJuceReadsABoolean)
{
    struct Case
    {
        const char* text;
        bool expected;
    };
    const auto doc = [] (const char* inner) { return juce::String ("<?xml version=\"1.0\"?>\n") + inner; };
    const Case cases[] = {
        { "<vantikPluginProperty><PresetProperties v100Copied=\"true\"/></vantikPluginProperty>", true },
        { "<vantikPluginProperty><PresetProperties v100Copied=\"  yes\"/></vantikPluginProperty>", true },
        { "<vantikPluginProperty><PresetProperties v100Copied=\"1\"/></vantikPluginProperty>", true },
        { "<vantikPluginProperty><PresetProperties v100Copied=\"Y\"/></vantikPluginProperty>", true },
        { "<other><presetproperties v100Copied=\"T\"/></other>", true },   // any root, child tag in any case
        { "<vantikPluginProperty><Other/><PresetProperties v100Copied=\"true\"/></vantikPluginProperty>", true },
        { "<vantikPluginProperty><PresetProperties v100Copied=\"false\"/></vantikPluginProperty>", false },
        { "<vantikPluginProperty><PresetProperties v100Copied=\"0\"/></vantikPluginProperty>", false },
        { "<vantikPluginProperty><PresetProperties v100Copied=\"\"/></vantikPluginProperty>", false },
        { "<vantikPluginProperty><PresetProperties V100COPIED=\"true\"/></vantikPluginProperty>", false },
        { "<vantikPluginProperty><PresetProperties/></vantikPluginProperty>", false },
        { "<vantikPluginProperty v100Copied=\"true\"/>", false },
        { "<vantikPluginProperty><PresetProperties v100Copied=\"true\"", false },   // does not parse
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        writeText (settings(), doc (c.text));
        EXPECT_EQ (torvane::readFactoryPresetsCopied (settings(), false), c.expected);
    }

    // Nothing to read keeps what the caller had.
    settings().deleteFile();
    EXPECT_FALSE (torvane::readFactoryPresetsCopied (settings(), false));
    EXPECT_TRUE (torvane::readFactoryPresetsCopied (settings(), true));
    writeText (settings(), "not xml");
    EXPECT_TRUE (torvane::readFactoryPresetsCopied (settings(), true));
}

// The settings file is read as carefully as a preset file: only a regular
// file within the size bound, strict UTF-8, bounded structure, no document
// type and no entities. Anything else reads as what the caller had, at once:
// nothing waits on a pipe, reads a device, or loads another file.
TEST_F (EditorFiles, ASettingsFileThatIsNoPlainSmallDocumentReadsAsTheDefault)
{
    const juce::String says = "<vantikPluginProperty><PresetProperties v100Copied=\"true\"/></vantikPluginProperty>";

    // What an external document type would bring in when loaded.
    const auto dtd = root.getChildFile ("flag.dtd");
    writeText (dtd, "<!ENTITY flag \"true\">");

    struct Case
    {
        const char* what;
        std::function<void (const juce::File&)> make;
    };
    const Case cases[] = {
        { "a pipe", [] (const juce::File& f) { ASSERT_EQ (mkfifo (f.getFullPathName().toRawUTF8(), 0600), 0); } },
        { "a link to /dev/zero", [] (const juce::File& f) { ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (f, true)); } },
        { "a folder", [] (const juce::File& f) { ASSERT_TRUE (f.createDirectory()); } },
        { "larger than the bound", [&] (const juce::File& f)
          { writeText (f, "<?xml version=\"1.0\"?>\n" + says + juce::String::repeatedString (" ", (int) Processor::maxPatchTextBytes)); } },
        { "an external document type", [&] (const juce::File& f)
          { writeText (f, "<!DOCTYPE vantikPluginProperty SYSTEM \"" + dtd.getFullPathName() + "\">"
                          "<vantikPluginProperty><PresetProperties v100Copied=\"&flag;\"/></vantikPluginProperty>"); } },
        { "an internal document type", [] (const juce::File& f)
          { writeText (f, "<!DOCTYPE x [<!ENTITY flag \"true\">]><x><PresetProperties v100Copied=\"&flag;\"/></x>"); } },
        { "nesting beyond the bound", [&] (const juce::File& f)
          { writeText (f, "<x>" + juce::String::repeatedString ("<x>", 20000) + juce::String::repeatedString ("</x>", 20000)
                          + "<PresetProperties v100Copied=\"true\"/></x>"); } },
        { "an overlong '<'", [] (const juce::File& f)
          { writeText (f, juce::String::fromUTF8 ("<x>\xc0\xbcPresetProperties v100Copied=\"true\"/></x>")); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        settings().getParentDirectory().deleteRecursively();
        ASSERT_TRUE (settings().getParentDirectory().createDirectory());
        c.make (settings());

        EXPECT_FALSE (torvane::readFactoryPresetsCopied (settings(), false));
        EXPECT_TRUE (torvane::readFactoryPresetsCopied (settings(), true));
    }

    // The window opens at once over a pipe in the settings file's place.
    settings().getParentDirectory().deleteRecursively();
    ASSERT_TRUE (settings().getParentDirectory().createDirectory());
    ASSERT_EQ (mkfifo (settings().getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_NE (openQuietEditor(), nullptr);

    // The plain document, as a link to a file elsewhere too, is read.
    settings().deleteFile();
    writeText (settings(), says);
    EXPECT_TRUE (torvane::readFactoryPresetsCopied (settings(), false));
    const auto elsewhere = root.getChildFile ("elsewhere.setting");
    writeText (elsewhere, says);
    settings().deleteFile();
    ASSERT_TRUE (elsewhere.createSymbolicLink (settings(), true));
    EXPECT_TRUE (torvane::readFactoryPresetsCopied (settings(), false));
}

//==============================================================================
// Factory presets

TEST_F (EditorFiles, TheFirstSetIsCopiedAtTheFirstOpeningOnly)
{
    makeSet (firstSet(), "first");
    makeSet (fallbackSet(), "all");

    openQuietEditor().reset();
    EXPECT_EQ (presets().getChildFile ("Lead.txrp").loadFileAsString(), "first lead");
    EXPECT_EQ (presets().getChildFile ("Artists").getChildFile ("Crunch.txrp").loadFileAsString(), "first crunch");
    EXPECT_EQ (bytesOf (settings()), expectedSettings[1]);

    // Later openings copy nothing: a deleted factory preset stays deleted.
    presets().getChildFile ("Lead.txrp").deleteFile();
    openQuietEditor().reset();
    EXPECT_FALSE (presets().getChildFile ("Lead.txrp").exists());
    EXPECT_EQ (bytesOf (settings()), expectedSettings[1]);

    // Without the settings file the set is copied again, but a preset the
    // user has saved over since keeps the user's version.
    settings().deleteFile();
    writeText (presets().getChildFile ("Clean.txrp"), "mine");
    openQuietEditor().reset();
    EXPECT_EQ (presets().getChildFile ("Lead.txrp").loadFileAsString(), "first lead");
    EXPECT_EQ (presets().getChildFile ("Clean.txrp").loadFileAsString(), "mine");
}

TEST_F (EditorFiles, TheFallbackSetIsCopiedOnlyIntoAMissingPresetsFolder)
{
    makeSet (fallbackSet(), "all");

    openQuietEditor().reset();
    EXPECT_EQ (presets().getChildFile ("Lead.txrp").loadFileAsString(), "all lead");
    EXPECT_EQ (bytesOf (settings()), expectedSettings[0]);

    // The folder exists now: nothing is copied again.
    presets().getChildFile ("Lead.txrp").deleteFile();
    openQuietEditor().reset();
    EXPECT_FALSE (presets().getChildFile ("Lead.txrp").exists());
    EXPECT_EQ (bytesOf (settings()), expectedSettings[0]);
}

TEST_F (EditorFiles, WithoutFactorySetsNothingIsCopiedAndTheFlagStaysFalse)
{
    openQuietEditor().reset();
    EXPECT_FALSE (presets().exists());
    EXPECT_EQ (bytesOf (settings()), expectedSettings[0]);
}

// A copy that fails part way keeps what it copied and is tried again at the
// next opening. (A folder where a preset file should go makes it fail.)
TEST_F (EditorFiles, APartialCopyIsTriedAgainAtTheNextOpening)
{
    makeSet (firstSet(), "first");
    writeText (presets().getChildFile ("Lead.txrp").getChildFile ("in the way"), "");

    openQuietEditor().reset();
    EXPECT_FALSE (presets().getChildFile ("Artists").exists());   // stopped before the sub-folder
    EXPECT_EQ (bytesOf (settings()), expectedSettings[0]);

    presets().getChildFile ("Lead.txrp").deleteRecursively();
    openQuietEditor().reset();
    EXPECT_EQ (presets().getChildFile ("Lead.txrp").loadFileAsString(), "first lead");
    EXPECT_EQ (presets().getChildFile ("Artists").getChildFile ("Crunch.txrp").loadFileAsString(), "first crunch");
    EXPECT_EQ (bytesOf (settings()), expectedSettings[1]);
}

TEST_F (EditorFiles, ASettingsFileSayingTrueSkipsTheCopy)
{
    makeSet (firstSet(), "first");
    writeText (settings(), "<x><PresetProperties v100Copied=\" y\"/></x>");

    openQuietEditor().reset();
    EXPECT_FALSE (presets().exists());
    EXPECT_EQ (bytesOf (settings()), expectedSettings[1]);
}
