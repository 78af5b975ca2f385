#pragma once

#include "DspConfig.h"

TORVANE_DSP_BEGIN

// Potentiometer tapers: a knob value 0..1 becomes the fraction of the
// potentiometer's full resistance. All arithmetic is single precision.

// Logarithmic ("A") taper: 10 percent of the resistance at mid travel.
float audioTaper (float x);

// Mirror image of audioTaper: 90 percent at mid travel.
float reverseAudioTaper (float x);

// S-shaped taper interpolated linearly between 11 measured points.
// Inputs outside 0..1 are clamped (and a NaN reads as 0) so the table is
// never read outside its bounds.
float potTaperTable (float x);

TORVANE_DSP_END
