// The preset save browser and the overwrite prompts over a temporary presets
// folder: one table of typed names and folders (new names, extensions,
// existing presets and folders, the folder's parent and a sibling named like
// it, "..", absolute paths and symbolic links out of the folder) with what
// SAVE and New Folder allow and what a SAVE click writes; the nested prompt's
// OK and CANCEL with the modal state handed back and forth; where the browser
// opens; and the editor's own prompt.

#include "Folders.h"
#include "LookAndFeel_VantikJ5.h"
#include "PanelTestSupport.h"
#include "PluginProcessor.h"
#include "VantikPresetBrowser.h"
#include "VantikPresetMenu.h"

#include <pwd.h>
#include <unistd.h>

#include <functional>
#include <map>

using namespace paneltest;

namespace
{
    using Processor = TorvaneXR7114AudioProcessor;

    using uitest::filesBelow;

    struct HostNotifications : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override { ++count; }
        int count = 0;
    };

    struct PresetBrowser : ::testing::Test
    {
        PresetBrowser()
        {
            documents.deleteRecursively();
            outside.deleteRecursively();
            root.getChildFile ("Sub").createDirectory();
            root.getChildFile ("Old.txrp").replaceWithText ("old");
            root.getChildFile ("Sub").getChildFile ("Deep.txrp").replaceWithText ("deep");
            sibling.createDirectory();
            outside.getChildFile ("Target.txrp").create();
            outside.getChildFile ("Target.txrp").replaceWithText ("target");
            outside.createSymbolicLink (root.getChildFile ("Link"), true);
            outside.getChildFile ("Target.txrp").createSymbolicLink (root.getChildFile ("Trap.txrp"), true);

            menu.setRootFolder (root.getFullPathName());
            menu.setWildcard ("*.txrp");
            window.addAndMakeVisible (menu);
            window.addChildComponent (browser);
            browser.setBounds (0, 0, 325, 500);
            browser.setParentIsModal (false);
            processor.addListener (&notifications);
        }

        ~PresetBrowser() override
        {
            processor.removeListener (&notifications);
            juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
            pump();
            documents.deleteRecursively();
            outside.deleteRecursively();
        }

        juce::FileBrowserComponent& fileBrowser() { return *browser.getFileBrowser(); }
        juce::Button& save()      { return *child<juce::Button> (browser, "OK"); }
        juce::Button& newFolder() { return *child<juce::Button> (browser, "New Folder"); }
        VantikOverwriteComponent2& prompt() { return browser.getOverwriteComponent(); }

        VantikAlertComponent* alert() { return child<VantikAlertComponent> (browser, "alertComponent_"); }

        // With a name: the browser's alert says that this preset could not be
        // saved, with the error icon, above the browser; its OK gives the
        // browser back. Without: no alert is shown.
        void expectSaveError (const juce::String& relativeName)
        {
            auto* shown = alert();
            if (relativeName.isEmpty())
            {
                EXPECT_TRUE (shown == nullptr || ! shown->isVisible());
                return;
            }

            ASSERT_NE (shown, nullptr);
            EXPECT_TRUE (shown->isVisible());
            EXPECT_EQ (topModal(), shown);
            EXPECT_EQ (shown->getMessage(), "Couldn't save the preset!\n\n\"" + relativeName + "\"");
            EXPECT_TRUE (sameImage (shown->getLoadedIcon(), vantik::overlay::alertIcon (4)));
            EXPECT_EQ (shown->getBounds(), browser.getLocalBounds());
            EXPECT_EQ (browser.getIndexOfChildComponent (shown), browser.getNumChildComponents() - 1) << "drawn on top";

            child<juce::Button> (*shown, "OK")->triggerClick();
            pump();
            EXPECT_FALSE (shown->isVisible());
            EXPECT_EQ (topModal(), &browser);
            EXPECT_TRUE (browser.isVisible());
        }

        // A SAVE over "Old" whose write fails under the overwrite prompt: the
        // preset becomes a folder while the prompt is open, then OK.
        void failAnOverwriteOfOld()
        {
            fileBrowser().setFileName ("Old");
            browser.timerCallback();
            save().triggerClick();
            pump();
            ASSERT_TRUE (prompt().isVisible());

            ASSERT_TRUE (root.getChildFile ("Old.txrp").deleteFile());
            ASSERT_TRUE (root.getChildFile ("Old.txrp").createDirectory());
            child<juce::Button> (prompt(), "OK")->triggerClick();
            pump();
        }

        // Everything a save could touch: the Documents tree and the folder
        // outside it.
        std::map<juce::String, juce::String> allFiles() const
        {
            auto files = filesBelow (documents);
            for (const auto& [path, text] : filesBelow (outside))
                files["<outside>/" + path] = text;
            return files;
        }

        const juce::File root = torvane::presetsFolder();
        const juce::File documents = torvane::userDocumentsFolder();
        const juce::File sibling = root.getSiblingFile (root.getFileName() + " Old");
        const juce::File outside = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Outside");
        const juce::String sep = juce::File::getSeparatorString();

        Processor processor;
        HostNotifications notifications;
        Window window;
        VantikPresetMenu menu { "presetMenu_" };
        VantikPresetBrowser browser { "savePresetBrowser_", "Save", root, "*.txrp", &processor, &menu };
    };
}

TEST_F (PresetBrowser, SavesOnlyInsideThePresetsFolder)
{
    enum Outcome { writes, asks, fails, nothing };
    struct Case
    {
        juce::String label;
        juce::File folder;        // where the browser stands
        juce::String typed;       // the name box
        bool saveEnabled, newFolderEnabled;
        Outcome outcome;
        juce::String written;     // relative to the presets folder
    };

    const auto abs = [] (const juce::File& f) { return f.getFullPathName(); };
    const auto literal = [this] (const juce::String& relative) { return juce::File (root.getFullPathName() + sep + relative); };
    ASSERT_TRUE (root.getChildFile ("Folder.txrp").createDirectory());
    ASSERT_TRUE (root.getChildFile ("Note").replaceWithText ("a file, not a folder"));
    ASSERT_TRUE (literal ("~Old.txrp").replaceWithText ("old"));

    // A link to a folder that is not there (a drive not mounted now), and one
    // to a folder inside, which the preset menu does not enter.
    const auto unmounted = outside.getChildFile ("Unmounted");
    ASSERT_TRUE (unmounted.createSymbolicLink (root.getChildFile ("External"), true));
    ASSERT_TRUE (root.getChildFile ("Sub").createSymbolicLink (root.getChildFile ("LinkSub"), true));

    // Where "\" is a name character, a name holding it has no stored path of
    // its own: stored, it would name the preset beside it.
    const bool backslashInNames = sep != "\\";
    ASSERT_TRUE (! backslashInNames || literal ("AC\\DC.txrp").replaceWithText ("literal"));

    // Names up to the file system's 255 bytes, ".txrp" included; folders down
    // to the depth the preset menu shows.
    const auto longest = juce::String::repeatedString ("L", 250);
    juce::String deepest;
    for (int level = 0; level < VantikOptionMenuTree::maxFolderDepth; ++level)
        deepest << "d" << level << sep;
    const auto tooDeep = deepest + "d" + juce::String (VantikOptionMenuTree::maxFolderDepth) + sep;

    const Case cases[] = {
        { "new name", root, "Lead", true, true, writes, "Lead.txrp" },
        { "name with the extension", root, "Lead.txrp", true, true, writes, "Lead.txrp" },
        { "another extension is kept", root, "Lead.TXRP", true, true, writes, "Lead.TXRP.txrp" },
        { "in a sub-folder", root.getChildFile ("Sub"), "Solo", true, true, writes, "Sub" + sep + "Solo.txrp" },
        { "sub-folder typed", root, "Sub" + sep + "Solo", true, true, writes, "Sub" + sep + "Solo.txrp" },
        { "existing preset", root, "Old", true, true, asks, "Old.txrp" },
        { "existing preset with extension", root, "Old.txrp", true, true, asks, "Old.txrp" },
        { "existing preset in a sub-folder", root.getChildFile ("Sub"), "Deep", true, true, asks, "Sub" + sep + "Deep.txrp" },
        { "empty name", root, "", false, true, nothing, {} },
        { "existing folder", root, "Sub", false, true, nothing, {} },
        { "a folder named like the preset", root, "Folder", false, true, nothing, {} },
        { "below a file", root, "Note" + sep + "Lead", false, true, nothing, {} },
        { "the folder's parent", root.getParentDirectory(), "Lead", false, false, nothing, {} },
        { "the folder's parent, empty name", root.getParentDirectory(), "", false, false, nothing, {} },
        { "the folder typed from its parent", root.getParentDirectory(), root.getFileName(), false, false, nothing, {} },
        { "sibling named like the folder", sibling, "Lead", false, false, nothing, {} },
        { "sibling typed", root, ".." + sep + sibling.getFileName() + sep + "Lead", false, true, nothing, {} },
        { "'..' out of the folder", root, ".." + sep + "Lead", false, true, nothing, {} },
        { "'..' back inside", root.getChildFile ("Sub"), ".." + sep + "Lead", true, true, writes, "Lead.txrp" },
        { "'..' alone", root.getChildFile ("Sub"), "..", false, true, nothing, {} },
        { "absolute path outside", root, abs (outside.getChildFile ("Lead")), false, true, nothing, {} },
        { "absolute path inside", root, abs (root.getChildFile ("Sub").getChildFile ("Abs")), true, true, writes, "Sub" + sep + "Abs.txrp" },
        { "into a link out of the folder", root, "Link" + sep + "Lead", false, true, nothing, {} },
        { "standing in a link out of the folder", root.getChildFile ("Link"), "Lead", false, false, nothing, {} },
        { "a preset that links out of the folder", root, "Trap", false, true, nothing, {} },
        { "through a link to a folder that is not there", root, "External" + sep + "Lead", false, true, nothing, {} },
        { "deeper through a link to a folder that is not there", root, "External" + sep + "New" + sep + "Lead", false, true, nothing, {} },
        { "standing in a link to a folder that is not there", root.getChildFile ("External"), "Lead", false, false, nothing, {} },
        { "through a link to a folder inside", root, "LinkSub" + sep + "Lead", false, true, nothing, {} },
        { "over a preset through a link to a folder inside", root, "LinkSub" + sep + "Deep", false, true, nothing, {} },
        { "standing in a link to a folder inside", root.getChildFile ("LinkSub"), "Lead", false, true, nothing, {} },
        { "a name starting with '~'", root, "~Ambient", true, true, writes, "~Ambient.txrp" },
        { "a folder step starting with '~'", root, "~Set" + sep + "Lead", true, true, writes, "~Set" + sep + "Lead.txrp" },
        { "an existing preset starting with '~'", root, "~Old", true, true, asks, "~Old.txrp" },
        { "the longest name", root, longest, true, true, writes, longest + ".txrp" },
        { "a name one byte too long", root, longest + "L", false, true, nothing, {} },
        { "as deep as the menu shows", root, deepest + "Deep", true, true, writes, deepest + "Deep.txrp" },
        { "deeper than the menu shows", root, tooDeep + "Deep", false, true, nothing, {} },
        { "a folder step of a space", root, " " + sep + "x", false, true, nothing, {} },
        { "below a preset", root, "Old.txrp" + sep + "x", false, true, nothing, {} },
        { "'\\' beside a preset of that path", root, "Sub\\Deep", ! backslashInNames, true,
          backslashInNames ? nothing : asks, backslashInNames ? juce::String() : "Sub\\Deep.txrp" },
        { "'\\' in a name that exists", root, "AC\\DC", ! backslashInNames, true, backslashInNames ? nothing : writes,
          backslashInNames ? juce::String() : "AC\\DC.txrp" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label.toStdString());
        root.getChildFile ("Old.txrp").replaceWithText ("old");
        root.getChildFile ("Sub").getChildFile ("Deep.txrp").replaceWithText ("deep");
        for (auto name : { "Lead.txrp", "Lead.TXRP.txrp", "Sub/Solo.txrp", "Sub/Abs.txrp" })
            root.getChildFile (name).deleteFile();
        for (auto name : { "~Ambient.txrp", "~Set", "d0" })
            literal (name).deleteRecursively();
        literal (longest + ".txrp").deleteFile();
        literal ("~Old.txrp").replaceWithText ("old");
        processor.setCurrentPresetPath ("Init.txrp");

        browser.show();
        fileBrowser().setRoot (c.folder);
        fileBrowser().setFileName (c.typed);
        browser.timerCallback();
        EXPECT_TRUE (c.saveEnabled ? usable (save()) : unusable (save()));
        EXPECT_TRUE (c.newFolderEnabled ? usable (newFolder()) : unusable (newFolder()));

        // SAVE's action runs even where the button is disabled (a click that
        // arrives before the timer tick): it must refuse the same names.
        const auto before = allFiles();
        const int notified = notifications.count;
        browser.okButtonClicked();
        EXPECT_EQ (notifications.count, notified + 1) << "SAVE tells the host once, whatever it did";

        auto after = allFiles();
        if (c.outcome == writes)
        {
            EXPECT_FALSE (browser.isVisible());
            EXPECT_EQ (topModal(), nullptr);
            const auto written = root.getFullPathName() + sep + c.written;
            ASSERT_EQ (after.count (written), 1u);
            EXPECT_TRUE (after[written].contains ("deviceProductID"));
            after.erase (written);
            EXPECT_EQ (after, before) << "only the preset was written";
            EXPECT_EQ (processor.getCurrentPresetPath(), c.written);
            EXPECT_EQ (menu.getCurrentItemPath(), c.written);
            EXPECT_EQ (menu.getText(), c.written.fromLastOccurrenceOf (sep, false, false).upToLastOccurrenceOf (".", false, false));
            EXPECT_EQ (menu.getItemPath (menu.getCurrentItemId() - 1), written) << "what SAVE writes, the menu lists";
        }
        else
        {
            EXPECT_EQ (after, before) << "nothing may be written";
            EXPECT_EQ (processor.getCurrentPresetPath(), "Init.txrp");
            EXPECT_TRUE (browser.isVisible());
            EXPECT_EQ (prompt().isVisible(), c.outcome == asks);
            expectSaveError (c.outcome == fails ? c.written : juce::String());

            if (c.outcome == asks)
            {
                EXPECT_EQ (prompt().getPresetFile(), literal (c.written));
                EXPECT_EQ (prompt().getMessage(), "Are you sure you want to overwrite this preset?\n\n\"" + c.written + "\"");
                EXPECT_EQ (topModal(), &prompt());
                prompt().hide();
            }
            EXPECT_EQ (topModal(), &browser);
            browser.hide();
        }
    }

    EXPECT_EQ (outside.getChildFile ("Target.txrp").loadFileAsString(), "target");
    EXPECT_EQ (filesBelow (sibling).size(), 0u);
    EXPECT_EQ (root.getChildFile ("External").getLinkedTarget(), unmounted);
    EXPECT_FALSE (unmounted.exists());
}

// "External" in the presets folder is a link to a folder that is not there.
// A save forced through it (by the processor, or by the preset menu as the
// prompts save) fails at once, and so does a second attempt: the link stays,
// nothing appears where it points, and no real folder takes its place.
TEST_F (PresetBrowser, NoSaveGoesThroughALinkToAMissingFolder)
{
    const auto link = root.getChildFile ("External");
    const auto unmounted = outside.getChildFile ("Unmounted");
    ASSERT_TRUE (unmounted.createSymbolicLink (link, true));

    for (const auto& path : { "External" + sep + "Lead.txrp", "External" + sep + "New" + sep + "Lead.txrp" })
        for (int attempt = 1; attempt <= 2; ++attempt)
        {
            SCOPED_TRACE (path + ", attempt " + juce::String (attempt));
            EXPECT_FALSE (processor.savePresetFile (juce::File (root.getFullPathName() + sep + path)));
            EXPECT_FALSE (menu.savePreset (&processor, path));
            EXPECT_TRUE (link.isSymbolicLink());
            EXPECT_EQ (link.getLinkedTarget(), unmounted);
            EXPECT_FALSE (unmounted.exists());
        }
}

TEST_F (PresetBrowser, TheNestedPromptOverwritesOnOkAndReturnsToTheBrowserOnCancel)
{
    browser.show();
    fileBrowser().setFileName ("Old");
    browser.timerCallback();

    // CANCEL: back to the browser, modal again, with the typed name.
    save().triggerClick();
    pump();
    ASSERT_TRUE (prompt().isVisible());
    EXPECT_EQ (prompt().getBounds(), juce::Rectangle<int> (0, 0, 325, 500));
    EXPECT_TRUE (browser.isVisible());
    EXPECT_FALSE (browser.isCurrentlyModal (false));
    EXPECT_TRUE (browser.isTimerRunning());

    child<juce::Button> (prompt(), "CANCEL")->triggerClick();
    pump();
    EXPECT_FALSE (prompt().isVisible());
    EXPECT_EQ (topModal(), &browser);
    EXPECT_EQ (fileBrowser().getSelectedFile (0), root.getChildFile ("Old"));
    EXPECT_EQ (root.getChildFile ("Old.txrp").loadFileAsString(), "old");

    // OK: written over, both panels closed, the menu and the program on it.
    save().triggerClick();
    pump();
    ASSERT_TRUE (prompt().isVisible());
    const int notified = notifications.count;
    child<juce::Button> (prompt(), "OK")->triggerClick();
    pump();
    EXPECT_FALSE (prompt().isVisible());
    EXPECT_FALSE (browser.isVisible());
    EXPECT_FALSE (browser.isTimerRunning());
    EXPECT_EQ (topModal(), nullptr);
    EXPECT_TRUE (root.getChildFile ("Old.txrp").loadFileAsString().contains ("deviceProductID"));
    EXPECT_EQ (processor.getCurrentPresetPath(), "Old.txrp");
    EXPECT_EQ (menu.getText(), "Old");
    EXPECT_EQ (notifications.count, notified + 1);
}

// A write that fails under the nested prompt (the preset became a folder
// while the prompt was open) returns to the browser, with the name still
// typed, and says so above it; the preset path keeps its old value.
TEST_F (PresetBrowser, AFailedOverwriteReturnsToTheBrowserAndSaysSo)
{
    processor.setCurrentPresetPath ("Init.txrp");
    browser.show();
    failAnOverwriteOfOld();

    EXPECT_FALSE (prompt().isVisible());
    EXPECT_EQ (processor.getCurrentPresetPath(), "Init.txrp");
    EXPECT_TRUE (root.getChildFile ("Old.txrp").isDirectory());
    expectSaveError ("Old.txrp");
    EXPECT_EQ (fileBrowser().getSelectedFile (0), root.getChildFile ("Old"));
}

// The browser and its prompt write the sound of the program and channel the
// browser was opened for, also when the host changes the program or the
// channel while it is open, or restores a state that gives the channel another
// preset: the file holds the sound asked for and becomes that channel's
// preset path, unless a restore gave the channel another preset meanwhile;
// the channel now playing keeps its path and the menu its label.
TEST_F (PresetBrowser, SavesTheProgramAndChannelItWasOpenedFor)
{
    constexpr int tone = Processor::toneIndex;
    auto& zero = processor.getProgramSlot (0);
    auto& three = processor.getProgramSlot (3);

    // A state whose program 0 plays "Clean" on channel A, with another tone.
    juce::MemoryBlock cleanState;
    {
        Processor clean;
        auto& cleanZero = clean.getProgramSlot (0);
        cleanZero.value[0][tone] = 0.6f;
        cleanZero.value[1][tone] = 0.5f;
        cleanZero.setPresetPath (0, "Clean.txrp");
        cleanZero.setPresetPath (1, "Bee.txrp");
        clean.getProgramSlot (3).value[0][tone] = 0.8f;
        clean.getProgramSlot (3).setPresetPath (0, "Three.txrp");
        clean.getStateInformation (cleanState);
    }
    const auto restoreClean = [&] { processor.setStateInformation (cleanState.getData(), (int) cleanState.getSize()); };

    struct Case { const char* label; const char* typed; std::function<void()> change; juce::String playing; bool keepsItsName = false; };
    const Case cases[] = {
        { "no change, new file", "New", {}, "New.txrp" },
        { "no change, over a preset", "Old", {}, "Old.txrp" },
        { "program change, new file", "New", [&] { processor.setCurrentProgram (3); }, "Three.txrp" },
        { "program change, over a preset", "Old", [&] { processor.setCurrentProgram (3); }, "Three.txrp" },
        { "channel change, new file", "New", [&] { zero.activeChannel = 1; processor.setCurrentProgram (0); }, "Bee.txrp" },
        { "channel change, over a preset", "Old", [&] { zero.activeChannel = 1; processor.setCurrentProgram (0); }, "Bee.txrp" },
        { "state restored, new file", "New", restoreClean, "Clean.txrp", true },
        { "state restored, over a preset", "Old", restoreClean, "Clean.txrp", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        zero.activeChannel = 0;
        zero.value[0][tone] = 0.2f;
        zero.value[1][tone] = 0.5f;
        three.value[0][tone] = 0.8f;
        zero.setPresetPath (0, "Init.txrp");
        zero.setPresetPath (1, "Bee.txrp");
        three.setPresetPath (0, "Three.txrp");
        processor.setCurrentProgram (0);
        root.getChildFile ("New.txrp").deleteFile();
        root.getChildFile ("Old.txrp").replaceWithText ("old");

        browser.show();
        if (c.change)
            c.change();
        menu.setCurrentItemPath (processor.getCurrentPresetPath());   // as the editor's timer shows it
        const auto labelBefore = menu.getText();

        fileBrowser().setFileName (c.typed);
        browser.timerCallback();
        browser.okButtonClicked();
        if (prompt().isVisible())
        {
            child<juce::Button> (prompt(), "OK")->triggerClick();
            pump();
        }
        EXPECT_FALSE (browser.isVisible());

        const auto file = root.getChildFile (juce::String (c.typed) + ".txrp");
        Processor check;
        ASSERT_EQ (check.loadPresetFile (file), 1);
        EXPECT_NEAR (check.getHostParameter (tone)->getValue(), 0.2f, 1e-5f);

        EXPECT_EQ (zero.getPresetPath (0), c.keepsItsName ? "Clean.txrp" : file.getFileName());
        EXPECT_EQ (zero.getPresetPath (1), "Bee.txrp");
        EXPECT_EQ (three.getPresetPath (0), "Three.txrp");
        EXPECT_EQ (processor.getCurrentPresetPath(), c.playing);
        EXPECT_EQ (menu.getText(), c.change ? labelBefore : file.getFileNameWithoutExtension());
    }
}

TEST_F (PresetBrowser, ReturnInTheNameBoxSavesOnceSaveIsEnabled)
{
    browser.show();
    juce::TextEditor* nameBox = nullptr;
    for (auto* c : fileBrowser().getChildren())
        if (auto* editor = dynamic_cast<juce::TextEditor*> (c))
            nameBox = editor;
    ASSERT_NE (nameBox, nullptr);

    // Typed, but not yet seen by the timer: SAVE is still disabled.
    nameBox->setText ("Lead");
    nameBox->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pump();
    EXPECT_FALSE (root.getChildFile ("Lead.txrp").exists());
    EXPECT_TRUE (browser.isVisible());

    browser.timerCallback();
    nameBox->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (uitest::pumpUntil ([this] { return ! browser.isVisible(); }));
    EXPECT_TRUE (root.getChildFile ("Lead.txrp").existsAsFile());
    EXPECT_EQ (processor.getCurrentPresetPath(), "Lead.txrp");
}

// Two Returns in a row post two clicks before either is delivered. The first
// saves and closes the browser (or creates the folder and closes the panel);
// the second finds the panel hidden and does nothing: no prompt or alert
// opens unseen inside a hidden panel, and nothing is left modal.
TEST_F (PresetBrowser, ASecondReturnActsOnNothingOnceThePanelHasClosed)
{
    const auto twoReturns = [] (juce::TextEditor& box, const juce::String& text, juce::Timer& panelTimer)
    {
        box.setText (text);
        panelTimer.timerCallback();   // OK follows the name
        box.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        box.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        pump();
    };
    const auto nothingHiddenIsModal = [this]
    {
        for (int i = 0; i < juce::ModalComponentManager::getInstance()->getNumModalComponents(); ++i)
            for (auto* c = juce::ModalComponentManager::getInstance()->getModalComponent (i); c != nullptr; c = c->getParentComponent())
                if (! c->isVisible() && c != &window)
                    return false;
        return true;
    };

    browser.show();
    twoReturns (*browser.getNameBox(), "New", browser);
    EXPECT_TRUE (root.getChildFile ("New.txrp").existsAsFile());
    EXPECT_FALSE (browser.isVisible());
    EXPECT_FALSE (prompt().isVisible());
    EXPECT_EQ (prompt().getPresetFile(), juce::File()) << "the second click asked nothing";
    EXPECT_TRUE (nothingHiddenIsModal());
    EXPECT_EQ (topModal(), nullptr);

    browser.show();
    browser.newFolderButtonClicked();
    auto& panel = *browser.getNewFolderComponent();
    ASSERT_TRUE (panel.isVisible());
    twoReturns (panel.getNameBox(), "Live", panel);
    EXPECT_TRUE (root.getChildFile ("Live").isDirectory());
    EXPECT_FALSE (panel.isVisible());
    EXPECT_FALSE (panel.getAlert().isVisible());
    EXPECT_EQ (panel.getAlert().getMessage(), juce::String()) << "the second click tried nothing";
    EXPECT_TRUE (nothingHiddenIsModal());
    EXPECT_EQ (topModal(), &browser) << "the browser answers again";

    // A nested panel is never shown inside a hidden one.
    browser.hide();
    panel.show();
    prompt().askToOverwrite (root.getChildFile ("Old.txrp"));
    EXPECT_FALSE (panel.isVisible());
    EXPECT_FALSE (prompt().isVisible());
    EXPECT_EQ (topModal(), nullptr);
}

// Hiding a panel hides the panels shown inside it. A second SAVE that writes
// while the first one's error is up closes the browser with its error, and so
// does closing it with the prompt, the new-folder panel or that panel's error
// up: nothing of them stays shown or modal, and the browser opens again on
// its own.
TEST_F (PresetBrowser, HidingTheBrowserHidesThePanelsInsideIt)
{
    auto& newFolderPanel = *browser.getNewFolderComponent();
    juce::Component* const nested[] = { &prompt(), &browser.getAlert(), &newFolderPanel, &newFolderPanel.getAlert() };
    const auto closedWithAllInside = [&]
    {
        EXPECT_FALSE (browser.isVisible());
        for (auto* panel : nested)
            EXPECT_FALSE (panel->isVisible()) << panel->getName();
        EXPECT_FALSE (newFolderPanel.isTimerRunning());
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);

        browser.show();
        for (auto* panel : nested)
            EXPECT_FALSE (panel->isVisible()) << panel->getName();
        EXPECT_EQ (topModal(), &browser);
        browser.hide();
    };

    // The first SAVE fails (the preset became a folder under the prompt).
    browser.show();
    failAnOverwriteOfOld();
    ASSERT_TRUE (browser.getAlert().isVisible());

    // The second writes.
    fileBrowser().setFileName ("New");
    browser.timerCallback();
    save().triggerClick();
    pump();
    EXPECT_TRUE (root.getChildFile ("New.txrp").existsAsFile());
    closedWithAllInside();

    struct Case { const char* label; std::function<void()> open; };
    const Case cases[] = {
        { "the prompt", [&] { prompt().askToOverwrite (root.getChildFile ("Sub").getChildFile ("Deep.txrp")); } },
        { "the error", [&] { VantikOverwriteComponent::showSaveFailed (browser.getAlert(), root.getChildFile ("Lead.txrp")); } },
        { "the new-folder panel", [&] { browser.newFolderButtonClicked(); } },
        { "the new-folder panel's error", [&]
          {
              browser.newFolderButtonClicked();
              newFolderPanel.getAlert().setMessage ("Couldn't create the folder! Try different name.");
              newFolderPanel.getAlert().show (1, 1);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        browser.show();
        c.open();
        ASSERT_NE (topModal(), &browser);
        browser.hide();
        closedWithAllInside();
    }
}

// The list shows what the preset menu lists, hidden folders and names
// starting with "~" included, and a click on such a preset names it in the
// box, literally.
TEST_F (PresetBrowser, TheListShowsHiddenFoldersAndAClickNamesAnyPreset)
{
    const juce::File tilde (root.getFullPathName() + sep + "~Ambient.txrp");
    ASSERT_TRUE (tilde.replaceWithText ("ambient"));
    ASSERT_TRUE (root.getChildFile (".Live").createDirectory());

    browser.show();
    auto* display = fileBrowser().getDisplayComponent();
    auto& list = display->directoryContentsList;
    ASSERT_TRUE (uitest::pumpUntil ([&] { return ! list.isStillLoading(); }));

    int tildeRow = -1;
    juce::StringArray names;
    for (int i = 0; i < list.getNumFiles(); ++i)
    {
        juce::DirectoryContentsList::FileInfo info;
        ASSERT_TRUE (list.getFileInfo (i, info));
        names.add (info.filename);
        if (info.filename == "~Ambient.txrp")
            tildeRow = i;
    }
    EXPECT_TRUE (names.contains (".Live")) << names.joinIntoString (", ");
    ASSERT_GE (tildeRow, 0) << names.joinIntoString (", ");

    // Clicked once the list shows the folder's entries, as a user clicks it.
    pump();
    dynamic_cast<juce::ListBox*> (display)->selectRow (tildeRow);
    EXPECT_EQ (browser.getNameBox()->getText(), "~Ambient.txrp");
    browser.timerCallback();
    EXPECT_TRUE (usable (save()));
    browser.okButtonClicked();
    ASSERT_TRUE (prompt().isVisible());
    EXPECT_EQ (prompt().getPresetFile(), tilde);
}

// A folder named "~" and an account's name ("~root") is a folder of the
// presets folder like any other: in the editor's look its row shows its own
// name, and a double click or Return on it opens it, not that account's home
// folder.
TEST_F (PresetBrowser, AFolderNamedLikeAHomeFolderIsListedAndOpenedUnderItsOwnName)
{
    LookAndFeel_VantikJ5 lookAndFeel;
    uitest::ScopedDefaultLookAndFeel installed (lookAndFeel);
    // The browser was built before the look was installed: laid out again
    // in it, as the editor's browser is, for the review snapshot.
    browser.sendLookAndFeelChange();
    fileBrowser().resized();

    juce::StringArray names { "~root", "~NoSuchAccount" };
    if (const auto* account = getpwuid (getuid()))
        names.addIfNotAlreadyThere ("~" + juce::String::fromUTF8 (account->pw_name));
    for (const auto& name : names)
        ASSERT_TRUE (juce::File (root.getFullPathName() + sep + name).createDirectory());

    browser.show();
    auto* display = fileBrowser().getDisplayComponent();
    auto* listBox = dynamic_cast<juce::ListBox*> (display);
    ASSERT_NE (listBox, nullptr);

    struct Opening { const char* how; std::function<void (juce::Component& row)> open; };
    const Opening openings[] = {
        { "double click", [] (juce::Component& row)
          {
              const auto now = juce::Time::getCurrentTime();
              row.mouseDoubleClick (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {},
                                                      juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                                      &row, &row, now, {}, now, 2, false));
          } },
        { "Return", [listBox] (juce::Component&) { listBox->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); } },
    };

    for (const auto& name : names)
        for (const auto& opening : openings)
        {
            SCOPED_TRACE (name + ", " + opening.how);
            const juce::File folder (root.getFullPathName() + sep + name);
            fileBrowser().setRoot (root);
            auto* list = loadedList (fileBrowser());
            ASSERT_NE (list, nullptr);
            pump();

            int row = -1;
            for (int i = 0; i < list->getNumFiles(); ++i)
            {
                juce::DirectoryContentsList::FileInfo info;
                if (list->getFileInfo (i, info) && info.filename == name)
                    row = i;
            }
            ASSERT_GE (row, 0);
            auto* rowComponent = listBox->getComponentForRowNumber (row);
            ASSERT_NE (rowComponent, nullptr);

            // Drawn as the plain look draws a row of that very name.
            const auto shown = uitest::snapshot (*rowComponent);
            juce::Image expected (juce::Image::ARGB, shown.getWidth(), shown.getHeight(), true);
            {
                juce::Graphics g (expected);
                juce::LookAndFeel_V3().drawFileBrowserRow (g, shown.getWidth(), shown.getHeight(), folder, name, nullptr,
                                                           {}, {}, true, false, row, *display);
            }
            EXPECT_TRUE (sameImage (shown, expected));

            listBox->selectRow (row);
            opening.open (*rowComponent);
            pump();
            EXPECT_EQ (fileBrowser().getRoot(), folder);
        }

    fileBrowser().setRoot (root);
    loadedList (fileBrowser());
    pump();
    uitest::writeSnapshot (uitest::snapshot (browser), "panel-save-browser-tilde-folders.png");
}

TEST_F (PresetBrowser, OpensInThePresetsFolderUnlessLeftInsideIt)
{
    // Built before the folder exists, as on a first run without factory
    // presets: the folder is made before the browser opens, and it opens there.
    documents.deleteRecursively();
    VantikPresetBrowser early { "early", "Save", root, "*.txrp", &processor, &menu };
    window.addChildComponent (early);
    root.createDirectory();
    early.show();
    EXPECT_EQ (early.getFileBrowser()->getRoot(), root);
    early.hide();

    root.getChildFile ("Sub").createDirectory();
    browser.show();
    fileBrowser().setRoot (root.getChildFile ("Sub"));
    browser.hide();
    browser.show();
    EXPECT_EQ (fileBrowser().getRoot(), root.getChildFile ("Sub")) << "a sub-folder of the presets folder is kept";

    fileBrowser().setRoot (root.getParentDirectory());
    browser.hide();
    browser.show();
    EXPECT_EQ (fileBrowser().getRoot(), root);

    // New Folder does nothing outside, even before the timer disabled it.
    fileBrowser().setRoot (root.getParentDirectory());
    browser.newFolderButtonClicked();
    EXPECT_FALSE (browser.getNewFolderComponent()->isVisible());
    fileBrowser().setRoot (root);
    browser.newFolderButtonClicked();
    EXPECT_TRUE (browser.getNewFolderComponent()->isVisible());
    EXPECT_EQ (topModal(), browser.getNewFolderComponent());
}

TEST_F (PresetBrowser, TheEditorsPromptWritesOnlyInsideAndOnlyOnOk)
{
    VantikOverwriteComponent editorPrompt { "overwritePresetComponent_", &processor, &menu };
    window.addChildComponent (editorPrompt);
    editorPrompt.setBounds (0, 0, 325, 500);
    editorPrompt.setParentIsModal (false);

    const auto old = root.getChildFile ("Old.txrp");
    editorPrompt.askToOverwrite (old);
    EXPECT_EQ (editorPrompt.getMessage(), "Are you sure you want to overwrite this preset?\n\n\"Old.txrp\"");
    EXPECT_EQ (topModal(), &editorPrompt);
    child<juce::Button> (editorPrompt, "CANCEL")->triggerClick();
    pump();
    EXPECT_FALSE (editorPrompt.isVisible());
    EXPECT_EQ (old.loadFileAsString(), "old");

    editorPrompt.askToOverwrite (root.getChildFile ("Sub").getChildFile ("Deep.txrp"));
    EXPECT_EQ (editorPrompt.getMessage(), "Are you sure you want to overwrite this preset?\n\n\"Sub" + sep + "Deep.txrp\"");
    child<juce::Button> (editorPrompt, "OK")->triggerClick();
    pump();
    EXPECT_FALSE (editorPrompt.isVisible());
    EXPECT_EQ (topModal(), nullptr);
    EXPECT_TRUE (root.getChildFile ("Sub").getChildFile ("Deep.txrp").loadFileAsString().contains ("deviceProductID"));
    EXPECT_EQ (processor.getCurrentPresetPath(), "Sub" + sep + "Deep.txrp");

    // Files outside, the sibling folder and links out included, are never written.
    processor.setCurrentPresetPath ("Init.txrp");
    for (auto target : { outside.getChildFile ("Target.txrp"), root.getChildFile ("Trap.txrp"),
                         sibling.getChildFile ("Lead.txrp"), root.getChildFile ("..").getChildFile ("Lead.txrp") })
    {
        const auto before = allFiles();
        editorPrompt.setPresetFile (target);
        editorPrompt.show (2, 1);
        child<juce::Button> (editorPrompt, "OK")->triggerClick();
        pump();
        EXPECT_FALSE (editorPrompt.isVisible()) << target.getFullPathName();
        EXPECT_EQ (allFiles(), before) << target.getFullPathName();
        EXPECT_EQ (processor.getCurrentPresetPath(), "Init.txrp") << target.getFullPathName();
    }
}

TEST_F (PresetBrowser, ClicksBeneathTheNestedPromptDoNotReachTheBrowser)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no display";

    window.open();
    browser.show();
    fileBrowser().setFileName ("Old");
    browser.timerCallback();
    click (window, save());
    ASSERT_TRUE (prompt().isVisible());

    // New Folder peeks out below the prompt's OK, but the prompt covers it.
    click (window, { 82, 400 });
    EXPECT_FALSE (browser.getNewFolderComponent()->isVisible());
    EXPECT_EQ (topModal(), &prompt());

    click (window, *child<juce::Button> (prompt(), "CANCEL"));
    EXPECT_EQ (topModal(), &browser);
    click (window, { 82, 400 });
    EXPECT_TRUE (browser.getNewFolderComponent()->isVisible());
}
