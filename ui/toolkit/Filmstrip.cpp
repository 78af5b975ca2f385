/*
 * Splits a vertical strip image into equal frames and draws any one of them scaled into a
 * rectangle.
 */
#include "Filmstrip.h"

void Filmstrip::setImage (const juce::Image& newImage, int frameCount)
{
    jassert (frameCount >= 1);
    image = newImage;

    if (image.isValid() && frameCount >= 1)
    {
        numFrames = frameCount;
        frameWidth = image.getWidth();
        // A 100-pixel-high image with 3 frames gives frames 33 high, so the bottom row never
        // shows.
        frameHeight = image.getHeight() / frameCount;
    }
    else
    {
        numFrames = 0;
    }
}

void Filmstrip::drawFrame (juce::Graphics& g, int frame, juce::Rectangle<int> area) const
{
    if (frame < 0 || frame >= numFrames || frameHeight <= 0 || area.isEmpty())
        return;

    g.drawImage (image, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                 0, frame * frameHeight, frameWidth, frameHeight);
}
