#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// The encoding of a WAV file's audio as its format chunk gives it, judged
// from the chunk's fields before anything is decoded, and the header JUCE's
// WAV reader is given in place of the file's own chunks.

struct WavFormat
{
    bool isFloat = false;
    int channels = 0;
    juce::uint32 rate = 0;
    int bits = 0;       // a sample's container
    int blockAlign = 0; // bytes a frame
};

// The format in the first `size` bytes of a format chunk (at most 40 are
// looked at) when the reader decodes it exactly: 8-, 16-, 24- or 32-bit PCM
// (in WAVE_FORMAT_EXTENSIBLE, whose valid bits lie within that container) or
// 32-bit float, in frames as wide as their samples; nothing otherwise. The
// reader would read other widths as silence, floats of other widths as
// integers, and wider frames at the wrong places. The channel count and the
// rate are for the caller to judge; an extensible format's channel mask is
// not read (the host takes one or two channels as mono or stereo).
std::optional<WavFormat> exactEncoding (const char* chunk, juce::uint32 size);

// An RF64 header holding only this format, as plain PCM or float, and the
// header of a data chunk of `audioBytes`, which the audio is to follow: all
// that the reader parses, so none of the input's other chunks reaches it.
juce::MemoryBlock headerForReader (const WavFormat& format, juce::int64 audioBytes);
