#pragma once

#include "DiodeTableReaders.h"
#include "FxSZBase.h"
#include "OpampLimiter.h"
#include "Oversampling.h"
#include "models/PedalModel.h"
#include "tables/DiodeTables.h"

TORVANE_DSP_BEGIN

// The "Blues" pedal: an op-amp gain stage on a linear 500 kOhm drive
// potentiometer, a memoryless diode clipper with part of the unclipped signal
// fed past it (read from a curve at 1x to 8x oversampling), and a passive tone
// and level network followed by a fixed attenuation.

// Tone potentiometer taper of this pedal: 0 at 0, 0.75 at mid travel, 1 at 1.
// Single precision.
float bluesBreakerToneTaper (float value);

// Fourth-order gain filter whose gain follows the drive potentiometer: unity
// from the mid frequencies up at drive 0, about +29 dB at 1 kHz at full drive.
class BluesBreakerGainStage : public FxSZBase4
{
public:
    void update() override;

    float driveAmount = 0.0f;
};

// The clipping stage, per sub-sample: gain 22 and the op-amp limiter, the
// diode curve, 0.68 of the stage input added back, the limiter again.
class BluesBreakerDiodeStage : public FxModuleBase, public OversamplingBase2
{
public:
    static constexpr float xMin = -4.5f;
    static constexpr float xMax = 4.5f;
    static constexpr int xCount = diodetables::curveCount;

    BluesBreakerDiodeStage();

    // The host rate: nothing is recomputed until the next factor is applied.
    void setSampleRate (float fs) override;
    void reset() override;
    void init() override;
    void update() override;

    // Caps the requested factor by the host rate, loads the matching filters
    // and restarts the stage from rest. Called only while the chain is not
    // processing.
    void applyOversamplingFactor() override;

    void processStereo (float* left, float* right, int numSamples) override;
    void processMono (float* samples, int numSamples) override;

    const Diode1TableReader& getReader() const { return reader; }

private:
    Diode1TableReader reader; // reads the one embedded copy of the curve
    OpampLimiter limiter;
};

// Third-order tone and level network on a 25 kOhm tone potentiometer (own
// taper) and a 100 kOhm level potentiometer, each split into two parts, then
// a fixed output factor of 0.3.
class BluesBreakerFilterStage : public FxSZBase3
{
public:
    void update() override;
    void processStereo (float* left, float* right, int numSamples) override;
    void processMono (float* samples, int numSamples) override;

    float toneAmount = 0.0f;
    float levelAmount = 0.0f;
};

struct BluesBreakerChain
{
    static constexpr const char* name = "BluesBreakerOverdrive";

    BluesBreakerGainStage gainStage;
    BluesBreakerDiodeStage diodeStage;
    BluesBreakerFilterStage filterStage;

    auto stages() { return std::tie (gainStage, diodeStage, filterStage); }
    BluesBreakerDiodeStage& clippingStage() { return diodeStage; }

    void setParameter (int index, float value);
    void parameterChanged (int index);
};

class BluesBreakerOverdrive2 final : public PedalModel<BluesBreakerChain>
{
};

TORVANE_DSP_END
