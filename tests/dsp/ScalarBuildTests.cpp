// The vectorised, pipelined engine against the same sources built with the
// plain scalar loops (DspConfig.h): every pedal, every oversampling factor,
// stereo and mono, through ramps, fades, an on/off switch and a change of
// factor, must give the same samples. (A zero may differ in its sign: the
// vectorised oversampling filters skip products with the zero-stuffed
// samples, and -0 + 0 is +0.)

#include "ChainRender.h"

#include "models/BluesBreakerOverdrive2.h"
#include "models/CJOverdrive2.h"
#include "models/LittleGreenOverdrive2.h"
#include "models/OCDOverdrive2.h"
#include "models/TS9Overdrive2.h"

#include <gtest/gtest.h>

std::vector<float> chainrender::renderVectorised (const Script& script)
{
    return renderPedal<BluesBreakerOverdrive2, CJOverdrive2, LittleGreenOverdrive2, OCDOverdrive2, TS9Overdrive2> (script);
}

namespace
{
    const char* const pedalNames[] = { "Blues", "Boutique", "Mad", "Modern", "Pro" };

    void expectSameRender (const chainrender::Script& script)
    {
        const auto scalar = chainrender::renderScalar (script);
        const auto fast = chainrender::renderVectorised (script);
        ASSERT_EQ (scalar.size(), fast.size());

        double energy = 0.0;
        for (size_t i = 0; i < scalar.size(); ++i)
        {
            energy += (double) fast[i] * fast[i];
            ASSERT_EQ (fast[i], scalar[i]) << pedalNames[script.pedal] << " from " << (1 << script.exponent) << "x "
                                           << (script.stereo ? "stereo" : "mono") << " at " << script.sampleRate
                                           << " Hz, sample " << i % (size_t) chainrender::length
                                           << (i >= (size_t) chainrender::length ? " right" : "");
        }
        EXPECT_GT (energy, 1.0) << "the render is not silent";
    }
}

TEST (ScalarBuild, EveryPedalAndFactorRendersTheSameSamples)
{
    for (int pedal = 0; pedal < 5; ++pedal)
        for (int exponent = 0; exponent < 4; ++exponent)
            for (bool stereo : { true, false })
                expectSameRender ({ pedal, exponent, stereo, 48000.0f });
}

#if TORVANE_X86_DISPATCH
// On a processor with AVX the kernels above ran in their AVX form; the SSE2
// form that other processors run must give the same samples too.
TEST (ScalarBuild, TheSse2FormRendersTheSameSamples)
{
    const bool avx = cpu::useAvx;
    cpu::useAvx = false;
    for (int pedal = 0; pedal < 5; ++pedal)
        for (int exponent = 1; exponent < 4; ++exponent)
            expectSameRender ({ pedal, exponent, exponent != 2, 48000.0f });
    cpu::useAvx = avx;
}
#endif

// Other rates choose other table columns, ramp lengths and factor caps.
TEST (ScalarBuild, OtherRatesRenderTheSameSamples)
{
    for (int pedal = 0; pedal < 5; ++pedal)
        for (float rate : { 44100.0f, 96000.0f })
            expectSameRender ({ pedal, 3, true, rate });
}
