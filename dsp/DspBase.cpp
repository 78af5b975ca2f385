/*
 * Sends a block to the mono or the stereo path by input channel count.
 */
#include "DspBase.h"

#include <algorithm>

TORVANE_DSP_BEGIN

void ModuleModel::process (float* left, float* right, int numSamples)
{
    switch (getNumInputChannels())
    {
        case 1:
            processMono (left, numSamples);
            // Right must hold numSamples floats; it receives the mono result.
            std::copy (left, left + numSamples, right);
            break;
        case 2:
            processStereo (left, right, numSamples);
            break;
        default:
            break;
    }
}

TORVANE_DSP_END
