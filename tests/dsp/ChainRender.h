#pragma once

// A fixed render through one pedal model for comparing two builds of the
// engine (see DspConfig.h): the same input, block sizes and automation in
// both, so any difference in the output comes from the engine itself.

#include "ModelTestRig.h"

#include <cmath>
#include <vector>

namespace chainrender
{
    struct Script
    {
        int pedal = 0;        // 0 Blues, 1 Boutique, 2 Mad, 3 Modern, 4 Pro
        int exponent = 0;     // oversampling factor 2^exponent at the start
        bool stereo = true;
        float sampleRate = 48000.0f;
    };

    constexpr int length = 50000;

    // Two partials with a swelling envelope, a stretch of silence (the
    // filters' tails decay through the denormal guards) and a loud stretch
    // that drives every limiter into its knee and its ceiling.
    inline float input (int channel, int i)
    {
        const double t = i / 48000.0;
        const double pitch = channel == 0 ? 196.0 : 293.7;
        double envelope = 0.15 + 0.6 * (0.5 - 0.5 * std::cos (2.0 * 3.141592653589793 * t * 1.3));
        if (i >= 20000 && i < 23000)
            envelope = 0.0;
        else if (i >= 30000 && i < 34000)
            envelope = 1.0;
        return (float) (envelope * (0.8 * std::sin (2.0 * 3.141592653589793 * pitch * t)
                                    + 0.25 * std::sin (2.0 * 3.141592653589793 * pitch * 5.03 * t)));
    }

    // Blocks of uneven sizes (one longer than the prepared size), parameter
    // changes that start coefficient and gain ramps, an on/off switch with
    // its crossfades, and a change of oversampling factor, which fades out,
    // applies the factor from the model's timer and fades back in.
    template <class Model>
    std::vector<float> render (const Script& script)
    {
        Model model;
        modeltest::Settings settings;
        settings.sampleRate = script.sampleRate;
        settings.blockSize = 128;
        settings.drive = 0.7f;
        settings.oversamplingIndex = script.exponent;
        modeltest::prepare (model, settings);

        std::vector<float> left (length), right (length);
        for (int i = 0; i < length; ++i)
        {
            left[(size_t) i] = input (0, i);
            right[(size_t) i] = input (1, i);
        }

        struct Change { int at; int index; float value; };
        const Change changes[] = {
            { 2000, 2, 0.95f }, { 4000, 3, 0.2f }, { 4000, 4, 0.8f }, { 6000, 5, 0.6f }, { 8000, 1, 0.8f },
            { 10000, 0, 0.0f }, { 12000, 0, 1.0f }, { 14000, 2, 0.3f }, { 14100, 3, 0.9f },
            { 16000, 6, (float) ((script.exponent + 1) % 4) / 3.0f }, { 45000, 4, 0.3f },
        };
        const int blockSizes[] = { 128, 64, 1, 37, 128, 300, 96, 5 };

        int start = 0, nextChange = 0, nextSize = 0;
        while (start < length)
        {
            while (nextChange < (int) (sizeof (changes) / sizeof (changes[0])) && changes[nextChange].at <= start)
            {
                model.setParameter (changes[nextChange].index, changes[nextChange].value);
                model.parameterChanged (changes[nextChange].index);
                ++nextChange;
            }
            const int n = std::min (blockSizes[nextSize++ % 8], length - start);
            if (script.stereo)
                model.processStereo (left.data() + start, right.data() + start, n);
            else
                model.processMono (left.data() + start, n);
            start += n;
        }

        if (script.stereo)
            left.insert (left.end(), right.begin(), right.end());
        return left;
    }

    // The render through the engine built with the scalar loops
    // (ScalarRender.cpp) and through the normal one.
    std::vector<float> renderScalar (const Script& script);
    std::vector<float> renderVectorised (const Script& script);

    // Dispatches to the five models of whichever build includes this.
    template <class Blues, class Boutique, class Mad, class Modern, class Pro>
    std::vector<float> renderPedal (const Script& script)
    {
        switch (script.pedal)
        {
            case 0: return render<Blues> (script);
            case 1: return render<Boutique> (script);
            case 2: return render<Mad> (script);
            case 3: return render<Modern> (script);
            default: return render<Pro> (script);
        }
    }
}
