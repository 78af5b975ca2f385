// The toolkit's panel artwork. Panels are 325 x 500 overlays laid over the
// editor; message panels and the about panel dim the editor and draw a card,
// the file browser covers it. Icon and title layers are transparent except for
// their sign or title, which sits where the panels leave room for it.

#include "PanelArtwork.h"

#include "EditorLayout.h"

namespace artwork
{

namespace
{
    // Panels match the editor's size so they can lie exactly over it.
    constexpr int panelWidth = layout::width;
    constexpr int panelHeight = layout::height;

    // Message panels: the card holds the icon (drawn 12 pixels down from the
    // layer's top), the message at 32, 136 (261 x 181) and the buttons at y 328.
    const Rectangle<float> messageCard { 10.0f, 30.0f, 305.0f, 366.0f };

    // Alert icons are centred on the panel's middle, with the sign 85 pixels
    // down the panel (the alert draws the layer 12 pixels lower).
    constexpr float iconCentreY = 85.0f - 12.0f;

    // The card is drawn in a fixed order: a shadow, a vertical gradient fill, a 1-pixel outline,
    // then a 2-pixel amber bar along the top, inset 24 pixels each side. For messageCard the bar
    // runs from x 34 and is 257 wide.
    void drawCard (Graphics& g, Rectangle<float> card)
    {
        juce::Path outline;
        outline.addRoundedRectangle (card, 10.0f);
        drawShadow (g, outline, Colours::black.withAlpha (0.8f), 14, { 0, 5 });
        g.setGradientFill (juce::ColourGradient::vertical (Colour (0xff2e2d31), Colour (0xff1b1b1e), card));
        g.fillPath (outline);
        g.setColour (Colour (0xff4a494f));
        g.strokePath (outline, juce::PathStrokeType (1.0f));
        g.setColour (colours::amber);
        g.fillRoundedRectangle (card.getX() + 24.0f, card.getY() + 1.0f, card.getWidth() - 48.0f, 2.0f, 1.0f);
    }

    juce::Image dimmedPanelWithCard (Rectangle<float> card, float dim)
    {
        // The image starts transparent, and the dim fill is partial black, so the editor still
        // shows through around the card.
        auto image = transparentImage (panelWidth, panelHeight);
        Graphics g (image);
        g.fillAll (Colours::black.withAlpha (dim));
        drawCard (g, card);
        return image;
    }

    juce::Image buttonFace (const juce::String& legend)
    {
        // The two frames are stacked in one 132 x 102 image, 51 pixels per frame. The key is 124 x
        // 42, inset 4 to leave room for its shadow, at y 4 up and y 55 pressed.
        auto image = transparentImage (132, 102);
        Graphics g (image);
        for (int frame = 0; frame < 2; ++frame)
        {
            const bool pressed = frame == 1;
            const Rectangle<float> key (4.0f, 51.0f * (float) frame + 4.0f, 124.0f, 42.0f);
            juce::Path shape;
            shape.addRoundedRectangle (key, 7.0f);
            // A pressed key's shadow is lighter, smaller and closer, as if the key sat lower.
            drawShadow (g, shape, Colours::black.withAlpha (pressed ? 0.5f : 0.75f), pressed ? 2 : 4,
                        { 0, pressed ? 1 : 2 });
            drawKey (g, key, 7.0f, pressed);
            // Pressing moves the legend 1 pixel down and turns it amber.
            drawLabel (g, legend, key.getCentreX(), key.getCentreY() + (pressed ? 1.0f : 0.0f), 15.0f,
                       pressed ? colours::amber : colours::print, Justification::horizontallyCentred, 0.1f);
        }
        return image;
    }

    juce::Image iconLayer (int width, const std::function<void (Graphics&, Point<float>)>& drawSign)
    {
        // The layer is as tall as a panel but only as wide as the caller asks. The width controls
        // where the alert places it horizontally.
        auto image = transparentImage (width, panelHeight);
        Graphics g (image);
        // The alert draws the layer at x = 162 - width / 2 (integer division;
        // 162.5 rounds to even), so the sign sits at 0.5 + width / 2 in the
        // layer to land on the panel's centre, 162.5.
        drawSign (g, { (float) (width / 2) + 0.5f, iconCentreY });
        return image;
    }

    void roundSign (Graphics& g, Point<float> c, Colour colour, const juce::Path& symbol)
    {
        // Each round sign is a 58-pixel disc with a top-lit gradient and a faint inner ring. The
        // symbol is stroked 6 pixels wide with round caps.
        const auto disc = Rectangle<float> (58.0f, 58.0f).withCentre (c);
        juce::Path circle;
        circle.addEllipse (disc);
        drawShadow (g, circle, Colours::black.withAlpha (0.6f), 6, { 0, 2 });
        g.setGradientFill (juce::ColourGradient (colour.brighter (0.25f), { c.x, disc.getY() },
                                                 colour.darker (0.35f), { c.x, disc.getBottom() }, false));
        g.fillPath (circle);
        g.setColour (Colours::white.withAlpha (0.25f));
        g.drawEllipse (disc.reduced (1.5f), 1.0f);
        g.setColour (Colour (0xff141416));
        g.strokePath (symbol, juce::PathStrokeType (6.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    juce::Image warningIcon()
    {
        // A width of 326 gives 326 / 2 = 163, so the sign is at 163.5. The layer is then drawn at
        // 162 - 163 = -1, which puts the sign at 162.5.
        return iconLayer (326, [] (Graphics& g, Point<float> c) {
            juce::Path triangle;
            // The apex is 30 above the centre and the base 28 below it, with the base 68 pixels
            // wide.
            triangle.addTriangle (c.x, c.y - 30.0f, c.x + 34.0f, c.y + 28.0f, c.x - 34.0f, c.y + 28.0f);
            triangle = triangle.createPathWithRoundedCorners (6.0f);
            drawShadow (g, triangle, Colours::black.withAlpha (0.6f), 6, { 0, 2 });
            g.setGradientFill (juce::ColourGradient (colours::amber.brighter (0.2f), c.translated (0.0f, -30.0f),
                                                     colours::amber.darker (0.3f), c.translated (0.0f, 28.0f), false));
            g.fillPath (triangle);
            g.setColour (Colour (0xff141416));
            // The bar and dot of the exclamation mark are in the same dark colour as the round
            // signs' symbols.
            g.fillRoundedRectangle (c.x - 3.0f, c.y - 14.0f, 6.0f, 26.0f, 3.0f);
            g.fillEllipse (c.x - 3.5f, c.y + 16.0f, 7.0f, 7.0f);
        });
    }

    juce::Image successIcon()
    {
        // A width of 325 gives 162, so the sign is at 162.5. The layer is drawn at 162 - 162 = 0.
        return iconLayer (325, [] (Graphics& g, Point<float> c) {
            juce::Path tick;
            // The tick is an open path, so roundSign strokes it and does not fill it.
            tick.startNewSubPath (c.x - 13.0f, c.y + 1.0f);
            tick.lineTo (c.x - 4.0f, c.y + 11.0f);
            tick.lineTo (c.x + 14.0f, c.y - 10.0f);
            roundSign (g, c, Colour (0xff3fbf63), tick);
        });
    }

    juce::Image errorIcon()
    {
        return iconLayer (325, [] (Graphics& g, Point<float> c) {
            juce::Path cross;
            // Two separate sub-paths make the two strokes of the cross.
            cross.startNewSubPath (c.x - 11.0f, c.y - 11.0f);
            cross.lineTo (c.x + 11.0f, c.y + 11.0f);
            cross.startNewSubPath (c.x + 11.0f, c.y - 11.0f);
            cross.lineTo (c.x - 11.0f, c.y + 11.0f);
            roundSign (g, c, Colour (0xffe0452f), cross);
        });
    }

    // File browser: the browser component fills 12, 80 (300 x 275), the
    // buttons sit at y 357 and 407, the title layer's text in the header band.
    constexpr float browserHeaderHeight = 70.0f;
    // The title's centre line, 42, lies inside the 70-pixel header band.
    constexpr float titleCapCentreY = 42.0f;

    // The mark is centred at x 24 with one label starting at x 38, and a smaller label
    // right-aligned 16 pixels from the panel's right edge, all on the same centre line.
    void makerFooter (Graphics& g, float capCentreY)
    {
        drawLogoMark (g, Rectangle<float> (16.0f, 16.0f).withCentre ({ 24.0f, capCentreY }), colours::amber);
        drawLabel (g, "VANTIK", 38.0f, capCentreY, 13.0f, colours::print, Justification::left, 0.12f);
        drawLabel (g, "TORVANE XR7114", (float) panelWidth - 16.0f, capCentreY, 10.0f, colours::printDim,
                   Justification::right, 0.1f);
    }

    juce::Image fileBrowserBackground()
    {
        auto image = transparentImage (panelWidth, panelHeight);
        Graphics g (image);
        // The browser panel is opaque: the enclosure fill covers the whole panel, unlike the
        // dimmed panels.
        fillEnclosure (g, panelWidth, panelHeight);
        drawHeaderBand (g, (float) panelWidth, browserHeaderHeight);
        g.setColour (colours::amber);
        g.fillRect (0.0f, 0.0f, (float) panelWidth, 2.0f);

        // The recess lies 2 pixels outside the browser's 12, 80, 300 x 275 area, at 10, 78, 304 x
        // 279.
        drawRecess (g, Rectangle<float> (12.0f, 80.0f, 300.0f, 275.0f).expanded (2.0f), 4.0f, Colour (0xff121011));

        // The groove at y 464 separates the footer, whose labels centre at 482.
        groove (g, 464.0f, 12.0f, (float) panelWidth - 12.0f);
        makerFooter (g, 482.0f);
        return image;
    }

    juce::Image titleLayer (const juce::String& title, const std::function<void (Graphics&, Rectangle<float>)>& drawGlyph)
    {
        auto image = transparentImage (panelWidth, panelHeight);
        Graphics g (image);
        // The glyph box is 24 pixels, centred at 30, 42. The amber colour is set before drawGlyph,
        // so the glyph's main fill uses it.
        const auto glyph = Rectangle<float> (24.0f, 24.0f).withCentre ({ 30.0f, titleCapCentreY });
        g.setColour (colours::amber);
        drawGlyph (g, glyph);
        // The title starts at x 52, just right of the glyph box, which ends at 42.
        drawLabel (g, title, 52.0f, titleCapCentreY, 21.0f, colours::print, Justification::left, 0.06f);
        return image;
    }

    // Small pictograms beside the titles: a disk, an open folder, an arrow into a tray.
    void diskGlyph (Graphics& g, Rectangle<float> r)
    {
        juce::Path body;
        body.addRoundedRectangle (r.reduced (1.0f), 3.0f);
        g.fillPath (body);
        // The shutter and label cut-outs are drawn in the header band's colour, so they read as
        // holes against the header.
        g.setColour (colours::headerBar);
        g.fillRect (r.getX() + 6.0f, r.getY() + 1.0f, r.getWidth() - 12.0f, 7.0f);
        g.fillRoundedRectangle (r.getX() + 5.0f, r.getCentreY() + 1.0f, r.getWidth() - 10.0f, r.getHeight() * 0.38f, 1.5f);
    }

    void folderGlyph (Graphics& g, Rectangle<float> r)
    {
        juce::Path p;
        // The outline runs from the tab along the top left, down the right side and back along the
        // bottom.
        p.startNewSubPath (r.getX() + 1.0f, r.getY() + 4.0f);
        p.lineTo (r.getX() + 9.0f, r.getY() + 4.0f);
        p.lineTo (r.getX() + 12.0f, r.getY() + 7.0f);
        p.lineTo (r.getRight() - 2.0f, r.getY() + 7.0f);
        p.lineTo (r.getRight() - 2.0f, r.getBottom() - 3.0f);
        p.lineTo (r.getX() + 1.0f, r.getBottom() - 3.0f);
        p.closeSubPath();
        g.fillPath (p.createPathWithRoundedCorners (2.0f));
        g.setColour (colours::headerBar);
        g.drawLine (r.getX() + 1.0f, r.getY() + 11.0f, r.getRight() - 2.0f, r.getY() + 11.0f, 1.5f);
    }

    void importGlyph (Graphics& g, Rectangle<float> r)
    {
        juce::Path arrow;
        // The arrow runs from the glyph's top to 6 pixels above its bottom, leaving room for the
        // 3-pixel tray bar below it.
        arrow.addArrow ({ r.getCentreX(), r.getY(), r.getCentreX(), r.getBottom() - 6.0f }, 5.0f, 14.0f, 9.0f);
        g.fillPath (arrow);
        g.fillRect (r.getX() + 1.0f, r.getBottom() - 3.0f, r.getWidth() - 2.0f, 3.0f);
    }

    juce::Image aboutPanel()
    {
        // The card's centre x is 16 + 293 / 2 = 162.5, the panel's centre.
        const Rectangle<float> card (16.0f, 22.0f, 293.0f, 456.0f);
        auto image = dimmedPanelWithCard (card, 0.72f);
        Graphics g (image);
        const float cx = card.getCentreX();

        drawLabel (g, "TORVANE", cx, 70.0f, 44.0f, colours::print, Justification::horizontallyCentred, 0.02f);
        drawLabel (g, "XR7114", cx, 106.0f, 22.0f, colours::amber, Justification::horizontallyCentred, 0.2f);
        // The version number is drawn by the panel at 150, 133 (100 x 16),
        // bottom-left, so its caption ends just before it.
        drawLabel (g, "VERSION", 147.0f, 140.0f, 11.0f, colours::printDim, Justification::right, 0.12f);

        // The groove spans the card inset 20 pixels each side, from 36 to 289.
        groove (g, 168.0f, card.getX() + 20.0f, card.getRight() - 20.0f);

        drawLabel (g, "FIVE-PEDAL OVERDRIVE", cx, 196.0f, 13.0f, colours::print, Justification::horizontallyCentred, 0.12f);
        float y = 224.0f;
        // The pedal type names come from the shared layout list, one every 20 pixels from 224, so
        // the fifth is at 304.
        for (auto* name : layout::typeNameTexts)
        {
            drawLabel (g, name, cx, y, 13.0f, colours::printDim, Justification::horizontallyCentred, 0.04f);
            y += 20.0f;
        }

        // The mark is 52 pixels square, centred at 360, above the name at 408.
        drawLogoMark (g, Rectangle<float> (52.0f, 52.0f).withCentre ({ cx, 360.0f }), colours::amber);
        drawLabel (g, "VANTIK", cx, 408.0f, 26.0f, colours::print, Justification::horizontallyCentred, 0.3f);
        const auto centred = Justification::horizontallyCentred;
        drawLabel (g, "Copyright Vantik. All rights reserved.", cx, 432.0f, 10.0f, colours::printDim, centred);
        drawLabel (g, "Click anywhere to close", cx, 462.0f, 10.0f, colours::printDim.withAlpha (0.8f), centred, 0.05f);
        return image;
    }
}

//==============================================================================
void addPanelArtwork (ImageSet& images)
{
    // Each legend gets its own two-frame key image.
    images.push_back ({ "okButtonPng", buttonFace ("OK") });
    images.push_back ({ "cancelButtonPng", buttonFace ("CANCEL") });
    images.push_back ({ "saveButtonPng", buttonFace ("SAVE") });
    images.push_back ({ "importButtonPng", buttonFace ("IMPORT") });
    images.push_back ({ "newFolderButtonPng", buttonFace ("NEW FOLDER") });
    images.push_back ({ "downloadButtonPng", buttonFace ("DOWNLOAD") });
    images.push_back ({ "overwriteButtonPng", buttonFace ("OVERWRITE") });

    images.push_back ({ "alertWarningIconPng", warningIcon() });
    images.push_back ({ "alertSuccessIconPng", successIcon() });
    images.push_back ({ "alertErrorIconPng", errorIcon() });

    // Message panels dim the editor less (0.62) than the about panel (0.72).
    images.push_back ({ "panelBackgroundPng", dimmedPanelWithCard (messageCard, 0.62f) });
    images.push_back ({ "fileBrowserBackgroundPng", fileBrowserBackground() });
    // Each title layer pairs a title with its glyph function, drawn at the same place.
    images.push_back ({ "saveAsTitlePng", titleLayer ("SAVE PRESET AS", diskGlyph) });
    images.push_back ({ "loadTitlePng", titleLayer ("LOAD PRESET", folderGlyph) });
    images.push_back ({ "importTitlePng", titleLayer ("IMPORT PRESETS", importGlyph) });
    images.push_back ({ "aboutPanelPng", aboutPanel() });
}

} // namespace artwork
