#include "InputFiles.h"

#include "HostOptions.h"
#include "PluginProcessor.h"
#include "WavChunks.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <filesystem>

namespace
{
    // Why the file cannot be read as a regular file (or a link to one), or
    // nothing when it can: judged before it is opened, since opening a fifo
    // waits for a writer and a device may never end.
    juce::String whyUnreadable (const juce::File& file)
    {
        std::error_code error;
        const auto status = std::filesystem::status (std::filesystem::u8path (file.getFullPathName().toRawUTF8()), error);
        if (status.type() == std::filesystem::file_type::not_found)
            return "no such file";
        if (error)
            return error.message();
        if (status.type() != std::filesystem::file_type::regular)
            return "not a regular file";
        return {};
    }

    std::unique_ptr<juce::FileInputStream> open (const juce::File& file)
    {
        if (const auto why = whyUnreadable (file); why.isNotEmpty())
            fail ("cannot read " + file.getFullPathName() + ": " + why);
        auto stream = std::make_unique<juce::FileInputStream> (file);
        if (! stream->openedOk())
            fail ("cannot read " + file.getFullPathName() + ": " + stream->getStatus().getErrorMessage());
        return stream;
    }

    // The encodings the reader reads exactly: 8-, 16-, 24- and 32-bit PCM
    // (also the 12 or 20 bits of an extensible format in 16- or 24-bit
    // containers) and 32-bit float, in frames as wide as their samples. It
    // would read other widths as silence, floats of other widths as
    // integers, and wider frames at the wrong places.
    bool readsExactly (const juce::AudioFormatReader& reader, int blockAlign)
    {
        const auto bits = reader.bitsPerSample;
        const bool width = reader.usesFloatingPointData ? bits == 32 : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
        return width && blockAlign == (int) (reader.numChannels * bits / 8);
    }

    // The whole frames the data chunk really holds. The framework maps a
    // section of a file clipped to the file's size, so the section the
    // header claims, once mapped, ends at the last frame present; nothing is
    // read, and only the file's real size is mapped.
    juce::int64 framesHeld (const juce::File& file)
    {
        std::unique_ptr<juce::MemoryMappedAudioFormatReader> mapped (juce::WavAudioFormat().createMemoryMappedReader (file));
        if (mapped == nullptr || ! mapped->mapEntireFile())
            return 0;
        return mapped->getMappedSection().getEnd();
    }

    // What setStateInformation restores in full: a chunk whose byte count
    // lies within the data, which the processor parses, holding a vantikPatch
    // document with a Properties element (names compared ignoring case, as
    // the processor compares them).
    bool isFullState (const juce::MemoryBlock& chunk)
    {
        if (chunk.getSize() < 8 || juce::ByteOrder::littleEndianInt (chunk.begin() + 4) > chunk.getSize() - 8)
            return false;

        const auto xml = TorvaneXR7114AudioProcessor::parseStateChunkData (chunk.getData(), (int) chunk.getSize());
        if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase ("vantikPatch"))
            return false;
        for (auto* child : xml->getChildIterator())
            if (child->getTagName().equalsIgnoreCase ("Properties"))
                return true;
        return false;
    }
}

InputAudio readWav (const juce::File& file)
{
    const auto path = file.getFullPathName();
    auto stream = open (file);
    const auto chunks = walkWavChunks (*stream, path);
    if (! chunks.isWave)
        fail ("cannot read " + path + ": not a WAV file");
    if (chunks.fault.isNotEmpty())
        fail (chunks.fault);

    stream->setPosition (0);
    std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (stream.release(), true));
    if (reader == nullptr || ! readsExactly (*reader, chunks.blockAlign))
        fail ("cannot read " + path + ": an encoding the host does not read (it reads 8-, 16-, 24- and 32-bit PCM and 32-bit float)");
    if (reader->numChannels != 1 && reader->numChannels != 2)
        fail ("cannot read " + path + ": " + juce::String (reader->numChannels) + " channels (only mono and stereo files can be processed)");
    if (! isSupportedRate (reader->sampleRate))
        fail (path + " is at " + juce::String ((juce::int64) reader->sampleRate) + " Hz; " + supportedRates());
    if (reader->lengthInSamples == 0)
        fail (noAudioFound (path, "its data chunk holds no whole frame"));

    const auto held = framesHeld (file);
    if (held < reader->lengthInSamples)
        fail (path + ": the header claims " + juce::String (reader->lengthInSamples) + " frames, the file holds "
              + juce::String (held) + " (a file cut short, or one written to a pipe)");
    if (reader->lengthInSamples > (juce::int64) std::numeric_limits<int>::max())
        fail (path + ": too long to process at once");

    InputAudio input;
    input.audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    if (! reader->read (&input.audio, 0, input.audio.getNumSamples(), 0, true, true))
        fail ("cannot read " + path);
    input.rate = reader->sampleRate;
    return input;
}

juce::MemoryBlock readState (const juce::File& file)
{
    // "VC2!", the byte count, the text within the processor's bound and a
    // zero byte: nothing larger is a state, and nothing more is read.
    constexpr auto largest = (juce::int64) (8 + TorvaneXR7114AudioProcessor::maxPatchTextBytes + 1);
    auto stream = open (file);
    if (stream->getTotalLength() > largest)
        fail (file.getFullPathName() + " is " + juce::String (stream->getTotalLength()) + " bytes, larger than any state (at most "
              + juce::String (largest) + ")");

    juce::MemoryBlock chunk;
    stream->readIntoMemoryBlock (chunk, (ssize_t) largest);
    if (! isFullState (chunk))
        fail (file.getFullPathName() + " is not a state of this plug-in");
    return chunk;
}
