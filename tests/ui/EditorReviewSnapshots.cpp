// Review snapshots of the assembled window, drawn by the editor itself: the
// window as it opens, a worked setting on channel B with the meter lit, and
// each of its panels over it. Written to <build>/snapshots/editor-*.png.

#include "EditorTestSupport.h"
#include "VantikAlertComponent.h"
#include "VantikKnob.h"
#include "VantikOverwriteComponent.h"
#include "VantikPresetBrowser.h"
#include "VantikSplashScreen.h"

namespace
{
    using namespace uitest;

    void write (Editor& editor, const juce::String& name)
    {
        writeSnapshot (snapshot (editor), "editor-" + name + ".png");
    }

    // Loud enough to light the meter to the top and the clip light.
    void playLoud (ProcessorRig& rig)
    {
        auto audio = sineBuffer (2, 4800, 48000.0, 220.0, 1.0f);
        rig.runInBlocks (audio, 480);
    }
}

using EditorSnapshots = EditorFixture;

TEST_F (EditorSnapshots, WritesTheWindowAndItsPanels)
{
    writePreset ("Crunch Rhythm.txrp");
    processor().setCurrentPresetPath ("Crunch Rhythm.txrp");

    auto editor = openEditor();
    editor->timerCallback();
    write (*editor, "opened");

    // A worked setting: type "Modern", 4x, drive high, tone low, on channel B,
    // the preset name marked as changed.
    setChoice (Processor::overdriveTypeIndex, 3);
    setChoice (Processor::oversamplingIndex, 2);
    setValue (Processor::overdriveIndex, 0.8f);
    setValue (Processor::toneIndex, 0.3f);
    setValue (Processor::levelIndex, 0.65f);
    setValue (Processor::inputVolIndex, 0.7f);
    setValue (Processor::dryWetIndex, 0.75f);
    playLoud (rig);
    editor->timerCallback();
    write (*editor, "worked");

    editor->handleOptionMenuResult (1);
    write (*editor, "overwrite");
    child<VantikOverwriteComponent> (*editor, "overwritePresetComponent_")->hide();

    click (*child<juce::Button> (*editor, "abButton_"));
    editor->timerCallback();
    setValue (Processor::onBypassIndex, 0.0f);
    editor->timerCallback();
    write (*editor, "channel-b-off");

    auto* alert = child<VantikAlertComponent> (*editor, "alert_");
    editor->handleOptionMenuResult (4);
    write (*editor, "manual-missing");
    alert->hide();

    editor->handleOptionMenuResult (2);
    write (*editor, "save-browser");
    child<VantikPresetBrowser> (*editor, "savePresetBrowser_")->hide();

    click (*child<juce::Button> (*editor, "aboutShowButton_"));
    write (*editor, "about");
    child<VantikSplashScreen> (*editor, "aboutContainer_")->hide();
}

// The option menu open below the MENU button, drawn by the window's
// look-and-feel. The menu is a window of its own, so this needs a display.
TEST_F (EditorSnapshots, WritesTheOpenOptionMenu)
{
    if (! hasDisplay())
        GTEST_SKIP() << "placing a popup menu needs a display";

    auto editor = openEditor();
    editor->stopTimer();
    editor->timerCallback();
    editor->setTopLeftPosition (100, 100);
    editor->setVisible (true);
    editor->addToDesktop (0);

    // Drawn at once, without running the message loop: on a display without
    // a window manager no window has the focus, and an open menu closes
    // itself within milliseconds when it sees none.
    editor->fileButtonClicked();
    juce::Component::SafePointer<juce::Component> menu (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (menu, nullptr);
    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));   // "Save Preset" highlighted

    auto image = snapshot (*editor);
    {
        juce::Graphics g (image);
        const auto at = menu->getScreenPosition() - editor->getScreenPosition();
        g.drawImageAt (snapshot (*menu), at.x, at.y);
    }
    writeSnapshot (image, "editor-option-menu.png");

    menu->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (pumpUntil ([&] { return menu == nullptr; }));
}
