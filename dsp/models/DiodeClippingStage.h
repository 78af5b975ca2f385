#pragma once

#include "DiodeTableReaders.h"
#include "DspBase.h"
#include "OpampLimiter.h"
#include "Oversampling.h"
#include "tables/DiodeTables.h"

// What the four clipping stages built on a two-dimensional diode table share:
// the oversampler (second base), the op-amp output limiter, the table reader
// and the stage's own copy of its table, made once at construction so that
// each plug-in instance reads memory of its own.
//
// A stage adds its per-sub-sample blocks in processStereo/processMono (via
// processOversampledStereo/Mono) and, if it has a pre-clipper filter running
// at the oversampled rate, refreshes it in prepareOversampledBlocks.
class DiodeTableClippingStage : public FxModuleBase, public OversamplingBase2
{
public:
    // yRange: the previous-output axis of the table runs from -yRange to
    // yRange. replacementMeans: eight per-column means to use instead of the
    // table's own (null keeps them).
    DiodeTableClippingStage (const DiodeTablePCA4& source, float yRange, const float* replacementMeans = nullptr)
        : table (replacementMeans != nullptr ? OwnedDiodeTable (source, replacementMeans) : OwnedDiodeTable (source))
    {
        reader.setGrid (-4.5f, 4.5f, diodetables::gridCount, -yRange, yRange, diodetables::gridCount);
        reader.setTables (table.planes(), table.basis(), table.means());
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
    const OwnedDiodeTable table;
};
