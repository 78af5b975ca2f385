#pragma once

#include "Filmstrip.h"

// A rotary knob drawn as one frame of a filmstrip: frame 0 at the range's
// minimum, the last frame at its maximum. Dragging, the mouse wheel, values and
// callbacks are juce::Slider's. Without a strip it draws nothing but still
// turns, so it can serve as an invisible hot spot.
class VantikKnob : public juce::Slider
{
public:
    explicit VantikKnob (const juce::String& componentName);

    // frameCount must be at least 1.
    void setImage (const juce::Image& image, int frameCount);

    // The frame shown for the current value when a strip is set: the value's
    // position in the range times (N - 1), rounded to the nearest frame with
    // halves to the even one.
    int getCurrentFrame() const;

    void paint (juce::Graphics& g) override;

private:
    Filmstrip filmstrip;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantikKnob)
};
