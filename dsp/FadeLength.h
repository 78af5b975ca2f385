#pragma once

#include "DspConfig.h"

TORVANE_DSP_BEGIN

// Length in samples of the model crossfades, the on/off fades and every
// coefficient or gain ramp: about 23 to 46 ms whatever the rate. The tests are
// strict (exactly 34050 Hz already gets 2048), and a rate that is not a number
// fails every comparison and gets the longest ramp.
inline int fadeLengthForSampleRate (double sampleRate)
{
    if (sampleRate < 34050.0)
        return 1024;
    if (sampleRate < 68000.0)
        return 2048;
    if (sampleRate < 136000.0)
        return 4096;
    return 8192;
}

TORVANE_DSP_END
