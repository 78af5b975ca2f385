#pragma once

#include "DiodeTableReaders.h"
#include "DspBase.h"
#include "OpampLimiter.h"
#include "Oversampling.h"
#include "tables/DiodeTables.h"

TORVANE_DSP_BEGIN

// What the four clipping stages built on a two-dimensional diode table share:
// the oversampler (second base), the op-amp output limiter and the table
// reader. The reader points at the one embedded, read-only copy of the table
// (nothing writes it), so further instances cost no table memory.
//
// A stage adds its per-sub-sample blocks in processStereo/processMono (via
// processOversampledStereo/Mono) and, if it has a pre-clipper filter running
// at the oversampled rate, refreshes it in prepareOversampledBlocks (or
// derives from PreClipperDiodeStage below, which does all of that).
class DiodeTableClippingStage : public FxModuleBase, public OversamplingBase2
{
public:
    // yRange: the previous-output axis of the table runs from -yRange to
    // yRange. replacementMeans: eight per-column means, constant data of the
    // stage, to use instead of the table's own (null keeps them).
    DiodeTableClippingStage (const DiodeTablePCA4& source, float yRange, const float* replacementMeans = nullptr)
    {
        reader.setGrid (-4.5f, 4.5f, diodetables::gridCount, -yRange, yRange, diodetables::gridCount);
        reader.setTables (source.planes, source.basis, replacementMeans != nullptr ? replacementMeans : source.means);
    }

    // The host rate: the reader picks its column from it, the oversampler
    // keeps it for the next factor. Nothing is recomputed here.
    void setSampleRate (float fs) override
    {
        sampleRate = fs;
        reader.setSampleRate (fs);
        OversamplingBase2::setSampleRate (fs);
    }

    void reset() override
    {
        reader.reset();
        clearFilterState();
    }

    void init() override
    {
        reader.init();
        initOversampler();
    }

    // The reader picks the basis column of the effective clipper rate.
    void update() override { reader.update(); }

    // Caps the requested factor by the host rate, gives the pre-clipper and
    // the reader the resulting rate, loads the matching filters and restarts
    // the stage from rest. Called only while the chain is not processing.
    void applyOversamplingFactor() override
    {
        updateOversampledRate();
        prepareOversampledBlocks();
        reader.setOversamplingFactor (oversamplingExponent);
        OversamplingBase2::applyOversamplingFactor();
        reset();
        update();
    }

    const Diode2TableReaderPCA4& getReader() const { return reader; }

protected:
    // For stages whose filters run inside the oversampled loop: called by
    // applyOversamplingFactor once oversampledRate is known.
    virtual void prepareOversampledBlocks() {}

    Diode2TableReaderPCA4 reader;
    OpampLimiter limiter;
};

// A clipping stage whose op-amp gain filter sits inside the oversampled loop:
// per sub-sample the gain filter, then the op-amp limiter, then the diode
// table, and the stage outputs its input plus the clipped signal (the diodes
// sit in the op-amp's feedback path, so the clean signal passes as well).
// Above 1x the input is added as its up-filtered sub-samples, before the down
// filter, so it stays in phase with the clipped signal (oversampling::Output).
//
// The gain filter runs at the oversampled rate, which it is given whenever a
// factor is applied. Its own init clears its knob values (and its
// coefficients, so the first update after an init is taken at once), so the
// stage keeps copies of the knob values and hands them back
// (handOverKnobValues) before the filter is set to the new rate; a factor
// applied without an init ramps the filter from the coefficients in use.
template <class PreClipper>
class PreClipperDiodeStage : public DiodeTableClippingStage
{
public:
    PreClipperDiodeStage (const DiodeTablePCA4& source, float yRange, const float* replacementMeans = nullptr)
        : DiodeTableClippingStage (source, yRange, replacementMeans)
    {
        PreClipperDiodeStage::reset();
        PreClipperDiodeStage::init();
    }

    // The host rate for the reader and the oversampler; the gain filter gets
    // it too until the next factor gives it the oversampled rate.
    void setSampleRate (float fs) override
    {
        sampleRate = fs;
        reader.setSampleRate (fs);
        preClipper.setSampleRate (fs);
        OversamplingBase2::setSampleRate (fs);
    }

    void reset() override
    {
        reader.reset();
        preClipper.reset();
        clearFilterState();
    }

    void init() override
    {
        reader.init();
        preClipper.init();
        initOversampler();
    }

    void update() override
    {
        preClipper.update();
        reader.update();
    }

    // Defined below, outside the class: each model's source file
    // instantiates them once (the kernels are large), and every other file
    // sees them as extern.
    void processStereo (float* left, float* right, int numSamples) override;
    void processMono (float* samples, int numSamples) override;

    PreClipper preClipper;

protected:
    // Writes the stage's copies of the knob values into the gain filter, in
    // the form the filter keeps them (raw or tapered).
    virtual void handOverKnobValues() = 0;

private:
    void prepareOversampledBlocks() final
    {
        handOverKnobValues();
        preClipper.setSampleRate (oversampledRate);
    }
};

template <class PreClipper>
void PreClipperDiodeStage<PreClipper>::processStereo (float* left, float* right, int numSamples)
{
    processOversampledStereo<oversampling::Output::inputPlusClipped> (
        left, right, numSamples, [this] (double* l, double* r, auto factor)
        {
            preClipper.processRunStereo (l, r, factor);
            for (int k = 0; k < factor; ++k)
                limiter.processSampleStereo (l + k, r + k);
            reader.processRunStereo (l, r, factor);
        });
}

template <class PreClipper>
void PreClipperDiodeStage<PreClipper>::processMono (float* samples, int numSamples)
{
    processOversampledMono<oversampling::Output::inputPlusClipped> (
        samples, numSamples, [this] (double* s, auto factor)
        {
            preClipper.processRunMono (s, factor);
            for (int k = 0; k < factor; ++k)
                limiter.processSampleMono (s + k);
            reader.processRunMono (s, factor);
        });
}

TORVANE_DSP_END
