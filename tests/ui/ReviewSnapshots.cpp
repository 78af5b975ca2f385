// Review sheet of the filmstrip controls: each control in the states that
// matter, drawn from strips whose frames show their own frame number, so a
// reviewer sees at once which frame each state selects, how frames stretch to
// the control's bounds and how a disabled footswitch fades.
// Written to <build>/snapshots/controls.png.

#include "UiTestSupport.h"
#include "VantikButtons.h"
#include "VantikImage.h"
#include "VantikKnob.h"

#include <memory>
#include <vector>

namespace
{
    // A knob strip: a dial whose pointer turns through 300 degrees, with the
    // frame number in its middle.
    juce::Image dialStrip (int numFrames, int size)
    {
        // An RGB strip has no alpha, so frame k fills rows k*size to (k+1)*size of one column,
        // with every pixel painted opaque by the fill below.
        juce::Image strip (juce::Image::RGB, size, size * numFrames, true);
        juce::Graphics g (strip);

        for (int k = 0; k < numFrames; ++k)
        {
            const auto area = juce::Rectangle<float> (0.0f, (float) (k * size), (float) size, (float) size);
            g.setColour (juce::Colour (0xff1c1c1c));
            g.fillRect (area);
            g.setColour (juce::Colour (0xff5a5a5a));
            g.fillEllipse (area.reduced (3.0f));

            // Spreads the frames evenly from -150 to +150 degrees. With 101 frames, frame 50 lands
            // at 0 degrees; with 5 frames, frame 3 lands at 75 degrees. The jmax keeps a one-frame
            // strip from dividing by zero.
            const float angle = juce::degreesToRadians (-150.0f + 300.0f * (float) k / (float) juce::jmax (1, numFrames - 1));
            const auto centre = area.getCentre();
            const float radius = (float) size * 0.5f - 5.0f;
            g.setColour (juce::Colours::orange);
            // Zero degrees points straight up because screen y grows downwards, hence the negated
            // cosine.
            g.drawLine ({ centre, centre + juce::Point<float> (std::sin (angle), -std::cos (angle)) * radius }, 3.0f);

            g.setColour (juce::Colours::white);
            g.setFont ((float) size * 0.3f);
            g.drawText (juce::String (k), area.reduced ((float) size * 0.25f), juce::Justification::centred);
        }
        return strip;
    }

    // A strip of numbered flat frames in turning hues.
    juce::Image numberedStrip (int numFrames, int width, int height)
    {
        // ARGB with the area cleared, so frames are opaque and any leftover rows would be
        // transparent.
        juce::Image strip (juce::Image::ARGB, width, height * numFrames, true);
        juce::Graphics g (strip);

        for (int k = 0; k < numFrames; ++k)
        {
            const juce::Rectangle<int> area (0, k * height, width, height);
            // Dividing by numFrames rather than numFrames - 1 keeps the last hue from wrapping
            // round to the first frame's red.
            g.setColour (juce::Colour::fromHSV ((float) k / (float) numFrames, 0.6f, 0.8f, 1.0f));
            g.fillRect (area);
            g.setColour (juce::Colours::black);
            // The digit's height follows the smaller side, so wide, flat meter frames still fit
            // their number.
            g.setFont ((float) juce::jmin (height, width) * 0.6f);
            g.drawText (juce::String (k), area, juce::Justification::centred);
        }
        return strip;
    }

    struct Sheet : juce::Component
    {
        // Owns every control, while the Component base only refers to them as children.
        std::vector<std::unique_ptr<juce::Component>> controls;
        std::vector<std::pair<juce::Rectangle<int>, juce::String>> captions;

        template <typename Control>
        Control& add (std::unique_ptr<Control> c, juce::Rectangle<int> bounds, const juce::String& caption)
        {
            // Taken before the move below; it stays valid because the control lives on the heap
            // owned by the vector.
            auto& ref = *c;
            addAndMakeVisible (ref);
            ref.setBounds (bounds);
            // Each caption sits 2 pixels below its control, 12 pixels tall, and overhangs 10
            // pixels on each side so longer captions fit.
            captions.push_back ({ { bounds.getX() - 10, bounds.getBottom() + 2, bounds.getWidth() + 20, 12 }, caption });
            controls.push_back (std::move (c));
            return ref;
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colour (0xff2a2a2a));
            g.setColour (juce::Colours::lightgrey);
            g.setFont (10.0f);
            // Drawn in the parent's paint, so captions lie under any child that overlaps them.
            for (auto& [area, text] : captions)
                g.drawFittedText (text, area, juce::Justification::centredTop, 1);
        }
    };
}

TEST (ReviewSnapshots, Controls)
{
    Sheet sheet;
    sheet.setBounds (0, 0, 520, 420);

    // Value knobs at the edge-case values, small and large.
    const double values[] = { 0.0, 0.125, 0.5, 0.625, 1.0 };
    // Five 41-wide knobs 60 apart, at x = 10, 70, 130, 190 and 250.
    int x = 10;
    for (double v : values)
    {
        auto knob = std::make_unique<VantikKnob> ("knob");
        // The 60x60 frames go into 41x42 bounds, neither square nor the frame size, so the
        // snapshot shows how a knob scales its frames.
        knob->setImage (dialStrip (101, 60), 101);
        // dontSendNotification sets the value without calling any listener.
        knob->setValue (v, juce::dontSendNotification);
        sheet.add (std::move (knob), { x, 10, 41, 42 }, juce::String (v));
        x += 60;
    }
    x = 10;
    for (double v : { 0.005, 0.625 })
    {
        auto knob = std::make_unique<VantikKnob> ("knob");
        knob->setImage (dialStrip (101, 60), 101);
        knob->setValue (v, juce::dontSendNotification);
        sheet.add (std::move (knob), { x, 75, 96, 95 }, juce::String (v));
        x += 110;
    }

    // The pedal-type selector at 0.75 shows frame 3.
    auto selector = std::make_unique<VantikKnob> ("overdriveTypeKnob_");
    // A step of 0.25 gives five values, one for each of the five frames.
    selector->setRange (0.0, 1.0, 0.25);
    selector->setImage (dialStrip (5, 100), 5);
    selector->setValue (0.75, juce::dontSendNotification);
    sheet.add (std::move (selector), { 240, 60, 113, 125 }, "type 0.75");

    // Footswitch: off, off pressed, on, on pressed, then disabled off and on.
    const struct { bool on; juce::Button::ButtonState state; bool enabled; const char* caption; } footswitches[] = {
        { false, juce::Button::buttonNormal, true, "off" },  { false, juce::Button::buttonDown, true, "off held" },
        { true, juce::Button::buttonNormal, true, "on" },    { true, juce::Button::buttonDown, true, "on held" },
        { false, juce::Button::buttonNormal, false, "off disabled" }, { true, juce::Button::buttonNormal, false, "on disabled" },
    };
    x = 10;
    for (const auto& f : footswitches)
    {
        auto footswitch = std::make_unique<Vantik4StateButton3PDT> ("bypassButton_");
        // Four frames of 90x99 go into 72x80 bounds. No frame count is passed here, unlike the
        // knobs and images.
        footswitch->setImage (numberedStrip (4, 90, 99));
        footswitch->setToggleState (f.on, juce::dontSendNotification);
        footswitch->setEnabled (f.enabled);
        // add returns the typed reference, so the button's own calls still reach it after the
        // unique_ptr has been moved.
        auto& ref = sheet.add (std::move (footswitch), { x, 200, 72, 80 }, f.caption);
        ref.setState (f.state);
        // Six switches 84 apart end at x = 502, inside the 520-wide sheet.
        x += 84;
    }

    // Meter and clip light: 0.25 (frame 2), 0.75 (frame 8), 1.06 (outside: nothing).
    int y = 305;
    for (float level : { 0.25f, 0.75f, 1.06f })
    {
        auto meter = std::make_unique<VantikImage> ("inputMeter_");
        // Eleven 70x16 frames go into 77x16 bounds, wider than the frame.
        meter->setImage (numberedStrip (11, 70, 16), 11);
        meter->setValue (level);
        sheet.add (std::move (meter), { 10, y, 77, 16 }, "meter " + juce::String (level));
        auto clip = std::make_unique<VantikImage> ("inputPeak_");
        // The clip light gets the same level as the meter, through a two-frame strip.
        clip->setImage (numberedStrip (2, 7, 16), 2);
        clip->setValue (level);
        // The empty caption leaves the meter's caption as the only label on the row.
        sheet.add (std::move (clip), { 100, y, 7, 16 }, {});
        // Rows at y = 305, 340 and 375. The last caption ends at 405, inside the 420-high sheet.
        y += 35;
    }

    // Two-state buttons: oversampling toggle off / on, kick button up / held.
    x = 140;
    for (bool on : { false, true })
    {
        auto toggle = std::make_unique<Vantik2StateButton> ("oversampling1xButton_");
        // 21x14 frames in 42x28 bounds, exactly twice the frame size.
        toggle->setImage (numberedStrip (2, 21, 14));
        toggle->setToggleState (on, juce::dontSendNotification);
        sheet.add (std::move (toggle), { x, 310, 42, 28 }, on ? "toggle on" : "toggle off");
        x += 70;
    }
    for (bool held : { false, true })
    {
        auto kick = std::make_unique<Vantik2StateKickButton> ("OK");
        // 132x51 frames in 66x26 bounds, about half the frame size.
        kick->setImage (numberedStrip (2, 132, 51));
        auto& ref = sheet.add (std::move (kick), { x, 305, 66, 26 }, held ? "kick held" : "kick up");
        ref.setState (held ? juce::Button::buttonDown : juce::Button::buttonNormal);
        x += 85;
    }

    // Renders the sheet and its children straight to an image, with no window on screen.
    const auto image = uitest::snapshot (sheet);
    uitest::writeSnapshot (image, "controls.png");
    // Only checks that the file exists, not its pixels; the image is for a reviewer to look at.
    EXPECT_TRUE (uitest::snapshotFolder().getChildFile ("controls.png").existsAsFile());
}
