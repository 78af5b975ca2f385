#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The files the headless host reads: the audio of --input and the state
// chunk of --load-state.

struct InputAudio
{
    juce::AudioBuffer<float> audio;
    double rate = 0.0;
};

// A mono or stereo WAV file; fails with a message when it cannot be read.
InputAudio readWav (const juce::File& file);

juce::MemoryBlock readState (const juce::File& file);
