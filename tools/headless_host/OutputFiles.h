#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The files the headless host writes: 32-bit float WAV renders and state
// chunks.

// Refuses (fails with a message) an existing target that is not a regular
// file, or that is write-protected (no write permission for the user, or for
// anyone): such a file is left as it is. A missing target is fine; its folder
// is made when it is written.
void checkTarget (const juce::File& target);

// The same file by name or, when both exist, by identity (a link, another
// spelling of the path).
bool isSameFile (const juce::File& a, const juce::File& b);

void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate);
void writeState (const juce::File& file, const juce::MemoryBlock& chunk);
