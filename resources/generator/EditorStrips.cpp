// The editor's control filmstrips. Each frame starts from the background
// under the control (makeFilmstrip), so only the moving parts are drawn here.

#include "EditorArtwork.h"

#include "EditorLayout.h"

namespace artwork
{

namespace
{
    using juce::Colour;
    namespace Colours = juce::Colours;
    using juce::Graphics;
    using juce::Justification;
    using juce::Point;
    using juce::Rectangle;
    using namespace layout;

    // Key faces stay one pixel inside their bounds, so the panel shows round them.
    Rectangle<float> faceIn (Rectangle<int> bounds)
    {
        return Rectangle<float> ((float) bounds.getWidth(), (float) bounds.getHeight()).reduced (1.0f);
    }

    juce::Image keyStrip (const juce::Image& bg, Rectangle<int> bounds, Rectangle<float> face,
                          const std::function<void (Graphics&, Rectangle<float> face, bool pressed)>& drawLegend)
    {
        return makeFilmstrip (bg, bounds, bounds.getWidth(), bounds.getHeight(), 2, [&] (Graphics& g, int frame) {
            const bool pressed = frame == 1;
            drawKey (g, face, 4.0f, pressed);
            drawLegend (g, face.translated (0.0f, pressed ? 1.0f : 0.0f), pressed);
        });
    }

    juce::Path triangle (Point<float> c, float w, float h, bool pointsRight)
    {
        juce::Path p;
        const float dir = pointsRight ? 1.0f : -1.0f;
        p.addTriangle (c.x - dir * w * 0.5f, c.y - h * 0.5f, c.x - dir * w * 0.5f, c.y + h * 0.5f, c.x + dir * w * 0.5f, c.y);
        return p;
    }

    // The copy key lines up with the A/B switch: top at y 36, 18 pixels high.
    const Rectangle<float> copyKeyFace { 1.0f, 6.0f, 73.0f, 18.0f };

    Colour legendColour (bool pressed) { return pressed ? colours::amber : colours::print; }

    juce::Image copyStrip (const juce::Image& bg, const char* from, const char* to)
    {
        return keyStrip (bg, abCopy, copyKeyFace, [=] (Graphics& g, Rectangle<float> face, bool pressed) {
            const auto c = face.getCentre();
            drawLabel (g, from, c.x - 12.0f, c.y, 13.0f, legendColour (pressed), Justification::horizontallyCentred);
            drawLabel (g, to, c.x + 12.0f, c.y, 13.0f, legendColour (pressed), Justification::horizontallyCentred);
            g.fillPath (triangle (c, 7.0f, 8.0f, true));
        });
    }

    juce::Image knobStrip (const juce::Image& bg, Rectangle<int> bounds, float radius, float tickInner, float tickOuter,
                           float tickThickness)
    {
        const auto centre = Rectangle<float> ((float) bounds.getWidth(), (float) bounds.getHeight()).getCentre();
        return makeFilmstrip (bg, bounds, bounds.getWidth(), bounds.getHeight(), 101, [=] (Graphics& g, int frame) {
            const double value = frame / 100.0;
            drawKnobScale (g, centre, tickInner, tickOuter, value, tickThickness);
            drawKnob (g, centre, radius, knobAngle (value));
        });
    }

    // Meter segments are laid out in window pixels and mapped into the
    // 70-pixel frame, which the editor stretches over the 77-pixel window.
    constexpr int meterSegments = 10;

    Rectangle<float> meterSegment (int i)
    {
        const float frameScale = 70.0f / (float) inputMeter.getWidth();
        const float left = 3.0f, pitch = 6.8f, segmentWidth = 5.0f;
        return { (left + pitch * (float) i) * frameScale, 3.0f, segmentWidth * frameScale, 10.0f };
    }

    Colour meterColour (int i)
    {
        if (i >= 9) return Colour (0xffff6a2a);
        if (i >= 7) return colours::amber;
        return colours::ledGreen;
    }

    void drawSegment (Graphics& g, Rectangle<float> r, Colour colour, bool lit)
    {
        if (lit)
        {
            g.setColour (colour.withAlpha (0.35f));
            g.fillRoundedRectangle (r.expanded (0.8f), 1.5f);
            g.setGradientFill (juce::ColourGradient (colour.interpolatedWith (Colours::white, 0.45f), r.getCentreX(), r.getY(),
                                                     colour, r.getCentreX(), r.getBottom(), false));
        }
        else
        {
            g.setColour (colour.withMultipliedBrightness (0.22f).withMultipliedSaturation (0.7f));
        }
        g.fillRoundedRectangle (r, 1.0f);
    }

    juce::Image footswitchStrip (const juce::Image& bg)
    {
        const auto b = bypass;
        const auto led = footswitchLed - b.getPosition().toFloat();
        const auto c = footswitchCentre - b.getPosition().toFloat();
        return makeFilmstrip (bg, b, b.getWidth(), b.getHeight(), 4, [led, c] (Graphics& g, int frame) {
            const bool on = frame >= 2;
            const bool pressed = (frame % 2) == 1;
            drawLed (g, led, 4.5f, colours::ledRed, colours::ledRedOff, on);

            // Hex nut.
            juce::Path nut;
            for (int i = 0; i < 6; ++i)
            {
                const auto p = c.getPointOnCircumference (27.0f, juce::MathConstants<float>::pi / 6.0f + (float) i * juce::MathConstants<float>::pi / 3.0f);
                i == 0 ? nut.startNewSubPath (p) : nut.lineTo (p);
            }
            nut.closeSubPath();
            nut = nut.createPathWithRoundedCorners (3.0f);
            g.setGradientFill (juce::ColourGradient (Colour (0xffb9b9be), c.x - 18.0f, c.y - 24.0f, Colour (0xff35353a), c.x + 16.0f, c.y + 26.0f, false));
            g.fillPath (nut);
            g.setColour (Colours::black.withAlpha (0.7f));
            g.strokePath (nut, juce::PathStrokeType (1.0f));

            // Collar and dome; a pressed switch sits lower and catches less light.
            const float collar = 20.0f;
            g.setColour (Colour (0xff1c1c1f));
            g.fillEllipse (Rectangle<float> (2 * collar, 2 * collar).withCentre (c));
            const auto domeCentre = c.translated (0.0f, pressed ? 1.2f : 0.0f);
            const float dome = pressed ? 15.5f : 16.5f;
            g.setGradientFill (juce::ColourGradient (pressed ? Colour (0xffc4c4c8) : Colour (0xfff4f4f6), domeCentre.x - 5.0f, domeCentre.y - 7.0f,
                                                     pressed ? Colour (0xff4a4a50) : Colour (0xff66666c), domeCentre.x + dome, domeCentre.y + dome, true));
            g.fillEllipse (Rectangle<float> (2 * dome, 2 * dome).withCentre (domeCentre));
            g.setColour (Colours::black.withAlpha (0.35f));
            g.drawEllipse (Rectangle<float> (2 * dome, 2 * dome).withCentre (domeCentre), 1.0f);
            g.setColour (Colours::white.withAlpha (pressed ? 0.15f : 0.3f));
            g.drawEllipse (Rectangle<float> (2 * dome - 9.0f, 2 * dome - 9.0f).withCentre (domeCentre), 1.0f);
        });
    }

    // Chicken-head pointer knob of the pedal-type selector: a satin round base
    // under a long pointed head with a cream line along it.
    void drawTypeKnob (Graphics& g, Point<float> c, float angle)
    {
        const auto base = Rectangle<float> (2 * typeKnobRadius, 2 * typeKnobRadius).withCentre (c);
        g.setGradientFill (juce::ColourGradient (Colour (0xff45454b), c.x - 8.0f, c.y - 12.0f, Colour (0xff111113), c.x + 10.0f, c.y + 20.0f, true));
        g.fillEllipse (base);
        g.setColour (Colours::black.withAlpha (0.7f));
        g.drawEllipse (base.reduced (0.5f), 1.0f);
        g.setGradientFill (juce::ColourGradient (Colours::white.withAlpha (0.25f), c.x, base.getY(),
                                                 Colours::white.withAlpha (0.0f), c.x, c.y + 4.0f, false));
        g.drawEllipse (base.reduced (1.5f), 1.0f);

        juce::Path head;
        head.startNewSubPath (0.0f, -36.0f);
        head.lineTo (8.0f, -12.0f);
        head.lineTo (14.0f, 8.0f);
        head.lineTo (9.0f, 21.0f);
        head.lineTo (-9.0f, 21.0f);
        head.lineTo (-14.0f, 8.0f);
        head.lineTo (-8.0f, -12.0f);
        head.closeSubPath();
        head = head.createPathWithRoundedCorners (7.0f);
        head.applyTransform (juce::AffineTransform::scale (1.2f).rotated (angle).translated (c));

        drawShadow (g, head, Colours::black.withAlpha (0.85f), 5, { 0, 3 });
        g.setGradientFill (juce::ColourGradient (Colour (0xff525258), c.x - 14.0f, c.y - 18.0f, Colour (0xff0d0d0f), c.x + 14.0f, c.y + 20.0f, false));
        g.fillPath (head);
        g.setColour (Colours::white.withAlpha (0.16f));
        g.strokePath (head, juce::PathStrokeType (1.0f));

        juce::Path line;
        line.startNewSubPath (c.getPointOnCircumference (7.0f, angle));
        line.lineTo (c.getPointOnCircumference (39.0f, angle));
        g.setColour (Colour (0xfff3ecdc));
        g.strokePath (line, juce::PathStrokeType (2.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    juce::Image typeSelectorStrip (const juce::Image& bg)
    {
        const auto b = overdriveType;
        const auto c = typeSelectorCentre - b.getPosition().toFloat();
        return makeFilmstrip (bg, b, b.getWidth(), b.getHeight(), 5, [c] (Graphics& g, int frame) {
            for (int i = 0; i < 5; ++i)
            {
                const float a = typeSelectorAngle (i);
                g.setColour (i == frame ? colours::amber : colours::printDim);
                g.drawLine ({ c.getPointOnCircumference (typeTickInner, a), c.getPointOnCircumference (typeTickOuter, a) },
                            i == frame ? 3.0f : 2.0f);
            }
            drawTypeKnob (g, c, typeSelectorAngle (frame));
        });
    }
}

//==============================================================================
void addEditorArtwork (ImageSet& images)
{
    using namespace layout;
    const auto background = drawEditorBackground();
    images.push_back ({ "backgroundPng", background });

    images.push_back ({ "fileButtonPng", keyStrip (background, fileButton, faceIn (fileButton), [] (Graphics& g, Rectangle<float> face, bool pressed) {
        drawLabel (g, "MENU", face.getCentreX(), face.getCentreY(), 12.0f, legendColour (pressed), Justification::horizontallyCentred, 0.08f);
    }) });
    images.push_back ({ "presetDecButtonPng", keyStrip (background, presetDec, faceIn (presetDec), [] (Graphics& g, Rectangle<float> face, bool pressed) {
        g.setColour (legendColour (pressed));
        g.fillPath (triangle (face.getCentre(), 7.0f, 9.0f, false));
    }) });
    images.push_back ({ "presetIncButtonPng", keyStrip (background, presetInc, faceIn (presetInc), [] (Graphics& g, Rectangle<float> face, bool pressed) {
        g.setColour (legendColour (pressed));
        g.fillPath (triangle (face.getCentre(), 7.0f, 9.0f, true));
    }) });

    images.push_back ({ "inputMeterPng", makeFilmstrip (background, inputMeter, 70, 16, 11, [] (Graphics& g, int frame) {
        for (int i = 0; i < meterSegments; ++i)
            drawSegment (g, meterSegment (i), meterColour (i), i < frame);
    }) });
    images.push_back ({ "inputPeakPng", makeFilmstrip (background, inputPeak, 7, 16, 2, [] (Graphics& g, int frame) {
        drawSegment (g, { 2.0f, 3.0f, 3.0f, 10.0f }, colours::ledRed, frame == 1);
    }) });

    images.push_back ({ "abButtonPng", makeFilmstrip (background, abButton, 62, 23, 2, [] (Graphics& g, int frame) {
        // Same height and top as the copy key beside it.
        const Rectangle<float> face (1.0f, 1.0f, 60.0f, 18.0f);
        drawKey (g, face, 4.0f, false);
        g.setColour (Colours::black.withAlpha (0.6f));
        g.fillRect (face.getCentreX() - 0.5f, face.getY() + 3.0f, 1.0f, face.getHeight() - 6.0f);
        for (int half = 0; half < 2; ++half)
        {
            const bool active = half == frame;
            const float cx = face.getX() + face.getWidth() * (0.25f + 0.5f * (float) half);
            drawLed (g, { cx - 7.0f, face.getCentreY() }, 2.3f, colours::amber, colours::amberDim, active);
            drawLabel (g, half == 0 ? "A" : "B", cx + 5.0f, face.getCentreY(), 13.0f,
                       active ? colours::amber : colours::printDim.withAlpha (0.7f), Justification::horizontallyCentred);
        }
    }) });
    images.push_back ({ "abCopyAtoBPng", copyStrip (background, "A", "B") });
    images.push_back ({ "abCopyBtoAPng", copyStrip (background, "B", "A") });

    images.push_back ({ "bypassButtonPng", footswitchStrip (background) });

    images.push_back ({ "inputVolKnobPng", knobStrip (background, inputVol, smallKnobRadius, 14.0f, 18.5f, 1.1f) });
    images.push_back ({ "dryWetKnobPng", knobStrip (background, dryWet, smallKnobRadius, 14.0f, 18.5f, 1.1f) });
    images.push_back ({ "overdriveKnobPng", knobStrip (background, overdrive, bigKnobRadius, 33.0f, 40.5f, 1.6f) });
    images.push_back ({ "toneKnobPng", knobStrip (background, tone, bigKnobRadius, 33.0f, 40.5f, 1.6f) });
    images.push_back ({ "levelKnobPng", knobStrip (background, level, bigKnobRadius, 33.0f, 40.5f, 1.6f) });
    images.push_back ({ "overdriveTypeKnobPng", typeSelectorStrip (background) });

    for (size_t i = 0; i < oversampling.size(); ++i)
    {
        const juce::String name = juce::String ("oversampling") + oversamplingTexts[i] + "ButtonPng";
        images.push_back ({ name, makeFilmstrip (background, oversampling[i], 21, 14, 2, [i] (Graphics& g, int frame) {
            const auto face = faceIn (oversampling[i]);
            drawKey (g, face, 3.0f, frame == 1);
            drawSegment (g, face.reduced (5.0f, 4.5f).translated (0.0f, frame == 1 ? 0.5f : 0.0f), colours::amber, frame == 1);
        }) });
    }
}

} // namespace artwork
