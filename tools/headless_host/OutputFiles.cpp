#include "OutputFiles.h"

#include "HostOptions.h"

#include <juce_audio_formats/juce_audio_formats.h>

void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream = file.createOutputStream();
    if (stream == nullptr)
        fail ("cannot write " + file.getFullPathName());

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, (unsigned int) audio.getNumChannels(), 32, {}, 0));
    if (writer == nullptr)
        fail ("cannot write " + file.getFullPathName());
    stream.release(); // the writer owns it now
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

void writeState (const juce::File& file, const juce::MemoryBlock& chunk)
{
    file.getParentDirectory().createDirectory();
    if (! file.replaceWithData (chunk.getData(), chunk.getSize()))
        fail ("cannot write " + file.getFullPathName());
}
