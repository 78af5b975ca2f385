#include "Oversampling.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

// Costs of the oversampling filters: one step of the 14th-order IIR, and the
// up/down round trip of the dry-path aligner (the same filters a clipping
// stage runs) per input sample and channel at each factor.

namespace
{
    constexpr int blockSize = 512;

    std::vector<float> noise (unsigned seed)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
        std::vector<float> v (blockSize);
        for (auto& x : v)
            x = dist (rng);
        return v;
    }

    // Cost per item, reported in seconds (shown as ns).
    benchmark::Counter perItem (double items)
    {
        return benchmark::Counter (items, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }
}

static void BM_FilterStep (benchmark::State& state)
{
    OversamplingBase2 os;
    os.setSampleRate (44100.0f);
    os.setOversamplingFactor (1);
    os.updateOversampledRate();
    os.applyOversamplingFactor();

    const auto input = noise (1);
    std::vector<double> buffer (input.begin(), input.end());
    for (auto _ : state)
    {
        for (auto& s : buffer)
            os.filterUpMono (s);
        benchmark::DoNotOptimize (buffer.data());
        benchmark::ClobberMemory();
        for (int i = 0; i < blockSize; ++i)
            buffer[(size_t) i] = input[(size_t) i];
    }
    state.counters["per_step"] = perItem (blockSize);
}
BENCHMARK (BM_FilterStep);

static void BM_RoundTripStereo (benchmark::State& state)
{
    OversamplingAlignment aligner;
    aligner.setSampleRate (44100.0f);
    aligner.setOversamplingFactor ((int) state.range (0));
    aligner.init();
    aligner.reset();
    aligner.update();

    const auto inL = noise (2), inR = noise (3);
    auto l = inL, r = inR;
    for (auto _ : state)
    {
        l = inL;
        r = inR;
        aligner.processStereo (l.data(), r.data(), blockSize);
        benchmark::DoNotOptimize (l.data());
        benchmark::DoNotOptimize (r.data());
        benchmark::ClobberMemory();
    }
    state.counters["per_sample_channel"] = perItem (2.0 * blockSize);
}
BENCHMARK (BM_RoundTripStereo)->ArgName ("exponent")->Arg (1)->Arg (2)->Arg (3);

static void BM_RoundTripMono (benchmark::State& state)
{
    OversamplingAlignment aligner;
    aligner.setSampleRate (44100.0f);
    aligner.setOversamplingFactor ((int) state.range (0));
    aligner.init();
    aligner.reset();
    aligner.update();

    const auto in = noise (4);
    auto x = in;
    for (auto _ : state)
    {
        x = in;
        aligner.processMono (x.data(), blockSize);
        benchmark::DoNotOptimize (x.data());
        benchmark::ClobberMemory();
    }
    state.counters["per_sample_channel"] = perItem (blockSize);
}
BENCHMARK (BM_RoundTripMono)->ArgName ("exponent")->Arg (1)->Arg (2)->Arg (3);

//==============================================================================
// The pedal models without the plug-in around them (48 kHz stereo, blocks of
// 128, drive 0.7), and their clipping stages alone: where the time of a
// model goes, per frame (both channels).
#include "BenchSupport.h"

namespace
{
    constexpr int modelBlock = bench::blockSize;

    void twoTones (std::vector<float>& left, std::vector<float>& right, float amplitude)
    {
        double phase = 0.0;
        bench::twoTones (left.data(), right.data(), (int) left.size(), phase, amplitude);
    }

    void label (benchmark::State& state, int pedal, int exponent)
    {
        state.SetLabel (std::string (bench::pedalNames[pedal]) + " " + std::to_string (1 << exponent) + "x");
        state.counters["ns_per_frame"] = perItem (modelBlock);
    }
}

static void BM_Model (benchmark::State& state)
{
    const int pedal = (int) state.range (0), exponent = (int) state.range (1);
    auto model = bench::makeModel (pedal);
    bench::prepareModel (*model, exponent);

    std::vector<float> inL (modelBlock), inR (modelBlock);
    twoTones (inL, inR, 0.5f);
    auto l = inL, r = inR;
    for (auto _ : state)
    {
        std::copy (inL.begin(), inL.end(), l.begin());
        std::copy (inR.begin(), inR.end(), r.begin());
        model->processStereo (l.data(), r.data(), modelBlock);
        benchmark::DoNotOptimize (l.data());
        benchmark::ClobberMemory();
    }
    label (state, pedal, exponent);
}
BENCHMARK (BM_Model)->ArgNames ({ "pedal", "exponent" })->ArgsProduct ({ { 0, 1, 2, 3, 4 }, { 0, 1, 2, 3 } });

// The clipping stage (its filters, blocks and table) on a signal that
// reaches the limiter's knee and the table's bends, with a model's dry path
// (the aligner on a copy of the input) in its pass, as a model runs it.
template <class Stage>
static void clippingStage (benchmark::State& state, int pedal, Stage& stage)
{
    const int exponent = (int) state.range (0);
    stage.setSampleRate (48000.0f);
    stage.setOversamplingFactor (exponent);
    stage.init();
    stage.applyOversamplingFactor();
    OversamplingAlignment aligner;
    aligner.setSampleRate (48000.0f);
    aligner.setOversamplingFactor (exponent);
    aligner.init();
    aligner.reset();
    aligner.update();

    std::vector<float> inL (modelBlock), inR (modelBlock);
    twoTones (inL, inR, pedal == 3 ? 3.0f : 0.5f);
    auto l = inL, r = inR, dl = inL, dr = inR;
    for (auto _ : state)
    {
        std::copy (inL.begin(), inL.end(), l.begin());
        std::copy (inR.begin(), inR.end(), r.begin());
        std::copy (inL.begin(), inL.end(), dl.begin());
        std::copy (inR.begin(), inR.end(), dr.begin());
        stage.runDryPathWithNextBlock (aligner, dl.data(), dr.data());
        stage.processStereo (l.data(), r.data(), modelBlock);
        benchmark::DoNotOptimize (l.data());
        benchmark::ClobberMemory();
    }
    label (state, pedal, exponent);
}

static void BM_ClippingStageBlues (benchmark::State& state) { BluesBreakerDiodeStage s; clippingStage (state, 0, s); }
static void BM_ClippingStageModern (benchmark::State& state) { OCDDiodeStageOS s; clippingStage (state, 3, s); }
static void BM_ClippingStagePro (benchmark::State& state)
{
    TS9DriveStageOS s;
    s.driveAmount = 0.7f;
    clippingStage (state, 4, s);
}
BENCHMARK (BM_ClippingStageBlues)->ArgName ("exponent")->DenseRange (0, 3);
BENCHMARK (BM_ClippingStageModern)->ArgName ("exponent")->DenseRange (0, 3);
BENCHMARK (BM_ClippingStagePro)->ArgName ("exponent")->DenseRange (0, 3);

// One lookup of the two-dimensional diode table per channel, in a run of
// sub-samples (the previous output feeds the next lookup).
static void BM_TableLookup (benchmark::State& state)
{
    Diode2TableReaderPCA4 reader;
    reader.setGrid (-4.5f, 4.5f, diodetables::gridCount, -1.0f, 1.0f, diodetables::gridCount);
    reader.setTables (ocdDiodeTable.planes, ocdDiodeTable.basis, ocdDiodeTable.means);
    reader.setSampleRate (48000.0f);
    reader.update();

    std::vector<double> inL (blockSize), inR (blockSize);
    for (int i = 0; i < blockSize; ++i)
    {
        inL[(size_t) i] = 3.0 * std::sin (0.01 * i);
        inR[(size_t) i] = 3.0 * std::cos (0.013 * i);
    }
    auto l = inL, r = inR;
    for (auto _ : state)
    {
        l = inL;
        r = inR;
        reader.processRunStereo (l.data(), r.data(), blockSize);
        benchmark::DoNotOptimize (l.data());
        benchmark::ClobberMemory();
    }
    state.counters["per_lookup"] = perItem (2.0 * blockSize);
}
BENCHMARK (BM_TableLookup);
