#pragma once

#include "Filmstrip.h"

// A passive display that shows a value as one frame of a filmstrip (the input
// meter, the clip light). It repaints only when the frame changes, so a display
// fed the same level every timer tick costs nothing.
class VantikImage : public juce::Component
{
public:
    explicit VantikImage (const juce::String& componentName);

    // frameCount must be at least 1. The current frame is kept.
    void setImage (const juce::Image& image, int frameCount);

    // Selects frame roundToInt ((N - 1) * value), halves to the even frame, with
    // no clamping: a value that selects a frame outside the strip shows nothing.
    void setValue (float value);

    int getCurrentFrame() const noexcept { return currentFrame; }

    void paint (juce::Graphics& g) override;

private:
    Filmstrip image;
    int currentFrame = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantikImage)
};
