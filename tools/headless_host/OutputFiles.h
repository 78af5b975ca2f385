#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The files the headless host writes: 32-bit float WAV renders and state
// chunks.

void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate);
void writeState (const juce::File& file, const juce::MemoryBlock& chunk);
