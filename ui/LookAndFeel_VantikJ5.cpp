/*
 * Restyles JUCE's own widgets on top of LookAndFeel_V3. The constructor writes a fixed table of
 * colour ids over the inherited scheme, and the draw methods read those colours back through
 * findColour, so a colour set on a component itself, or with inheritance on a parent, wins over
 * the table. drawToggleButton lays out a tick box and the text beside it and hands the box to
 * drawTickBox. drawFileBrowserRow changes only the name given to LookAndFeel_V3's row drawing. The
 * popup menu border and the level meter use one shared faint alpha, so they match the table's
 * outlines.
 */
#include "LookAndFeel_VantikJ5.h"

namespace
{
    using namespace juce;

    // Pairs a JUCE colour id with the ARGB value that setColour gets for it, alpha in the top
    // byte.
    struct ColourEntry
    {
        int id;
        uint32 argb;
    };

    // The colour scheme, written over LookAndFeel_V3's in this order.
    // 0x73ffffff is white at alpha 0x73 (about 45 percent); 0xe6232323 is the
    // panel grey at alpha 0xe6 (90 percent).
    const ColourEntry vantikJ5ColourScheme[] =
    {
        { ComboBox::backgroundColourId,                                 0xff121011 },
        { ComboBox::textColourId,                                       0xffffffff },
        { ComboBox::outlineColourId,                                    0x73ffffff },
        { ComboBox::buttonColourId,                                     0xffffffff },
        { ComboBox::arrowColourId,                                      0xffffffff },
        { ComboBox::focusedOutlineColourId,                             0x73ffffff },
        { PopupMenu::backgroundColourId,                                0xe6232323 },
        { PopupMenu::textColourId,                                      0xffffffff },
        { PopupMenu::highlightedBackgroundColourId,                     0xffffffff },
        { PopupMenu::highlightedTextColourId,                           0xff232323 },
        { DirectoryContentsDisplayComponent::highlightColourId,         0xffffffff },
        { DirectoryContentsDisplayComponent::highlightedTextColourId,   0xff232323 },
        { DirectoryContentsDisplayComponent::textColourId,              0xffffffff },
        { ListBox::backgroundColourId,                                  0xff121011 },
        { ListBox::textColourId,                                        0xffffffff },
        { ListBox::outlineColourId,                                     0x73ffffff },
        { TextEditor::backgroundColourId,                               0xff121011 },
        { TextEditor::textColourId,                                     0xffffffff },
        { TextEditor::highlightColourId,                                0xffffffff },
        { TextEditor::highlightedTextColourId,                          0xff232323 },
        { TextEditor::focusedOutlineColourId,                           0x73ffffff },
        { TextEditor::outlineColourId,                                  0x73ffffff },
        { FileBrowserComponent::currentPathBoxArrowColourId,            0xffffffff },
        { FileBrowserComponent::currentPathBoxBackgroundColourId,       0xff121011 },
        { FileBrowserComponent::currentPathBoxTextColourId,             0xffffffff },
        { FileBrowserComponent::filenameBoxBackgroundColourId,          0xff121011 },
        { FileBrowserComponent::filenameBoxTextColourId,                0xffffffff },
        { Label::textColourId,                                          0xffffffff },
        { Label::backgroundWhenEditingColourId,                         0xff121011 },
        { Label::textWhenEditingColourId,                               0xffffffff },
        { Label::outlineWhenEditingColourId,                            0x73ffffff },
        { CaretComponent::caretColourId,                                0xffffffff },
        { ScrollBar::thumbColourId,                                     0xff353535 },
        { ScrollBar::trackColourId,                                     0xff353535 },
        { TextButton::buttonColourId,                                   0xffaeaeae },
        { TextButton::buttonOnColourId,                                 0xffaeaeae },
        { TextButton::textColourOnId,                                   0xff121011 },
        { TextButton::textColourOffId,                                  0xff121011 },
        { AlertWindow::backgroundColourId,                              0xff232323 },
        { AlertWindow::textColourId,                                    0xffffffff },
        { AlertWindow::outlineColourId,                                 0x73ffffff },
        { TooltipWindow::backgroundColourId,                            0xff232323 },
        { TooltipWindow::textColourId,                                  0xffffffff },
        { TooltipWindow::outlineColourId,                               0x73ffffff },
        { BubbleComponent::backgroundColourId,                          0xff232323 },
        { BubbleComponent::outlineColourId,                             0x73ffffff },
        { ToggleButton::textColourId,                                   0x73ffffff },
        { ToggleButton::tickColourId,                                   0xffffffff },
        { ToggleButton::tickDisabledColourId,                           0x73ffffff },
    };

    // Used by drawPopupMenuBackground and drawLevelMeter. Their borders start from colours that
    // are opaque in the table, and this alpha makes them match the table's 0x73 outlines.
    constexpr uint8 faintAlpha = 0x73;
}

// Entries are applied in table order, so an id listed twice would keep its later value. Any id not
// in the table keeps LookAndFeel_V3's colour.
LookAndFeel_VantikJ5::LookAndFeel_VantikJ5()
{
    for (const auto& entry : vantikJ5ColourScheme)
        setColour (entry.id, juce::Colour (entry.argb));
}

LookAndFeel_VantikJ5::~LookAndFeel_VantikJ5() = default;

void LookAndFeel_VantikJ5::drawScrollbar (juce::Graphics& g, juce::ScrollBar& scrollbar,
                                          int x, int y, int width, int height,
                                          bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                                          bool isMouseOver, bool isMouseDown)
{
    // With no thumb, a size of 0 or less, nothing at all is painted, since no track is ever drawn;
    // the parent shows through the whole bar.
    if (thumbSize <= 0)
        return;

    // Searched with inheritance on, so a thumb colour set on the scroll bar or on any parent wins
    // over the table's 0xff353535.
    const auto thumbColour = scrollbar.findColour (juce::ScrollBar::thumbColourId, true);
    // Hover or press only nudges the colour: contrasting(0.05f) moves it slightly toward black or
    // white, whichever contrasts more with it.
    g.setColour (isMouseOver || isMouseDown ? thumbColour.contrasting (0.05f) : thumbColour);

    // Only the thumb's span along the bar's axis is filled; across the axis it takes the full
    // width or height it was given. For example, a vertical bar at x 0, 8 wide, with its thumb
    // starting at 40 and 100 long, fills the rectangle 0, 40, 8, 100.
    if (isScrollbarVertical)
        g.fillRect (x, thumbStartPosition, width, thumbSize);
    else
        g.fillRect (thumbStartPosition, y, thumbSize, height);
}

void LookAndFeel_VantikJ5::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                             bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // The text is 15 points, or three quarters of the button's height when that is smaller: a
    // 16-pixel button gives 12. The tick box is 10 percent wider than that, 13.2 pixels square in
    // this example.
    const float fontSize = juce::jmin (15.0f, (float) button.getHeight() * 0.75f);
    const float tickWidth = fontSize * 1.1f;

    // The box sits 4 pixels from the left and is centred vertically: (16 - 13.2) / 2 = 1.4 from
    // the top in the example. Of the flags passed on, drawTickBox uses only the tick state.
    drawTickBox (g, button, 4.0f, ((float) button.getHeight() - tickWidth) * 0.5f, tickWidth, tickWidth,
                 button.getToggleState(), button.isEnabled(),
                 shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    // The table sets this to the faint white, but a colour set on the button itself takes
    // precedence.
    g.setColour (button.findColour (juce::ToggleButton::textColourId));
    g.setFont (fontSize);

    if (! button.isEnabled())
        g.setOpacity (0.5f);

    // The text starts 10 pixels past the tick's rounded width and stops 2 short of the right edge;
    // in the example the left trim is 13 + 10 = 23. Text too long for that space is fitted into at
    // most 10 lines.
    g.drawFittedText (button.getButtonText(),
                      button.getLocalBounds().withTrimmedLeft (juce::roundToInt (tickWidth) + 10)
                                             .withTrimmedRight (2),
                      juce::Justification::centredLeft, 10);
}

// The last three flags are unnamed and unused, so only `ticked` changes what is drawn. The outline
// always takes the tick-disabled colour, 1 pixel thick with 4-pixel corners.
void LookAndFeel_VantikJ5::drawTickBox (juce::Graphics& g, juce::Component& component,
                                        float x, float y, float w, float h,
                                        bool ticked, bool, bool, bool)
{
    const juce::Rectangle<float> box (x, y, w, h);

    g.setColour (component.findColour (juce::ToggleButton::tickDisabledColourId));
    g.drawRoundedRectangle (box, 4.0f, 1.0f);

    if (ticked)
    {
        g.setColour (component.findColour (juce::ToggleButton::tickColourId));
        const auto tick = getTickShape (0.75f);
        // Passing false to getTransformToScaleToFit stretches the tick to fill the box, inset 4
        // pixels at each side and 5 at top and bottom, without keeping its proportions. A
        // 13.2-pixel box leaves a 5.2 by 3.2 area for it.
        g.fillPath (tick, tick.getTransformToScaleToFit (box.reduced (4.0f, 5.0f), false));
    }
}

// The entry at the row's index is the row's own when the file the row was
// given is the one JUCE builds from that entry's name (a tree of folders has
// other lists, and keeps the name it gives).
void LookAndFeel_VantikJ5::drawFileBrowserRow (juce::Graphics& g, int width, int height, const juce::File& file,
                                               const juce::String& filename, juce::Image* icon,
                                               const juce::String& fileSizeDescription,
                                               const juce::String& fileTimeDescription, bool isDirectory,
                                               bool isItemSelected, int itemIndex,
                                               juce::DirectoryContentsDisplayComponent& display)
{
    juce::DirectoryContentsList::FileInfo entry;
    const auto& list = display.directoryContentsList;
    // getFileInfo fails for an index outside the list, and the file comparison decides whether the
    // entry belongs to this row. If either check fails, the filename JUCE passed in is kept.
    const bool ownEntry = list.getFileInfo (itemIndex, entry) && list.getFile (itemIndex) == file;
    // Only the name differs from the base call; the icon, size, time and selection drawing are all
    // LookAndFeel_V3's.
    LookAndFeel_V3::drawFileBrowserRow (g, width, height, file, ownEntry ? entry.filename : filename, icon,
                                        fileSizeDescription, fileTimeDescription, isDirectory, isItemSelected,
                                        itemIndex, display);
}

juce::Button* LookAndFeel_VantikJ5::createFileBrowserGoUpButton()
{
    auto* goUpButton = new juce::DrawableButton ("up", juce::DrawableButton::ImageOnButtonBackground);

    juce::Path arrowPath;
    // The arrow is drawn in a 100-unit box from (50, 100) up to (50, 0): a 40-wide stem and a head
    // 100 wide and 50 long, pointing up.
    arrowPath.addArrow ({ 50.0f, 100.0f, 50.0f, 0.0f }, 40.0f, 100.0f, 50.0f);

    juce::DrawablePath arrowImage;
    // The colour is read from this look-and-feel when the button is made, so a later change to the
    // dark button-text colour does not reach an existing button.
    arrowImage.setFill (findColour (juce::TextButton::textColourOnId));
    arrowImage.setPath (arrowPath);

    goUpButton->setImages (&arrowImage);
    return goUpButton;
}

void LookAndFeel_VantikJ5::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // The fill is the table's 90-percent panel grey. The border is the menu's text colour at the
    // faint alpha, a 1-pixel rectangle along the inside edge.
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));

    g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha (faintAlpha));
    g.drawRect (0, 0, width, height);
}

void LookAndFeel_VantikJ5::drawLevelMeter (juce::Graphics& g, int width, int height, float level)
{
    // The dark field and faint white outline are written here as literal values, not looked up, so
    // setColour changes do not reach the meter.
    g.setColour (juce::Colour (0xff121011));
    g.fillRect (0, 0, width, height);
    g.setColour (juce::Colours::white.withAlpha (faintAlpha));
    g.drawRect (0, 0, width, height);

    constexpr int totalBlocks = 7;
    // With a level from 0 to 1, the lit count is rounded to whole blocks: 0.5 gives roundToInt
    // (3.5) = 4, and 0.06 gives 0. A level above 1 still lights no more than the seven blocks the
    // loop draws.
    const int litBlocks = juce::roundToInt ((float) totalBlocks * level);
    // The seven blocks share the width inside a 2-pixel margin on each side: a 74-pixel meter
    // gives 70 / 7 = 10 pixels a block.
    const float blockWidth = (float) (width - 4) / (float) totalBlocks;

    for (int i = 0; i < totalBlocks; ++i)
    {
        // Unlit blocks are half-transparent white. Lit blocks are white, except the seventh, which
        // is red and lights only when the count rounds to 7, from a level of about 0.93 (7 × 0.93
        // = 6.51).
        if (i >= litBlocks)
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x80));
        else
            g.setColour (i < totalBlocks - 1 ? juce::Colours::white : juce::Colour (0xffff0000));

        // Each block is inset by 3 percent of its width and takes 94 percent of it, leaving a
        // 6-percent gap between neighbours. With 10-pixel blocks, block 2 spans x 22.3 to 31.7,
        // and every block takes the full height less 2 pixels at top and bottom.
        g.fillRect (juce::Rectangle<float> (2.0f + (float) i * blockWidth + 0.03f * blockWidth, 2.0f,
                                            0.94f * blockWidth, (float) (height - 4)));
    }
}
