#include "WavChunks.h"

#include <algorithm>
#include <cstring>

namespace
{
    bool is (const char* id, const char* name) { return std::memcmp (id, name, 4) == 0; }

    // The chunks besides "fmt " and "data" that the reader parses: it
    // allocates the size they claim, or walks their contents until that size
    // is reached, so each must lie within the file. Any other chunk it seeks
    // past, and it stops at one of those that is empty.
    bool isParsed (const char* id)
    {
        for (const auto* name : { "bext", "smpl", "inst", "INST", "cue ", "axml", "iXML", "LIST", "acid", "Trkn" })
            if (is (id, name))
                return true;
        return false;
    }

    // Four printable ASCII characters, as every chunk id is.
    bool isChunkId (const char* id)
    {
        return std::all_of (id, id + 4, [] (char c) { return c >= 0x20 && c <= 0x7e; });
    }
}

juce::String noAudioFound (const juce::String& path, const juce::String& why)
{
    return "no audio found in " + path + " (" + why + ")";
}

WavChunks walkWavChunks (juce::InputStream& wav, const juce::String& path)
{
    WavChunks chunks;
    const auto fileLength = wav.getTotalLength();
    char form[36] = {}; // RIFF or RF64, its size, WAVE, and in RF64 the ds64 chunk's header and sizes
    wav.setPosition (0);
    const auto formBytes = wav.read (form, (int) sizeof (form));
    const bool rf64 = formBytes >= 12 && is (form, "RF64");
    if (formBytes < 12 || ! (rf64 || is (form, "RIFF")) || ! is (form + 8, "WAVE"))
        return chunks;
    chunks.isWave = true;

    const auto refuse = [&] (const juce::String& fault)
    {
        chunks.fault = fault;
        return chunks;
    };

    // Where the chunks start and the form ends; RF64 keeps its sizes, also
    // the data chunk's, in the ds64 chunk that comes first.
    juce::int64 position = 12, rf64DataSize = 0;
    auto end = 8 + (juce::uint64) juce::ByteOrder::littleEndianInt (form + 4);
    if (rf64)
    {
        const auto length = juce::ByteOrder::littleEndianInt (form + 16);
        if (formBytes < (int) sizeof (form) || ! is (form + 12, "ds64") || length < 28)
            return refuse (noAudioFound (path, "an RF64 file without its ds64 chunk"));
        end = 8 + juce::ByteOrder::littleEndianInt64 (form + 20);
        rf64DataSize = (juce::int64) juce::ByteOrder::littleEndianInt64 (form + 28);
        position = 20 + (juce::int64) length + (length & 1);
    }

    juce::int64 format = -1, data = -1, formatOfData = -1;
    bool astray = false; // met something that is no chunk id
    juce::String stoppedAt;
    while ((juce::uint64) position < end && position < fileLength)
    {
        // A header cut short by the end of the file reads as zeros.
        char header[8] = {};
        wav.setPosition (position);
        const auto headerBytes = wav.read (header, 8);
        if (headerBytes < 4)
            std::memset (header, 0, 4);
        const auto body = position + headerBytes;
        const auto length = headerBytes == 8 ? juce::ByteOrder::littleEndianInt (header + 4) : 0u;
        auto next = body + length + (length & 1);
        const juce::String id (header, 4);
        astray = astray || ! isChunkId (header);

        if (is (header, "fmt "))
        {
            format = body;
            char align[2] = {};
            wav.setPosition (body + 12);
            wav.read (align, 2);
            chunks.blockAlign = juce::ByteOrder::littleEndianShort (align);
        }
        else if (is (header, "data"))
        {
            data = body;
            formatOfData = format;
            if (rf64 && rf64DataSize > 0)
                next = body + rf64DataSize + (rf64DataSize & 1);
        }
        else if (isParsed (header))
        {
            if (body + length > fileLength)
                return refuse ("cannot read " + path + ": its '" + id + "' chunk claims " + juce::String (length) + " bytes, more than the file holds");
        }
        else if (length == 0)
        {
            stoppedAt = id;
            break;
        }
        position = next;
    }

    if (data < 0)
    {
        if (astray || position > fileLength)
            return refuse (noAudioFound (path, "its chunk sizes lead to no data chunk: a wrong size or a missing pad byte"));
        if (stoppedAt.isNotEmpty())
            return refuse (noAudioFound (path, "the reader stops at an empty '" + stoppedAt + "' chunk before any data chunk"));
        if (end < (juce::uint64) fileLength)
            return refuse (noAudioFound (path, "no data chunk within the size its RIFF header gives"));
        return refuse (noAudioFound (path, "it has no data chunk"));
    }
    if (formatOfData < 0 || format != formatOfData)
        return refuse (noAudioFound (path, format < 0 ? "it has no format chunk" : "its data chunk comes before its format chunk"));
    if (rf64DataSize < 0)
        return refuse (path + ": the header claims a negative data size (" + juce::String (rf64DataSize) + " bytes)");
    return chunks;
}
