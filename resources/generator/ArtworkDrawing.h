// Shared drawing helpers of the artwork generator: the one typeface, the
// palette, text placed by its cap height, and the parts that several images
// share (keys, LEDs, knobs, the maker's logo, soft shadows).

#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <utility>
#include <vector>

namespace artwork
{

// The JUCE drawing types every generator file uses.
using juce::Colour;
namespace Colours = juce::Colours;
using juce::Graphics;
using juce::Justification;
using juce::Point;
using juce::Rectangle;

// One generated image and the name it is embedded under.
struct NamedImage
{
    juce::String name;
    juce::Image image;
};

using ImageSet = std::vector<NamedImage>;

// The palette of the whole unit: a dark charcoal enclosure, warm white print,
// amber accents and backlight, red and green LEDs.
namespace colours
{
    const juce::Colour panelTop { 0xff2c2b2f };
    const juce::Colour panelBottom { 0xff18181b };
    const juce::Colour headerBar { 0xff111113 };
    const juce::Colour print { 0xffece6da };
    const juce::Colour printDim { 0xff8f8a82 };
    const juce::Colour amber { 0xfff2a53a };
    const juce::Colour amberDim { 0xff5a3d17 };
    const juce::Colour ledRed { 0xffff3b24 };
    const juce::Colour ledRedOff { 0xff3a0f0b };
    const juce::Colour ledGreen { 0xff45e06e };
    const juce::Colour ledGreenOff { 0xff0f2e18 };
    const juce::Colour recess { 0xff09090a };
}

// The typeface file must have been loaded (loadTypeface) before any text is
// drawn; every text of every image uses it, so no image depends on the fonts
// a machine happens to have.
bool loadTypeface (const juce::File& ttfFile);
void releaseTypeface();
juce::Font font (float height);

// Height of a capital letter of font (height), in pixels.
float capHeight (float height);

// Draws a single line so that its capitals are vertically centred on capCentreY;
// x is the left edge, the centre or the right edge as justification says
// (left, horizontallyCentred or right). tracking adds space between letters,
// as a fraction of the font height. Returns the width drawn.
float drawLabel (juce::Graphics& g, const juce::String& text, float x, float capCentreY, float height,
                 juce::Colour colour, juce::Justification justification, float tracking = 0.0f);

// Width the same call would draw.
float labelWidth (const juce::String& text, float height, float tracking = 0.0f);

// A line stroked with rounded ends.
void strokeLine (juce::Graphics& g, juce::Point<float> a, juce::Point<float> b, float thickness);

// A groove across a panel from x0 to x1 at y: a dark cut with a lit lower
// edge, one pixel each.
void groove (juce::Graphics& g, float y, float x0, float x1);

// The enclosure's face: dark charcoal over the whole image, lighter towards
// the top.
void fillEnclosure (juce::Graphics& g, int width, int height);

// The dark header band across the top, bandHeight pixels high, closed by a black
// line and a lit line below it.
void drawHeaderBand (juce::Graphics& g, float width, float bandHeight);

// A soft shadow of a shape: colour, blur radius and offset in pixels.
void drawShadow (juce::Graphics& g, const juce::Path& shape, juce::Colour colour, int radius, juce::Point<int> offset);

// A raised rectangular key with rounded corners, lit from above; pressed keys
// are darker and flatter.
void drawKey (juce::Graphics& g, juce::Rectangle<float> area, float corner, bool pressed);

// A recessed window (meter, display), darker than the panel, with a lower
// highlight lip.
void drawRecess (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour fill);

// A round LED with a dark bezel; lit LEDs glow into the panel around them.
void drawLed (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour lit, juce::Colour unlit, bool on);

// Knob angle for a value 0..1: 300 degrees of travel, centred on twelve o'clock
// (radians, clockwise from twelve o'clock).
float knobAngle (double value);

// Tick marks around a knob at the 11 positions 0, 0.1 ... 1; those at or below
// litUpTo are drawn in amber (pass a negative value for none).
void drawKnobScale (juce::Graphics& g, juce::Point<float> centre, float innerRadius, float outerRadius,
                    double litUpTo, float thickness);

// A black knurled control knob with a satin cap and a cream pointer line.
void drawKnob (juce::Graphics& g, juce::Point<float> centre, float radius, float angle);

// The shadow a knob of that radius casts on the panel.
void drawKnobShadow (juce::Graphics& g, juce::Point<float> centre, float radius);

// The maker's logo: an amber V-mark in a rounded shield, fitted into area.
void drawLogoMark (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour);

// Image helpers. A filmstrip is made of frames stacked vertically; each frame
// starts from a copy of the background under the control (so the opaque strip
// continues the panel beneath it seamlessly) and is then drawn on by drawFrame.
juce::Image makeFilmstrip (const juce::Image& background, juce::Rectangle<int> boundsOnBackground,
                           int frameWidth, int frameHeight, int numFrames,
                           const std::function<void (juce::Graphics&, int frame)>& drawFrame);

// An empty transparent image (toolkit layers).
juce::Image transparentImage (int width, int height);

} // namespace artwork
