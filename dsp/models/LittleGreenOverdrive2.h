#pragma once

#include "FxSZBase.h"
#include "SZBase.h"
#include "models/DiodeClippingStage.h"
#include "models/HighpassBuffer.h"
#include "models/PedalModel.h"

TORVANE_DSP_BEGIN

// The "Mad" pedal: an input buffer, an op-amp gain stage with its diodes in
// the feedback path (a third-order gain filter whose gain follows the drive
// and whose low end follows the tone knob, the op-amp limiter and a diode
// table at 1x to 8x oversampling, the clipped signal added to the input), a
// second-order tone filter and a ramped output level. The tone knob acts
// twice: before the clipper and after it.

// Drive potentiometer taper of this pedal: 0 at 0, 1 at 1, 0.29999 at mid
// travel. Single precision.
float littleGreenDriveTaper (float x);

// Input coupling: two one-pole high-passes in series, 33 Hz and 16 Hz.
class LittleGreenBufferIn : public HighpassBuffer<2>
{
public:
    LittleGreenBufferIn() : HighpassBuffer<2> ({ 33.0f, 16.0f }) {}
};

// The op-amp's gain filter 1 + Zf / Zg: Zf is the drive resistance (500 kOhm
// potentiometer plus 5.6 kOhm) in parallel with 100 pF; Zg is two ground
// branches in parallel, 2 kOhm in series with 220 nF, and the tone
// potentiometer's leg plus 1 kOhm in series with 1 uF. Gain 1 at DC and at
// high frequencies.
class LittleGreenPreClipperFilter : public SZBase3x
{
public:
    LittleGreenPreClipperFilter()
    {
        LittleGreenPreClipperFilter::reset();
        LittleGreenPreClipperFilter::init();
    }

    void init() override
    {
        SZBase3x::init();
        driveAmount = 0.0f;
        toneAmount = 0.0f;
    }

    void update() override;

    float driveAmount = 0.0f;
    float toneAmount = 0.0f;
};

// The clipping stage. It keeps its own copies of the drive and tone values,
// which survive init and are handed back to the gain filter whenever a factor
// is applied.
class LittleGreenDriveStageOS : public PreClipperDiodeStage<LittleGreenPreClipperFilter>
{
public:
    LittleGreenDriveStageOS();

    float driveAmount = 0.0f;
    float toneAmount = 0.0f;

protected:
    void handOverKnobValues() override
    {
        preClipper.driveAmount = driveAmount;
        preClipper.toneAmount = toneAmount;
    }
};

// Tone control: a 20 kOhm potentiometer (S taper) between two RC sections,
// unity gain at DC. Its response depends on the potentiometer's two legs
// only through their product, so both ends of the knob sound alike here.
class LittleGreenToneStage : public FxSZBase2
{
public:
    LittleGreenToneStage()
    {
        LittleGreenToneStage::reset();
        LittleGreenToneStage::init();
    }

    void init() override
    {
        FxSZBase2::init();
        toneAmount = 0.0f;
    }

    void update() override;

    float toneAmount = 0.0f;
};

// Output level: the gain moves linearly to targetGain over a rate-dependent
// number of frames, starting at the first block that sees a new target.
// Unlike SmoothVolumeFx it never jumps: after init it climbs from 0, and
// it keeps the value the summed steps reached rather than landing on the
// target. update does nothing: the stage notices a new target itself.
class LittleGreenVolumeStage : public FxModuleBase
{
public:
    LittleGreenVolumeStage()
    {
        LittleGreenVolumeStage::reset();
        LittleGreenVolumeStage::init();
    }

    // A ramp in progress stops where it stands.
    void setSampleRate (float fs) override;
    void init() override;
    void processStereo (float* left, float* right, int numSamples) override;
    void processMono (float* samples, int numSamples) override;

    float getCurrentGain() const { return currentGain; }
    float getGainStep() const { return gainStep; }
    int getRampLength() const { return coefficientRampLength; }

    float targetGain = 0.0f;

private:
    void beginBlock();

    int rampCounter = 0;
    int coefficientRampLength = 0;
    float gainStep = 0.0f;
    float currentGain = 0.0f;
    float lastTarget = 0.0f;
};

struct LittleGreenChain
{
    static constexpr const char* name = "LittleGreenOverdrive";

    LittleGreenBufferIn bufferIn;
    LittleGreenDriveStageOS driveStage;
    LittleGreenToneStage toneStage;
    LittleGreenVolumeStage volumeStage;

    auto stages() { return std::tie (bufferIn, driveStage, toneStage, volumeStage); }
    LittleGreenDriveStageOS& clippingStage() { return driveStage; }

    void setParameter (int index, float value);
    void parameterChanged (int index);
};

class LittleGreenOverdrive2 final : public PedalModel<LittleGreenChain>
{
};

// Instantiated once, in LittleGreenOverdrive2.cpp.
extern template class PreClipperDiodeStage<LittleGreenPreClipperFilter>;

TORVANE_DSP_END
