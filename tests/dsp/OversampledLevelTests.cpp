// The TS9 ("Pro"), LittleGreen ("Mad") and CJ ("Boutique") clipping stages
// pass their input on beside the clipped signal, as the op-amp with diodes in
// its feedback path does. Above 1x the input has to go through the same up and
// down filters as the clipped signal, or the two parts meet out of phase and
// comb: a higher factor would change the tone instead of only removing
// aliasing.

#include "ModelTestRig.h"
#include "models/CJOverdrive2.h"
#include "models/LittleGreenOverdrive2.h"
#include "models/TS9Overdrive2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

using namespace modeltest;

namespace
{
    struct SummingPedal
    {
        const char* name;
        std::unique_ptr<PedalModelBase> (*make)();
    };

    template <class Model>
    std::unique_ptr<PedalModelBase> makeModel()
    {
        return std::make_unique<Model>();
    }

    const SummingPedal summingPedals[] = {
        { "Pro", makeModel<TS9Overdrive2> },
        { "Mad", makeModel<LittleGreenOverdrive2> },
        { "Boutique", makeModel<CJOverdrive2> },
    };

    Settings settingsAt (int exponent)
    {
        Settings s;
        s.sampleRate = 48000.0f;
        s.drive = 0.8f;
        s.oversamplingIndex = exponent;
        return s;
    }
}

// Levels at 48 kHz and drive 0.8 through the whole model, each factor against
// 1x, at -40, -20 and -6 dBFS (left channel, mono run, right channel, so both
// kernels are covered). Before the input was filtered with the clipped signal
// a 6 kHz sine at -6 dBFS through Pro came out 14.7 dB quieter at 2x, and every
// pedal moved by 1 to 5 dB somewhere between 3 and 16 kHz; now every factor
// is within 0.6 dB of 1x (measured: at most 0.47, at 16 kHz).
//
// Not compared: the quiet input above 6 kHz. There the output is the gain
// filter's small-signal response, which at 1x the bilinear transform bends
// (16 kHz acts as 26.4 kHz in the Pro's gain filter at 48 kHz), so 1x itself is
// 3 to 4 dB off at 16 kHz and 0.5 to 1.3 dB at 10 kHz; the higher factors are
// the closer ones there, the same before and after.
//
// The frequencies are multiples of 5 Hz but not of fs / 3 or fs / 4, so the
// 0.2 s span holds whole periods and no aliased harmonic of the 1x run lands
// on the measured frequency.
TEST (InputPlusClippedStages, LevelAtEveryFactorMatchesOneTimes)
{
    struct Row { double hz; bool quietToo; };
    const Row rows[] = { { 105, true }, { 305, true }, { 1005, true }, { 3005, true }, { 6005, true }, { 10005, false }, { 15995, false } };
    const double quiet = 0.01, middle = 0.1, hot = 0.5;
    const double toleranceDb = 0.6;
    const size_t settle = 9600, span = 9600;

    for (const auto& pedal : summingPedals)
        for (const auto& row : rows)
        {
            // quiet (left), middle (mono), hot (right) in dB, per exponent.
            double levels[4][3];
            for (int exponent = 0; exponent < 4; ++exponent)
            {
                const auto s = settingsAt (exponent);
                auto stereo = pedal.make();
                auto mono = pedal.make();
                prepare (*stereo, s);
                prepare (*mono, s);
                auto left = sine (row.hz, quiet, s.sampleRate, settle + span);
                auto right = sine (row.hz, hot, s.sampleRate, settle + span);
                auto single = sine (row.hz, middle, s.sampleRate, settle + span);
                runStereo (*stereo, left, right, s.blockSize);
                runMono (*mono, single, s.blockSize);

                int column = 0;
                for (const auto* out : { &left, &single, &right })
                    levels[exponent][column++] = 20.0 * std::log10 (amplitudeAt (*out, settle, settle + span, row.hz, s.sampleRate));
            }

            for (int exponent = 1; exponent < 4; ++exponent)
            {
                if (row.quietToo)
                {
                    EXPECT_NEAR (levels[exponent][0], levels[0][0], toleranceDb) << pedal.name << " " << (1 << exponent) << "x, -40 dBFS, " << row.hz << " Hz";
                }
                EXPECT_NEAR (levels[exponent][1], levels[0][1], toleranceDb) << pedal.name << " " << (1 << exponent) << "x, -20 dBFS, " << row.hz << " Hz";
                EXPECT_NEAR (levels[exponent][2], levels[0][2], toleranceDb) << pedal.name << " " << (1 << exponent) << "x, -6 dBFS, " << row.hz << " Hz";
            }
        }
}

// At 1x the stages add the input sample as it arrived to the clipped sample in
// float, as they always did: the output of the three models is pinned to the
// bits it had before the input went through the filters above 1x (a hash of
// every sample of a stereo and a mono run, and a few samples to read).
TEST (InputPlusClippedStages, OneTimesOutputIsUnchanged)
{
    auto phrase = [] (size_t n, double pitch)
    {
        std::vector<float> v (n);
        for (size_t i = 0; i < n; ++i)
        {
            const double t = (double) i / 48000.0;
            v[i] = (float) (std::exp (-3.0 * t) * (0.4 * std::sin (2.0 * pi * 110.0 * pitch * t) + 0.2 * std::sin (2.0 * pi * 331.0 * t + pitch)
                                                  + 0.1 * std::sin (2.0 * pi * 2203.0 * t)));
        }
        return v;
    };

    struct Pinned { uint64_t hash; float samples[6]; };
    const Pinned pinned[] = {
        { 0x082c1d134cb2d464ull, { 0.177696437f, -0.135483071f, 0.102523312f, -0.442795545f, -0.0145441676f, -0.168196261f } },
        { 0x2a94b0cafae65992ull, { 0.00698627206f, -0.183619097f, 0.08986146f, -0.111700349f, -0.0883641765f, -0.246871501f } },
        { 0x14b903847bd153f5ull, { 0.0836533234f, -0.205422327f, 0.0255640224f, -0.260112852f, -0.0953170136f, -0.214702129f } },
    };

    for (size_t p = 0; p < std::size (summingPedals); ++p)
    {
        const auto s = settingsAt (0);
        auto stereo = summingPedals[p].make();
        auto mono = summingPedals[p].make();
        prepare (*stereo, s);
        prepare (*mono, s);
        auto l = phrase (4096, 1.0), r = phrase (4096, 1.5), m = phrase (4096, 2.0);
        runStereo (*stereo, l, r, 256);
        runMono (*mono, m, 256);

        uint64_t hash = 1469598103934665603ull; // FNV-1a over the sample bits
        for (const auto* v : { &l, &r, &m })
            for (float x : *v)
            {
                uint32_t bits;
                std::memcpy (&bits, &x, sizeof bits);
                hash = (hash ^ bits) * 1099511628211ull;
            }

        const auto& pin = pinned[p];
        EXPECT_EQ (hash, pin.hash) << summingPedals[p].name;
        const float samples[6] = { l[100], l[1500], l[4000], r[777], r[3333], m[2500] };
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ (samples[i], pin.samples[i]) << summingPedals[p].name << " sample " << i;
    }
}
