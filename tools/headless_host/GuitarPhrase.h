#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A short synthesized guitar phrase (plucked strings by the Karplus-Strong
// method: a burst of noise circulating in a damped delay line tuned to each
// note), used as the headless host's default input. Deterministic: the same
// rate and channel count always give the same samples.
juce::AudioBuffer<float> makeGuitarPhrase (double sampleRate, int numChannels);
