#pragma once

// The fast form of the oversampled per-input-sample scheme (Oversampling.h):
// the same filter steps, sums and conversions in the same order per channel,
// arranged so that a core runs them sooner.
//
// - Left and right in one register (Lanes.h); mono runs the same code on one
//   double.
// - No history shifting: within a block the filters read their past inputs and
//   outputs from linear buffers (the histories first, then the block), and the
//   histories are written back in their usual layout at the end.
// - Nothing known to be zero is computed: the up filter's input is zero at
//   every sub-sample but the first of each input sample, so its feed-forward
//   sum keeps only the taps that hold an input sample, added in their usual
//   order. Adding a product with an exact zero leaves a sum unchanged, so
//   the result has the same bits, except that a zero may come out +0 where
//   the full sum would give -0.
// - The recursions overlap: the up filter's steps for input sample i are
//   interleaved with the down filter's steps for input sample i - 1, so
//   independent chains of dependent additions are in flight at once. The
//   stage's blocks run on input sample i between the steps.
// - The model's dry path (the aligner) runs the same filters in the same
//   pass, in the upper lanes beside the stage's own signal: a stereo stage
//   and its dry path fill the four doubles of an AVX register.
// - At 1x the blocks take runs of 16 input samples.
// - On x86-64 the kernels are compiled a second time for AVX and chosen at
//   run time (DspConfig.h).
//
// The up filter's zero taps rely on the histories being those of zero-stuffed
// input at this factor, which holds from the moment a factor is applied (all
// histories cleared) for as long as it stays in force.

#include "Lanes.h"
#include "OversamplingStep.h"

#include <algorithm>
#include <type_traits>
#include <utility>

TORVANE_DSP_BEGIN

namespace oversampling::kernels
{
    constexpr int past = numTaps - 1; // inputs and outputs a step reads back

    // One register per coefficient: b0..b7 (the step reads the folded
    // symmetric numerator) and a1..a14.
    template <class Lane>
    struct Coefficients
    {
        Coefficients (const double* numerator, const double* denominator)
        {
            for (int k = 0; k < 8; ++k)
                b[k] = broadcast<Lane> (numerator[k]);
            for (int k = 1; k < 15; ++k)
                a[k] = broadcast<Lane> (denominator[k]);
        }

        Lane b[8];
        Lane a[15];
    };

    // The denormal guard and the recursion: acc - a1 y[n-1] - ... - a14 y[n-14],
    // then (acc + 1e-20) - 1e-20. y points at y[n]; t receives acc + 1e-20.
    template <class Lane>
    TORVANE_ALWAYS_INLINE Lane feedback (const Coefficients<Lane>& c, Lane acc, const Lane* y, Lane& t)
    {
        acc = acc - c.a[1] * y[-1];
        acc = acc - c.a[2] * y[-2];
        acc = acc - c.a[3] * y[-3];
        acc = acc - c.a[4] * y[-4];
        acc = acc - c.a[5] * y[-5];
        acc = acc - c.a[6] * y[-6];
        acc = acc - c.a[7] * y[-7];
        acc = acc - c.a[8] * y[-8];
        acc = acc - c.a[9] * y[-9];
        acc = acc - c.a[10] * y[-10];
        acc = acc - c.a[11] * y[-11];
        acc = acc - c.a[12] * y[-12];
        acc = acc - c.a[13] * y[-13];
        acc = acc - c.a[14] * y[-14];
        t = acc + broadcast<Lane> (1e-20);
        return t - broadcast<Lane> (1e-20);
    }

    // A step of the down filter (or any filter on a dense input): x points
    // at x[n], y at y[n], which receives the output.
    template <class Lane>
    TORVANE_ALWAYS_INLINE void downStep (const Coefficients<Lane>& c, const Lane* x, Lane* y, Lane& t)
    {
        Lane acc = (x[0] + x[-14]) * c.b[0];
        acc = acc + (x[-1] + x[-13]) * c.b[1];
        acc = acc + (x[-2] + x[-12]) * c.b[2];
        acc = acc + (x[-3] + x[-11]) * c.b[3];
        acc = acc + (x[-4] + x[-10]) * c.b[4];
        acc = acc + (x[-5] + x[-9]) * c.b[5];
        acc = acc + (x[-6] + x[-8]) * c.b[6];
        acc = acc + x[-7] * c.b[7];
        *y = feedback (c, acc, y, t);
    }

    // The taps of the up filter at sub-sample k of F: x[j] (the input j
    // sub-samples back) holds an input sample only where j - k is a multiple
    // of F, namely the input sample (j - k) / F input samples back.
    template <int F, int k>
    struct UpTaps
    {
        static constexpr bool holds (int j) { return j >= k && (j - k) % F == 0; }
        static constexpr int lag (int j) { return (j - k) / F; }
        // The term of pair m (x[m] + x[14 - m]) b_m, m < 7, or of the middle tap, m = 7.
        static constexpr bool live (int m) { return m == 7 ? holds (7) : holds (m) || holds (14 - m); }
        static constexpr int first()
        {
            for (int m = 0; m <= 7; ++m)
                if (live (m))
                    return m;
            return -1;
        }
    };

    // Term m of the folded feed-forward sum with its zero taps left out:
    // (x + 0) b and (0 + x) b are x b exactly (up to the sign of a zero).
    template <int F, int k, int m, class Lane>
    TORVANE_ALWAYS_INLINE Lane upTerm (const Coefficients<Lane>& c, const Lane* s)
    {
        using T = UpTaps<F, k>;
        if constexpr (m == 7)
            return s[-T::lag (7)] * c.b[7];
        else if constexpr (T::holds (m) && T::holds (14 - m))
            return (s[-T::lag (m)] + s[-T::lag (14 - m)]) * c.b[m];
        else if constexpr (T::holds (m))
            return s[-T::lag (m)] * c.b[m];
        else
            return s[-T::lag (14 - m)] * c.b[m];
    }

    template <int F, int k, int m, class Lane>
    TORVANE_ALWAYS_INLINE void addUpTerms (const Coefficients<Lane>& c, const Lane* s, Lane& acc)
    {
        if constexpr (m <= 7)
        {
            if constexpr (UpTaps<F, k>::live (m))
                acc = acc + upTerm<F, k, m> (c, s);
            addUpTerms<F, k, m + 1> (c, s, acc);
        }
    }

    // A step of the up filter at sub-sample k of an input sample: s points
    // at the input sample times F (the earlier ones before it), y at y[n].
    template <int F, int k, class Lane>
    TORVANE_ALWAYS_INLINE void upStep (const Coefficients<Lane>& c, const Lane* s, Lane* y, Lane& t)
    {
        constexpr int first = UpTaps<F, k>::first();
        static_assert (first >= 0, "the tap of the current input sample always holds it");
        Lane acc = upTerm<F, k, first> (c, s);
        addUpTerms<F, k, first + 1> (c, s, acc);
        *y = feedback (c, acc, y, t);
    }

    // What the pipelined scheme needs of its channels: a stereo pair or one
    // channel, its histories and its buffers.
    struct StereoChannels
    {
        using Lane = Double2;

        ChannelHistory& left;
        ChannelHistory& right;
        float* leftSamples;
        float* rightSamples;

        Lane input (int i) const { return makePair ((double) leftSamples[i], (double) rightSamples[i]); }
        void output (int i, Lane v) const
        {
            leftSamples[i] = (float) v[0];
            rightSamples[i] = (float) v[1];
        }
        // The input sample plus the clipped one, added in float.
        void outputAfterInput (int i, Lane v) const
        {
            leftSamples[i] = leftSamples[i] + (float) v[0];
            rightSamples[i] = rightSamples[i] + (float) v[1];
        }
        Lane get (double (ChannelHistory::*h)[numTaps], int j) const { return makePair ((left.*h)[j], (right.*h)[j]); }
        void set (double (ChannelHistory::*h)[numTaps], int j, Lane v) const
        {
            (left.*h)[j] = v[0];
            (right.*h)[j] = v[1];
        }

        // Runs the stage's blocks on F sub-samples in their two-array form.
        template <int F, class Blocks>
        static void runBlocks (Blocks& blocks, const Lane* in, Lane* out)
        {
            double l[F], r[F];
            for (int k = 0; k < F; ++k)
            {
                l[k] = in[k][0];
                r[k] = in[k][1];
            }
            blocks (l, r, std::integral_constant<int, F> {});
            for (int k = 0; k < F; ++k)
                out[k] = makePair (l[k], r[k]);
        }
    };

    struct MonoChannel
    {
        using Lane = double;

        ChannelHistory& history;
        float* samples;

        Lane input (int i) const { return (double) samples[i]; }
        void output (int i, Lane v) const { samples[i] = (float) v; }
        void outputAfterInput (int i, Lane v) const { samples[i] = samples[i] + (float) v; }
        Lane get (double (ChannelHistory::*h)[numTaps], int j) const { return (history.*h)[j]; }
        void set (double (ChannelHistory::*h)[numTaps], int j, Lane v) const { (history.*h)[j] = v; }

        template <int F, class Blocks>
        static void runBlocks (Blocks& blocks, const Lane* in, Lane* out)
        {
            double s[F];
            for (int k = 0; k < F; ++k)
                s[k] = in[k];
            blocks (s, std::integral_constant<int, F> {});
            for (int k = 0; k < F; ++k)
                out[k] = s[k];
        }
    };

    // A stage's channels (the lower lanes) and the model's dry path (the
    // upper lanes) in one register: both run the same filter steps on
    // independent histories, so each lane gets the bits it would get alone.
    // Nothing runs between the dry path's filters.
    template <class Channels>
    struct WithDryPath
    {
        using Half = typename Channels::Lane;
        using Lane = decltype (joinLanes (Half {}, Half {}));

        const Channels& wet;
        const Channels& dry;

        Lane input (int i) const { return joinLanes (wet.input (i), dry.input (i)); }
        void output (int i, Lane v) const
        {
            wet.output (i, lowLanes (v));
            dry.output (i, highLanes (v));
        }
        Lane get (double (ChannelHistory::*h)[numTaps], int j) const { return joinLanes (wet.get (h, j), dry.get (h, j)); }
        void set (double (ChannelHistory::*h)[numTaps], int j, Lane v) const
        {
            wet.set (h, j, lowLanes (v));
            dry.set (h, j, highLanes (v));
        }
    };

    // The stage's blocks on the lower lanes of F up-filtered sub-samples,
    // written as the down filter's input: the clipped signal, or the
    // sub-samples plus it. The upper lanes (the dry path) pass unchanged.
    template <int F, Output output, class Channels, class Blocks>
    TORVANE_ALWAYS_INLINE void clipSubSamplesWithDryPath (Blocks& blocks, const typename WithDryPath<Channels>::Lane* up,
                                                          typename WithDryPath<Channels>::Lane* down)
    {
        typename Channels::Lane wetUp[F], wetDown[F];
        for (int k = 0; k < F; ++k)
            wetUp[k] = lowLanes (up[k]);
        Channels::template runBlocks<F> (blocks, wetUp, wetDown);
        if constexpr (output == Output::inputPlusClipped)
            for (int k = 0; k < F; ++k)
                wetDown[k] = wetUp[k] + wetDown[k];
        for (int k = 0; k < F; ++k)
            down[k] = joinLanes (wetDown[k], highLanes (up[k]));
    }

    // The linear buffers of one signal path in a pass: the input samples
    // times F, the up filter's outputs, the down filter's inputs and
    // outputs, each with its history in front (oldest first), and the last
    // acc + 1e-20 of each filter.
    template <int F, class Channels>
    struct PathBuffers
    {
        using Lane = typename Channels::Lane;
        static constexpr int lags = past / F; // earlier input samples the up filter reads
        static constexpr int chunk = 32;      // input samples per pass
        static constexpr int span = past + chunk * F;

        Lane scaled[lags + chunk];
        Lane upY[span];
        Lane downX[span];
        Lane downY[span];
        Lane upT {}, downT {};

        explicit PathBuffers (const Channels& io)
        {
            for (int m = 1; m <= lags; ++m)
                scaled[lags - m] = io.get (&ChannelHistory::upIn, m * F);
            for (int j = 1; j <= past; ++j)
            {
                upY[past - j] = io.get (&ChannelHistory::upOut, j);
                downX[past - j] = io.get (&ChannelHistory::downIn, j);
                downY[past - j] = io.get (&ChannelHistory::downOut, j);
            }
        }

        // The newest values become the history of the next pass.
        void shift (int n)
        {
            std::copy (scaled + n, scaled + n + lags, scaled);
            std::copy (upY + n * F, upY + n * F + past, upY);
            std::copy (downX + n * F, downX + n * F + past, downX);
            std::copy (downY + n * F, downY + n * F + past, downY);
        }

        // Back into the usual layout: element 0 of an input history holds the
        // last step's input (a stuffed zero for the up filter, as F > 1), of
        // an output history the last acc + 1e-20.
        void store (const Channels& io) const
        {
            io.set (&ChannelHistory::upIn, 0, Lane {});
            io.set (&ChannelHistory::upOut, 0, upT);
            io.set (&ChannelHistory::downIn, 0, downX[past - 1]);
            io.set (&ChannelHistory::downOut, 0, downT);
            for (int j = 1; j <= past; ++j)
            {
                io.set (&ChannelHistory::upIn, j, j % F == 0 ? scaled[lags - j / F] : Lane {});
                io.set (&ChannelHistory::upOut, j, upY[past - j]);
                io.set (&ChannelHistory::downIn, j, downX[past - j]);
                io.set (&ChannelHistory::downOut, j, downY[past - j]);
            }
        }
    };

    // The steps for one input sample i of a pass: the up filter's for i,
    // interleaved with the down filter's for i - 1 (when there is one), so
    // two independent chains of dependent additions are in flight.
    template <int F, int j, bool withUp, bool withDown, class Lane, class Path>
    TORVANE_ALWAYS_INLINE void stepAt (const Coefficients<Lane>& c, Path& path, int i, int p)
    {
        if constexpr (withUp)
            upStep<F, j> (c, path.scaled + Path::lags + i, path.upY + p + j, path.upT);
        if constexpr (withDown)
            downStep (c, path.downX + p - F + j, path.downY + p - F + j, path.downT);
    }

    template <int F, bool withUp, bool withDown, class Lane, class Path, int... k>
    TORVANE_ALWAYS_INLINE void runSteps (const Coefficients<Lane>& c, Path& path, int i, std::integer_sequence<int, k...>)
    {
        const int p = past + i * F;
        (stepAt<F, k, withUp, withDown> (c, path, i, p), ...);
    }

    // Per input sample at factor F > 1: sub-sample 0 := x F, the others 0; the
    // up filter over all F; clip (up-filtered sub-samples in, the down
    // filter's input out; the aligner has nothing there); the down filter
    // over all F; the output is down-filtered sub-sample 0 as a float.
    template <int F, class Channels, class Clip>
    TORVANE_ALWAYS_INLINE void pipelinedBody (const double* numerator, const double* denominator, const Channels& io,
                                              int numSamples, const Clip& clip)
    {
        static_assert (F == 2 || F == 4 || F == 8, "factors 2, 4 and 8");
        using Lane = typename Channels::Lane;
        using Buffers = PathBuffers<F, Channels>;
        constexpr int chunk = Buffers::chunk;
        constexpr int lags = Buffers::lags;
        constexpr auto subSamples = std::make_integer_sequence<int, F> {};

        if (numSamples <= 0)
            return;

        const Coefficients<Lane> c (numerator, denominator);
        const Lane factor = broadcast<Lane> ((double) F);

        Buffers path (io);

        for (int start = 0; start < numSamples; start += chunk)
        {
            const int n = std::min (chunk, numSamples - start);
            for (int i = 0; i < n; ++i)
            {
                const int p = past + i * F;
                path.scaled[lags + i] = io.input (start + i) * factor;

                if (i == 0)
                {
                    runSteps<F, true, false> (c, path, i, subSamples);
                }
                else
                {
                    runSteps<F, true, true> (c, path, i, subSamples);
                    io.output (start + i - 1, path.downY[p - F]);
                }

                clip (path.upY + p, path.downX + p);
            }

            // The down filter's steps for the last input sample of the pass.
            runSteps<F, false, true> (c, path, n, subSamples);
            io.output (start + n - 1, path.downY[past + (n - 1) * F]);
            path.shift (n);
        }

        path.store (io);
    }

    // What runs between the filters: nothing (the aligner), or the stage's
    // blocks in the lower lanes and nothing in the dry path's upper lanes.
    // Functions that are always inlined, so that the AVX copy of the body
    // compiles them for AVX as well.
    template <int F>
    struct NothingBetween
    {
        template <class Lane>
        TORVANE_ALWAYS_INLINE void operator() (const Lane* up, Lane* down) const { std::copy (up, up + F, down); }
    };

    template <int F, Output output, class Channels, class Blocks>
    struct StageBesideDryPath
    {
        Blocks& blocks;
        using Lane = typename WithDryPath<Channels>::Lane;
        TORVANE_ALWAYS_INLINE void operator() (const Lane* up, Lane* down) const
        {
            clipSubSamplesWithDryPath<F, output, Channels> (blocks, up, down);
        }
    };

    // Stereo only, alone or with its dry path: mono is rare enough not to
    // carry a second copy.
    template <class Channels>
    constexpr bool hasAvxCopy = std::is_same_v<Channels, StereoChannels>
                                || std::is_same_v<Channels, WithDryPath<StereoChannels>>;

#if TORVANE_X86_DISPATCH
    // The same body compiled for processors with AVX: the three-operand
    // encoding of the same double and float operations needs fewer register
    // copies. The results are the same bits (nothing is fused: the engine is
    // built with -ffp-contract=off, and AVX alone has no fused multiply-add).
    template <int F, class Channels, class Clip>
    __attribute__ ((target ("avx"))) void pipelinedAvx (const double* numerator, const double* denominator,
                                                         const Channels& io, int numSamples, const Clip& clip)
    {
        pipelinedBody<F> (numerator, denominator, io, numSamples, clip);
    }
#endif

    template <int F, class Channels, class Clip>
    void processPipelined (const double* numerator, const double* denominator, const Channels& io, int numSamples,
                           const Clip& clip)
    {
#if TORVANE_X86_DISPATCH
        if constexpr (hasAvxCopy<Channels>)
            if (cpu::useAvx)
            {
                pipelinedAvx<F> (numerator, denominator, io, numSamples, clip);
                return;
            }
#endif
        pipelinedBody<F> (numerator, denominator, io, numSamples, clip);
    }

    // The aligner: the up and down filters with nothing between them.
    template <int F, class Channels>
    void processAligned (const double* numerator, const double* denominator, const Channels& io, int numSamples)
    {
        processPipelined<F> (numerator, denominator, io, numSamples, NothingBetween<F> {});
    }

    // A stage's channels with the model's dry path in their upper lanes.
    template <int F, Output output, class Channels, class Blocks>
    void processWithDryPath (const double* numerator, const double* denominator, const Channels& io,
                             const Channels& dryIo, int numSamples, Blocks& blocks)
    {
        processPipelined<F> (numerator, denominator, WithDryPath<Channels> { io, dryIo }, numSamples,
                             StageBesideDryPath<F, output, Channels, Blocks> { blocks });
    }

    // At 1x no filter runs and each input sample is its own sub-sample, so
    // the blocks take runs of input samples at once: each block still sees
    // the samples in order, and its state stays in registers over the run.
    // The output is the clipped sample as a float, or the input plus it, in
    // float, as in the plain form.
    template <Output output, class Channels, class Blocks>
    TORVANE_ALWAYS_INLINE void unfilteredBody (const Channels& io, int numSamples, Blocks& blocks)
    {
        using Lane = typename Channels::Lane;
        const auto run = [&] (auto length, int start)
        {
            constexpr int n = decltype (length)::value;
            Lane in[n], out[n];
            for (int k = 0; k < n; ++k)
                in[k] = io.input (start + k);
            Channels::template runBlocks<n> (blocks, in, out);
            for (int k = 0; k < n; ++k)
                if constexpr (output == Output::inputPlusClipped)
                    io.outputAfterInput (start + k, out[k]);
                else
                    io.output (start + k, out[k]);
        };

        int i = 0;
        for (; i + 16 <= numSamples; i += 16)
            run (std::integral_constant<int, 16> {}, i);
        for (; i < numSamples; ++i)
            run (std::integral_constant<int, 1> {}, i);
    }

#if TORVANE_X86_DISPATCH
    template <Output output, class Channels, class Blocks>
    __attribute__ ((target ("avx"))) void unfilteredAvx (const Channels& io, int numSamples, Blocks& blocks)
    {
        unfilteredBody<output> (io, numSamples, blocks);
    }
#endif

    template <Output output, class Channels, class Blocks>
    void processUnfiltered (const Channels& io, int numSamples, Blocks& blocks)
    {
#if TORVANE_X86_DISPATCH
        if constexpr (std::is_same_v<Channels, StereoChannels>)
            if (cpu::useAvx)
            {
                unfilteredAvx<output> (io, numSamples, blocks);
                return;
            }
#endif
        unfilteredBody<output> (io, numSamples, blocks);
    }
}

TORVANE_DSP_END
