// The editor's control filmstrips. Each frame starts from the background
// under the control (makeFilmstrip), so only the moving parts are drawn here.

#include "EditorArtwork.h"

#include "EditorLayout.h"

namespace artwork
{

namespace
{
    using namespace layout;

    using LegendPainter = std::function<void (Graphics&, Rectangle<float> face, bool pressed)>;

    // Every key strip's legend painter takes its colour from here, so a pressed key's legend turns
    // amber as well as moving down.
    Colour legendColour (bool pressed) { return pressed ? colours::amber : colours::print; }

    // Key faces stay one pixel inside their bounds, so the panel shows round them.
    Rectangle<float> faceIn (Rectangle<int> bounds)
    {
        // The face is in the frame's own coordinates, starting at 0,0 rather than at the control's
        // position, because each frame is drawn in its own cell. For example, fileButton (58 x 26)
        // gives a face of 1, 1, 56 x 24.
        return Rectangle<float> ((float) bounds.getWidth(), (float) bounds.getHeight()).reduced (1.0f);
    }

    // A momentary key: frame 0 up, frame 1 pressed (darker, legend lower and amber).
    juce::Image keyStrip (const juce::Image& bg, Rectangle<int> bounds, Rectangle<float> face, const LegendPainter& legend)
    {
        // Each of the two frames is the size of the control. The legend painter receives a face
        // already shifted 1 pixel down when pressed, so painters should draw relative to that face
        // and not to the fixed one.
        return makeFilmstrip (bg, bounds, bounds.getWidth(), bounds.getHeight(), 2, [&] (Graphics& g, int frame) {
            // Frame 1 is the pressed state. Only these two frames exist, so the index doubles as
            // the key's state.
            const bool pressed = frame == 1;
            drawKey (g, face, 4.0f, pressed);
            legend (g, face.translated (0.0f, pressed ? 1.0f : 0.0f), pressed);
        });
    }

    // The tail is a vertical edge and the tip a point, both centred on c. For example, c.x 14 and
    // w 7 pointing right give a tail at 10.5 and a tip at 17.5. Pointing left swaps the two.
    juce::Path triangle (Point<float> c, float w, float h, bool pointsRight)
    {
        const float tail = c.x + (pointsRight ? -0.5f : 0.5f) * w;
        const float tip = c.x + (pointsRight ? 0.5f : -0.5f) * w;
        juce::Path p;
        p.addTriangle (tail, c.y - h * 0.5f, tail, c.y + h * 0.5f, tip, c.y);
        return p;
    }

    juce::Image menuKeyStrip (const juce::Image& bg)
    {
        // The file key's face is its whole rectangle less the one-pixel margin, with the legend
        // centred in it.
        return keyStrip (bg, fileButton, faceIn (fileButton), [] (Graphics& g, Rectangle<float> face, bool pressed) {
            drawLabel (g, "MENU", face.getCentreX(), face.getCentreY(), 12.0f, legendColour (pressed),
                       Justification::horizontallyCentred, 0.08f);
        });
    }

    juce::Image arrowKeyStrip (const juce::Image& bg, Rectangle<int> bounds, bool pointsRight)
    {
        // The preset step keys differ only in direction. pointsRight is captured by value, and the
        // arrow is 7 wide and 9 tall at the face centre.
        return keyStrip (bg, bounds, faceIn (bounds), [pointsRight] (Graphics& g, Rectangle<float> face, bool pressed) {
            g.setColour (legendColour (pressed));
            g.fillPath (triangle (face.getCentre(), 7.0f, 9.0f, pointsRight));
        });
    }

    // The A/B switch and the copy key share a top (y 36) and a height (18).
    const Rectangle<float> abSwitchFace { 1.0f, 1.0f, 60.0f, 18.0f };
    // The worked numbers behind the shared top: abCopy starts at y 30 and this face is 6 lower,
    // giving 36. abButton starts at 35 and its face is 1 lower, also 36. Both faces are 18 tall.
    const Rectangle<float> copyKeyFace { 1.0f, 6.0f, 73.0f, 18.0f };

    juce::Image copyKeyStrip (const juce::Image& bg, const char* from, const char* to)
    {
        // from and to are captured as raw pointers, so they must outlive this call. The callers
        // pass string literals. The two letters sit 12 pixels either side of the centre, with a
        // right-pointing arrow between them.
        return keyStrip (bg, abCopy, copyKeyFace, [=] (Graphics& g, Rectangle<float> face, bool pressed) {
            const auto c = face.getCentre();
            const auto colour = legendColour (pressed);
            drawLabel (g, from, c.x - 12.0f, c.y, 13.0f, colour, Justification::horizontallyCentred);
            drawLabel (g, to, c.x + 12.0f, c.y, 13.0f, colour, Justification::horizontallyCentred);
            g.fillPath (triangle (c, 7.0f, 8.0f, true));
        });
    }

    // Two lit halves: frame 0 channel A, frame 1 channel B.
    juce::Image abSwitchStrip (const juce::Image& bg)
    {
        // The frame index selects the lit half: frame 0 lights A and frame 1 lights B.
        return makeFilmstrip (bg, abButton, abButton.getWidth(), abButton.getHeight(), 2, [] (Graphics& g, int frame) {
            const auto face = abSwitchFace;
            drawKey (g, face, 4.0f, false);
            g.setColour (Colours::black.withAlpha (0.6f));
            // The divider is 1 pixel wide on the face's centre line, inset 3 pixels from its top
            // and bottom.
            g.fillRect (face.getCentreX() - 0.5f, face.getY() + 3.0f, 1.0f, face.getHeight() - 6.0f);
            for (int half = 0; half < 2; ++half)
            {
                const bool active = half == frame;
                // The halves centre at a quarter and three quarters of the face. With x 1 and
                // width 60 this gives 16 and 46. Each LED sits 7 pixels left of its centre and
                // each letter 5 pixels right.
                const float cx = face.getX() + face.getWidth() * (0.25f + 0.5f * (float) half);
                drawLed (g, { cx - 7.0f, face.getCentreY() }, 2.3f, colours::amber, colours::amberDim, active);
                drawLabel (g, half == 0 ? "A" : "B", cx + 5.0f, face.getCentreY(), 13.0f,
                           active ? colours::amber : colours::printDim.withAlpha (0.7f), Justification::horizontallyCentred);
            }
        });
    }

    // 101 frames over 300 degrees; the scale's ticks light up to the value.
    juce::Image knobStrip (const juce::Image& bg, Rectangle<int> bounds, float radius, float tickInner, float tickOuter,
                           float tickThickness)
    {
        // The centre is taken in frame coordinates so that every control size gets a knob centred
        // in its own cell.
        const auto centre = Rectangle<float> ((float) bounds.getWidth(), (float) bounds.getHeight()).getCentre();
        return makeFilmstrip (bg, bounds, bounds.getWidth(), bounds.getHeight(), knobFrames, [=] (Graphics& g, int frame) {
            // The value steps from 0 to 1 in hundredths, so frame 50 is 0.5. The same value lights
            // the scale up to it and sets the knob's pointer angle.
            const double value = frame / (double) (knobFrames - 1);
            drawKnobScale (g, centre, tickInner, tickOuter, value, tickThickness);
            drawKnob (g, centre, radius, knobAngle (value));
        });
    }

    // An LED segment of the meter, clip light and oversampling keys.
    void drawSegment (Graphics& g, Rectangle<float> r, Colour colour, bool lit)
    {
        // A lit segment gets a 35 % alpha glow 0.8 pixels wider than the segment, then a vertical
        // gradient from a whitened top to the full colour. An unlit segment gets a darkened, less
        // saturated flat colour.
        if (lit)
        {
            g.setColour (colour.withAlpha (0.35f));
            g.fillRoundedRectangle (r.expanded (0.8f), 1.5f);
            g.setGradientFill (juce::ColourGradient (colour.interpolatedWith (Colours::white, 0.45f), { r.getCentreX(), r.getY() },
                                                     colour, { r.getCentreX(), r.getBottom() }, false));
        }
        else
        {
            g.setColour (colour.withMultipliedBrightness (0.22f).withMultipliedSaturation (0.7f));
        }
        // This fill uses whichever brush the branch above set.
        g.fillRoundedRectangle (r, 1.0f);
    }

    // Meter segments are laid out in window pixels and mapped into the
    // 70-pixel frame, which the editor stretches over the 77-pixel window.
    // Frame k lights k of the 10 segments: green, then amber, then orange.
    juce::Image meterStrip (const juce::Image& bg)
    {
        // Frames are 70 pixels wide, not the 77 of inputMeter, so every x below is scaled.
        return makeFilmstrip (bg, inputMeter, 70, 16, meterFrames, [] (Graphics& g, int frame) {
            // The scale is 70 / 77, about 0.909.
            const float frameScale = 70.0f / (float) inputMeter.getWidth();
            for (int i = 0; i < 10; ++i)
            {
                // Segment i starts at 3 + 6.8 i window pixels and is 5 wide. For segment 9 that is
                // 64.2 to 69.2, which scales to 58.4 with a width of about 4.5. The y values are
                // not scaled, because the height stays 16.
                const Rectangle<float> segment ((3.0f + 6.8f * (float) i) * frameScale, 3.0f, 5.0f * frameScale, 10.0f);
                // Segments 0 to 6 are green, 7 and 8 amber, and 9 orange.
                const Colour colour = i >= 9 ? Colour (0xffff6a2a) : i >= 7 ? colours::amber : colours::ledGreen;
                // Frame 0 lights nothing and frame 10 lights all ten segments.
                drawSegment (g, segment, colour, i < frame);
            }
        });
    }

    juce::Image clipLightStrip (const juce::Image& bg)
    {
        // The frame is 7 x 16, the size of inputPeak. Frame 1 lights the red light.
        return makeFilmstrip (bg, inputPeak, 7, 16, clipLightFrames, [] (Graphics& g, int frame) {
            drawSegment (g, { 2.0f, 3.0f, 3.0f, 10.0f }, colours::ledRed, frame == 1);
        });
    }

    juce::Image oversamplingKeyStrip (const juce::Image& bg, Rectangle<int> bounds)
    {
        // The face is computed once in the init-capture. The 21 x 14 frame size is written out
        // here and matches each oversampling rectangle, giving a face of 1, 1, 19 x 12.
        return makeFilmstrip (bg, bounds, 21, 14, 2, [face = faceIn (bounds)] (Graphics& g, int frame) {
            const bool selected = frame == 1;
            drawKey (g, face, 3.0f, selected);
            // Reducing the face by 5 and 4.5 leaves a 9 x 3 lamp at 6, 5.5. It drops half a pixel
            // and lights only when selected.
            drawSegment (g, face.reduced (5.0f, 4.5f).translated (0.0f, selected ? 0.5f : 0.0f), colours::amber, selected);
        });
    }

    // Footswitch: red LED over a chrome stomp switch on a hex nut. Frames:
    // 0 off, 1 off and pressed, 2 on, 3 on and pressed.
    juce::Image footswitchStrip (const juce::Image& bg)
    {
        // The panel-space points become frame coordinates: the LED moves to 45, 16 and the switch
        // centre to 45, 60.5.
        const auto led = footswitchLed - bypass.getPosition().toFloat();
        const auto c = footswitchCentre - bypass.getPosition().toFloat();
        return makeFilmstrip (bg, bypass, bypass.getWidth(), bypass.getHeight(), 4, [led, c] (Graphics& g, int frame) {
            // Frames encode two bits. The high bit is the LED state and the low bit the pressed
            // state, so frame 3 is on and pressed.
            const bool on = frame >= 2;
            const bool pressed = (frame % 2) == 1;
            drawLed (g, led, 4.5f, colours::ledRed, colours::ledRedOff, on);

            juce::Path nut;
            for (int i = 0; i < 6; ++i)
            {
                // Corners fall at 30, 90, 150 and so on degrees, measured clockwise from twelve
                // o'clock. This gives the nut a flat top and bottom and points at left and right.
                const float corner = juce::MathConstants<float>::pi * (1.0f + 2.0f * (float) i) / 6.0f;
                const auto p = c.getPointOnCircumference (27.0f, corner);
                // The first corner starts the sub-path and the rest join it.
                i == 0 ? nut.startNewSubPath (p) : nut.lineTo (p);
            }
            nut.closeSubPath();
            // Corners are rounded only after the sub-path is closed, so the closing corner is
            // rounded too.
            nut = nut.createPathWithRoundedCorners (3.0f);
            g.setGradientFill (juce::ColourGradient (Colour (0xffb9b9be), c.translated (-18.0f, -24.0f),
                                                     Colour (0xff35353a), c.translated (16.0f, 26.0f), false));
            g.fillPath (nut);
            g.setColour (Colours::black.withAlpha (0.7f));
            g.strokePath (nut, juce::PathStrokeType (1.0f));

            // Collar and dome; a pressed switch sits lower and catches less light.
            g.setColour (Colour (0xff1c1c1f));
            // The dark collar (radius 20) sits behind the dome (radius 16.5, or 15.5 when
            // pressed), so a ring of it shows around the dome.
            g.fillEllipse (Rectangle<float> (40.0f, 40.0f).withCentre (c));
            const auto domeCentre = c.translated (0.0f, pressed ? 1.2f : 0.0f);
            const float dome = pressed ? 15.5f : 16.5f;
            const auto domeArea = Rectangle<float> (2 * dome, 2 * dome).withCentre (domeCentre);
            const Colour highlight = pressed ? Colour (0xffc4c4c8) : Colour (0xfff4f4f6);
            const Colour rim = pressed ? Colour (0xff4a4a50) : Colour (0xff66666c);
            // This is a radial gradient (true) from a highlight up and to the left of the dome's
            // centre to the rim colour at the dome's corner distance.
            g.setGradientFill (juce::ColourGradient (highlight, domeCentre.translated (-5.0f, -7.0f), rim, domeCentre.translated (dome, dome), true));
            g.fillEllipse (domeArea);
            g.setColour (Colours::black.withAlpha (0.35f));
            g.drawEllipse (domeArea, 1.0f);
            g.setColour (Colours::white.withAlpha (pressed ? 0.15f : 0.3f));
            // A faint inner ring 4.5 pixels in is weaker when pressed.
            g.drawEllipse (domeArea.reduced (4.5f), 1.0f);
        });
    }

    // Chicken-head pointer knob of the pedal-type selector: a satin round base
    // under a long pointed head with a cream line along it.
    void drawTypeKnob (Graphics& g, Point<float> c, float angle)
    {
        // The base disc has radius typeKnobRadius, which is 24.
        const auto base = Rectangle<float> (2 * typeKnobRadius, 2 * typeKnobRadius).withCentre (c);
        g.setGradientFill (juce::ColourGradient (Colour (0xff45454b), c.translated (-8.0f, -12.0f),
                                                 Colour (0xff111113), c.translated (10.0f, 20.0f), true));
        g.fillEllipse (base);
        g.setColour (Colours::black.withAlpha (0.7f));
        g.drawEllipse (base.reduced (0.5f), 1.0f);
        // The rim highlight is brightest at the disc's top and fades out 4 pixels below its
        // centre.
        g.setGradientFill (juce::ColourGradient::vertical (Colours::white.withAlpha (0.25f), base.getY(),
                                                           Colours::white.withAlpha (0.0f), c.y + 4.0f));
        g.drawEllipse (base.reduced (1.5f), 1.0f);

        juce::Path head;
        // The head is built around the origin pointing up (negative y). Angle 0 therefore aims at
        // twelve o'clock, matching typeSelectorAngle.
        head.startNewSubPath (0.0f, -36.0f);
        head.lineTo (8.0f, -12.0f);
        head.lineTo (14.0f, 8.0f);
        head.lineTo (9.0f, 21.0f);
        head.lineTo (-9.0f, 21.0f);
        head.lineTo (-14.0f, 8.0f);
        head.lineTo (-8.0f, -12.0f);
        head.closeSubPath();
        head = head.createPathWithRoundedCorners (7.0f);
        // Order matters: scale about the origin, then rotate, then move to c. After scaling by 1.2
        // the tip reaches 43.2 pixels out.
        head.applyTransform (juce::AffineTransform::scale (1.2f).rotated (angle).translated (c));

        // The shadow is drawn before the fill so the head sits on it.
        drawShadow (g, head, Colours::black.withAlpha (0.85f), 5, { 0, 3 });
        g.setGradientFill (juce::ColourGradient (Colour (0xff525258), c.translated (-14.0f, -18.0f),
                                                 Colour (0xff0d0d0f), c.translated (14.0f, 20.0f), false));
        g.fillPath (head);
        g.setColour (Colours::white.withAlpha (0.16f));
        g.strokePath (head, juce::PathStrokeType (1.0f));

        g.setColour (Colour (0xfff3ecdc));
        // The cream line runs from 7 to 39 pixels out along the same angle, so it follows the
        // rotated head's axis.
        strokeLine (g, c.getPointOnCircumference (7.0f, angle), c.getPointOnCircumference (39.0f, angle), 2.4f);
    }

    // Frame i points at pedal type i's name; its tick on the scale is lit.
    juce::Image typeSelectorStrip (const juce::Image& bg)
    {
        const auto b = overdriveType;
        // The spindle in frame coordinates is 60 - 12 = 48 and 364 - 301 = 63.
        const auto c = typeSelectorCentre - b.getPosition().toFloat();
        return makeFilmstrip (bg, b, b.getWidth(), b.getHeight(), typeKnobFrames, [c] (Graphics& g, int frame) {
            // Every frame redraws all five ticks. Only the current type's tick is amber and 3
            // pixels thick, the rest are dim and 2 pixels thick.
            for (int i = 0; i < typeKnobFrames; ++i)
            {
                const float a = typeSelectorAngle (i);
                g.setColour (i == frame ? colours::amber : colours::printDim);
                g.drawLine ({ c.getPointOnCircumference (typeTickInner, a), c.getPointOnCircumference (typeTickOuter, a) },
                            i == frame ? 3.0f : 2.0f);
            }
            // The knob is drawn after the ticks, so it lies above them.
            drawTypeKnob (g, c, typeSelectorAngle (frame));
        });
    }
} // namespace

//==============================================================================
void addEditorArtwork (ImageSet& images)
{
    // The background is drawn once and every strip below starts its frames from it.
    const auto background = drawEditorBackground();
    // Each image is stored with the name it is listed under.
    images.push_back ({ "backgroundPng", background });

    images.push_back ({ "fileButtonPng", menuKeyStrip (background) });
    images.push_back ({ "presetDecButtonPng", arrowKeyStrip (background, presetDec, false) });
    images.push_back ({ "presetIncButtonPng", arrowKeyStrip (background, presetInc, true) });
    images.push_back ({ "inputMeterPng", meterStrip (background) });
    images.push_back ({ "inputPeakPng", clipLightStrip (background) });
    images.push_back ({ "abButtonPng", abSwitchStrip (background) });
    images.push_back ({ "abCopyAtoBPng", copyKeyStrip (background, "A", "B") });
    images.push_back ({ "abCopyBtoAPng", copyKeyStrip (background, "B", "A") });
    images.push_back ({ "bypassButtonPng", footswitchStrip (background) });
    images.push_back ({ "inputVolKnobPng", knobStrip (background, inputVol, smallKnobRadius, 14.0f, 18.5f, 1.1f) });
    images.push_back ({ "dryWetKnobPng", knobStrip (background, dryWet, smallKnobRadius, 14.0f, 18.5f, 1.1f) });
    images.push_back ({ "overdriveKnobPng", knobStrip (background, overdrive, bigKnobRadius, 33.0f, 40.5f, 1.6f) });
    images.push_back ({ "toneKnobPng", knobStrip (background, tone, bigKnobRadius, 33.0f, 40.5f, 1.6f) });
    images.push_back ({ "levelKnobPng", knobStrip (background, level, bigKnobRadius, 33.0f, 40.5f, 1.6f) });
    images.push_back ({ "overdriveTypeKnobPng", typeSelectorStrip (background) });
    // Index i pairs oversampling[i] with oversamplingTexts[i], giving names such as
    // oversampling2xButtonPng.
    for (size_t i = 0; i < oversampling.size(); ++i)
        images.push_back ({ juce::String ("oversampling") + oversamplingTexts[i] + "ButtonPng",
                            oversamplingKeyStrip (background, oversampling[i]) });
}

} // namespace artwork
