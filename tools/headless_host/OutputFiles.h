#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

// The files the headless host writes: 32-bit float WAV renders and state
// chunks. Each goes to a temporary file beside its target (TemporaryFiles.h),
// every write checked and the whole flushed to disk, and the targets are
// replaced only once every output of the run is complete: a run that fails
// or is stopped leaves each existing file as it was.

// Refuses (fails with a message) an existing target that is not a regular
// file, or that is write-protected (no write permission for the user, or for
// anyone): such a file is left as it is. A missing target is fine; its folder
// is made when it is written.
void checkTarget (const juce::File& target);

// The same file by name or, when both exist, by identity (a link, a hard
// link). The names are compared as given: resolvePath gives each file the
// name the system opens for it.
bool isSameFile (const juce::File& a, const juce::File& b);

class PendingOutput;

// The outputs of a run: each is written in full when added (failing with a
// message that names the target and the cause), and commit() renames them
// over their targets. Anything not committed is removed.
class OutputSet
{
public:
    OutputSet();
    ~OutputSet();

    void addWav (const juce::File& target, const juce::AudioBuffer<float>& audio, double rate);
    void addData (const juce::File& target, const juce::MemoryBlock& data);
    void commit();

private:
    std::vector<std::unique_ptr<PendingOutput>> outputs;
};
