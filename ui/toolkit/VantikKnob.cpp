/*
 * A filmstrip knob over juce::Slider, fixed to the range 0 to 1 in steps of 0.00001, with no text
 * box and vertical drag.
 */
#include "VantikKnob.h"

VantikKnob::VantikKnob (const juce::String& componentName)
    : juce::Slider (componentName)
{
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    setRange (0.0, 1.0, 0.00001);
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
}

void VantikKnob::setImage (const juce::Image& image, int frameCount)
{
    filmstrip.setImage (image, frameCount);
    repaint();
}

int VantikKnob::getCurrentFrame() const
{
    const double minimum = getMinimum();
    // For example, with range 0 to 1, value 0.5 and 11 frames, 0.5 times 10 gives frame 5.
    const double proportion = (getValue() - minimum) / (getMaximum() - minimum);
    return juce::roundToInt (proportion * (double) (filmstrip.getNumFrames() - 1));
}

void VantikKnob::paint (juce::Graphics& g)
{
    // Without a strip nothing is drawn, but the slider still turns.
    if (filmstrip.getNumFrames() > 0)
        filmstrip.drawFrame (g, getCurrentFrame(), getLocalBounds());
}
