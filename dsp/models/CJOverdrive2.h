#pragma once

#include "FxSZBase.h"
#include "SZBase.h"
#include "models/DiodeClippingStage.h"
#include "models/HighpassBuffer.h"
#include "models/PedalModel.h"

TORVANE_DSP_BEGIN

// The "Boutique" pedal: a third-order input high-pass, an op-amp gain stage
// with its diodes in the feedback path (a second-order gain filter on an
// audio-taper drive potentiometer, the op-amp limiter and a diode table at 1x
// to 8x oversampling, the clipped signal added to the input), a tone and
// volume network, and an output buffer.

// Input coupling: a fixed third-order high-pass with gain 1 at high
// frequencies and real poles near 19.2 Hz, 1.57 Hz and 0.0945 Hz.
class CJBufferIn : public FxSZBase3
{
public:
    void update() override;
};

// The op-amp's gain filter 1 + Zf / Zg: Zf is the drive resistance (1 MOhm
// audio-taper potentiometer plus 10 kOhm) in parallel with 51 pF, Zg is
// 1 kOhm in series with 220 nF. driveAmount is the tapered knob value.
class CJPreClipperFilter : public SZBase2x
{
public:
    CJPreClipperFilter()
    {
        CJPreClipperFilter::reset();
        CJPreClipperFilter::init();
    }

    void init() override
    {
        SZBase2x::init();
        driveAmount = 0.0f;
    }

    void update() override;

    float driveAmount = 0.0f;
};

// The clipping stage. It keeps the raw "Overdrive" value, which survives
// init, and hands it back to the gain filter, tapered, whenever a factor is
// applied.
class CJDriveStageOS : public PreClipperDiodeStage<CJPreClipperFilter>
{
public:
    CJDriveStageOS();

    float driveAmount = 0.0f;

protected:
    void handOverKnobValues() override;
};

// Tone control on a 25 kOhm potentiometer (reverse audio taper) followed by
// the 1 MOhm volume potentiometer (linear), which with the 1 uF coupling
// capacitor also forms a high-pass near 0.16 Hz. Unity tone gain at DC; the
// level scales everything, and "Level" 0 makes the whole numerator zero.
class CJToneVolumeStage : public FxSZBase3
{
public:
    CJToneVolumeStage()
    {
        CJToneVolumeStage::reset();
        CJToneVolumeStage::init();
    }

    void init() override
    {
        FxSZBase3::init();
        toneAmount = 0.0f;
        levelAmount = 0.0f;
    }

    void update() override;

    float toneAmount = 0.0f;
    float levelAmount = 0.0f;
};

// Output buffer: a 4 Hz coupling high-pass and a fixed output factor of 0.24
// (the single-precision value, applied in double).
class CJBufferOut : public HighpassBuffer<1>
{
public:
    CJBufferOut() : HighpassBuffer<1> ({ 4.0f }, (double) 0.24f) {}
};

struct CJChain
{
    static constexpr const char* name = "CJOverdrive";

    CJBufferIn bufferIn;
    CJDriveStageOS driveStage;
    CJToneVolumeStage toneVolumeStage;
    CJBufferOut bufferOut;

    auto stages() { return std::tie (bufferIn, driveStage, toneVolumeStage, bufferOut); }
    CJDriveStageOS& clippingStage() { return driveStage; }

    void setParameter (int index, float value);
    void parameterChanged (int index);
};

class CJOverdrive2 final : public PedalModel<CJChain>
{
};

// Instantiated once, in CJOverdrive2.cpp.
extern template class PreClipperDiodeStage<CJPreClipperFilter>;

TORVANE_DSP_END
