// The editor's background: the enclosure, the preset display, recesses and
// shadows under the controls, and every printed label, placed by the bounds
// of the controls and click areas in EditorLayout.h.

#include "EditorArtwork.h"

#include "EditorLayout.h"

namespace artwork
{

namespace
{
    constexpr float captionHeight = 11.5f;
    constexpr float captionTracking = 0.08f;

    Point<float> centreOf (Rectangle<int> r) { return r.toFloat().getCentre(); }

    void caption (Graphics& g, const juce::String& text, float centreX, float capCentreY)
    {
        drawLabel (g, text, centreX, capCentreY, captionHeight, colours::print, Justification::horizontallyCentred,
                   captionTracking);
    }
} // namespace

juce::Image drawEditorBackground()
{
    using namespace layout;
    juce::Image image (juce::Image::ARGB, width, height, true);
    Graphics g (image);

    // Enclosure: dark charcoal, lighter towards the top, with a soft sheen
    // across the control area.
    fillEnclosure (g, width, height);
    g.setGradientFill (juce::ColourGradient (Colours::white.withAlpha (0.035f), width * 0.5f, 150.0f,
                                             Colours::white.withAlpha (0.0f), width * 0.5f + 230.0f, 150.0f, true));
    g.fillRect (0, 34, width, height - 34);
    g.setColour (Colours::black.withAlpha (0.6f));
    g.drawRect (0, 0, width, height, 1);

    // Header: the preset strip.
    drawHeaderBand (g, (float) width, 33.0f);

    // Preset display: amber backlit glass behind the preset name (black text).
    const auto lcd = presetMenu.toFloat();
    drawRecess (g, lcd.expanded (1.0f), 3.0f, colours::recess);
    g.setGradientFill (juce::ColourGradient::vertical (Colour (0xfff6c76c), Colour (0xffd8952e), lcd));
    g.fillRoundedRectangle (lcd, 2.0f);
    g.setGradientFill (juce::ColourGradient (Colours::black.withAlpha (0.25f), 0.0f, lcd.getY(),
                                             Colours::transparentBlack, 0.0f, lcd.getY() + 4.0f, false));
    g.fillRoundedRectangle (lcd, 2.0f);
    g.setColour (Colours::white.withAlpha (0.10f));
    g.fillRect (lcd.getX() + 3.0f, lcd.getY() + 4.0f, lcd.getWidth() - 6.0f, lcd.getHeight() * 0.35f);

    // Input meter window (the meter strip draws the segments into it).
    drawRecess (g, inputMeter.toFloat(), 3.0f, colours::recess);

    // Channel and copy captions.
    caption (g, "A/B", centreOf (abButton).x, 63.0f);
    caption (g, "COPY", centreOf (abCopy).x, 63.0f);

    // Small knobs: shadows and captions.
    drawKnobShadow (g, centreOf (inputVol), smallKnobRadius);
    drawKnobShadow (g, centreOf (dryWet), smallKnobRadius);
    caption (g, "INPUT", centreOf (inputVol).x, 116.0f);
    caption (g, "DRY/WET", centreOf (dryWet).x, 116.0f);

    // Oversampling row: title, one caption over each switch.
    const float rowCentre = (oversampling.front().getX() + oversampling.back().getRight()) * 0.5f;
    caption (g, "OVERSAMPLING", rowCentre, 86.0f);
    for (size_t i = 0; i < oversampling.size(); ++i)
    {
        drawLabel (g, oversamplingTexts[i], centreOf (oversampling[i]).x, 100.0f, 11.0f, colours::print.withAlpha (0.7f),
                   Justification::horizontallyCentred);
        drawRecess (g, oversampling[i].toFloat().expanded (1.0f), 3.0f, colours::recess);
    }

    groove (g, 140.0f, 12.0f, width - 12.0f);

    // The three main knobs.
    const std::array<std::pair<Rectangle<int>, const char*>, 3> mainKnobs { { { overdrive, "DRIVE" },
                                                                              { tone, "TONE" },
                                                                              { level, "LEVEL" } } };
    for (auto& [bounds, text] : mainKnobs)
    {
        drawKnobShadow (g, centreOf (bounds), bigKnobRadius);
        drawLabel (g, text, centreOf (bounds).x, 163.0f, 14.0f, colours::print, Justification::horizontallyCentred, 0.1f);
    }

    groove (g, 280.0f, 12.0f, width - 12.0f);

    // Pedal-type selector: caption, the five names under their click areas
    // and a leader line from the selector's scale to each name.
    drawLabel (g, "PEDAL", 18.0f, 293.0f, captionHeight, colours::print, Justification::left, captionTracking);
    const float nameHeight = [] {
        float h = 13.0f;
        while (labelWidth ("Boutique", h) > (float) typeNames[1].getWidth() - 2.0f)
            h -= 0.25f;
        return h;
    }();
    for (int i = 0; i < 5; ++i)
    {
        const auto anchor = typeNameAnchor (i);
        const float angle = typeSelectorAngle (i);
        const auto from = typeSelectorCentre.getPointOnCircumference (typeTickOuter + 3.0f, angle);
        const auto to = anchor.translated (-4.0f, 0.0f);
        g.setColour (colours::printDim.withAlpha (0.8f));
        g.drawLine ({ from, to }, 1.0f);
        drawLabel (g, typeNameTexts[(size_t) i], anchor.x, anchor.y, nameHeight, colours::print, Justification::left);
    }
    drawKnobShadow (g, typeSelectorCentre, typeKnobRadius);

    // Name plate.
    const float plateX = 262.0f;
    drawLabel (g, "TORVANE", plateX, 318.0f, 25.0f, colours::print, Justification::horizontallyCentred, 0.02f);
    drawLabel (g, "XR7114", plateX, 346.0f, 21.0f, colours::amber, Justification::horizontallyCentred, 0.14f);
    drawLabel (g, "OVERDRIVE", plateX, 368.0f, 10.0f, colours::printDim, Justification::horizontallyCentred, 0.35f);

    // Footswitch shadow.
    {
        juce::Path nut;
        nut.addEllipse (Rectangle<float> (56.0f, 56.0f).withCentre (footswitchCentre));
        drawShadow (g, nut, Colours::black.withAlpha (0.7f), 9, { 0, 3 });
    }

    // Maker's badge under the about click area: logo, maker, product.
    {
        const auto badge = about.toFloat().reduced (3.0f);
        const auto mark = Rectangle<float> (badge.getX(), badge.getY() + 3.0f, 27.0f, 27.0f);
        drawLogoMark (g, mark, colours::amber);
        const float textX = mark.getRight() + 6.0f;
        float makerHeight = 21.0f;
        while (textX + labelWidth ("VANTIK", makerHeight, 0.06f) > badge.getRight())
            makerHeight -= 0.25f;
        drawLabel (g, "VANTIK", textX, mark.getCentreY(), makerHeight, colours::print, Justification::left, 0.06f);
        drawLabel (g, "TORVANE XR7114", badge.getX(), badge.getY() + 43.0f, 10.5f, colours::printDim,
                   Justification::left, 0.1f);
    }

    return image;
    }

} // namespace artwork
