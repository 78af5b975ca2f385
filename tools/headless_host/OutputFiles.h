#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <vector>

// The files the headless host writes: 32-bit float WAV renders and state
// chunks. Each goes to a temporary file beside its target (TemporaryFiles.h),
// made before any work, so an output whose folder takes no new file is
// refused at once; every write is checked and the whole flushed to disk, and
// the targets are replaced only once every output of the run is complete: a
// run that fails or is stopped leaves each existing file, and the folders,
// as they were.

// Refuses (fails with a message) an existing target that is not a regular
// file, that is write-protected (no write permission for the user, or for
// anyone), or that the system would not let the user replace (a file of
// another user in a folder with the sticky bit, as /tmp): such a file is left
// as it is. A missing target is fine; its folder is made when it is opened.
void checkTarget (const juce::File& target);

// The same file by name or, when both exist, by identity (a link, a hard
// link). The names are compared as given: resolvePath gives each file the
// name the system opens for it.
bool isSameFile (const juce::File& a, const juce::File& b);

class PendingOutput;

// A 32-bit float WAV written block by block as it is rendered, by JUCE's
// writer, which completes the header when it is finished.
class WavStream
{
public:
    WavStream (PendingOutput& output, double rate, int channels);
    ~WavStream();

    // The frames from `start` on; fails with a message naming the target
    // when a write fails.
    void write (const juce::AudioBuffer<float>& audio, int start, int frames);

    // The header completed and every byte on disk, or a message and exit.
    void finish();

private:
    PendingOutput& output;
    std::unique_ptr<juce::AudioFormatWriter> writer;
};

// The outputs of a run. Made with every target, it makes each target's
// missing folders and opens its temporary file, failing with a message that
// names the target and the cause. Each is then written in full (startWav and
// the stream's finish, write*), and commit() checks every target again and
// then renames each over its target. Anything not committed is removed, with
// the folders made for it.
class OutputSet
{
public:
    explicit OutputSet (const juce::Array<juce::File>& targets);
    ~OutputSet();

    std::unique_ptr<WavStream> startWav (const juce::File& target, double rate, int channels);
    void writeWav (const juce::File& target, const juce::AudioBuffer<float>& audio, double rate);
    void writeData (const juce::File& target, const juce::MemoryBlock& data);
    void commit();

private:
    PendingOutput& outputFor (const juce::File& target);

    std::vector<std::unique_ptr<PendingOutput>> outputs;
};
