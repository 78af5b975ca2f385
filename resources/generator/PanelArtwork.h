// The toolkit's panel artwork: button faces, alert icons, panel backgrounds,
// file-browser titles and the about panel.

#pragma once

#include "ArtworkDrawing.h"

namespace artwork
{

// Appends the 16 toolkit images (all with an alpha channel).
void addPanelArtwork (ImageSet& images);

} // namespace artwork
