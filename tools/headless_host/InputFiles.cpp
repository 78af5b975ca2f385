#include "InputFiles.h"

#include "HostOptions.h"

#include <juce_audio_formats/juce_audio_formats.h>

InputAudio readWav (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        fail ("cannot read " + file.getFullPathName());
    if (reader->numChannels < 1 || reader->numChannels > 2)
        fail ("only mono and stereo files can be processed");
    if (reader->lengthInSamples > (juce::int64) std::numeric_limits<int>::max())
        fail ("file too long");

    InputAudio input;
    input.audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&input.audio, 0, input.audio.getNumSamples(), 0, true, true);
    input.rate = reader->sampleRate;
    return input;
}

juce::MemoryBlock readState (const juce::File& file)
{
    juce::MemoryBlock chunk;
    if (! file.loadFileAsData (chunk))
        fail ("cannot read " + file.getFullPathName());
    return chunk;
}
