/*
 * Provides the artwork generator's shared drawing routines: one process-wide typeface, text placed
 * by cap height, and painted panel parts such as keys, recesses, LEDs, knobs, the logo and
 * filmstrips. loadTypeface must succeed before font, capHeight, labelWidth or drawLabel run,
 * because each of them builds its font from the stored typeface; releaseTypeface drops it
 * afterwards. Text is laid out with its baseline at the origin, measured, and then moved into
 * place. makeFilmstrip scales a background region once, and each frame is drawn on a fresh copy of
 * it.
 */
#include "ArtworkDrawing.h"

#include <cmath>

namespace artwork
{

namespace
{
    // A function-local static gives every routine the same typeface; it stays null until
    // loadTypeface succeeds.
    juce::Typeface::Ptr& typeface()
    {
        static juce::Typeface::Ptr face;
        return face;
    }

    // The angle is in radians, clockwise from twelve o'clock, which is the convention knobAngle
    // produces.
    juce::Point<float> onCircle (juce::Point<float> centre, float radius, float angle)
    {
        return centre.getPointOnCircumference (radius, angle);
    }

    // Lays the text out starting at x 0 with its baseline at y 0; tracking becomes JUCE's extra
    // kerning factor, a fraction of the font height.
    juce::GlyphArrangement arrangeLine (const juce::String& text, float height, float tracking)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font (height).withExtraKerningFactor (tracking), text, 0.0f, 0.0f);
        return glyphs;
    }

    // The width runs from the left of the first glyph to the right of the last, so spacing after
    // the final letter is not counted; an empty arrangement gives 0.
    float arrangedWidth (juce::GlyphArrangement& glyphs)
    {
        const int n = glyphs.getNumGlyphs();
        return n == 0 ? 0.0f : glyphs.getGlyph (n - 1).getRight() - glyphs.getGlyph (0).getLeft();
    }
}

// Returns false for an unreadable or empty file, and otherwise reports whether JUCE could build a
// typeface from the bytes.
bool loadTypeface (const juce::File& ttfFile)
{
    juce::MemoryBlock data;
    if (! ttfFile.loadFileAsData (data) || data.getSize() == 0)
        return false;
    typeface() = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
    return typeface() != nullptr;
}

// After this call, font() trips its assertion until a typeface is loaded again.
void releaseTypeface()
{
    typeface() = nullptr;
}

// The assertion catches text drawn before loadTypeface succeeded.
juce::Font font (float height)
{
    jassert (typeface() != nullptr);
    return juce::Font (typeface()).withHeight (height);
}

// Measures the bounding box of a laid-out "H" instead of trusting font metrics, so labels centre
// on the visible capitals of this exact file.
float capHeight (float height)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font (height), "H", 0.0f, 0.0f);
    return glyphs.getBoundingBox (0, -1, false).getHeight();
}

// Uses the same layout and measurement as drawLabel, which lets callers shrink a height until the
// text fits.
float labelWidth (const juce::String& text, float height, float tracking)
{
    auto glyphs = arrangeLine (text, height, tracking);
    return arrangedWidth (glyphs);
}

// Horizontal placement: for a 40 px label at x 100, centred gives a left edge of 80 and right
// gives 60. Vertical placement: the baseline goes half a cap height below capCentreY, so with a
// cap height of 8 and capCentreY of 63 the baseline lands at 67 and the capitals span 59 to 67.
float drawLabel (juce::Graphics& g, const juce::String& text, float x, float capCentreY, float height,
                 juce::Colour colour, juce::Justification justification, float tracking)
{
    auto glyphs = arrangeLine (text, height, tracking);
    const float width = arrangedWidth (glyphs);
    float left = x;
    // Centring is tested first. Any justification with neither flag falls back to treating x as
    // the left edge.
    if (justification.testFlags (juce::Justification::horizontallyCentred))
        left = x - width * 0.5f;
    else if (justification.testFlags (juce::Justification::right))
        left = x - width;
    // The glyphs were laid out at baseline 0, so this move places the baseline directly.
    glyphs.moveRangeOfGlyphs (0, -1, left, capCentreY + capHeight (height) * 0.5f);
    g.setColour (colour);
    glyphs.draw (g);
    return width;
}

void strokeLine (juce::Graphics& g, juce::Point<float> a, juce::Point<float> b, float thickness)
{
    juce::Path p;
    p.startNewSubPath (a);
    p.lineTo (b);
    // Curved joins and rounded caps keep short ticks and pointer lines soft at their ends.
    g.strokePath (p, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// The dark row sits on y and the faint light row directly below it.
void groove (juce::Graphics& g, float y, float x0, float x1)
{
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.fillRect (x0, y, x1 - x0, 1.0f);
    g.setColour (juce::Colours::white.withAlpha (0.07f));
    g.fillRect (x0, y + 1.0f, x1 - x0, 1.0f);
}

void fillEnclosure (juce::Graphics& g, int width, int height)
{
    // The vertical gradient spans the full image height, from panelTop at y 0 to panelBottom at
    // the bottom.
    g.setGradientFill (juce::ColourGradient::vertical (colours::panelTop, 0.0f, colours::panelBottom, (float) height));
    g.fillRect (0, 0, width, height);
}

void drawHeaderBand (juce::Graphics& g, float width, float bandHeight)
{
    g.setColour (colours::headerBar);
    g.fillRect (0.0f, 0.0f, width, bandHeight);
    g.setColour (juce::Colours::black);
    // The black line and the lit line sit just below the band, at bandHeight and bandHeight + 1.
    g.fillRect (0.0f, bandHeight, width, 1.0f);
    g.setColour (juce::Colours::white.withAlpha (0.07f));
    g.fillRect (0.0f, bandHeight + 1.0f, width, 1.0f);
}

void drawShadow (juce::Graphics& g, const juce::Path& shape, juce::Colour colour, int radius, juce::Point<int> offset)
{
    juce::DropShadow (colour, radius, offset).drawForPath (g, shape);
}

void drawKey (juce::Graphics& g, juce::Rectangle<float> area, float corner, bool pressed)
{
    // Dark gap round the key, then the key body lit from above.
    g.setColour (juce::Colour (0xff050506));
    // This near-black fill, drawn first, stays visible as a one-pixel gap around the body.
    g.fillRoundedRectangle (area, corner);

    const auto body = area.reduced (1.0f);
    const juce::Colour top = pressed ? juce::Colour (0xff242427) : juce::Colour (0xff4a4a50);
    const juce::Colour bottom = pressed ? juce::Colour (0xff1b1b1e) : juce::Colour (0xff27272b);
    g.setGradientFill (juce::ColourGradient (top, 0.0f, body.getY(), bottom, 0.0f, body.getBottom(), false));
    // The corner radius shrinks by one to match the body's one-pixel inset.
    g.fillRoundedRectangle (body, corner - 1.0f);

    // Top edge catches the light; a pressed key sits lower and its top edge is in shade.
    g.setColour (juce::Colours::white.withAlpha (pressed ? 0.04f : 0.20f));
    // The edge lines are inset by 0.6 corner on each side so they stay on the straight part of the
    // edge and avoid the rounded corners.
    g.fillRect (body.getX() + corner * 0.6f, body.getY(), body.getWidth() - corner * 1.2f, 1.0f);
    g.setColour (juce::Colours::black.withAlpha (pressed ? 0.45f : 0.30f));
    g.fillRect (body.getX() + corner * 0.6f, body.getBottom() - 1.0f, body.getWidth() - corner * 1.2f, 1.0f);
    if (pressed)
    {
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        // A pressed key also gets a 2 px shaded band over its top edge, so it looks sunk.
        g.fillRect (body.getX() + corner * 0.6f, body.getY(), body.getWidth() - corner * 1.2f, 2.0f);
    }
}

void drawRecess (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour fill)
{
    // Lower lip catches the light, the opening itself is dark with shade at the top.
    g.setColour (juce::Colours::white.withAlpha (0.09f));
    // The lip is drawn first, one pixel lower; the dark opening then covers all of it except its
    // bottom row.
    g.fillRoundedRectangle (area.translated (0.0f, 1.0f), corner);
    g.setColour (juce::Colour (0xff020203));
    g.fillRoundedRectangle (area, corner);
    const auto inner = area.reduced (1.0f);
    g.setColour (fill);
    // jmax stops the inner radius from going negative when corner is under 1.
    g.fillRoundedRectangle (inner, juce::jmax (0.0f, corner - 1.0f));
    // This shade fades out over 4 px below the opening's top edge.
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.55f), 0.0f, inner.getY(),
                                             juce::Colours::transparentBlack, 0.0f, inner.getY() + 4.0f, false));
    g.fillRoundedRectangle (inner, juce::jmax (0.0f, corner - 1.0f));
}

void drawLed (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour lit, juce::Colour unlit, bool on)
{
    if (on)
    {
        // The radial glow reaches 2.8 radii out; for a 3 px LED that is 8.4 px.
        const float glowRadius = radius * 2.8f;
        juce::ColourGradient glow (lit.withAlpha (0.5f), centre.x, centre.y,
                                   lit.withAlpha (0.0f), centre.x + glowRadius, centre.y, true);
        g.setGradientFill (glow);
        g.fillEllipse (juce::Rectangle<float> (glowRadius * 2.0f, glowRadius * 2.0f).withCentre (centre));
    }

    // The bezel is 1.5 px wider than the lens all round; the lit copy drawn 0.8 px lower shows as
    // a light lip under it.
    const auto bezel = juce::Rectangle<float> ((radius + 1.5f) * 2.0f, (radius + 1.5f) * 2.0f).withCentre (centre);
    g.setColour (juce::Colours::white.withAlpha (0.10f));
    g.fillEllipse (bezel.translated (0.0f, 0.8f));
    g.setColour (juce::Colour (0xff030303));
    g.fillEllipse (bezel);

    const auto lens = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);
    const juce::Colour core = on ? lit.interpolatedWith (juce::Colours::white, 0.55f) : unlit.brighter (0.35f);
    const juce::Colour edge = on ? lit.darker (0.25f) : unlit.darker (0.5f);
    // The radial gradient centre is pulled up and to the left of the lens centre, so the lens
    // looks lit from above left.
    g.setGradientFill (juce::ColourGradient (core, centre.x - radius * 0.2f, centre.y - radius * 0.25f,
                                             edge, centre.x + radius, centre.y + radius, true));
    g.fillEllipse (lens);

    g.setColour (juce::Colours::white.withAlpha (on ? 0.55f : 0.28f));
    g.fillEllipse (centre.x - radius * 0.55f, centre.y - radius * 0.65f, radius * 0.6f, radius * 0.45f);
}

float knobAngle (double value)
{
    // Maps 0 to -150 degrees, 0.5 to 0 (twelve o'clock) and 1 to +150 degrees.
    return juce::degreesToRadians ((float) (-150.0 + 300.0 * value));
}

void drawKnobScale (juce::Graphics& g, juce::Point<float> centre, float innerRadius, float outerRadius,
                    double litUpTo, float thickness)
{
    for (int i = 0; i <= 10; ++i)
    {
        // There are 11 ticks, and ticks 0, 5 and 10 are the major ones.
        const double position = i / 10.0;
        const bool major = (i % 5) == 0;
        // The 1e-9 tolerance keeps a tick lit when litUpTo carries rounding error just below that
        // tick's position; a negative litUpTo lights none.
        const bool lit = position <= litUpTo + 1.0e-9;
        const float angle = knobAngle (position);
        // Minor ticks stop 35% of the band short: with an inner radius of 20 and an outer of 30,
        // they end at 26.5.
        const float outer = major ? outerRadius : outerRadius - (outerRadius - innerRadius) * 0.35f;
        g.setColour (lit ? colours::amber : colours::printDim.withAlpha (0.75f));
        strokeLine (g, onCircle (centre, innerRadius, angle), onCircle (centre, outer, angle),
                    major ? thickness * 1.25f : thickness);
    }
}

void drawKnobShadow (juce::Graphics& g, juce::Point<float> centre, float radius)
{
    juce::Path body;
    body.addEllipse (juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre));
    // The blur and offset scale with the knob: a radius of 20 gives a blur of 7 and a 3 px
    // downward offset.
    drawShadow (g, body, juce::Colours::black.withAlpha (0.75f), juce::roundToInt (radius * 0.35f),
                { 0, juce::roundToInt (radius * 0.14f) });
}

void drawKnob (juce::Graphics& g, juce::Point<float> centre, float radius, float angle)
{
    const auto disc = [centre] (float r) { return juce::Rectangle<float> (r * 2.0f, r * 2.0f).withCentre (centre); };

    // Skirt: the knurled rim, lit from above.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff4d4c52), centre.x, centre.y - radius,
                                             juce::Colour (0xff0f0f11), centre.x, centre.y + radius, false));
    g.fillEllipse (disc (radius));

    // The ridge count grows with size but never drops below 24: a radius of 30 gives 42 ridges.
    const int ridges = juce::jmax (24, juce::roundToInt (radius * 1.4f));
    const float ridgeWidth = juce::jmax (0.7f, radius * 0.045f);
    for (int i = 0; i < ridges; ++i)
    {
        // Ridges are offset by the knob angle, so the knurling turns with the pointer from frame
        // to frame.
        const float a = angle + juce::MathConstants<float>::twoPi * (float) i / (float) ridges;
        const float facing = std::cos (a + 0.45f); // light from above, slightly left
        const float half = juce::MathConstants<float>::pi / (float) ridges;
        g.setColour (juce::Colours::white.withAlpha (0.05f + 0.20f * juce::jmax (0.0f, facing)));
        strokeLine (g, onCircle (centre, radius * 0.80f, a), onCircle (centre, radius * 0.97f, a), ridgeWidth);
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        // Each dark ridge sits half a ridge spacing after its lit one, midway between neighbouring
        // lit ridges.
        strokeLine (g, onCircle (centre, radius * 0.80f, a + half), onCircle (centre, radius * 0.97f, a + half), ridgeWidth);
    }
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.drawEllipse (disc (radius - 0.5f), 1.0f);

    // Cap: satin black with a soft highlight to the upper left.
    const float capRadius = radius * 0.76f;
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    // A slightly larger dark disc, 0.6 px lower, makes the cap stand out from the skirt.
    g.fillEllipse (disc (capRadius + 1.2f).translated (0.0f, 0.6f));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff505056), centre.translated (-capRadius * 0.35f, -capRadius * 0.45f),
                                             juce::Colour (0xff17171a), centre.translated (capRadius * 0.6f, capRadius * 0.9f), true));
    g.fillEllipse (disc (capRadius));
    // This gradient applies only to the one-pixel outline drawn next, which brightens the top of
    // the cap rim.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.28f), centre.x, centre.y - capRadius,
                                             juce::Colours::white.withAlpha (0.0f), centre.x, centre.y + capRadius * 0.2f, false));
    g.drawEllipse (disc (capRadius - 0.5f), 1.0f);

    // Pointer line, from near the centre out across the rim.
    const float thickness = juce::jmax (1.7f, radius * 0.085f);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    // The same line is drawn 0.8 px lower in translucent black as a shadow under the cream
    // pointer.
    strokeLine (g, onCircle (centre, radius * 0.30f, angle).translated (0.0f, 0.8f),
                onCircle (centre, radius * 0.95f, angle).translated (0.0f, 0.8f), thickness);
    g.setColour (juce::Colour (0xfff3ecdc));
    strokeLine (g, onCircle (centre, radius * 0.30f, angle), onCircle (centre, radius * 0.95f, angle), thickness);
}

void drawLogoMark (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    // The mark is fitted into the largest square centred in area.
    const auto box = area.withSizeKeepingCentre (juce::jmin (area.getWidth(), area.getHeight()),
                                                 juce::jmin (area.getWidth(), area.getHeight()));
    const float s = box.getWidth();
    juce::Path shield;
    shield.addRoundedRectangle (box, s * 0.22f);

    // A bold V cut out of the shield, its right arm running past the top edge.
    juce::Path v;
    v.startNewSubPath (box.getX() + s * 0.20f, box.getY() + s * 0.26f);
    v.lineTo (box.getX() + s * 0.50f, box.getY() + s * 0.78f);
    v.lineTo (box.getX() + s * 0.84f, box.getY() + s * 0.12f);
    juce::Path stroke;
    // The V is converted to an outline and filled in the recess colour, so it reads as cut into
    // the shield.
    juce::PathStrokeType (s * 0.15f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createStrokedPath (stroke, v);

    g.setColour (colour);
    g.fillPath (shield);
    g.setColour (colours::recess);
    g.fillPath (stroke);
}

juce::Image makeFilmstrip (const juce::Image& background, juce::Rectangle<int> boundsOnBackground,
                           int frameWidth, int frameHeight, int numFrames,
                           const std::function<void (juce::Graphics&, int frame)>& drawFrame)
{
    // The background region is scaled to the frame size once, and every frame reuses the result.
    juce::Image backdrop (juce::Image::ARGB, frameWidth, frameHeight, true);
    {
        juce::Graphics g (backdrop);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        // The inner scope ends this Graphics before the backdrop is copied.
        g.drawImage (background, 0, 0, frameWidth, frameHeight,
                     boundsOnBackground.getX(), boundsOnBackground.getY(),
                     boundsOnBackground.getWidth(), boundsOnBackground.getHeight());
    }

    // The strip is RGB, so any transparency the frames hold does not reach it. For example, 101
    // frames of height 60 make a strip 6060 px tall.
    juce::Image strip (juce::Image::RGB, frameWidth, frameHeight * numFrames, true);
    juce::Graphics stripGraphics (strip);
    for (int k = 0; k < numFrames; ++k)
    {
        // A fresh copy for each frame stops one frame's drawing from appearing in the next.
        auto frame = backdrop.createCopy();
        {
            juce::Graphics g (frame);
            drawFrame (g, k);
        }
        // Frame k occupies the rows from k × frameHeight onwards.
        stripGraphics.drawImageAt (frame, 0, k * frameHeight);
    }
    return strip;
}

juce::Image transparentImage (int width, int height)
{
    // The true argument clears the pixels, so the image starts fully transparent.
    return juce::Image (juce::Image::ARGB, width, height, true);
}

} // namespace artwork
