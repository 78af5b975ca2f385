#pragma once

#include <juce_core/juce_core.h>

// Where a WAV file (RIFF or RF64) keeps its format and its audio, found from
// the chunk headers alone. Chunks are walked from the start of the form,
// each skipped by its size and its pad byte, up to the first data chunk:
// that chunk is the audio, and nothing after it is read (a second data
// chunk, metadata, a last chunk whose pad byte was left out). No chunk but
// the format chunk is ever read, so no metadata reaches a parser.

struct WavChunks
{
    juce::int64 formatStart = 0; // the body of the last format chunk before the audio
    juce::uint32 formatBytes = 0;
    juce::int64 audioStart = 0;  // the body of the first data chunk
    juce::int64 audioBytes = 0;  // as its header claims (in RF64, its ds64 chunk)
};

// Fails with a message naming the file when it is no WAV file, or when no
// data chunk with a format chunk before it lies where the chunk sizes lead:
// a size that leads past the end of the file or into what is no chunk (a
// wrong size, a pad byte left out before the audio), a RIFF size that ends
// before the audio, a data chunk before the format chunk, an RF64 file
// without its ds64 chunk or with a negative data size.
WavChunks findFormatAndAudio (juce::InputStream& wav, const juce::String& path);

// "no audio found in PATH (WHY)".
juce::String noAudioFound (const juce::String& path, const juce::String& why);
