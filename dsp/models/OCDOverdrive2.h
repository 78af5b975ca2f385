#pragma once

#include "FxSZBase.h"
#include "models/DiodeClippingStage.h"
#include "models/PedalModel.h"

TORVANE_DSP_BEGIN

// The "Modern" pedal: an op-amp gain stage whose gain follows the drive
// potentiometer, an antiparallel diode pair behind an RC low-pass (read from
// a table at 1x to 8x oversampling), and a passive tone and volume network.

// Non-inverting op-amp stage 1 + Zf / Zg: Zf is the drive resistance in
// parallel with 220 pF, Zg is 2.2 kOhm in series with 68 nF. Gain 1 at DC and
// at high frequencies, up to about 1 + R / 2.2k in between.
class OCDDriveStage : public FxSZBase2
{
public:
    OCDDriveStage() { OCDDriveStage::init(); }

    void init() override
    {
        FxSZBase2::init();
        driveAmount = 0.0f;
    }

    void update() override;

    float driveAmount = 0.0f;
};

// The clipping stage: op-amp limiter, then the diode table, per sub-sample.
class OCDDiodeStageOS : public DiodeTableClippingStage
{
public:
    OCDDiodeStageOS();

    void processStereo (float* left, float* right, int numSamples) override;
    void processMono (float* samples, int numSamples) override;
};

// Fourth-order passive tone and volume network on 100 kOhm level and 25 kOhm
// tone potentiometers (audio taper), then a fixed output attenuation.
class OCDToneVolumeStage : public FxSZBase4
{
public:
    OCDToneVolumeStage() { OCDToneVolumeStage::init(); }

    void init() override
    {
        toneAmount = 0.0f;
        levelAmount = 0.0f;
        FxSZBase4::init();
    }

    void update() override;
    void processStereo (float* left, float* right, int numSamples) override;
    void processMono (float* samples, int numSamples) override;

    float toneAmount = 0.0f;
    float levelAmount = 0.0f;
};

struct OCDChain
{
    static constexpr const char* name = "OCDOverdrive";

    OCDDriveStage driveStage;
    OCDDiodeStageOS diodeStage;
    OCDToneVolumeStage toneVolumeStage;

    auto stages() { return std::tie (driveStage, diodeStage, toneVolumeStage); }
    OCDDiodeStageOS& clippingStage() { return diodeStage; }

    void setParameter (int index, float value);
    void parameterChanged (int index);
};

class OCDOverdrive2 final : public PedalModel<OCDChain>
{
};

TORVANE_DSP_END
