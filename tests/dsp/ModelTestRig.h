/*
 * Drives a pedal model the way the audio processor does and measures what it puts out. prepare
 * applies a Settings in a fixed order: rate and block size first, then restart, then the seven
 * parameters, then prepareToProcess. It must run before runStereo or runMono, which feed the
 * buffers through in blocks. sine makes the test input, and amplitudeAt, peak and allFinite read
 * the result.
 */
#pragma once

// Helpers for running a pedal model the way the audio processor does:
// rate and block size, restart, the seven parameters, prepareToProcess, then
// blocks; and for measuring what comes out.

#include <cmath>
#include <vector>

namespace modeltest
{
    constexpr double pi = 3.141592653589793;

    struct Settings
    {
        float sampleRate = 44100.0f;
        int blockSize = 256;
        float inputVolume = 0.5f;
        float drive = 0.5f;
        float tone = 0.5f;
        float level = 0.5f;
        float dryWet = 1.0f;
        int oversamplingIndex = 0; // exponent 0..3
        bool on = true;
    };

    template <class Model>
    void prepare (Model& model, const Settings& s)
    {
        model.setSampleRate (s.sampleRate);
        model.setBlockSize (s.blockSize, true);
        model.restart();
        model.setParameter (0, s.on ? 1.0f : 0.0f);
        model.setParameter (1, s.inputVolume);
        model.setParameter (2, s.drive);
        model.setParameter (3, s.tone);
        model.setParameter (4, s.level);
        model.setParameter (5, s.dryWet);
        // Maps the exponent 0..3 onto the 0..1 parameter range. For example, exponent 2 gives
        // 0.667.
        model.setParameter (6, (float) s.oversamplingIndex / 3.0f);
        model.prepareToProcess();
    }

    // Processes the signals in place in blocks of the given size.
    template <class Model>
    void runStereo (Model& model, std::vector<float>& left, std::vector<float>& right, int blockSize)
    {
        for (size_t start = 0; start < left.size(); start += (size_t) blockSize)
        {
            // The last block can be shorter than the others. For 1000 samples in blocks of 256,
            // the sizes are 256, 256, 256 and 232. The right buffer is stepped with left's sizes,
            // so it must be at least as long as left.
            const int n = (int) std::min ((size_t) blockSize, left.size() - start);
            model.processStereo (left.data() + start, right.data() + start, n);
        }
    }

    template <class Model>
    void runMono (Model& model, std::vector<float>& samples, int blockSize)
    {
        for (size_t start = 0; start < samples.size(); start += (size_t) blockSize)
        {
            const int n = (int) std::min ((size_t) blockSize, samples.size() - start);
            model.processMono (samples.data() + start, n);
        }
    }

    inline std::vector<float> sine (double hz, double amplitude, float sampleRate, size_t length)
    {
        std::vector<float> s (length);
        for (size_t i = 0; i < length; ++i)
            s[i] = (float) (amplitude * std::sin (2.0 * pi * hz * (double) i / sampleRate));
        return s;
    }

    // Amplitude of the component at hz over samples [start, end) (Goertzel;
    // choose a span of whole periods).
    inline double amplitudeAt (const std::vector<float>& s, size_t start, size_t end, double hz, float sampleRate)
    {
        double re = 0.0, im = 0.0;
        for (size_t i = start; i < end; ++i)
        {
            const double phase = 2.0 * pi * hz * (double) (i - start) / sampleRate;
            re += s[i] * std::cos (phase);
            im -= s[i] * std::sin (phase);
        }
        // The 2/N scaling turns the correlation into a peak amplitude. A sine of amplitude 0.5
        // measured over whole periods gives 0.5.
        return 2.0 * std::sqrt (re * re + im * im) / (double) (end - start);
    }

    inline double peak (const std::vector<float>& s, size_t start = 0)
    {
        // Starting from 0 means an empty range, or a start at or past the end, returns 0.
        double p = 0.0;
        for (size_t i = start; i < s.size(); ++i)
            p = std::max (p, (double) std::abs (s[i]));
        return p;
    }

    inline bool allFinite (const std::vector<float>& s)
    {
        // Returns false at the first NaN or infinity it finds.
        for (float v : s)
            if (! std::isfinite (v))
                return false;
        return true;
    }
}
