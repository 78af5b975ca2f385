#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// The files the headless host reads: the audio of --input and the state
// chunk of --load-state. Each is checked before it is used, and read no
// further than the file really holds.

// The audio of a mono or stereo WAV file in an encoding the host reads
// exactly, at a rate the processor runs at, with at least one frame where
// its chunks lead (WavChunks.h, WavFormat.h), all judged from the headers
// before anything is decoded; fails with a message naming the file and the
// fault otherwise. JUCE's reader decodes the audio of the first data chunk
// and parses no chunk of the file.
std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& file);

// A full state of the plug-in as --save-state writes it; fails with a message
// for anything the processor would not restore.
juce::MemoryBlock readState (const juce::File& file);
