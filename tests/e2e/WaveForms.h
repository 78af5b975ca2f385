#pragma once

// WAV files built byte by byte for the headless host's input tests, as
// writers (and faulty writers) lay them out, and the test signals they hold.

#include "E2ESupport.h"

#include <cmath>
#include <optional>

namespace e2e
{
    constexpr uint32_t waveRate = 48000;

    // The bytes of a RIFF (or RF64) WAVE form, chunk by chunk.
    struct WaveForm
    {
        explicit WaveForm (const char* form = "RIFF")
        {
            bytes.write (form, 4);
            bytes.writeInt (0);
            bytes.write ("WAVE", 4);
        }

        // A chunk holding `body`, whose size field says `size` when given,
        // padded to an even length unless `pad` is false.
        WaveForm& chunk (const char* id, const juce::MemoryBlock& body, std::optional<uint32_t> size = {}, bool pad = true)
        {
            bytes.write (id, 4);
            bytes.writeInt ((int) size.value_or ((uint32_t) body.getSize()));
            bytes << body;
            if (pad && body.getSize() % 2 != 0)
                bytes.writeByte (0);
            return *this;
        }

        WaveForm& bytesAfter (const juce::MemoryBlock& more)
        {
            trailing = more;
            return *this;
        }

        // The form with the RIFF size `riffSize`, or the size of the whole form.
        juce::MemoryBlock done (std::optional<uint32_t> riffSize = {}) const
        {
            auto block = bytes.getMemoryBlock();
            const auto size = juce::ByteOrder::swapIfBigEndian (riffSize.value_or ((uint32_t) block.getSize() - 8));
            block.copyFrom (&size, 4, 4);
            block.append (trailing.getData(), trailing.getSize());
            return block;
        }

        juce::MemoryOutputStream bytes;
        juce::MemoryBlock trailing;
    };

    // The 16 bytes every format chunk starts with.
    inline juce::MemoryBlock format (int tag, int channels, int bits, int blockAlign)
    {
        juce::MemoryOutputStream out;
        out.writeShort ((short) tag);
        out.writeShort ((short) channels);
        out.writeInt ((int) waveRate);
        out.writeInt ((int) waveRate * blockAlign);
        out.writeShort ((short) blockAlign);
        out.writeShort ((short) bits);
        return out.getMemoryBlock();
    }

    inline juce::MemoryBlock pcm (int channels, int bits) { return format (1, channels, bits, channels * bits / 8); }

    // WAVE_FORMAT_EXTENSIBLE: `bits` per sample of which `valid` are used, the
    // channel mask, and the PCM or float subformat.
    inline juce::MemoryBlock extensible (int channels, int bits, int valid, bool isFloat, uint32_t channelMask = 0)
    {
        juce::MemoryOutputStream out;
        out << format (0xfffe, channels, bits, channels * bits / 8);
        out.writeShort (22);
        out.writeShort ((short) valid);
        out.writeInt ((int) channelMask);
        out.writeInt (isFloat ? 3 : 1);
        out.write ("\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71", 12);
        return out.getMemoryBlock();
    }

    // RF64's ds64 chunk: the sizes of the form and of the data chunk.
    inline juce::MemoryBlock ds64 (juce::int64 riffSize, juce::int64 dataSize)
    {
        juce::MemoryOutputStream out;
        out.writeInt64 (riffSize);
        out.writeInt64 (dataSize);
        out.writeInt64 (0);
        out.writeInt (0);
        return out.getMemoryBlock();
    }

    inline juce::MemoryBlock text (const char* bytes, size_t size) { return juce::MemoryBlock (bytes, size); }

    // A test signal as a file holds it (`bits`-bit integers of which the top
    // `valid` bits are used, the 8-bit ones unsigned, or 32-bit floats) and
    // the values a reader returns for it.
    struct Samples
    {
        juce::MemoryBlock bytes;
        juce::AudioBuffer<float> audio;
    };

    inline Samples samples (int channels, int frames, int bits, int valid = 0, bool isFloat = false)
    {
        valid = valid == 0 ? bits : valid;
        Samples s;
        s.audio.setSize (channels, frames);
        juce::MemoryOutputStream out;
        for (int i = 0; i < frames; ++i)
            for (int c = 0; c < channels; ++c)
            {
                const double x = 0.7 * std::sin (0.031 * i * (c + 1)) * std::cos (0.0027 * i);
                if (isFloat)
                {
                    out.writeFloat ((float) x);
                    s.audio.setSample (c, i, (float) x);
                    continue;
                }
                const auto value = (juce::int64) std::lround (std::ldexp (x, valid - 1)) * ((juce::int64) 1 << (bits - valid));
                s.audio.setSample (c, i, (float) std::ldexp ((double) value, 1 - bits));
                const auto stored = bits == 8 ? value + 128 : value;
                for (int b = 0; b < bits / 8; ++b)
                    out.writeByte ((char) (stored >> (8 * b)));
            }
        s.bytes = out.getMemoryBlock();
        return s;
    }

    struct Input
    {
        const char* name;
        juce::MemoryBlock bytes;
    };

    // Rendered with the pedal switched off, the output is the input as the
    // host read it.
    inline HostRun passThrough (const juce::File& input, const juce::File& output, const juce::String& limits)
    {
        return runHost ({ "--input", input.getFullPathName(), "--output", output.getFullPathName(), "--set", "onBypass=off" }, limits);
    }
}
