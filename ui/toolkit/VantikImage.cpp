/*
 * Shows one filmstrip frame chosen from a value, repainting only when the frame changes.
 */
#include "VantikImage.h"

VantikImage::VantikImage (const juce::String& componentName)
    : juce::Component (componentName)
{
}

void VantikImage::setImage (const juce::Image& newImage, int frameCount)
{
    image.setImage (newImage, frameCount);
    repaint();
}

void VantikImage::setValue (float value)
{
    // With 5 frames, 0.5 gives 2.0, so frame 2. A value of 0.625 gives 2.5, which rounds to 2.
    const int frame = juce::roundToInt ((double) (image.getNumFrames() - 1) * (double) value);

    if (frame == currentFrame)
        return;

    currentFrame = frame;
    repaint();
}

void VantikImage::paint (juce::Graphics& g)
{
    image.drawFrame (g, currentFrame, getLocalBounds());
}
