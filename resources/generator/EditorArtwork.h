// The editor's background and control filmstrips.

#pragma once

#include "ArtworkDrawing.h"

namespace artwork
{

// The 325 x 500 background with every printed label (RGBA, opaque).
juce::Image drawEditorBackground();

// Appends the background and the 19 control strips of the editor.
void addEditorArtwork (ImageSet& images);

} // namespace artwork
