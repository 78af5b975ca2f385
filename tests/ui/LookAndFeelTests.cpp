// The plug-in's look-and-feel: its colour table, and popup menus, scroll bars,
// the file list, toggle buttons and the level meter drawn with it.

#include "LookAndFeel_VantikJ5.h"
#include "UiTestSupport.h"

#include <memory>

using uitest::snapshot;

namespace
{
    juce::Colour pixel (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y); }

    // The colour a fill of `colour` leaves over `beneath`.
    juce::Colour over (juce::Colour beneath, juce::Colour colour) { return beneath.overlaidWith (colour); }

    bool near (juce::Colour a, juce::Colour b, int tolerance = 2)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance
            && std::abs (a.getGreen() - b.getGreen()) <= tolerance
            && std::abs (a.getBlue() - b.getBlue()) <= tolerance
            && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
    }

    const juce::Colour panelGrey (0xff232323);
    const juce::Colour thumbGrey (0xff353535);
}

TEST (LookAndFeelVantikJ5, ColourTable)
{
    // Colour ids as numbers, so an id that moved in JUCE would show here.
    const struct { int id; juce::uint32 argb; } table[] = {
        { 0x1000b00, 0xff121011 }, { 0x1000a00, 0xffffffff }, { 0x1000c00, 0x73ffffff }, { 0x1000d00, 0xffffffff },
        { 0x1000e00, 0xffffffff }, { 0x1000f00, 0x73ffffff }, { 0x1000700, 0xe6232323 }, { 0x1000600, 0xffffffff },
        { 0x1000900, 0xffffffff }, { 0x1000800, 0xff232323 }, { 0x1000540, 0xffffffff }, { 0x1000542, 0xff232323 },
        { 0x1000541, 0xffffffff }, { 0x1002800, 0xff121011 }, { 0x1002820, 0xffffffff }, { 0x1002810, 0x73ffffff },
        { 0x1000200, 0xff121011 }, { 0x1000201, 0xffffffff }, { 0x1000202, 0xffffffff }, { 0x1000203, 0xff232323 },
        { 0x1000206, 0x73ffffff }, { 0x1000205, 0x73ffffff }, { 0x1000642, 0xffffffff }, { 0x1000640, 0xff121011 },
        { 0x1000641, 0xffffffff }, { 0x1000643, 0xff121011 }, { 0x1000644, 0xffffffff }, { 0x1000281, 0xffffffff },
        { 0x1000283, 0xff121011 }, { 0x1000284, 0xffffffff }, { 0x1000285, 0x73ffffff }, { 0x1000204, 0xffffffff },
        { 0x1000400, 0xff353535 }, { 0x1000401, 0xff353535 }, { 0x1000100, 0xffaeaeae }, { 0x1000101, 0xffaeaeae },
        { 0x1000103, 0xff121011 }, { 0x1000102, 0xff121011 }, { 0x1001800, 0xff232323 }, { 0x1001810, 0xffffffff },
        { 0x1001820, 0x73ffffff }, { 0x1001b00, 0xff232323 }, { 0x1001c00, 0xffffffff }, { 0x1001c10, 0x73ffffff },
        { 0x1000af0, 0xff232323 }, { 0x1000af1, 0x73ffffff }, { 0x1006501, 0x73ffffff }, { 0x1006502, 0xffffffff },
        { 0x1006503, 0x73ffffff },
    };
    static_assert (std::size (table) == 49);

    LookAndFeel_VantikJ5 lf;
    for (const auto& entry : table)
    {
        EXPECT_TRUE (lf.isColourSpecified (entry.id)) << std::hex << entry.id;
        EXPECT_EQ (lf.findColour (entry.id).getARGB(), entry.argb) << "colour id 0x" << std::hex << entry.id;
    }

    // Everything else stays LookAndFeel_V3's.
    juce::LookAndFeel_V3 v3;
    EXPECT_EQ (lf.findColour (juce::ScrollBar::backgroundColourId), v3.findColour (juce::ScrollBar::backgroundColourId));
    EXPECT_EQ (lf.findColour (juce::Slider::thumbColourId), v3.findColour (juce::Slider::thumbColourId));
}

//==============================================================================
TEST (LookAndFeelVantikJ5, PopupMenuBackgroundAndItems)
{
    // A menu drawn the way JUCE's popup menu draws it: the background, then each
    // item in its row; the second item is highlighted.
    LookAndFeel_VantikJ5 lf;
    const int width = 160, rowHeight = 24, height = 3 * rowHeight + 8;
    juce::Image image (juce::Image::ARGB, width, height, true);
    {
        juce::Graphics g (image);
        const juce::PopupMenu::Options options;
        lf.drawPopupMenuBackgroundWithOptions (g, width, height, options);

        const char* items[] = { "Default", "Clean Boost", "Heavy" };
        for (int i = 0; i < 3; ++i)
            lf.drawPopupMenuItem (g, { 4, 4 + i * rowHeight, width - 8, rowHeight }, false, true, i == 1, false,
                                  false, items[i], {}, nullptr, nullptr);
    }
    uitest::writeSnapshot (image, "popup-menu-drawn.png");

    // 90 percent opaque panel grey inside; a faint white 1-pixel border.
    EXPECT_TRUE (near (pixel (image, 2, height / 2), juce::Colour (0xe6232323)));
    EXPECT_TRUE (near (pixel (image, width - 3, 2), juce::Colour (0xe6232323)));
    const auto border = over (juce::Colour (0xe6232323), juce::Colour (0x73ffffff));
    for (auto p : { juce::Point<int> (0, 0), { width - 1, height / 2 }, { width / 2, height - 1 }, { 0, height - 1 } })
        EXPECT_TRUE (near (pixel (image, p.x, p.y), border)) << p.toString() << " " << pixel (image, p.x, p.y).toString();
    EXPECT_GT (border.getBrightness(), 0.4f);

    // Item rows: white text on the grey; the highlighted row white with grey text.
    int whiteTextPixels = 0, greyTextPixels = 0;
    for (int x = 5; x < width - 5; ++x)
    {
        for (int y = 6; y < 4 + rowHeight - 2; ++y)
            whiteTextPixels += pixel (image, x, y).getBrightness() > 0.9f ? 1 : 0;
        for (int y = 4 + rowHeight + 2; y < 4 + 2 * rowHeight - 2; ++y)
            greyTextPixels += near (pixel (image, x, y), panelGrey, 8) ? 1 : 0;
    }
    EXPECT_GT (whiteTextPixels, 20);
    EXPECT_GT (greyTextPixels, 20);
    EXPECT_EQ (pixel (image, width - 8, 4 + rowHeight + rowHeight / 2), juce::Colours::white);
    EXPECT_TRUE (near (pixel (image, width - 8, 4 + rowHeight / 2), juce::Colour (0xe6232323)));
}

TEST (LookAndFeelVantikJ5, LivePopupMenu)
{
    // JUCE's own popup menu, placed inside a component, drawn through the
    // default look-and-feel as the editor installs it. Positioning the menu
    // needs the screen's size, so this runs under the (virtual) X display.
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "no display: run under xvfb-run";

    LookAndFeel_VantikJ5 lf;
    uitest::ScopedDefaultLookAndFeel installed (lf);

    juce::Component editor;
    editor.setBounds (0, 0, 325, 500);
    editor.setOpaque (true);

    juce::PopupMenu menu;
    menu.addItem (1, "Save Preset...");
    menu.addItem (2, "Load Preset...");
    menu.addSeparator();
    menu.addItem (3, "User Manual");
    menu.addItem (4, "About", true, true);
    menu.showMenuAsync (juce::PopupMenu::Options().withParentComponent (&editor)
                                                  .withTargetScreenArea ({ 6, 29, 58, 1 }));
    ASSERT_EQ (editor.getNumChildComponents(), 1);
    auto* window = editor.getChildComponent (0);
    window->keyPressed (juce::KeyPress (juce::KeyPress::downKey));   // highlight the first item

    auto image = snapshot (editor);
    uitest::writeSnapshot (image, "popup-menu.png");

    const auto area = window->getBounds();
    const bool menuIsOpaque = window->isOpaque();
    const auto inside = image.getClippedImage (area);
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (uitest::pumpUntil ([&editor] { return editor.getNumChildComponents() == 0; }));

    // The editor behind is opaque black here. Where the system cannot show
    // translucent windows, JUCE makes the menu opaque and paints it white first.
    // Over that: the 90 percent grey and a faint white border (JUCE draws its
    // frame for menus inside a component over the border, so that is only
    // checked to be lighter than the inside here), the first item white.
    const auto beneath = menuIsOpaque ? juce::Colours::white : juce::Colours::black;
    const auto background = over (beneath, juce::Colour (0xe6232323));
    const int middle = inside.getHeight() / 2;
    EXPECT_TRUE (near (pixel (inside, 2, inside.getHeight() - 3), background)) << pixel (inside, 2, inside.getHeight() - 3).toString();
    EXPECT_GT (pixel (inside, 0, middle).getBrightness(), background.getBrightness() + 0.1f);
    EXPECT_GT (pixel (inside, inside.getWidth() / 2, 0).getBrightness(), background.getBrightness() + 0.1f);

    int whiteRows = 0;
    for (int y = 0; y < inside.getHeight(); ++y)
        whiteRows += pixel (inside, inside.getWidth() - 6, y) == juce::Colours::white ? 1 : 0;
    EXPECT_GT (whiteRows, 10);   // the highlighted first row
}

//==============================================================================
TEST (LookAndFeelVantikJ5, ScrollBarIsAFlatThumbWithoutTrack)
{
    LookAndFeel_VantikJ5 lf;

    juce::ScrollBar bar (true);
    bar.setLookAndFeel (&lf);
    bar.setBounds (0, 0, 12, 200);
    bar.setRangeLimits (0.0, 100.0);
    bar.setCurrentRange (50.0, 25.0);

    const auto image = snapshot (bar);
    bar.setLookAndFeel (nullptr);
    uitest::writeSnapshot (image, "scrollbar.png");

    // The thumb is a plain rectangle across the full width, corners included;
    // above and below it nothing is drawn.
    int thumbTop = -1, thumbBottom = -1;
    for (int y = 0; y < image.getHeight(); ++y)
    {
        if (pixel (image, 6, y) == thumbGrey)
        {
            if (thumbTop < 0) thumbTop = y;
            thumbBottom = y;
            EXPECT_EQ (pixel (image, 0, y), thumbGrey) << y;
            EXPECT_EQ (pixel (image, 11, y), thumbGrey) << y;
        }
        else
        {
            for (int x = 0; x < 12; ++x)
                EXPECT_EQ (pixel (image, x, y).getAlpha(), 0) << x << ", " << y;
        }
    }
    EXPECT_NEAR (thumbTop, 100, 2);
    EXPECT_NEAR (thumbBottom - thumbTop + 1, 50, 2);
}

TEST (LookAndFeelVantikJ5, ScrollBarThumbUnderTheMouseAndFromParents)
{
    LookAndFeel_VantikJ5 lf;
    juce::Component parent;
    parent.setLookAndFeel (&lf);
    juce::ScrollBar bar (false);
    parent.addAndMakeVisible (bar);

    const auto drawn = [&] (bool mouseOver, bool mouseDown)
    {
        juce::Image image (juce::Image::ARGB, 100, 10, true);
        juce::Graphics g (image);
        lf.drawScrollbar (g, bar, 0, 0, 100, 10, false, 30, 40, mouseOver, mouseDown);
        EXPECT_EQ (pixel (image, 29, 5).getAlpha(), 0);
        EXPECT_EQ (pixel (image, 70, 5).getAlpha(), 0);
        EXPECT_EQ (pixel (image, 30, 0), pixel (image, 69, 9));
        return pixel (image, 50, 5);
    };

    EXPECT_EQ (drawn (false, false), thumbGrey);
    const auto lit = thumbGrey.contrasting (0.05f);
    EXPECT_EQ (drawn (true, false), lit);
    EXPECT_EQ (drawn (false, true), lit);
    EXPECT_GT (lit.getBrightness(), thumbGrey.getBrightness());
    EXPECT_LT (lit.getBrightness(), thumbGrey.getBrightness() + 0.05f);

    // A thumb colour set on a parent reaches the scroll bar.
    parent.setColour (juce::ScrollBar::thumbColourId, juce::Colours::red);
    EXPECT_EQ (drawn (false, false), juce::Colours::red);

    // No thumb, nothing drawn.
    juce::Image empty (juce::Image::ARGB, 100, 10, true);
    {
        juce::Graphics g (empty);
        lf.drawScrollbar (g, bar, 0, 0, 100, 10, false, 30, 0, true, false);
    }
    for (int x = 0; x < 100; ++x)
        EXPECT_EQ (pixel (empty, x, 5).getAlpha(), 0);

    parent.setLookAndFeel (nullptr);
}

TEST (LookAndFeelVantikJ5, FileBrowserListAndScrollBar)
{
    // The save browser's file list with more presets than fit: dark rows, white
    // names, the selected row white, and a flat thumb on no track.
    LookAndFeel_VantikJ5 lf;
    uitest::ScopedDefaultLookAndFeel installed (lf);

    // Under the test's own temporary home, so parallel runs never share it.
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Presets");
    folder.deleteRecursively();
    folder.getChildFile ("Factory").createDirectory();
    folder.getChildFile ("My Sounds").createDirectory();
    const char* names[] = { "Blues Crunch", "Boutique Edge", "Mad Lead", "Modern Rhythm", "Pro Solo",
                            "Clean Boost", "Dry Drive", "Fat Tone", "Glassy", "Heavy Wall", "Jangle",
                            "Low Gain", "Mid Push", "Octave Fuzz", "Quiet Room", "Stack" };
    for (auto* name : names)
        folder.getChildFile (juce::String (name) + ".txrp").replaceWithText ("<preset/>");
    const int numRows = 2 + (int) std::size (names);

    juce::WildcardFileFilter filter ("*.txrp", "*", "Presets");
    juce::FileBrowserComponent browser (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                                        folder, &filter, nullptr);
    browser.setBounds (0, 0, 293, 300);

    auto* list = dynamic_cast<juce::ListBox*> (browser.getDisplayComponent());
    ASSERT_NE (list, nullptr);
    ASSERT_TRUE (uitest::pumpUntil ([list, numRows] {
        return list->getViewport()->getViewedComponent()->getHeight() == numRows * list->getRowHeight();
    }));
    list->selectRow (3);

    const auto image = snapshot (browser);
    uitest::writeSnapshot (image, "file-browser.png");

    auto& bar = list->getVerticalScrollBar();
    ASSERT_TRUE (bar.isVisible());
    const auto barImage = snapshot (bar);
    const int x = barImage.getWidth() / 2;
    EXPECT_EQ (pixel (barImage, x, 4), thumbGrey);
    int trackPixels = 0;
    for (int y = barImage.getHeight() - 20; y < barImage.getHeight(); ++y)
        trackPixels += pixel (barImage, x, y).getAlpha() != 0 ? 1 : 0;
    EXPECT_EQ (trackPixels, 0);

    // The list's background and the selected row.
    const auto listArea = list->getBoundsInParent();   // the list sits directly in the browser
    ASSERT_EQ (list->getParentComponent(), &browser);
    const auto rowCentre = [&] (int row) { return listArea.getY() + row * list->getRowHeight() + list->getRowHeight() / 2; };
    EXPECT_EQ (pixel (image, listArea.getX() + listArea.getWidth() - 30, rowCentre (1)), juce::Colour (0xff121011));
    EXPECT_EQ (pixel (image, listArea.getX() + listArea.getWidth() - 30, rowCentre (3)), juce::Colours::white);

    folder.deleteRecursively();
}

//==============================================================================
TEST (LookAndFeelVantikJ5, GoUpButton)
{
    LookAndFeel_VantikJ5 lf;
    std::unique_ptr<juce::Button> button (lf.createFileBrowserGoUpButton());

    auto* drawable = dynamic_cast<juce::DrawableButton*> (button.get());
    ASSERT_NE (drawable, nullptr);
    EXPECT_EQ (drawable->getName(), "up");
    EXPECT_EQ (drawable->getStyle(), juce::DrawableButton::ImageOnButtonBackground);

    auto* arrow = dynamic_cast<juce::DrawablePath*> (drawable->getNormalImage());
    ASSERT_NE (arrow, nullptr);
    EXPECT_EQ (arrow->getFill().colour, juce::Colour (0xff121011));
    const auto bounds = arrow->getPath().getBounds();
    EXPECT_FLOAT_EQ (bounds.getY(), 0.0f);
    EXPECT_FLOAT_EQ (bounds.getBottom(), 100.0f);
    EXPECT_FLOAT_EQ (bounds.getWidth(), 100.0f);   // the arrowhead's width
}

TEST (LookAndFeelVantikJ5, ToggleButtons)
{
    LookAndFeel_VantikJ5 lf;
    juce::Component panel;
    panel.setBounds (0, 0, 200, 60);
    panel.setOpaque (true);
    panel.setLookAndFeel (&lf);

    juce::ToggleButton off ("Off"), on ("On"), disabled ("Disabled");
    juce::ToggleButton* buttons[] = { &off, &on, &disabled };
    for (int i = 0; i < 3; ++i)
    {
        panel.addAndMakeVisible (*buttons[i]);
        buttons[i]->setBounds (0, i * 20, 200, 20);
    }
    on.setToggleState (true, juce::dontSendNotification);
    disabled.setToggleState (true, juce::dontSendNotification);
    disabled.setEnabled (false);

    const auto image = snapshot (panel);
    panel.setLookAndFeel (nullptr);
    uitest::writeSnapshot (image, "toggle-buttons.png");

    // Font 15, tick box 16.5 square at x 4: the outline's left edge is faint
    // white over the black panel; inside, a white tick only when ticked.
    const int boxCentreY = 10, boxCentreX = 12;
    EXPECT_GT (pixel (image, 4, boxCentreY).getBrightness(), 0.1f);
    EXPECT_LT (pixel (image, 4, boxCentreY).getBrightness(), 0.6f);

    const auto brightest = [&] (int top)
    {
        float b = 0.0f;
        for (int y = top + 6; y < top + 14; ++y)
            for (int x = boxCentreX - 4; x <= boxCentreX + 4; ++x)
                b = std::max (b, pixel (image, x, y).getBrightness());
        return b;
    };
    EXPECT_LT (brightest (0), 0.05f);
    EXPECT_GT (brightest (20), 0.95f);
    EXPECT_GT (brightest (40), 0.95f);   // ticked and disabled: the same white tick

    // Between the box (ending at 20.5) and the text, which starts at
    // roundToInt (16.5) + 10 = 26, nothing is drawn.
    for (int y = 0; y < 60; ++y)
        for (int x = 22; x < 26; ++x)
            EXPECT_EQ (pixel (image, x, y), juce::Colours::black) << x << ", " << y;
}

TEST (LookAndFeelVantikJ5, LevelMeter)
{
    LookAndFeel_VantikJ5 lf;
    const auto drawn = [&lf] (float level)
    {
        juce::Image image (juce::Image::ARGB, 74, 20, true);
        juce::Graphics g (image);
        lf.drawLevelMeter (g, 74, 20, level);
        return image;
    };

    // 74 wide: blocks of 10, block i from 2 + 10 i + 0.3 for 9.4 pixels.
    const auto blockCentre = [] (int i) { return 2 + 10 * i + 5; };

    const auto full = drawn (1.0f);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (pixel (full, blockCentre (i), 10), juce::Colours::white) << i;
    EXPECT_EQ (pixel (full, blockCentre (6), 10), juce::Colour (0xffff0000));
    EXPECT_EQ (pixel (full, 1, 10), juce::Colour (0xff121011));
    EXPECT_TRUE (near (pixel (full, 0, 10), over (juce::Colour (0xff121011), juce::Colour (0x73ffffff))));

    // 0.5 x 7 = 3.5 lights four blocks (roundToInt on a float, half to even).
    const auto half = drawn (0.5f);
    const auto unlit = over (juce::Colour (0xff121011), juce::Colours::white.withAlpha ((juce::uint8) 0x80));
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE (near (pixel (half, blockCentre (i), 10), i < 4 ? juce::Colours::white : unlit)) << i;

    uitest::writeSnapshot (half, "level-meter.png");
}
