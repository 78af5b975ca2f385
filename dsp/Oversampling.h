#pragma once

#include "DspBase.h"
#include "OversamplingKernels.h"
#include "OversamplingStep.h"

#include <type_traits>

TORVANE_DSP_BEGIN

// Oversampling of the clipping stages and the matching delay of the dry path.
//
// One 14th-order IIR low-pass (per factor 2x, 4x or 8x) serves as the
// interpolation filter after zero stuffing and as the decimation filter before
// all sub-samples but the first are dropped. The dry copy of the signal runs
// through the same two filters with nothing between them, so it reaches the
// dry/wet mix with the same delay and phase as the clipped signal.

namespace oversampling
{
    // The highest exponent a host rate allows: 4x from 68100 Hz, 2x from
    // 136200 Hz, 1x from 272400 Hz. Compared as floats, first match only.
    int capExponent (float baseRate, int exponent);

    // Loads the pair of exponent 1, 2 or 3 (2x, 4x, 8x) into b0..b14 and
    // a0..a14; any other exponent zeroes both arrays.
    void loadCoefficients (int exponent, double* numerator, double* denominator);

    // Calls fn with std::integral_constant<int, F> for the factor F = 2, 4 or
    // 8 of exponent 1, 2 or 3 and returns true; any other exponent calls
    // nothing and returns false.
    template <class Fn>
    bool withFactor (int exponent, Fn&& fn)
    {
        switch (exponent)
        {
            case 1:  fn (std::integral_constant<int, 2> {}); return true;
            case 2:  fn (std::integral_constant<int, 4> {}); return true;
            case 3:  fn (std::integral_constant<int, 8> {}); return true;
            default: return false;
        }
    }

    // The per-input-sample scheme at factor F for two channels. Sub-sample 0
    // is the input times F (the gain lost to zero stuffing), the others 0.
    // All F sub-samples go through the up filter in time order, then the
    // stage's blocks get the whole run of F sub-samples per channel (so each
    // block can pass over all of them before the next block starts), then
    // (for inputPlusClipped, once the up-filtered input is added back) all F
    // go through the down filter and sub-sample 0 is kept. At F = 1 no filter
    // runs.
    template <int F, Output output, class Blocks>
    void processStereoPlain (const double* b, const double* a, ChannelHistory& hl, ChannelHistory& hr,
                             float* left, float* right, int numSamples, Blocks& blocks)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const float inL = left[i];
            const float inR = right[i];
            double subL[F];
            double subR[F];
            // Multiplying by a power of two is exact, so this equals x + x at
            // F = 2 bit for bit.
            subL[0] = (double) inL * (double) F;
            subR[0] = (double) inR * (double) F;
            for (int k = 1; k < F; ++k)
                subL[k] = subR[k] = 0.0;

            if constexpr (F > 1)
                for (int k = 0; k < F; ++k)
                {
                    subL[k] = filterStep (b, a, hl.upIn, hl.upOut, subL[k]);
                    subR[k] = filterStep (b, a, hr.upIn, hr.upOut, subR[k]);
                }

            [[maybe_unused]] double upL[F];
            [[maybe_unused]] double upR[F];
            if constexpr (addsInputSubSamples<F, output>)
                for (int k = 0; k < F; ++k)
                {
                    upL[k] = subL[k];
                    upR[k] = subR[k];
                }

            blocks (subL, subR, std::integral_constant<int, F> {});

            if constexpr (addsInputSubSamples<F, output>)
                for (int k = 0; k < F; ++k)
                {
                    subL[k] = upL[k] + subL[k];
                    subR[k] = upR[k] + subR[k];
                }

            if constexpr (F > 1)
                for (int k = 0; k < F; ++k)
                {
                    subL[k] = filterStep (b, a, hl.downIn, hl.downOut, subL[k]);
                    subR[k] = filterStep (b, a, hr.downIn, hr.downOut, subR[k]);
                }

            if constexpr (output == Output::inputPlusClipped && F == 1)
            {
                left[i] = inL + (float) subL[0];
                right[i] = inR + (float) subR[0];
            }
            else
            {
                left[i] = (float) subL[0];
                right[i] = (float) subR[0];
            }
        }
    }

    template <int F, Output output, class Blocks>
    void processMonoPlain (const double* b, const double* a, ChannelHistory& h,
                           float* samples, int numSamples, Blocks& blocks)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const float in = samples[i];
            double sub[F];
            sub[0] = (double) in * (double) F;
            for (int k = 1; k < F; ++k)
                sub[k] = 0.0;

            if constexpr (F > 1)
                for (int k = 0; k < F; ++k)
                    sub[k] = filterStep (b, a, h.upIn, h.upOut, sub[k]);

            [[maybe_unused]] double up[F];
            if constexpr (addsInputSubSamples<F, output>)
                for (int k = 0; k < F; ++k)
                    up[k] = sub[k];

            blocks (sub, std::integral_constant<int, F> {});

            if constexpr (addsInputSubSamples<F, output>)
                for (int k = 0; k < F; ++k)
                    sub[k] = up[k] + sub[k];

            if constexpr (F > 1)
                for (int k = 0; k < F; ++k)
                    sub[k] = filterStep (b, a, h.downIn, h.downOut, sub[k]);

            if constexpr (output == Output::inputPlusClipped && F == 1)
                samples[i] = in + (float) sub[0];
            else
                samples[i] = (float) sub[0];
        }
    }

    // A clipping stage's scheme on its own. In a model the stage runs it
    // together with the dry path (processStereoWithDryPath below), so above
    // 1x this form is only for a stage used alone, or for the rare block in
    // which the two paths' filters differ: it is the plain form (fewer
    // copies of the large fast kernels to compile). At 1x the blocks take
    // runs of input samples (OversamplingKernels.h).
    template <int F, Output output, class Blocks>
    void processStereo (const double* b, const double* a, ChannelHistory& hl, ChannelHistory& hr,
                        float* left, float* right, int numSamples, Blocks& blocks)
    {
        if constexpr (F == 1 && ! TORVANE_SCALAR_DSP)
            kernels::processUnfiltered<output> (kernels::StereoChannels { hl, hr, left, right }, numSamples, blocks);
        else
            processStereoPlain<F, output> (b, a, hl, hr, left, right, numSamples, blocks);
    }

    template <int F, Output output, class Blocks>
    void processMono (const double* b, const double* a, ChannelHistory& h,
                      float* samples, int numSamples, Blocks& blocks)
    {
        if constexpr (F == 1 && ! TORVANE_SCALAR_DSP)
            kernels::processUnfiltered<output> (kernels::MonoChannel { h, samples }, numSamples, blocks);
        else
            processMonoPlain<F, output> (b, a, h, samples, numSamples, blocks);
    }

    // Nothing between the filters: the dry path's plain form.
    struct NoBlocks
    {
        template <class Factor>
        void operator() (double*, double*, Factor) const {}
        template <class Factor>
        void operator() (double*, Factor) const {}
    };

    // The dry path at F > 1: up and down filter with nothing between them.
    template <int F>
    void alignStereo (const double* b, const double* a, ChannelHistory& hl, ChannelHistory& hr,
                      float* left, float* right, int numSamples)
    {
        if constexpr (! TORVANE_SCALAR_DSP)
        {
            kernels::processAligned<F> (b, a, kernels::StereoChannels { hl, hr, left, right }, numSamples);
        }
        else
        {
            NoBlocks none;
            processStereoPlain<F, Output::clipped> (b, a, hl, hr, left, right, numSamples, none);
        }
    }

    template <int F>
    void alignMono (const double* b, const double* a, ChannelHistory& h, float* samples, int numSamples)
    {
        if constexpr (! TORVANE_SCALAR_DSP)
        {
            kernels::processAligned<F> (b, a, kernels::MonoChannel { h, samples }, numSamples);
        }
        else
        {
            NoBlocks none;
            processMonoPlain<F, Output::clipped> (b, a, h, samples, numSamples, none);
        }
    }

    // A clipping stage's scheme and the dry path's in one pass (F > 1, same
    // coefficients): the dry path's filters run in the upper lanes of the
    // stage's registers. Each path gets exactly its own result.
    template <int F, Output output, class Blocks>
    void processStereoWithDryPath (const double* b, const double* a, ChannelHistory& hl, ChannelHistory& hr,
                                   float* left, float* right, ChannelHistory& dryHl, ChannelHistory& dryHr,
                                   float* dryLeft, float* dryRight, int numSamples, Blocks& blocks)
    {
        kernels::processWithDryPath<F, output> (b, a, kernels::StereoChannels { hl, hr, left, right },
                                                kernels::StereoChannels { dryHl, dryHr, dryLeft, dryRight },
                                                numSamples, blocks);
    }

    template <int F, Output output, class Blocks>
    void processMonoWithDryPath (const double* b, const double* a, ChannelHistory& h, float* samples,
                                 ChannelHistory& dryH, float* drySamples, int numSamples, Blocks& blocks)
    {
        kernels::processWithDryPath<F, output> (b, a, kernels::MonoChannel { h, samples },
                                                kernels::MonoChannel { dryH, drySamples }, numSamples, blocks);
    }
}

// The dry path of a model: the zero stuffing and the up and down filters of
// the clipping stage with nothing between them, so the dry signal is delayed
// exactly as the wet one. At exponent 0 the buffer is left untouched.
class OversamplingAlignment : public FxModuleBase
{
public:
    OversamplingAlignment() = default;

    void setOversamplingFactor (int exponent) { requestedExponent = exponent; }

    // Loads the coefficients for the requested exponent capped by this
    // object's sample rate; the histories are kept.
    void update() override { loadFilterCoefficients(); }
    // Zeroes the coefficients.
    void init() override;
    // Zeroes the histories.
    void reset() override;

    void processStereo (float* left, float* right, int numSamples) override;
    void processMono (float* samples, int numSamples) override;

    void loadFilterCoefficients();

    int getRequestedExponent() const { return requestedExponent; }
    int getEffectiveExponent() const { return effectiveExponent; }
    const double* getFilterNumerator() const { return filterNumerator; }
    const double* getFilterDenominator() const { return filterDenominator; }
    bool filterStateIsZero() const { return historyLeft.isZero() && historyRight.isZero(); }

private:
    friend class OversamplingBase2;

    int requestedExponent = 0;
    int effectiveExponent = 0;
    double filterNumerator[oversampling::numTaps] {};
    double filterDenominator[oversampling::numTaps] {};
    oversampling::ChannelHistory historyLeft {};
    oversampling::ChannelHistory historyRight {};
};

// Second base of the clipping stages: the filter pair of the active factor and
// the filter histories of both channels. A stage stores the requested factor
// with setOversamplingFactor, and applies it (capped by the host rate) only
// in applyOversamplingFactor, while its model is not processing.
class OversamplingBase2
{
public:
    OversamplingBase2();
    virtual ~OversamplingBase2() = default;

    OversamplingBase2 (const OversamplingBase2&) = delete;
    OversamplingBase2& operator= (const OversamplingBase2&) = delete;

    // clearFilterState, then initOversampler.
    virtual void resetOversampler();
    // Zeroes all eight filter histories.
    virtual void clearFilterState();
    virtual void initOversampler() {}
    // Stores the requested exponent n (factor 2^n); applied later.
    virtual void setOversamplingFactor (int exponent) { oversamplingExponent = exponent; }
    // Lowers the requested exponent in place if the host rate demands it and
    // sets the oversampled rate.
    virtual void updateOversampledRate();
    // Loads the pair of the (already capped) requested exponent, makes it the
    // active one and clears the filter state.
    virtual void applyOversamplingFactor();

    // The host rate; nothing is recomputed until the next factor is applied.
    void setSampleRate (float fs) { baseSampleRate = fs; }

    // One step of the up or down filter in place. The mono forms use the left
    // histories and do nothing while oversampling is off; the stereo forms
    // leave that test to their callers.
    void filterUpMono (double& s)
    {
        if (oversamplingOn)
            s = oversampling::filterStep (filterNumerator, filterDenominator, historyLeft.upIn, historyLeft.upOut, s);
    }
    void filterDownMono (double& s)
    {
        if (oversamplingOn)
            s = oversampling::filterStep (filterNumerator, filterDenominator, historyLeft.downIn, historyLeft.downOut, s);
    }
    void filterUpStereo (double& left, double& right)
    {
        left = oversampling::filterStep (filterNumerator, filterDenominator, historyLeft.upIn, historyLeft.upOut, left);
        right = oversampling::filterStep (filterNumerator, filterDenominator, historyRight.upIn, historyRight.upOut, right);
    }
    void filterDownStereo (double& left, double& right)
    {
        left = oversampling::filterStep (filterNumerator, filterDenominator, historyLeft.downIn, historyLeft.downOut, left);
        right = oversampling::filterStep (filterNumerator, filterDenominator, historyRight.downIn, historyRight.downOut, right);
    }

    // The model's dry path for the next block (stereo: both pointers, mono:
    // left only). The stage's next processStereo or processMono runs the
    // aligner on those buffers as well: in the same pass as its own filters
    // when both run the same filter above 1x, otherwise before its own work.
    // Either way each buffer gets exactly what the aligner alone would give.
    void runDryPathWithNextBlock (OversamplingAlignment& aligner, float* left, float* right)
    {
        pendingDryPath = &aligner;
        dryLeft = left;
        dryRight = right;
    }

    int getOversamplingExponent() const { return oversamplingExponent; }
    int getActiveExponent() const { return activeExponent; }
    bool isOversamplingOn() const { return oversamplingOn; }
    float getOversampledRate() const { return oversampledRate; }
    const double* getFilterNumerator() const { return filterNumerator; }
    const double* getFilterDenominator() const { return filterDenominator; }
    bool filterStateIsZero() const { return historyLeft.isZero() && historyRight.isZero(); }

protected:
    // The per-sample scheme of a clipping stage, at the active factor F. The
    // stage passes only its own work between the filters:
    //   blocks (double* subLeft, double* subRight, count)   (stereo)
    //   blocks (double* sub, count)                         (mono)
    // where count is a std::integral_constant and the arrays hold that many
    // sub-samples in time order: the F sub-samples of one input sample, or
    // at 1x (F = 1, every input sample its own sub-sample) a run of input
    // samples. The stage runs each of its blocks over the whole run before
    // the next block starts; since every block keeps its own state and sees
    // its sub-samples in order, the result does not depend on how the stream
    // is cut into runs. The lengths are compile-time constants, so the loops
    // are fixed-length and nothing is dispatched per sub-sample.
    template <oversampling::Output output = oversampling::Output::clipped, class Blocks>
    void processOversampledStereo (float* left, float* right, int numSamples, Blocks&& blocks)
    {
        const double* b = filterNumerator;
        const double* a = filterDenominator;
        if (auto* dry = takeDryPath (true, numSamples))
            if (oversampling::withFactor (activeExponent, [&] (auto factor)
                {
                    oversampling::processStereoWithDryPath<decltype (factor)::value, output> (
                        b, a, historyLeft, historyRight, left, right, dry->historyLeft, dry->historyRight,
                        dryLeft, dryRight, numSamples, blocks);
                }))
                return;

        const auto alone = [&] (auto factor)
        {
            oversampling::processStereo<decltype (factor)::value, output> (b, a, historyLeft, historyRight, left, right,
                                                                           numSamples, blocks);
        };
        if (! oversampling::withFactor (activeExponent, alone))
            alone (std::integral_constant<int, 1> {});
    }

    template <oversampling::Output output = oversampling::Output::clipped, class Blocks>
    void processOversampledMono (float* samples, int numSamples, Blocks&& blocks)
    {
        const double* b = filterNumerator;
        const double* a = filterDenominator;
        if (auto* dry = takeDryPath (false, numSamples))
            if (oversampling::withFactor (activeExponent, [&] (auto factor)
                {
                    oversampling::processMonoWithDryPath<decltype (factor)::value, output> (
                        b, a, historyLeft, samples, dry->historyLeft, dryLeft, numSamples, blocks);
                }))
                return;

        const auto alone = [&] (auto factor)
        {
            oversampling::processMono<decltype (factor)::value, output> (b, a, historyLeft, samples, numSamples, blocks);
        };
        if (! oversampling::withFactor (activeExponent, alone))
            alone (std::integral_constant<int, 1> {});
    }

    int oversamplingExponent = 0;
    int activeExponent = 0;
    bool oversamplingOn = false;
    float baseSampleRate = 44100.0f;
    float oversampledRate = 44100.0f;
    double filterNumerator[oversampling::numTaps] {};
    double filterDenominator[oversampling::numTaps] {};
    oversampling::ChannelHistory historyLeft {};
    oversampling::ChannelHistory historyRight {};

private:
    // The pending dry path if it can share this block's pass (then the
    // caller runs it fused), after running it on its own otherwise; null if
    // there is none.
    OversamplingAlignment* takeDryPath (bool stereo, int numSamples);

    OversamplingAlignment* pendingDryPath = nullptr;
    float* dryLeft = nullptr;
    float* dryRight = nullptr;
};

TORVANE_DSP_END
