/*
 * Checks the knob tapers at exact single-precision points, the table taper's clamping outside 0..1
 * (including NaN and infinity), and its rising S-shaped curve over the whole range.
 */
#include "Tapers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST (Tapers, ListedValuesInSinglePrecision)
{
    // A function pointer lets one case list cover all three tapers; EXPECT_EQ then demands each
    // result to the last float bit.
    struct Case { float (*taper) (float); float x; float expected; const char* what; };
    const Case cases[] = {
        { audioTaper, 0.0f, 0.0f, "audio 0" },
        { audioTaper, 0.5f, 0.1f, "audio 0.5" },
        { audioTaper, 1.0f, 1.0f, "audio 1" },
        { reverseAudioTaper, 0.0f, 0.0f, "reverse 0" },
        { reverseAudioTaper, 0.5f, 0.9f, "reverse 0.5" },
        { reverseAudioTaper, 1.0f, 1.0f, "reverse 1" },
        { potTaperTable, 0.0f, 0.0f, "table 0" },
        { potTaperTable, 0.25f, 0.083333336f, "table 0.25" },
        { potTaperTable, 0.5f, 0.5f, "table 0.5" },
        { potTaperTable, 0.95f, 0.98333335f, "table 0.95" },
        { potTaperTable, 1.0f, 1.0f, "table 1" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.taper (c.x), c.expected) << c.what;
}

TEST (Tapers, TableIsClampedOutsideTheKnobRange)
{
    EXPECT_EQ (potTaperTable (1.05f), 1.0f) << "the guard entry keeps values just above 1 at 1";
    EXPECT_EQ (potTaperTable (7.0f), 1.0f);
    EXPECT_EQ (potTaperTable (-0.3f), 0.0f);
    EXPECT_EQ (potTaperTable (std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_EQ (potTaperTable (std::numeric_limits<float>::infinity()), 1.0f);
}

TEST (Tapers, TableIsMonotonicAndSShaped)
{
    float previous = -1.0f;
    // 1001 points from 0 to 1 in steps of 0.001, both ends included; previous starts at -1 so the
    // first point always passes.
    for (int i = 0; i <= 1000; ++i)
    {
        const float v = potTaperTable ((float) i / 1000.0f);
        EXPECT_GE (v, previous);
        previous = v;
    }
    // 0.2 of knob travel around the middle moves the output by 0.6, three times the slope of a
    // linear taper.
    EXPECT_NEAR (potTaperTable (0.6f) - potTaperTable (0.4f), 0.6f, 1e-6f) << "steep around the middle";
}
