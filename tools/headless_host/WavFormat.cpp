#include "WavFormat.h"

#include <cstring>

namespace
{
    constexpr int pcmTag = 1, floatTag = 3, extensibleTag = 0xfffe;

    // KSDATAFORMAT_SUBTYPE_PCM and _IEEE_FLOAT after their first field, the
    // format tag.
    constexpr char subformatRest[] = "\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71";

    int shortAt (const char* bytes, int offset) { return juce::ByteOrder::littleEndianShort (bytes + offset); }
}

std::optional<WavFormat> exactEncoding (const char* chunk, juce::uint32 size)
{
    if (size < 16)
        return {};
    WavFormat format;
    auto tag = (juce::uint32) shortAt (chunk, 0);
    format.channels = shortAt (chunk, 2);
    format.rate = juce::ByteOrder::littleEndianInt (chunk + 4);
    format.blockAlign = shortAt (chunk, 12);
    format.bits = shortAt (chunk, 14);

    if (tag == extensibleTag)
    {
        // The extension's size and valid bits, then (past the channel mask)
        // the subformat, whose first field is the tag it stands for.
        if (size < 40 || shortAt (chunk, 16) < 22 || shortAt (chunk, 18) > format.bits
            || std::memcmp (chunk + 28, subformatRest, 12) != 0)
            return {};
        tag = juce::ByteOrder::littleEndianInt (chunk + 24);
    }

    format.isFloat = tag == floatTag;
    const auto bits = format.bits;
    const bool exact = format.isFloat ? bits == 32 : tag == pcmTag && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    if (! exact || format.blockAlign != format.channels * bits / 8)
        return {};
    return format;
}

juce::MemoryBlock headerForReader (const WavFormat& format, juce::int64 audioBytes)
{
    juce::MemoryOutputStream out;
    out.write ("RF64", 4);
    out.writeInt (-1);
    out.write ("WAVE", 4);

    // The sizes: of the form after its first 8 bytes ("WAVE", this chunk,
    // the format chunk, the data chunk and its pad byte), of the audio, and
    // no sample count nor table.
    out.write ("ds64", 4);
    out.writeInt (28);
    out.writeInt64 (4 + 36 + 24 + 8 + audioBytes + (audioBytes & 1));
    out.writeInt64 (audioBytes);
    out.writeInt64 (0);
    out.writeInt (0);

    out.write ("fmt ", 4);
    out.writeInt (16);
    out.writeShort ((short) (format.isFloat ? floatTag : pcmTag));
    out.writeShort ((short) format.channels);
    out.writeInt ((int) format.rate);
    out.writeInt ((int) (format.rate * (juce::uint32) format.blockAlign));
    out.writeShort ((short) format.blockAlign);
    out.writeShort ((short) format.bits);

    out.write ("data", 4);
    out.writeInt (-1);
    return out.getMemoryBlock();
}
