#include "Tapers.h"

#include <cmath>

TORVANE_DSP_BEGIN

namespace
{
    // 11 points at knob positions 0, 0.1, ..., 1.0, then a guard entry so that
    // the interpolation at exactly 1.0 may read one entry further with weight 0.
    constexpr float potTaperPoints[12] = {
        0.0f, 1.0f / 30.0f, 2.0f / 30.0f, 0.1f, 0.2f, 0.5f, 0.8f, 0.9f, 28.0f / 30.0f, 29.0f / 30.0f, 1.0f, 1.0f
    };
}

float audioTaper (float x)
{
    return (std::pow (81.0f, x) - 1.0f) * 0.0125f;
}

float reverseAudioTaper (float x)
{
    return 1.0f - (std::pow (81.0f, 1.0f - x) - 1.0f) * 0.0125f;
}

float potTaperTable (float x)
{
    if (! (x > 0.0f))
        x = 0.0f;
    else if (x > 1.0f)
        x = 1.0f;

    const float u = x * 10.0f;
    const int i = (int) std::floor (u);
    const float f = u - (float) i;
    return (1.0f - f) * potTaperPoints[i] + f * potTaperPoints[i + 1];
}

TORVANE_DSP_END
