#include "WavChunks.h"

#include "HostOptions.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{
    bool is (const char* id, const char* name) { return std::memcmp (id, name, 4) == 0; }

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

WavChunks findFormatAndAudio (juce::InputStream& wav, const juce::String& path)
{
    const auto fileLength = wav.getTotalLength();
    char form[36] = {}; // RIFF or RF64, its size, WAVE, and in RF64 the ds64 chunk's header and sizes
    wav.setPosition (0);
    const auto formBytes = wav.read (form, (int) sizeof (form));
    const bool rf64 = formBytes >= 12 && is (form, "RF64");
    if (formBytes < 12 || ! (rf64 || is (form, "RIFF")) || ! is (form + 8, "WAVE"))
        fail ("cannot read " + path + ": not a WAV file");

    // Where the chunks start and the form ends; RF64 keeps its sizes, also
    // the data chunk's, in the ds64 chunk that comes first.
    juce::int64 position = 12;
    juce::uint64 formSize = juce::ByteOrder::littleEndianInt (form + 4);
    juce::uint64 rf64AudioBytes = 0;
    if (rf64)
    {
        const auto length = juce::ByteOrder::littleEndianInt (form + 16);
        if (formBytes < (int) sizeof (form) || ! is (form + 12, "ds64") || length < 28)
            fail (noAudioFound (path, "an RF64 file without its ds64 chunk"));
        formSize = juce::ByteOrder::littleEndianInt64 (form + 20);
        rf64AudioBytes = juce::ByteOrder::littleEndianInt64 (form + 28);
        position = 20 + (juce::int64) length + (length & 1);
    }
    const auto formEnd = std::min (formSize, std::numeric_limits<juce::uint64>::max() - 8) + 8;

    WavChunks chunks;
    bool haveFormat = false, formatAfterAudio = false, haveAudio = false, astray = false;
    // Each header is read whole from a chunk that starts within the form.
    while ((juce::uint64) position < formEnd && position + 8 <= fileLength)
    {
        char header[8];
        wav.setPosition (position);
        if (wav.read (header, 8) != 8 || ! isChunkId (header))
        {
            astray = true;
            break;
        }
        const auto body = position + 8;
        const juce::uint64 length = is (header, "data") && rf64 ? rf64AudioBytes : juce::ByteOrder::littleEndianInt (header + 4);

        if (is (header, "fmt "))
        {
            formatAfterAudio = haveAudio;
            if (! haveAudio)
            {
                haveFormat = true;
                chunks.formatStart = body;
                chunks.formatBytes = juce::ByteOrder::littleEndianInt (header + 4);
            }
        }
        else if (is (header, "data") && ! haveAudio)
        {
            haveAudio = true;
            chunks.audioStart = body;
            chunks.audioBytes = (juce::int64) length;
            if (haveFormat)
                break;
        }

        // Past the end of the file, no chunk can follow.
        if (length > (juce::uint64) (fileLength - body))
        {
            astray = true;
            break;
        }
        position = body + (juce::int64) (length + (length & 1));
    }

    if (! haveAudio)
    {
        astray = astray || position > fileLength; // a ds64 chunk larger than the file
        if (astray)
            fail (noAudioFound (path, "its chunk sizes lead to no data chunk: a wrong size or a missing pad byte"));
        if (formEnd < (juce::uint64) fileLength)
            fail (noAudioFound (path, "no data chunk within the size its RIFF header gives"));
        fail (noAudioFound (path, "it has no data chunk"));
    }
    if (! haveFormat)
        fail (noAudioFound (path, formatAfterAudio ? "its data chunk comes before its format chunk" : "it has no format chunk"));
    if (chunks.audioBytes < 0)
        fail (path + ": the header claims a negative data size (" + juce::String (chunks.audioBytes) + " bytes)");
    return chunks;
}
