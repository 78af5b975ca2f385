#pragma once

#include "FxSZBase.h"
#include "SZBase.h"
#include "models/DiodeClippingStage.h"
#include "models/PedalModel.h"

TORVANE_DSP_BEGIN

// The "Pro" pedal: a first-order input high-pass, an op-amp gain stage with
// its diodes in the feedback path (modelled as a gain filter, the op-amp
// limiter and a diode table at 1x to 8x oversampling, the clipped signal added
// to the input), and a passive tone and volume network with an output gain.

// Input coupling: H(s) = 0.01 s / (1 + 0.01 s), a high-pass at 15.9 Hz.
class TS9InputStage : public FxSZBase1
{
public:
    void update() override;
};

// The op-amp's gain filter 1 + Zf / Zg, run per sub-sample inside the
// clipping stage: Zf is the drive resistance (500 kOhm audio-taper
// potentiometer plus 51 kOhm) in parallel with 51 pF, Zg is 4.7 kOhm in series
// with 47 nF. Like every filter, it takes the first coefficients after init
// at once and ramps to later ones.
class TS9PreClipperFilter : public SZBase2x
{
public:
    TS9PreClipperFilter()
    {
        TS9PreClipperFilter::reset();
        TS9PreClipperFilter::init();
    }

    void init() override
    {
        SZBase2x::init();
        driveAmount = 0.0f;
    }

    void update() override;

    float driveAmount = 0.0f;
};

// The clipping stage: per sub-sample the gain filter, the op-amp limiter and
// the diode table; the output is the input plus the clipped signal.
class TS9DriveStageOS : public PreClipperDiodeStage<TS9PreClipperFilter>
{
public:
    TS9DriveStageOS() : PreClipperDiodeStage (ts9DiodeTable, 1.0f) {}

    // The stage's own copy of the drive: init leaves it alone, while the
    // filter's copy is cleared by every init and restored from this one when a
    // factor is applied.
    float driveAmount = 0.0f;

protected:
    void handOverKnobValues() override { preClipper.driveAmount = driveAmount; }
};

// Passive tone and volume network on a 10 kOhm tone and a 100 kOhm volume
// potentiometer, each split into two legs, then an output gain of 1.2.
class TS9ToneStage : public FxSZBase3
{
public:
    TS9ToneStage()
    {
        TS9ToneStage::reset();
        TS9ToneStage::init();
    }

    void init() override
    {
        FxSZBase3::init();
        toneAmount = 0.0f;
        levelAmount = 0.0f;
    }

    void update() override;
    void processStereo (float* left, float* right, int numSamples) override;
    void processMono (float* samples, int numSamples) override;

    float toneAmount = 0.0f; // knob value after potTaperTable
    float levelAmount = 0.0f;
};

struct TS9Chain
{
    static constexpr const char* name = "TS9Overdrive";

    TS9InputStage inputStage;
    TS9DriveStageOS driveStage;
    TS9ToneStage toneStage;

    auto stages() { return std::tie (inputStage, driveStage, toneStage); }
    TS9DriveStageOS& clippingStage() { return driveStage; }

    void setParameter (int index, float value);
    void parameterChanged (int index);
};

class TS9Overdrive2 final : public PedalModel<TS9Chain>
{
};

// Instantiated once, in TS9Overdrive2.cpp.
extern template class PreClipperDiodeStage<TS9PreClipperFilter>;

TORVANE_DSP_END
