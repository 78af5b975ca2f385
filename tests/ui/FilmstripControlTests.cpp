// The filmstrip controls: which frame each one draws for its value or state,
// checked on the drawn pixels of strips whose frames are known solid colours.

#include "UiTestSupport.h"
#include "VantikButtons.h"
#include "VantikImage.h"
#include "VantikKnob.h"

#include <functional>
#include <memory>

using uitest::frameColour;
using uitest::makeStrip;
using uitest::shownFrame;
using uitest::snapshot;

namespace
{
    // True only when every pixel has alpha zero; an image with no pixels at all passes, because
    // neither loop runs.
    bool isFullyTransparent (const juce::Image& image)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() != 0)
                    return false;
        return true;
    }
}

//==============================================================================
TEST (VantikKnob, HundredAndOneFramesRoundHalvesToTheEvenFrame)
{
    // Frames of 8 x 6 drawn into 20 x 15: every frame is stretched over the knob.
    VantikKnob knob ("overdriveKnob_");
    // The value maps to a frame as value x 100, rounded with halves going to the even frame: 0.125
    // gives 12.5 and frame 12, 0.625 gives 62.5 and frame 62, 0.015 gives 1.5 and frame 2, 0.005
    // gives 0.5 and frame 0.
    knob.setImage (makeStrip (101, 8, 6), 101);
    knob.setBounds (0, 0, 20, 15);

    const struct { double value; int frame; } cases[] = {
        { 0.5, 50 }, { 0.125, 12 }, { 0.625, 62 }, { 0.005, 0 }, { 0.015, 2 },
        { 1.0, 100 }, { 0.0, 0 }, { 0.994, 99 }, { 0.996, 100 },
    };

    for (const auto& c : cases)
    {
        knob.setValue (c.value, juce::dontSendNotification);
        // The frame the knob reports and the frame its pixels show are checked separately, so a
        // knob that computes the right frame but draws another fails here.
        EXPECT_EQ (knob.getCurrentFrame(), c.frame) << "value " << c.value;
        EXPECT_EQ (shownFrame (knob, 101), c.frame) << "value " << c.value;
    }
}

TEST (VantikKnob, FiveFrameSelectorWithQuarterSteps)
{
    VantikKnob selector ("overdriveTypeKnob_");
    // An interval of 0.25 over 0 to 1 gives five values, one for each frame of the strip, so frame
    // = value x 4.
    selector.setRange (0.0, 1.0, 0.25);
    selector.setImage (makeStrip (5, 113, 125), 5);
    selector.setBounds (0, 0, 113, 125);

    // Values between the steps snap to a step first, as a drag does.
    const struct { double value; int frame; } cases[] = {
        { 0.0, 0 }, { 0.25, 1 }, { 0.5, 2 }, { 0.75, 3 }, { 1.0, 4 }, { 0.3, 1 }, { 0.6, 2 }, { 0.9, 4 },
    };

    for (const auto& c : cases)
    {
        selector.setValue (c.value, juce::dontSendNotification);
        EXPECT_EQ (shownFrame (selector, 5), c.frame) << "value " << c.value;
    }
}

TEST (VantikKnob, FrameFollowsTheRangeNotTheRawValue)
{
    VantikKnob knob ("knob");
    // An interval of 0.0 leaves the value unsnapped, so only the proportion of the range decides
    // the frame.
    knob.setRange (-10.0, 10.0, 0.0);
    knob.setImage (makeStrip (11, 4, 4), 11);
    knob.setBounds (0, 0, 4, 4);

    knob.setValue (-10.0, juce::dontSendNotification);
    EXPECT_EQ (shownFrame (knob, 11), 0);
    knob.setValue (3.0, juce::dontSendNotification);   // 0.65 of the range: 6.5 -> 6
    EXPECT_EQ (shownFrame (knob, 11), 6);
    knob.setValue (10.0, juce::dontSendNotification);
    EXPECT_EQ (shownFrame (knob, 11), 10);
}

TEST (VantikKnob, ConstructorLeavesTheSliderDefaultsTheEditorRelyOn)
{
    // These assertions pin the slider configuration the constructor sets up; a change to any of
    // them fails here first.
    VantikKnob knob ("inputVolKnob_");

    EXPECT_EQ (knob.getName(), "inputVolKnob_");
    EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_FALSE (knob.isTextBoxEditable());
    EXPECT_EQ (knob.getMinimum(), 0.0);
    EXPECT_EQ (knob.getMaximum(), 1.0);
    EXPECT_EQ (knob.getInterval(), 0.00001);
    EXPECT_EQ (knob.getMouseDragSensitivity(), 250);
    EXPECT_TRUE (knob.isScrollWheelEnabled());
    EXPECT_FALSE (knob.getVelocityBasedMode());
    EXPECT_FALSE (knob.isDoubleClickReturnEnabled());
    EXPECT_EQ (knob.getNumChildComponents(), 0);   // no text box
}

//==============================================================================
TEST (VantikImage, ElevenAndTwoFrameDisplays)
{
    // The input meter's 70 x 16 frames drawn 77 wide, and the clip light.
    VantikImage meter ("inputMeter_");
    // Eleven frames: frame = value x 10, rounded half to even, so 0.25 gives 2.5 and frame 2, 0.75
    // gives 7.5 and frame 8.
    meter.setImage (makeStrip (11, 70, 16), 11);
    meter.setBounds (0, 0, 77, 16);

    // Two frames: frame = value x 1, so 0.5 rounds to the even frame 0 and 0.5000001 to frame 1.
    VantikImage clip ("inputPeak_");
    clip.setImage (makeStrip (2, 7, 16), 2);
    clip.setBounds (0, 0, 7, 16);

    // -1: a frame outside the strip, nothing drawn. 0.35f is a little below
    // 0.35, so 3.5 is not reached and frame 3 shows.
    const struct { VantikImage* display; int numFrames; float value; int frame; } cases[] = {
        { &meter, 11, 0.25f, 2 },  { &meter, 11, 0.75f, 8 },   { &meter, 11, 0.0f, 0 },
        { &meter, 11, 1.0f, 10 },  { &meter, 11, 1.04f, 10 },  { &meter, 11, 1.06f, -1 },
        { &meter, 11, -0.04f, 0 }, { &meter, 11, -0.06f, -1 }, { &meter, 11, 0.35f, 3 },
        { &clip, 2, 0.5f, 0 },     { &clip, 2, 0.5000001f, 1 }, { &clip, 2, 1.0f, 1 },
        { &clip, 2, 1.49f, 1 },    { &clip, 2, 1.5f, -1 }, { &clip, 2, -0.5f, 0 },
        { &clip, 2, -0.51f, -1 },  { &clip, 2, 0.0f, 0 },
    };

    for (const auto& c : cases)
    {
        c.display->setValue (c.value);
        EXPECT_EQ (shownFrame (*c.display, c.numFrames), c.frame)
            << c.display->getName() << " at " << c.value;
    }
}

TEST (VantikImage, RepaintsOnlyWhenTheFrameChanges)
{
    // Every repaint of the whole display invalidates its cached image; this
    // stand-in counts them.
    struct RepaintCounter : juce::CachedComponentImage
    {
        // Counts both whole and partial invalidations, since either stands for a repaint request
        // on the display.
        int repaints = 0;
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override                            { ++repaints; return true; }
        bool invalidate (const juce::Rectangle<int>&) override   { ++repaints; return true; }
        void releaseResources() override {}
    };

    VantikImage meter ("inputMeter_");
    meter.setImage (makeStrip (11, 70, 16), 11);
    meter.setBounds (0, 0, 77, 16);
    meter.setVisible (true);

    auto* counter = new RepaintCounter();
    meter.setCachedComponentImage (counter);   // the display owns it
    // Reset after installing the counter, so that only the repaints caused by the setValue calls
    // below are counted.
    counter->repaints = 0;

    meter.setValue (0.0f);    // already frame 0
    EXPECT_EQ (counter->repaints, 0);
    meter.setValue (0.25f);   // frame 2
    EXPECT_EQ (counter->repaints, 1);
    meter.setValue (0.25f);
    // 0.2 gives 2.0 and 0.16 gives 1.6, both frame 2, so neither call may repaint.
    meter.setValue (0.2f);    // still frame 2
    meter.setValue (0.16f);   // 1.6 -> frame 2
    EXPECT_EQ (counter->repaints, 1);
    meter.setValue (0.14f);   // 1.4 -> frame 1
    EXPECT_EQ (counter->repaints, 2);

    meter.setCachedComponentImage (nullptr);
    EXPECT_EQ (shownFrame (meter, 11), 1);
}

TEST (VantikImage, KeepsItsFrameWhenTheImageChanges)
{
    VantikImage display ("display");
    display.setBounds (0, 0, 10, 10);
    display.setValue (1.0f);   // no strip yet: (0 - 1) x 1 -> frame -1
    display.setImage (makeStrip (4, 10, 10), 4);
    EXPECT_EQ (shownFrame (display, 4), -1);

    // With four frames, 2/3 x 3 = 2, frame 2.
    display.setValue (2.0f / 3.0f);
    EXPECT_EQ (shownFrame (display, 4), 2);
    // Eight frames would put 2/3 at 2/3 x 7 = 4.67, frame 5; the display keeps frame 2, so a new
    // strip does not recompute the frame from the last value.
    display.setImage (makeStrip (8, 10, 10), 8);
    EXPECT_EQ (display.getCurrentFrame(), 2);
    EXPECT_EQ (shownFrame (display, 8), 2);
}

TEST (Filmstrip, LeftoverRowsOfAnUnevenStripAreNeverDrawn)
{
    // Three frames of 3 rows in a 10-row strip: row 9 is white. Frame 3 would
    // start at row 9, but it lies outside the strip, so nothing is drawn.
    VantikImage display ("display");
    // The last argument adds the leftover row beneath the three frames.
    display.setImage (makeStrip (3, 6, 3, juce::Image::RGB, 1), 3);
    display.setBounds (0, 0, 6, 6);

    // 1.0 x 2 = 2, the last whole frame.
    display.setValue (1.0f);
    EXPECT_EQ (shownFrame (display, 3), 2);
    // 1.5 x 2 = 3.0 gives frame 3, which would start on the leftover row.
    display.setValue (1.5f);
    EXPECT_EQ (display.getCurrentFrame(), 3);
    EXPECT_TRUE (isFullyTransparent (snapshot (display)));
}

//==============================================================================
namespace
{
    // One case per button class, so the table tests below can loop over all of them.
    enum class Kind { twoState, kick, fourState, footswitch };

    std::unique_ptr<juce::Button> makeButton (Kind kind, const juce::Image& strip)
    {
        switch (kind)
        {
            case Kind::twoState:   { auto b = std::make_unique<Vantik2StateButton> ("b");     b->setImage (strip); return b; }
            case Kind::kick:       { auto b = std::make_unique<Vantik2StateKickButton> ("b"); b->setImage (strip); return b; }
            case Kind::fourState:  { auto b = std::make_unique<Vantik4StateButton> ("b");     b->setImage (strip); return b; }
            case Kind::footswitch: { auto b = std::make_unique<Vantik4StateButton3PDT> ("b"); b->setImage (strip); return b; }
        }
        // Reached only for a value outside the enum; the switch covers every member.
        return {};
    }

    // The two-state classes draw from 2 frames, the others from 4; the strip built for each must
    // match.
    int framesOf (Kind kind) { return kind == Kind::twoState || kind == Kind::kick ? 2 : 4; }

    const char* nameOf (Kind kind)
    {
        switch (kind)
        {
            case Kind::twoState:   return "Vantik2StateButton";
            case Kind::kick:       return "Vantik2StateKickButton";
            case Kind::fourState:  return "Vantik4StateButton";
            case Kind::footswitch: return "Vantik4StateButton3PDT";
        }
        return "";
    }

    using State = juce::Button::ButtonState;
    // Short names for the three button states the table below uses.
    constexpr auto up = juce::Button::buttonNormal;
    constexpr auto over = juce::Button::buttonOver;     // highlighted
    constexpr auto held = juce::Button::buttonDown;     // highlighted and down
}

TEST (VantikButtons, FrameForEveryState)
{
    const struct { Kind kind; bool togglesOnClick; bool toggled; State state; int frame; } cases[] = {
        // Two-state: the toggle state, or while not toggling, whether it is held.
        { Kind::twoState, true, false, up, 0 },   { Kind::twoState, true, false, held, 0 },
        { Kind::twoState, true, true, up, 1 },    { Kind::twoState, true, true, over, 1 },
        { Kind::twoState, false, true, up, 0 },   { Kind::twoState, false, false, over, 0 },
        { Kind::twoState, false, false, held, 1 },

        // Kick: frame 1 only while held, whatever the toggle mode and state.
        { Kind::kick, false, false, up, 0 },      { Kind::kick, false, false, over, 0 },
        { Kind::kick, false, false, held, 1 },    { Kind::kick, true, true, up, 0 },
        { Kind::kick, true, true, over, 0 },      { Kind::kick, true, true, held, 1 },
        { Kind::kick, true, false, held, 1 },

        // Four-state, toggling: off 0, off highlighted 1, on highlighted 2, on 3.
        { Kind::fourState, true, false, up, 0 },  { Kind::fourState, true, false, over, 1 },
        { Kind::fourState, true, false, held, 1 }, { Kind::fourState, true, true, up, 3 },
        { Kind::fourState, true, true, over, 2 }, { Kind::fourState, true, true, held, 2 },
        { Kind::fourState, false, false, up, 0 }, { Kind::fourState, false, true, over, 1 },
        { Kind::fourState, false, false, held, 2 },

        // Footswitch: 0 off, 1 off pressed, 2 on, 3 on pressed; frame 0 while not toggling.
        { Kind::footswitch, true, false, up, 0 },  { Kind::footswitch, true, false, over, 0 },
        { Kind::footswitch, true, false, held, 1 }, { Kind::footswitch, true, true, up, 2 },
        { Kind::footswitch, true, true, over, 2 },  { Kind::footswitch, true, true, held, 3 },
        { Kind::footswitch, false, true, held, 0 }, { Kind::footswitch, false, true, up, 0 },
    };

    for (const auto& c : cases)
    {
        // Frames of 12 x 10 drawn into 24 x 15, so each is stretched over the button as the knob's
        // are.
        const int n = framesOf (c.kind);
        auto button = makeButton (c.kind, makeStrip (n, 12, 10, juce::Image::ARGB));
        button->setBounds (0, 0, 24, 15);
        // Toggle mode is set before the toggle state, and the mouse state is set last, so the
        // drawn frame reflects all three inputs of the case.
        button->setClickingTogglesState (c.togglesOnClick);
        button->setToggleState (c.toggled, juce::dontSendNotification);
        button->setState (c.state);

        EXPECT_EQ (shownFrame (*button, n), c.frame)
            << nameOf (c.kind) << " toggling " << c.togglesOnClick << " toggled " << c.toggled
            << " state " << (int) c.state;
    }
}

TEST (VantikButtons, ClickingTogglesByClass)
{
    const juce::Image none;
    EXPECT_TRUE (makeButton (Kind::twoState, none)->getClickingTogglesState());
    EXPECT_FALSE (makeButton (Kind::kick, none)->getClickingTogglesState());
    EXPECT_TRUE (makeButton (Kind::fourState, none)->getClickingTogglesState());
    EXPECT_TRUE (makeButton (Kind::footswitch, none)->getClickingTogglesState());
}

TEST (VantikButtons, DisabledFourStateButtonsDrawAtFortyPercent)
{
    // 0.4 x 255 = 102; the snapshot's alpha may round by one.
    const auto expectAlpha = [] (juce::Button& b, int frame, int alpha, const std::string& what)
    {
        const auto image = snapshot (b);
        // The centre pixel stands for the whole frame, since each frame of the strip is one solid
        // colour.
        const auto pixel = image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2);
        EXPECT_NEAR (pixel.getAlpha(), alpha, 1) << what;
        // The green channel tells the frames apart; the tolerance of 3 allows for the alpha
        // blending of a faded frame.
        EXPECT_NEAR (pixel.getGreen(), frameColour (frame).getGreen(), 3) << what;
    };

    for (auto kind : { Kind::footswitch, Kind::fourState })
    {
        for (bool disableParent : { false, true })
        {
            juce::Component parent;
            auto button = makeButton (kind, makeStrip (4, 90, 99, juce::Image::ARGB));
            parent.setBounds (0, 0, 90, 99);
            parent.addAndMakeVisible (*button);
            button->setBounds (0, 0, 90, 99);

            // Disabling either the button or its parent must fade the button, as JUCE counts a
            // button inside a disabled parent as disabled.
            if (disableParent)
                parent.setEnabled (false);
            else
                button->setEnabled (false);

            const std::string what = std::string (nameOf (kind)) + (disableParent ? " in a disabled parent" : " disabled");

            for (bool toggled : { false, true })
            {
                button->setToggleState (toggled, juce::dontSendNotification);
                button->setState (juce::Button::buttonNormal);
                // The expected frames follow the table above for an unhighlighted button: the
                // footswitch shows 2 when on and 0 when off, the four-state button 3 and 0.
                const int frame = kind == Kind::footswitch ? (toggled ? 2 : 0) : (toggled ? 3 : 0);
                expectAlpha (*button, frame, 102, what);
            }

            // Both are re-enabled whichever was disabled; the toggle state left on by the last
            // pass picks frame 2 or 3.
            parent.setEnabled (true);
            button->setEnabled (true);
            expectAlpha (*button, kind == Kind::footswitch ? 2 : 3, 255, std::string (nameOf (kind)) + " enabled again");
        }
    }

    // The two-state buttons keep full opacity when disabled.
    auto twoState = makeButton (Kind::twoState, makeStrip (2, 10, 10, juce::Image::ARGB));
    twoState->setBounds (0, 0, 10, 10);
    twoState->setEnabled (false);
    // Two-state buttons are checked only once, disabled directly, at full alpha 255.
    expectAlpha (*twoState, 0, 255, "Vantik2StateButton disabled");
}

TEST (VantikButtons, FourStateImageSizes)
{
    Vantik4StateButton3PDT footswitch ("bypassButton_");
    // Before any image both sizes are zero.
    EXPECT_EQ (footswitch.getImageFrameHeight(), 0);
    EXPECT_EQ (footswitch.getImageWidth(), 0);

    // The frame height is one frame's 99 rows, not the 396 of the whole four-frame strip.
    footswitch.setImage (makeStrip (4, 90, 99));
    EXPECT_EQ (footswitch.getImageFrameHeight(), 99);
    EXPECT_EQ (footswitch.getImageWidth(), 90);
}

//==============================================================================
TEST (FilmstripControls, WithoutAnImageTheyDrawNothing)
{
    // Never given an image, or given one that failed to decode after a valid one.
    for (bool hadImage : { false, true })
    {
        VantikKnob knob ("knob");
        VantikImage display ("display");
        Vantik2StateButton toggle ("toggle");
        Vantik2StateKickButton kick ("kick");
        Vantik4StateButton fourState ("fourState");
        Vantik4StateButton3PDT footswitch ("footswitch");

        if (hadImage)
        {
            knob.setImage (makeStrip (101, 4, 4), 101);
            display.setImage (makeStrip (11, 4, 4), 11);
            toggle.setImage (makeStrip (2, 4, 4));
            kick.setImage (makeStrip (2, 4, 4));
            fourState.setImage (makeStrip (4, 4, 4));
            footswitch.setImage (makeStrip (4, 4, 4));
        }

        // A default-constructed juce::Image is null, which is what a failed decode yields.
        const juce::Image failedDecode;
        knob.setImage (failedDecode, 101);
        display.setImage (failedDecode, 11);
        toggle.setImage (failedDecode);
        kick.setImage (failedDecode);
        fourState.setImage (failedDecode);
        footswitch.setImage (failedDecode);

        // These states would pick a non-zero frame if a strip were present, so a leftover earlier
        // strip would show up as drawn pixels.
        toggle.setToggleState (true, juce::dontSendNotification);
        kick.setState (juce::Button::buttonDown);
        footswitch.setToggleState (true, juce::dontSendNotification);

        for (juce::Component* c : std::initializer_list<juce::Component*> { &knob, &display, &toggle, &kick, &fourState, &footswitch })
        {
            c->setBounds (0, 0, 20, 20);
            EXPECT_TRUE (isFullyTransparent (snapshot (*c))) << c->getName() << (hadImage ? " after a valid image" : "");
        }
    }
}

TEST (FilmstripControls, ButtonWithoutAnImageIsAWorkingHotSpot)
{
    // The editor's pedal-type shortcuts: invisible click areas over the artwork.
    juce::Component editor;
    editor.setBounds (0, 0, 325, 500);
    editor.setVisible (true);
    Vantik2StateKickButton shortcut ("type1ShortcutButton_");
    editor.addAndMakeVisible (shortcut);
    shortcut.setBounds (130, 288, 54, 11);

    int clicks = 0;
    shortcut.onClick = [&clicks] { ++clicks; };

    // The editor's snapshot includes the button, so an invisible hot spot leaves the whole area
    // transparent.
    EXPECT_TRUE (isFullyTransparent (snapshot (editor)));
    // (150, 293) lies inside the button's bounds of 130 to 184 across and 288 to 299 down, so
    // hit-testing finds the button even though it draws nothing.
    EXPECT_EQ (editor.getComponentAt (150, 293), &shortcut);

    shortcut.triggerClick();
    // JUCE's triggerClick posts the click as a message, so the loop pumps messages until the
    // handler has run.
    EXPECT_TRUE (uitest::pumpUntil ([&clicks] { return clicks > 0; }));
    EXPECT_EQ (clicks, 1);
}

TEST (FilmstripControls, KnobWithoutAnImageStillTurnsAndNotifies)
{
    juce::Component editor;
    editor.setBounds (0, 0, 100, 100);
    editor.setVisible (true);
    VantikKnob knob ("knob");
    editor.addAndMakeVisible (knob);
    knob.setBounds (10, 10, 41, 42);

    int changes = 0;
    knob.onValueChange = [&changes] { ++changes; };
    // A synchronous notification runs onValueChange before setValue returns, so the count can be
    // checked straight away.
    knob.setValue (0.7, juce::sendNotificationSync);

    EXPECT_EQ (changes, 1);
    // (30, 30) lies within the knob's bounds of 10 to 51 across and 10 to 52 down.
    EXPECT_EQ (editor.getComponentAt (30, 30), &knob);
    EXPECT_TRUE (isFullyTransparent (snapshot (editor)));
}
