// The alert and about panels over a stand-in editor: layout for one and two
// buttons, the icon decoded only when its type changes, counts that change
// nothing, the modal state handed down to a nested panel and back, an
// editor's own overlay that leaves other modal panels alone, and clicks: a
// shown panel keeps them from the editor's controls but not from another
// window of the plug-in, and any click on the about panel closes it.

#include "PanelTestSupport.h"
#include "VantikAlertComponent.h"
#include "VantikOverlay.h"
#include "VantikSplashScreen.h"

using namespace paneltest;

namespace
{
    struct Alert : ::testing::Test
    {
        Alert()
        {
            window.addChildComponent (alert);
            alert.setBounds (0, 0, 325, 500);
            alert.setParentIsModal (false);
        }

        ~Alert() override
        {
            juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
            pump();
        }

        juce::Button* ok()     { return child<juce::Button> (alert, "OK"); }
        juce::Button* cancel() { return child<juce::Button> (alert, "CANCEL"); }

        Window window;
        VantikAlertComponent alert { "alert_" };
    };
}

TEST_F (Alert, OneAndTwoButtonLayoutsAndTheIconReloadedOnlyOnChange)
{
    ASSERT_NE (ok(), nullptr);
    ASSERT_NE (cancel(), nullptr);
    EXPECT_EQ (alert.getBounds(), juce::Rectangle<int> (0, 0, 325, 500));
    EXPECT_FALSE (alert.isVisible());

    // Built with the warning icon, so showing it again decodes nothing.
    const auto* warningData = alert.getLoadedIcon().getPixelData();
    EXPECT_TRUE (sameImage (alert.getLoadedIcon(), vantik::overlay::alertIcon (1)));

    alert.setMessage ("Something went wrong");
    alert.show (1, 4);
    EXPECT_TRUE (alert.isVisible());
    EXPECT_EQ (topModal(), &alert);
    EXPECT_EQ (alert.getMessage(), "Something went wrong");
    EXPECT_EQ (child (alert, "titleText_")->getBounds(), juce::Rectangle<int> (32, 136, 261, 181));
    EXPECT_EQ (ok()->getBounds(), juce::Rectangle<int> (97, 328, 132, 51));
    EXPECT_TRUE (ok()->isVisible());
    EXPECT_FALSE (cancel()->isVisible());
    EXPECT_TRUE (sameImage (alert.getLoadedIcon(), vantik::overlay::alertIcon (4)));
    const auto* errorData = alert.getLoadedIcon().getPixelData();
    EXPECT_NE (errorData, warningData);

    alert.hide();
    alert.show (1, 4);
    EXPECT_EQ (alert.getLoadedIcon().getPixelData(), errorData) << "the same icon type must not decode again";

    alert.hide();
    alert.show (2, 1);
    EXPECT_EQ (ok()->getBounds(), juce::Rectangle<int> (16, 328, 132, 51));
    EXPECT_EQ (cancel()->getBounds(), juce::Rectangle<int> (179, 328, 132, 51));
    EXPECT_TRUE (cancel()->isVisible());
    EXPECT_TRUE (sameImage (alert.getLoadedIcon(), vantik::overlay::alertIcon (1)));
    EXPECT_EQ (alert.getMessage(), "Something went wrong") << "the message stays until the next setMessage";

    // Every other type shows the warning icon.
    alert.hide();
    alert.show (1, 3);
    EXPECT_TRUE (sameImage (alert.getLoadedIcon(), vantik::overlay::alertIcon (3)));
    alert.hide();
    alert.show (1, 99);
    EXPECT_TRUE (sameImage (alert.getLoadedIcon(), vantik::overlay::alertIcon (1)));
}

TEST_F (Alert, AButtonCountOtherThanOneOrTwoChangesNothing)
{
    for (int count : { 0, 3, -1 })
    {
        alert.show (count, 4);
        EXPECT_FALSE (alert.isVisible()) << count;
        EXPECT_EQ (topModal(), nullptr) << count;
        EXPECT_TRUE (sameImage (alert.getLoadedIcon(), vantik::overlay::alertIcon (1))) << count;
    }

    // Shown already: a bad count leaves it shown, modal and laid out as it was.
    alert.show (2, 1);
    alert.show (0, 4);
    EXPECT_TRUE (alert.isVisible());
    EXPECT_EQ (topModal(), &alert);
    EXPECT_TRUE (cancel()->isVisible());
}

TEST_F (Alert, OkAndCancelHideAndEndTheModalState)
{
    for (auto* button : { ok(), cancel() })
    {
        alert.show (2, 1);
        ASSERT_EQ (topModal(), &alert);
        button->triggerClick();
        pump();
        EXPECT_FALSE (alert.isVisible()) << button->getName();
        EXPECT_EQ (topModal(), nullptr) << button->getName();
    }

    // A second show while shown, and a hide while hidden, change nothing.
    alert.show (1, 1);
    alert.show (1, 1);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1);
    alert.hide();
    alert.hide();
    EXPECT_FALSE (alert.isVisible());
    EXPECT_EQ (topModal(), nullptr);
}

namespace
{
    // A panel that holds the modal state of its own, as a file browser does,
    // with a nested alert.
    struct Host : juce::Component
    {
        Host()
        {
            setSize (325, 500);
            addChildComponent (nested);
            nested.setBounds (getLocalBounds());
            nested.setParentIsModal (true);
        }

        VantikAlertComponent nested { "alertComponent_" };
    };
}

TEST_F (Alert, ANestedAlertTakesTheModalStateFromItsParentAndGivesItBack)
{
    Host host;
    window.addChildComponent (host);
    host.enterModalState (true);
    ASSERT_EQ (topModal(), &host);

    host.nested.show (1, 1);
    EXPECT_EQ (topModal(), &host.nested);
    EXPECT_FALSE (host.isCurrentlyModal (false)) << "the parent hands its modal state down";
    EXPECT_TRUE (host.isVisible()) << "and stays visible under the nested panel";
    EXPECT_TRUE (host.isCurrentlyBlockedByAnotherModalComponent());
    EXPECT_TRUE (window.control.isCurrentlyBlockedByAnotherModalComponent());

    child<juce::Button> (host.nested, "OK")->triggerClick();
    pump();
    EXPECT_FALSE (host.nested.isVisible());
    EXPECT_EQ (topModal(), &host);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1);
    EXPECT_TRUE (window.control.isCurrentlyBlockedByAnotherModalComponent());

    // A nested alert whose parent is not modal takes nothing and gives nothing.
    host.exitModalState (1);
    host.nested.show (1, 1);
    host.nested.hide();
    EXPECT_EQ (topModal(), nullptr);
    EXPECT_FALSE (host.isCurrentlyModal (false));
}

TEST_F (Alert, AnEditorOverlayLeavesOtherModalPanelsAlone)
{
    // An overlay of the editor shown over a modal panel (the editor itself is
    // never modal) goes on top and leaves the panel modal beneath.
    Host panel;
    window.addChildComponent (panel);
    panel.enterModalState (true);

    alert.show (1, 1);
    EXPECT_EQ (topModal(), &alert);
    EXPECT_TRUE (panel.isCurrentlyModal (false));
    EXPECT_FALSE (window.isCurrentlyModal (false));

    alert.hide();
    EXPECT_EQ (topModal(), &panel);
    EXPECT_FALSE (window.isCurrentlyModal (false));
    panel.exitModalState (1);
}

TEST_F (Alert, ClicksOnTheEditorBeneathAreStoppedWhileShownButNotInAnotherWindow)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no display";

    Window other;
    window.open (20, 20);
    other.open (400, 20);

    click (window, window.control);
    EXPECT_EQ (window.controlClicks, 1);

    alert.show (2, 1);
    click (window, window.control);
    EXPECT_EQ (window.controlClicks, 1) << "the editor's control reacted under the alert";
    EXPECT_TRUE (alert.isVisible());

    // Another editor of the plug-in in the same host keeps working.
    click (other, other.control);
    EXPECT_EQ (other.controlClicks, 1) << "an alert in one window blocked another window";
    EXPECT_EQ (topModal(), &alert);

    click (window, *cancel());
    EXPECT_FALSE (alert.isVisible());
    click (window, window.control);
    EXPECT_EQ (window.controlClicks, 2);
}

//==============================================================================
namespace
{
    struct About : ::testing::Test
    {
        About()
        {
            window.addChildComponent (about);
            about.setBounds (0, 0, 325, 500);
        }

        ~About() override
        {
            juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
            pump();
        }

        Window window;
        VantikSplashScreen about { "aboutContainer_" };
    };
}

TEST_F (About, BuiltHiddenWithTheVersionLabelInPlace)
{
    EXPECT_FALSE (about.isVisible());
    EXPECT_EQ (about.getBounds(), juce::Rectangle<int> (0, 0, 325, 500));
    EXPECT_EQ (about.getVersionLabel().getBounds(), juce::Rectangle<int> (150, 133, 100, 16));

    about.setVersionText ("1.1.0 (64bit)");
    EXPECT_EQ (about.getVersionLabel().getText(), "1.1.0 (64bit)");

    about.show();
    EXPECT_TRUE (about.isVisible());
    EXPECT_EQ (topModal(), &about);
    EXPECT_TRUE (window.control.isCurrentlyBlockedByAnotherModalComponent());
    about.hide();
    EXPECT_EQ (topModal(), nullptr);
}

TEST_F (About, AnyClickAnywhereOnItHidesItAndNothingBeneathReacts)
{
    // Every point of the panel, the version text included, is the panel's own.
    about.show();
    for (auto p : { juce::Point<int> (1, 1), { 160, 140 }, { 30, 10 }, { 162, 250 }, { 323, 498 } })
        EXPECT_EQ (about.getComponentAt (p), &about) << p.toString();
    about.hide();

    if (! hasDisplay())
        GTEST_SKIP() << "no display for the clicks";

    window.open();
    for (auto p : { juce::Point<int> (30, 10), { 160, 140 }, { 162, 250 }, { 323, 498 } })
    {
        about.show();
        click (window, p);
        EXPECT_FALSE (about.isVisible()) << p.toString();
        EXPECT_EQ (topModal(), nullptr) << p.toString();
    }
    EXPECT_EQ (window.controlClicks, 0) << "the click that closes the panel reached the control beneath";
}
