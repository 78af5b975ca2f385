#include "GuitarPhrase.h"

#include <cmath>
#include <random>
#include <vector>

namespace
{
    struct Note
    {
        double start;    // seconds
        double length;   // seconds
        int midiNote;
        float velocity;
    };

    // A little rock riff: open E power chords, a run on the low strings and a
    // sustained A chord to hear the decay through the clipper.
    const std::vector<Note>& phrase()
    {
        static const std::vector<Note> notes = {
            { 0.00, 0.45, 40, 0.9f }, { 0.00, 0.45, 47, 0.8f }, { 0.00, 0.45, 52, 0.7f },
            { 0.50, 0.20, 40, 0.7f }, { 0.75, 0.20, 43, 0.8f }, { 1.00, 0.20, 45, 0.8f },
            { 1.25, 0.45, 40, 0.9f }, { 1.25, 0.45, 47, 0.8f }, { 1.25, 0.45, 52, 0.7f },
            { 1.75, 0.20, 47, 0.7f }, { 2.00, 0.20, 50, 0.8f }, { 2.25, 0.20, 52, 0.9f },
            { 2.50, 0.20, 50, 0.7f }, { 2.75, 0.20, 47, 0.8f }, { 3.00, 0.20, 45, 0.8f },
            { 3.25, 1.60, 45, 1.0f }, { 3.25, 1.60, 52, 0.9f }, { 3.25, 1.60, 57, 0.8f },
            { 3.25, 1.60, 61, 0.7f }, { 3.25, 1.60, 64, 0.6f },
        };
        return notes;
    }

    // One plucked string: a noise burst in a delay line of one period, fed
    // back through a two-point average (the string's frequency-dependent
    // loss) and a decay factor; muted (faster decay) after the note's length.
    void pluck (std::vector<float>& out, double sampleRate, const Note& note, std::mt19937& random, float pan)
    {
        const double hz = 440.0 * std::pow (2.0, (note.midiNote - 69) / 12.0);
        const int period = std::max (2, (int) std::lround (sampleRate / hz));
        std::vector<float> line ((size_t) period);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        float previous = 0.0f;
        for (auto& v : line)
        {
            // A softened burst: a pick rather than a hammer.
            v = 0.5f * (noise (random) + previous);
            previous = v;
        }

        const auto start = (size_t) (note.start * sampleRate);
        const auto held = (size_t) (note.length * sampleRate);
        const auto total = held + (size_t) (0.08 * sampleRate);
        const float gain = 0.22f * note.velocity * pan;
        size_t index = 0;
        for (size_t i = 0; i < total && start + i < out.size(); ++i)
        {
            const size_t next = (index + 1) % (size_t) period;
            const float decay = i < held ? 0.996f : 0.90f;
            const float v = line[index];
            line[index] = decay * 0.5f * (v + line[next]);
            index = next;
            out[start + i] += gain * v;
        }
    }
}

juce::AudioBuffer<float> makeGuitarPhrase (double sampleRate, int numChannels)
{
    const auto length = (size_t) (5.2 * sampleRate);
    juce::AudioBuffer<float> buffer (numChannels, (int) length);
    buffer.clear();

    for (int channel = 0; channel < numChannels; ++channel)
    {
        // Each channel plucks with its own noise and a slightly different
        // balance, like two pickups.
        std::mt19937 random (0x7114u + (unsigned) channel);
        std::vector<float> samples (length, 0.0f);
        for (const auto& note : phrase())
            pluck (samples, sampleRate, note, random, channel == 0 ? 1.0f : 0.9f);
        buffer.copyFrom (channel, 0, samples.data(), (int) length);
    }
    return buffer;
}
