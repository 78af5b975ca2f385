// Artwork generator: draws every image of the editor and of the toolkit's
// panels and writes them as PNG files, which the build embeds into the
// torvane_artwork library (BinaryData::backgroundPng and so on).
//
// Usage: torvane_artwork_generator <output directory> [<font file>]
//   writes one file per image, named as the embedded symbol (backgroundPng,
//   okButtonPng, ...: no extension, so juce_add_binary_data derives exactly
//   that name). The font defaults to the DejaVu file the build was configured
//   with.
//
// Method
//
// Every pixel is drawn here with JUCE's software renderer (juce::Graphics on a
// juce::Image) and written with juce::PNGImageFormat: 8-bit, not interlaced,
// colour type 2 (RGB) for the editor's control filmstrips, colour type 6
// (RGBA) for the background and every toolkit image.
//
// 1. The background is drawn first, as one 325 x 500 panel: enclosure, the
//    preset display, recesses and shadows under the controls, and every
//    printed label. EditorLayout.h holds the bounds of the editor's controls
//    and click areas, so the labels sit beside the controls and the five
//    pedal-type names lie under their click areas.
// 2. Each control filmstrip is an opaque stack of frames. Every frame starts
//    as a copy of the background under the control's bounds (scaled to the
//    frame size where the editor stretches the frame, as for the meter), and
//    the control's moving part is drawn over it: knob scales and bodies at
//    101 angles over 300 degrees, the selector pointing at each type name,
//    key faces up and pressed, LEDs off and lit. So a strip continues the
//    panel beneath it exactly and never shows as a pasted rectangle.
// 3. Toolkit images are drawn on transparent layers: the dimmed overlay with
//    a message card, the file browser's panel, button faces in two frames, and
//    the icon and title layers, which hold only their sign or title at the
//    place their panels leave for it.
//
// All text uses one TrueType file (Debian's fonts-dejavu-core) loaded by path
// with juce::Typeface::createSystemTypefaceFor, never a font the machine
// happens to have. There is no randomness, clock or thread in the drawing, and
// the PNG writer stores no time stamp, so every run gives the same bytes.

#include "ArtworkDrawing.h"
#include "EditorArtwork.h"
#include "PanelArtwork.h"

#include <juce_events/juce_events.h>

#include <iostream>

#ifndef TORVANE_ARTWORK_FONT
 #define TORVANE_ARTWORK_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf"
#endif

namespace
{
    bool writePng (const juce::Image& image, const juce::File& file)
    {
        juce::MemoryOutputStream png;
        if (! juce::PNGImageFormat().writeImageToStream (image, png))
            return false;
        return file.replaceWithData (png.getData(), png.getDataSize());
    }

    int run (const juce::File& outputDir, const juce::File& fontFile)
    {
        if (! artwork::loadTypeface (fontFile))
        {
            std::cerr << "cannot load the font " << fontFile.getFullPathName() << "\n";
            return 1;
        }

        artwork::ImageSet images;
        artwork::addEditorArtwork (images);
        artwork::addPanelArtwork (images);

        int result = 0;
        if (! outputDir.createDirectory())
            result = 1;
        for (const auto& [name, image] : images)
        {
            if (result == 0 && ! writePng (image, outputDir.getChildFile (name)))
            {
                std::cerr << "cannot write " << outputDir.getChildFile (name).getFullPathName() << "\n";
                result = 1;
            }
        }
        images.clear();
        artwork::releaseTypeface();
        return result;
    }
}

int main (int argc, char** argv)
{
    if (argc < 2 || argc > 3)
    {
        std::cerr << "usage: torvane_artwork_generator <output directory> [<font file>]\n";
        return 2;
    }
    const juce::ScopedJuceInitialiser_GUI juce;
    const juce::File outputDir (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const juce::File fontFile (argc == 3 ? juce::String (argv[2]) : juce::String (TORVANE_ARTWORK_FONT));
    return run (outputDir, fontFile);
}
