#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vantik
{
    // An image embedded in the binary, decoded the first time it is asked for
    // and shared after that through JUCE's image cache: every caller gets the
    // same pixels, kept while anything holds them and for a few seconds after.
    // An image got here is only drawn, never drawn into. Data that does not
    // decode gives an invalid image. Message thread.
    inline juce::Image embeddedImage (const void* data, int size)
    {
        return juce::ImageCache::getFromMemory (data, size);
    }
}
