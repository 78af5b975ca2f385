#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A vertical filmstrip: N frames of equal size stacked top to bottom, frame 0
// at the top. Every bitmap control of the toolkit draws one frame of one strip
// stretched over its bounds, through this class.
class Filmstrip
{
public:
    // Stores the strip. With a valid image the frames are the image's width by
    // its height / frameCount (integer division, so leftover rows at the bottom
    // never show). With an invalid image, or a frame count below 1, the strip
    // has no frames; the previous frame size is kept.
    void setImage (const juce::Image& newImage, int frameCount);

    // Draws frame `frame` scaled into `area`. Nothing is drawn without frames
    // or for a frame outside 0 ... N - 1.
    void drawFrame (juce::Graphics& g, int frame, juce::Rectangle<int> area) const;

    const juce::Image& getImage() const noexcept { return image; }
    int getNumFrames() const noexcept            { return numFrames; }
    int getFrameWidth() const noexcept           { return frameWidth; }
    int getFrameHeight() const noexcept          { return frameHeight; }

private:
    juce::Image image;
    int numFrames = 0;
    int frameWidth = 0;
    int frameHeight = 0;
};
