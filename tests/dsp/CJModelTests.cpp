// The CJ ("Boutique") chain: input high-pass, clipping stage with its
// second-order gain filter on an audio-taper drive, tone and volume network,
// and output buffer.

#include "AnalogCapture.h"
#include "ModelTestRig.h"
#include "Tapers.h"
#include "models/CJOverdrive2.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

using namespace modeltest;

// The gain filter's polynomials from the tapered drive, all in single
// precision: every value holds to the last bit.
TEST (CJChain, GainFilterPolynomials)
{
    struct Case { float drive; std::array<double, 3> den, num; };
    const Case cases[] = {
        { 0.5f, { 1, 0.00022560999786946923, 1.2341999644505108e-09 }, { 1, 0.024425609037280083, 1.2341999644505108e-09 } },
        { 0.0f, { 1, 0.00022051000269129872, 1.121999992914624e-10 }, { 1, 0.002420509932562709, 1.121999992914624e-10 } },
        { 1.0f, { 1, 0.00027151001268066466, 1.1332200067215581e-08 }, { 1, 0.22247152030467987, 1.1332200067215581e-08 } },
    };
    for (const auto& c : cases)
    {
        AnalogCapture<CJPreClipperFilter, 2> filter;
        filter.driveAmount = audioTaper (c.drive);
        filter.update();
        EXPECT_EQ (filter.den, c.den) << "drive " << c.drive;
        EXPECT_EQ (filter.num, c.num) << "drive " << c.drive;
    }
    EXPECT_EQ (audioTaper (0.5f), 0.10000000149011612f);
}

// The stage keeps the raw knob value; the filter gets it tapered, from the
// model and again whenever a factor is applied (after init cleared it), and
// is never tapered twice.
TEST (CJChain, DriveIsTaperedOnceOnEveryPath)
{
    auto model = std::make_unique<CJOverdrive2>();
    Settings s;
    s.drive = 0.5f;
    s.oversamplingIndex = 2;
    prepare (*model, s);
    auto& stage = model->getChain().driveStage;
    EXPECT_EQ (stage.driveAmount, 0.5f);
    EXPECT_EQ (stage.preClipper.driveAmount, 0.1f);
    EXPECT_EQ (stage.preClipper.getSampleRate(), 176400.0f);

    model->setParameter (2, 1.0f);
    EXPECT_EQ (stage.driveAmount, 1.0f);
    EXPECT_EQ (stage.preClipper.driveAmount, 1.0f);
    model->setParameter (2, 0.25f);
    EXPECT_EQ (stage.preClipper.driveAmount, audioTaper (0.25f));

    stage.init();
    EXPECT_EQ (stage.preClipper.driveAmount, 0.0f);
    EXPECT_EQ (stage.driveAmount, 0.25f);
    stage.applyOversamplingFactor();
    EXPECT_EQ (stage.preClipper.driveAmount, audioTaper (0.25f));
}

TEST (CJChain, ToneVolumePolynomialsAndLevelZero)
{
    AnalogCapture<CJToneVolumeStage, 3> stage;
    stage.setSampleRate (44100.0f);
    stage.toneAmount = 0.5f;
    stage.levelAmount = 0.5f;
    stage.update();
    EXPECT_EQ (reverseAudioTaper (0.5f), 0.8999999761581421f);
    EXPECT_EQ (stage.den, (std::array<double, 4> { 25000, 25044.63500275373, 19.65762645706522, 0.002991689277549917 }));
    EXPECT_EQ (stage.num, (std::array<double, 4> { 0, 12500, 9.267501245737035, 0 }));

    // Level 0: no numerator at all, so a stage that starts there (its first
    // coefficients are taken at once) is silent from the first sample.
    AnalogCapture<CJToneVolumeStage, 3> silent;
    silent.setSampleRate (44100.0f);
    silent.toneAmount = 0.5f;
    silent.levelAmount = 0.0f;
    silent.update();
    EXPECT_EQ (silent.num, (std::array<double, 4> {}));
    auto block = sine (50.0, 0.9, 44100.0f, 4410);
    silent.processMono (block.data(), (int) block.size());
    EXPECT_EQ (peak (block), 0.0);
}

// Input buffer: a fixed third-order high-pass, gain 1 at high frequencies.
TEST (CJChain, InputBufferIsAFixedThirdOrderHighpass)
{
    AnalogCapture<CJBufferIn, 3> buffer;
    buffer.setSampleRate (44100.0f);
    buffer.update();
    EXPECT_EQ (buffer.den, (std::array<double, 4> { 1.0, 1.7929999999999997, 0.18540199999999996, 0.0014120399999999998 }));
    EXPECT_EQ (buffer.num, (std::array<double, 4> { 0.0, 0.0, 0.0, 0.0014120399999999998 }));

    auto in = sine (1000.0, 0.5, 44100.0f, 8820);
    buffer.processMono (in.data(), (int) in.size());
    EXPECT_NEAR (amplitudeAt (in, 4410, 8820, 1000.0, 44100.0f), 0.5, 1e-4);
}

// Output buffer: the 4 Hz high-pass (kept through restart) and the factor
// 0.24 applied in double before the float rounding.
TEST (CJChain, OutputBufferScalesAfterItsHighpass)
{
    CJBufferOut buffer;
    buffer.setSampleRate (44100.0f);
    buffer.restart();
    buffer.update();
    EXPECT_EQ (buffer.getHighpass (0).getG(), 0.00028495172232377304);

    OnePoleHighpass reference;
    reference.setSampleRate (44100.0f);
    reference.setCutoff (4.0f);
    reference.update();

    auto l = sine (1000.0, 1.0, 44100.0f, 44100);
    auto r = l;
    const auto in = l;
    buffer.processStereo (l.data(), r.data(), (int) l.size());
    for (size_t i = 0; i < in.size(); ++i)
    {
        double x = (double) in[i];
        reference.processSampleMono (&x);
        ASSERT_EQ (l[i], (float) (x * 0.23999999463558197)) << i;
        ASSERT_EQ (r[i], l[i]);
    }
    EXPECT_NEAR (amplitudeAt (l, 22050, 44100, 1000.0, 44100.0f), 0.2399981, 2e-6);
}

// Which stage each knob recomputes, and the model's name.
TEST (CJChain, ModelRoutesTheKnobs)
{
    auto model = std::make_unique<CJOverdrive2>();
    EXPECT_STREQ (model->getName(), "CJOverdrive");
    prepare (*model, Settings {});
    auto& chain = model->getChain();

    auto snapshot = [] (const double* c, int n) { return std::vector<double> (c, c + n); };
    const auto tone = snapshot (chain.toneVolumeStage.getTargetCoefficients(), 7);
    const auto gain = snapshot (chain.driveStage.preClipper.getTargetCoefficients(), 5);

    model->setParameter (2, 0.8f);
    model->parameterChanged (2);
    EXPECT_NE (snapshot (chain.driveStage.preClipper.getTargetCoefficients(), 5), gain);
    EXPECT_EQ (snapshot (chain.toneVolumeStage.getTargetCoefficients(), 7), tone);

    const auto gainAfter = snapshot (chain.driveStage.preClipper.getTargetCoefficients(), 5);
    for (int index : { 3, 4 })
    {
        const auto before = snapshot (chain.toneVolumeStage.getTargetCoefficients(), 7);
        model->setParameter (index, 0.2f);
        model->parameterChanged (index);
        EXPECT_NE (snapshot (chain.toneVolumeStage.getTargetCoefficients(), 7), before) << index;
        EXPECT_EQ (snapshot (chain.driveStage.preClipper.getTargetCoefficients(), 5), gainAfter) << index;
    }
    EXPECT_EQ (chain.toneVolumeStage.toneAmount, 0.2f);
    EXPECT_EQ (chain.toneVolumeStage.levelAmount, 0.2f);
}
