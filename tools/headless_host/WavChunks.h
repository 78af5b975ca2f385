#pragma once

#include <juce_core/juce_core.h>

// The chunks of a WAV file walked as JUCE's WAV reader walks them, reading
// only their headers, to find what that reader would misread before it is
// given the file. It trusts every size it meets: a wrong chunk size, a pad
// byte left out after an odd-sized chunk or a RIFF size that ends too soon
// take it past the data chunk, and then it reads no audio; a data chunk
// before the format chunk it reads as empty; and it holds some chunks in
// memory at the size they claim.

struct WavChunks
{
    bool isWave = false;  // a RIFF or RF64 form of type WAVE
    int blockAlign = 0;   // of the format chunk the audio is read with
    juce::String fault;   // why the audio would not be read right, naming the file; empty if nothing
};

WavChunks walkWavChunks (juce::InputStream& wav, const juce::String& path);

// "no audio found in PATH (WHY)".
juce::String noAudioFound (const juce::String& path, const juce::String& why);
