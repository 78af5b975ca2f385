// The file-browser panel and its new-folder panel over a temporary folder:
// what each mode builds, OK's enabling rules, a double click that acts only
// through an enabled OK, the modal state handed from the browser to the
// new-folder panel to its alert and back, folder names made legal (never a
// folder outside the current one), and Return and Escape in the name box.

#include "PanelTestSupport.h"
#include "VantikFileBrowser.h"

using namespace paneltest;

namespace
{
    // The names the browser's list shows, once its scan has finished, in
    // natural order.
    juce::StringArray listedNames (juce::FileBrowserComponent& browser)
    {
        auto* list = loadedList (browser);
        if (list == nullptr)
            return { "<no list>" };

        juce::StringArray names;
        for (int i = 0; i < list->getNumFiles(); ++i)
            names.add (list->getFile (i).getFileName());
        names.sortNatural();
        return names;
    }

    juce::StringArray namesIn (const juce::File& folder)
    {
        juce::StringArray names;
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getFileName());
        names.sortNatural();
        return names;
    }

    struct FileBrowserPanel : ::testing::Test
    {
        FileBrowserPanel()
        {
            base.deleteRecursively();
            folder.createDirectory();
            folder.getChildFile ("Existing").createDirectory();
            folder.getChildFile ("a.txt").replaceWithText ("a");
            folder.getChildFile ("b.dat").replaceWithText ("b");
        }

        ~FileBrowserPanel() override
        {
            juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
            pump();
            base.deleteRecursively();
        }

        std::unique_ptr<VantikFileBrowser> make (int mode, const juce::String& wildcard = "*.txt")
        {
            auto browser = std::make_unique<VantikFileBrowser> ("browser", "Title", folder, wildcard, mode, 1, 1);
            window.addChildComponent (*browser);
            browser->setTopLeftPosition (0, 0);
            browser->setParentIsModal (false);
            return browser;
        }

        static juce::Button& button (juce::Component& panel, const char* name)
        {
            auto* b = child<juce::Button> (panel, name);
            EXPECT_NE (b, nullptr) << name;
            return *b;
        }

        // Under the test's own temporary home, so parallel runs never meet.
        const juce::File base = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("BrowserTest");
        const juce::File folder = base.getChildFile ("Current");
        Window window;
    };
}

TEST_F (FileBrowserPanel, EachModeBuildsItsContentAndOtherModesBuildNothing)
{
    for (int mode = 1; mode <= 5; ++mode)
    {
        auto browser = make (mode);
        ASSERT_NE (browser->getFileBrowser(), nullptr) << mode;
        EXPECT_EQ (browser->getBounds(), juce::Rectangle<int> (0, 0, 325, 500)) << mode;
        EXPECT_EQ (browser->getFileBrowser()->getBounds(), juce::Rectangle<int> (12, 80, 300, 275)) << mode;
        EXPECT_EQ (button (*browser, "OK").getBounds(), juce::Rectangle<int> (179, 357, 132, 51)) << mode;
        EXPECT_EQ (button (*browser, "CANCEL").getBounds(), juce::Rectangle<int> (179, 407, 132, 51)) << mode;
        EXPECT_EQ (browser->getFileBrowser()->isSaveMode(), mode == 5) << mode;
        EXPECT_EQ (child (*browser, "New Folder") != nullptr, mode == 5) << mode;
        EXPECT_EQ (browser->getNewFolderComponent() != nullptr, mode == 5) << mode;
        EXPECT_FALSE (browser->isVisible()) << mode;
    }

    // Folders are always listed, to move through.
    auto files = make (1);
    EXPECT_EQ (listedNames (*files->getFileBrowser()).joinIntoString (","), "a.txt,Existing");
    auto folders = make (4);
    EXPECT_EQ (listedNames (*folders->getFileBrowser()).joinIntoString (","), "Existing");

    // A blank pattern lists every file.
    for (auto blank : { "", "   " })
    {
        auto all = make (1, blank);
        EXPECT_EQ (all->getWildcard(), "*");
        EXPECT_EQ (listedNames (*all->getFileBrowser()).joinIntoString (","), "a.txt,b.dat,Existing");
    }

    for (int mode : { 0, 6, -1 })
    {
        auto empty = make (mode);
        EXPECT_EQ (empty->getFileBrowser(), nullptr) << mode;
        EXPECT_EQ (empty->getNumChildComponents(), 0) << mode;
        empty->show();
        EXPECT_FALSE (empty->isVisible()) << "a browser without content must not lock the window";
        EXPECT_EQ (topModal(), nullptr);
        empty->timerCallback();
        empty->hide();
    }
}

TEST_F (FileBrowserPanel, OkFollowsTheNameInSaveModeAndAnExistingFileInOpenMode)
{
    auto save = make (5);
    auto& fb = *save->getFileBrowser();
    auto& ok = button (*save, "OK");

    save->show();
    EXPECT_TRUE (save->isVisible());
    EXPECT_EQ (topModal(), save.get());
    EXPECT_TRUE (save->isTimerRunning());
    EXPECT_TRUE (unusable (ok)) << "an empty name names the folder itself";

    struct Case { const char* name; bool usable; };
    for (auto c : { Case { "Existing", false }, Case { "New", true }, Case { "a.txt", true }, Case { "", false } })
    {
        fb.setFileName (c.name);
        save->timerCallback();
        EXPECT_EQ (usable (ok), c.usable) << c.name;
        EXPECT_EQ (unusable (ok), ! c.usable) << c.name;
    }

    // Each show empties the name box.
    fb.setFileName ("New");
    save->hide();
    EXPECT_FALSE (save->isTimerRunning());
    EXPECT_EQ (topModal(), nullptr);
    save->show();
    EXPECT_EQ (fb.getSelectedFile (0), folder);
    EXPECT_TRUE (unusable (ok));
    save->hide();

    auto open = make (1);
    open->show();
    auto& openOk = button (*open, "OK");
    for (auto c : { Case { "a.txt", true }, Case { "Existing", false }, Case { "missing.txt", false } })
    {
        open->getFileBrowser()->setFileName (c.name);
        open->timerCallback();
        EXPECT_EQ (usable (openOk), c.usable) << c.name;
    }
}

TEST_F (FileBrowserPanel, ADoubleClickActsAsOkOnlyWhileOkIsEnabled)
{
    auto save = make (5);
    auto& fb = *save->getFileBrowser();
    save->show();

    // Before the timer has seen the name, OK is still disabled.
    fb.setFileName ("New");
    save->fileDoubleClicked (folder.getChildFile ("New"));
    pump();
    EXPECT_TRUE (save->isVisible());

    save->timerCallback();
    save->fileDoubleClicked (folder.getChildFile ("New"));
    ASSERT_TRUE (uitest::pumpUntil ([&] { return ! save->isVisible(); }));
    EXPECT_EQ (topModal(), nullptr);
}

TEST_F (FileBrowserPanel, TheModalStateGoesToTheNewFolderPanelToItsAlertAndBack)
{
    auto browser = make (5);
    auto& newFolder = *browser->getNewFolderComponent();
    auto& alert = newFolder.getAlert();
    auto& fb = *browser->getFileBrowser();

    browser->show();
    EXPECT_EQ (newFolder.getBounds(), juce::Rectangle<int> (0, 0, 325, 500));
    button (*browser, "New Folder").triggerClick();
    pump();
    ASSERT_TRUE (newFolder.isVisible());
    EXPECT_EQ (topModal(), &newFolder);
    EXPECT_TRUE (browser->isVisible());
    EXPECT_FALSE (browser->isCurrentlyModal (false));
    EXPECT_TRUE (newFolder.isTimerRunning());
    EXPECT_TRUE (unusable (button (newFolder, "OK"))) << "OK waits for a name";

    // An existing name: the alert takes the modal state, the panel keeps the name.
    newFolder.getNameBox().setText ("Existing");
    newFolder.timerCallback();
    button (newFolder, "OK").triggerClick();
    pump();
    ASSERT_TRUE (alert.isVisible());
    EXPECT_EQ (alert.getMessage(), "The folder name already exist! Try different name.");
    EXPECT_EQ (topModal(), &alert);
    EXPECT_TRUE (newFolder.isVisible());
    EXPECT_FALSE (browser->isCurrentlyModal (false));

    button (alert, "OK").triggerClick();
    pump();
    EXPECT_FALSE (alert.isVisible());
    EXPECT_EQ (topModal(), &newFolder);
    EXPECT_EQ (newFolder.getNameBox().getText(), "Existing");

    // A new name: made, listed, and the browser is modal again.
    newFolder.getNameBox().setText ("Made");
    button (newFolder, "OK").triggerClick();
    pump();
    EXPECT_TRUE (folder.getChildFile ("Made").isDirectory());
    EXPECT_FALSE (newFolder.isVisible());
    EXPECT_FALSE (newFolder.isTimerRunning());
    EXPECT_EQ (topModal(), browser.get());
    EXPECT_TRUE (listedNames (fb).contains ("Made"));
    EXPECT_EQ (fb.getRoot(), folder) << "the new folder is neither selected nor entered";

    // The next show starts with an empty name box.
    newFolder.show();
    EXPECT_TRUE (newFolder.getNameBox().isEmpty());
    newFolder.hide();
    EXPECT_EQ (topModal(), browser.get());

    // New Folder does nothing while the current folder does not exist.
    fb.setRoot (base.getChildFile ("Gone"));
    button (*browser, "New Folder").triggerClick();
    pump();
    EXPECT_FALSE (newFolder.isVisible());
    EXPECT_EQ (topModal(), browser.get());
}

TEST_F (FileBrowserPanel, ReturnActsOnlyThroughAnEnabledOkAndEscapeAlwaysCloses)
{
    auto browser = make (5);
    auto& newFolder = *browser->getNewFolderComponent();
    auto& box = newFolder.getNameBox();
    browser->show();
    newFolder.show();

    // Typed, but the timer has not seen it yet: Return does nothing.
    box.setText ("Typed");
    box.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pump();
    EXPECT_FALSE (folder.getChildFile ("Typed").exists());
    EXPECT_TRUE (newFolder.isVisible());

    newFolder.timerCallback();
    box.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pump();
    EXPECT_TRUE (folder.getChildFile ("Typed").isDirectory());
    EXPECT_FALSE (newFolder.isVisible());

    newFolder.show();
    box.setText ("Not this one");
    box.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    pump();
    EXPECT_FALSE (newFolder.isVisible());
    EXPECT_FALSE (folder.getChildFile ("Not this one").exists());
    EXPECT_EQ (topModal(), browser.get());
}

TEST_F (FileBrowserPanel, FolderNamesAreMadeLegalAndNeverLeaveTheCurrentFolder)
{
    auto browser = make (5);
    auto& newFolder = *browser->getNewFolderComponent();
    auto& alert = newFolder.getAlert();
    browser->show();

    const auto exists = "The folder name already exist! Try different name.";
    const auto failed = "Couldn't create the folder! Try different name.";

    struct Case
    {
        const char* typed;
        const char* made;      // the new entry of the current folder, or nullptr
        const char* message;   // the alert's message, or nullptr for none
    };
    const Case cases[] = {
        { "Fresh", "Fresh", nullptr },
        { "Existing", nullptr, exists },
        { "a.txt", nullptr, exists },                 // a file of that name counts too
        { "Sub/Deeper", "SubDeeper", nullptr },       // separators removed
        { "..\\..\\Up", "....Up", nullptr },
        { "../Outside", "..Outside", nullptr },
        { "~Home", "~Home", nullptr },                // a name, not someone's home folder
        { "~", "~", nullptr },
        { "/", nullptr, nullptr },                    // nothing left: nothing happens
        { "\"#@,;:<>*^|?\\/", nullptr, nullptr },
        { "..", nullptr, failed },                    // the parent, not a new folder
        { ".", nullptr, failed },
        { "...", nullptr, failed },
        { ". .", nullptr, failed },
    };

    for (const auto& c : cases)
    {
        const auto before = namesIn (folder);
        const auto aroundBefore = namesIn (base);

        newFolder.show();
        newFolder.getNameBox().setText (c.typed);
        newFolder.createFolder();

        auto added = namesIn (folder);
        for (const auto& name : before)
            added.removeString (name);
        EXPECT_EQ (added, c.made != nullptr ? juce::StringArray (c.made) : juce::StringArray()) << c.typed;
        EXPECT_EQ (namesIn (base), aroundBefore) << c.typed << ": something was made outside the current folder";

        EXPECT_EQ (alert.isVisible(), c.message != nullptr) << c.typed;
        if (c.message != nullptr)
        {
            EXPECT_EQ (alert.getMessage(), c.message) << c.typed;
        }
        // A made folder closes the panel; anything else keeps it open.
        EXPECT_EQ (newFolder.isVisible(), c.made == nullptr) << c.typed;

        if (alert.isVisible())
            alert.hide();
        if (newFolder.isVisible())
            newFolder.hide();
        EXPECT_EQ (topModal(), browser.get()) << c.typed;
    }

    EXPECT_FALSE (juce::File ("~Home").exists());
}

TEST_F (FileBrowserPanel, AFailedCreationShowsTheErrorAndKeepsThePanel)
{
    auto browser = make (5);
    auto& newFolder = *browser->getNewFolderComponent();
    browser->show();
    newFolder.show();

    // The current folder turned into a file behind the panel's back: no
    // folder can be made in it, whatever the user's rights.
    ASSERT_TRUE (folder.deleteRecursively());
    ASSERT_TRUE (folder.replaceWithText ("in the way"));

    newFolder.getNameBox().setText ("Blocked");
    newFolder.createFolder();

    EXPECT_TRUE (newFolder.getAlert().isVisible());
    EXPECT_EQ (newFolder.getAlert().getMessage(), "Couldn't create the folder! Try different name.");
    EXPECT_TRUE (newFolder.isVisible());
    EXPECT_EQ (newFolder.getNameBox().getText(), "Blocked");
    EXPECT_EQ (topModal(), &newFolder.getAlert());
}

TEST_F (FileBrowserPanel, ClicksReachOnlyTheTopmostPanel)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no display";

    auto browser = make (5);
    auto& newFolder = *browser->getNewFolderComponent();
    window.open();
    browser->show();
    newFolder.show();

    // The browser's CANCEL lies beneath the new-folder panel.
    click (window, button (*browser, "CANCEL"));
    EXPECT_TRUE (browser->isVisible());
    EXPECT_TRUE (newFolder.isVisible());

    click (window, button (newFolder, "CANCEL"));
    EXPECT_FALSE (newFolder.isVisible());
    EXPECT_EQ (topModal(), browser.get());

    click (window, window.control);
    EXPECT_EQ (window.controlClicks, 0);
    click (window, button (*browser, "CANCEL"));
    EXPECT_FALSE (browser->isVisible());
    EXPECT_EQ (topModal(), nullptr);
    click (window, window.control);
    EXPECT_EQ (window.controlClicks, 1);
}
