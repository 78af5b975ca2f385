#pragma once

// What the benchmarks and the profiling driver share: the input signal, the
// pedal types by name, and a pedal model set up as the processor sets it up.

#include "models/BluesBreakerOverdrive2.h"
#include "models/CJOverdrive2.h"
#include "models/LittleGreenOverdrive2.h"
#include "models/OCDOverdrive2.h"
#include "models/TS9Overdrive2.h"

#include <cmath>
#include <cstring>
#include <memory>

namespace bench
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 128;

    // The pedal types in the order of the type parameter.
    constexpr int numPedals = 5;
    inline const char* const pedalNames[numPedals] = { "Blues", "Boutique", "Mad", "Modern", "Pro" };

    inline std::unique_ptr<ModuleModel> makeModel (int pedal)
    {
        switch (pedal)
        {
            case 0: return std::make_unique<BluesBreakerOverdrive2>();
            case 1: return std::make_unique<CJOverdrive2>();
            case 2: return std::make_unique<LittleGreenOverdrive2>();
            case 3: return std::make_unique<OCDOverdrive2>();
            default: return std::make_unique<TS9Overdrive2>();
        }
    }

    // The model of a pedal name, null for a name that is none of them.
    inline std::unique_ptr<ModuleModel> makeModel (const char* name)
    {
        for (int pedal = 0; pedal < numPedals; ++pedal)
            if (std::strcmp (name, pedalNames[pedal]) == 0)
                return makeModel (pedal);
        return nullptr;
    }

    // 48 kHz, blocks of 128, drive 0.7, the other knobs at their middle, on,
    // full mix, at oversampling exponent 0..3.
    inline void prepareModel (ModuleModel& model, int exponent)
    {
        model.setSampleRate ((float) sampleRate);
        model.setBlockSize (blockSize, true);
        model.restart();
        const float values[] = { 1.0f, 0.5f, 0.7f, 0.5f, 0.5f, 1.0f, (float) exponent / 3.0f };
        for (int i = 0; i < 7; ++i)
            model.setParameter (i, values[i]);
        model.prepareToProcess();
    }

    // n samples of two tones at 48 kHz, 196 Hz on the left and 1.5 times
    // that on the right, each at the given amplitude; the phase carries on
    // from one call to the next.
    inline void twoTones (float* left, float* right, int n, double& phase, float amplitude = 0.5f)
    {
        for (int i = 0; i < n; ++i, phase += 2.0 * 3.141592653589793 * 196.0 / sampleRate)
        {
            left[i] = amplitude * (float) std::sin (phase);
            right[i] = amplitude * (float) std::sin (1.5 * phase);
        }
    }
}
