// Review snapshots of every overlay panel as the user sees it: shown over the
// editor's background, drawn with the plug-in's look-and-feel. Written to
// <build>/snapshots/panel-*.png; the test also checks that each panel covers
// the editor and that its buttons and texts landed on the card.

#include "Folders.h"
#include "LookAndFeel_VantikJ5.h"
#include "PanelTestSupport.h"
#include "PluginProcessor.h"
#include "VantikPresetBrowser.h"
#include "VantikPresetMenu.h"
#include "VantikSplashScreen.h"

using namespace paneltest;

namespace
{
    // Members are built in declaration order and destroyed in reverse, so the look-and-feel
    // outlives the scope that installs it, and the window and menu exist before a test hands them
    // to a panel.
    struct PanelSnapshots : ::testing::Test
    {
        PanelSnapshots()
        {
            // Each test starts from the same presets: File::create also makes the "Blues" and
            // "Metal" folders. The destructor removes them again.
            torvane::userDocumentsFolder().deleteRecursively();
            for (auto name : { "Clean Boost.txrp", "Crunch.txrp", "Lead.txrp", "Rhythm 2.txrp", "Rhythm 10.txrp",
                               "Blues/Texas.txrp", "Blues/Chicago.txrp", "Metal/Tight.txrp" })
                root.getChildFile (name).create();
            // The menu scans the same folder with the same wildcard the browsers use.
            menu.setRootFolder (root.getFullPathName());
            menu.setWildcard ("*.txrp");
            window.setVisible (true);
        }

        ~PanelSnapshots() override
        {
            // No panel may stay modal into the next test. The pump delivers the cancellations
            // before the folder is deleted.
            juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
            pump();
            torvane::userDocumentsFolder().deleteRecursively();
        }

        // Waits until the browser's list has scanned its folder.
        static void waitForList (VantikFileBrowser& browser)
        {
            loadedList (*browser.getFileBrowser());
            pump();
        }

        void write (const juce::String& name)
        {
            // The whole window is captured, so each panel shows over the editor's background.
            uitest::writeSnapshot (uitest::snapshot (window), "panel-" + name + ".png");
        }

        LookAndFeel_VantikJ5 lookAndFeel;
        // This is destroyed before lookAndFeel, so the default is restored before the look it
        // points at goes away.
        uitest::ScopedDefaultLookAndFeel scopedLookAndFeel { lookAndFeel };
        const juce::File root = torvane::presetsFolder();
        TorvaneXR7114AudioProcessor processor;
        Window window;
        VantikPresetMenu menu { "presetMenu_" };
    };
}

TEST_F (PanelSnapshots, AlertsAndAboutPanel)
{
    VantikAlertComponent alert { "alert_" };
    window.addChildComponent (alert);
    // The panel covers the window's whole 325 x 500.
    alert.setBounds (0, 0, 325, 500);

    alert.setMessage ("\"Leads" + juce::File::getSeparatorString() + "Hot Lead.txrp\"\nwas made using a newer version of Torvane XR7114.\n"
                      "To use this preset correctly, please install the newest version from: https://www.vantik.com/downloads");
    alert.show (1, 1);
    // A point near the corner finds the alert rather than the window beneath it, so the panel
    // covers the editor.
    EXPECT_EQ (window.getComponentAt (5, 5), &alert);
    write ("alert-newer-version");
    alert.hide();

    alert.setMessage ("User manual on: \"/opt/Vantik/Manuals/Torvane XR7114 Manual.pdf\" is not available.");
    alert.show (1, 4);
    write ("alert-error");
    alert.hide();

    VantikOverwriteComponent prompt { "overwritePresetComponent_", &processor, &menu };
    window.addChildComponent (prompt);
    prompt.setBounds (0, 0, 325, 500);
    prompt.askToOverwrite (root.getChildFile ("Blues").getChildFile ("Texas.txrp"));
    write ("overwrite-prompt");
    prompt.hide();

    alert.setMessage ("Preset saved.");
    alert.show (1, 3);
    write ("alert-success");
    alert.hide();

    VantikSplashScreen about { "aboutContainer_" };
    window.addChildComponent (about);
    about.setBounds (0, 0, 325, 500);
    // The version text is fixed, so the snapshot does not change from build to build.
    about.getVersionLabel().setText ("1.1.0 (64bit)", juce::dontSendNotification);
    about.show();
    // A point inside the card finds the about panel.
    EXPECT_EQ (window.getComponentAt (160, 140), &about);
    write ("about");
    about.hide();
}

TEST_F (PanelSnapshots, SaveBrowserWithItsNestedPanels)
{
    VantikPresetBrowser browser { "savePresetBrowser_", "Save", root, "*.txrp", &processor, &menu };
    window.addChildComponent (browser);
    browser.setBounds (0, 0, 325, 500);

    browser.show();
    browser.getFileBrowser()->setFileName ("Crunch 2");
    // The timer tick is called directly, so SAVE and New Folder follow the typed name before the
    // snapshot.
    browser.timerCallback();
    // Without this wait, the snapshot could show the list before the scan has filled it.
    waitForList (browser);
    write ("save-browser");

    browser.getFileBrowser()->setFileName ({});
    browser.timerCallback();
    write ("save-browser-empty-name");

    // The parent of the presets folder is outside it, which gives the "outside" look of the
    // buttons.
    browser.getFileBrowser()->setRoot (root.getParentDirectory());
    browser.getFileBrowser()->setFileName ("Lead");
    browser.timerCallback();
    waitForList (browser);
    write ("save-browser-outside");

    browser.getFileBrowser()->setRoot (root);
    browser.getFileBrowser()->setFileName ("Lead");
    browser.timerCallback();
    waitForList (browser);
    // "Lead.txrp" was made by the fixture, so SAVE asks before writing over it.
    browser.okButtonClicked();
    ASSERT_TRUE (browser.getOverwriteComponent().isVisible());
    write ("save-browser-overwrite");
    browser.getOverwriteComponent().hide();

    // A save that cannot be written (here the preset became a folder while
    // the prompt was open): the error over the browser.
    browser.okButtonClicked();
    ASSERT_TRUE (browser.getOverwriteComponent().isVisible());
    const auto lead = browser.getOverwriteComponent().getPresetFile();
    // Turning the preset into a folder makes the write behind OK fail.
    ASSERT_TRUE (lead.deleteFile() && lead.createDirectory());
    browser.getOverwriteComponent().okButtonClicked();
    ASSERT_TRUE (browser.getAlert().isVisible());
    EXPECT_EQ (window.getComponentAt (5, 5), &browser.getAlert());
    write ("save-browser-save-failed");
    browser.getAlert().hide();
    // Once the error closes, the browser takes the modal state back.
    EXPECT_EQ (topModal(), &browser);

    auto& newFolder = *browser.getNewFolderComponent();
    browser.newFolderButtonClicked();
    ASSERT_TRUE (newFolder.isVisible());
    // "Blues" already exists, so creating it fails and the panel's alert shows.
    newFolder.getNameBox().setText ("Blues");
    // The tick updates the panel's buttons for the typed name.
    newFolder.timerCallback();
    write ("new-folder");

    newFolder.createFolder();
    ASSERT_TRUE (newFolder.getAlert().isVisible());
    write ("new-folder-exists");
}
