#pragma once

#include "OutputFiles.h"
#include "ParameterSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

// A render: audio streamed through the processor block by block, from where
// it is read to the WAV it is written to, so it takes memory for one block
// whatever its length.
//
// Like a plug-in wrapper, it holds the processor's callback lock for every
// block and outputs silence while the processor is suspended; between blocks
// it delivers the queued messages (offline every 50 ms of audio, without
// waiting for more), so timers fire as they would in a host.

struct RenderResult
{
    juce::int64 frames = 0;
    double secondsInProcessBlock = 0.0;
};

// Fills a block (its channels, its length) with the input's frames from a
// given frame on.
using AudioSource = std::function<void (juce::AudioBuffer<float>& block, juce::int64 start)>;

struct RenderSettings
{
    int channels = 2;
    juce::int64 length = 0; // frames
    double rate = 48000.0;
    int blockSize = 512;
    bool realtime = false; // paced to the wall clock, as a live host
};

// Streams `length` frames of the input through the processor into `output`,
// applying each parameter change at the first block boundary at or after its
// time.
RenderResult render (juce::AudioProcessor& processor, const AudioSource& input, const RenderSettings& settings,
                     std::vector<ParameterChange> changes, WavStream& output);
