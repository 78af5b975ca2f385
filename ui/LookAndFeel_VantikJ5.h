#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The plug-in's dark look for everything JUCE draws itself: popup menus, the
// file browser's list, path box and name box, labels, text boxes, tooltips,
// toggle buttons and scroll bars. The bitmap controls draw themselves and do
// not consult it. Everything not overridden here is LookAndFeel_V3's.
class LookAndFeel_VantikJ5 : public juce::LookAndFeel_V3
{
public:
    LookAndFeel_VantikJ5();
    ~LookAndFeel_VantikJ5() override;

    // A flat thumb only: no track, background or border.
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                        bool isMouseOver, bool isMouseDown) override;

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h,
                      bool ticked, bool isEnabled,
                      bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    // The file browser owns the button returned.
    juce::Button* createFileBrowserGoUpButton() override;

    // A row of the file browser's list shows its entry's own name. (JUCE
    // names the row after a file built from that name by getChildFile, which
    // takes "~root" for the home folder of the account root.)
    void drawFileBrowserRow (juce::Graphics&, int width, int height, const juce::File& file, const juce::String& filename,
                             juce::Image* icon, const juce::String& fileSizeDescription,
                             const juce::String& fileTimeDescription, bool isDirectory, bool isItemSelected,
                             int itemIndex, juce::DirectoryContentsDisplayComponent&) override;

    // JUCE's popup menus call drawPopupMenuBackgroundWithOptions, which
    // LookAndFeel_V2 forwards to this.
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;

    void drawLevelMeter (juce::Graphics&, int width, int height, float level) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeel_VantikJ5)
};
