#include "InputFiles.h"

#include "HostOptions.h"
#include "PluginProcessor.h"
#include "WavChunks.h"
#include "WavFormat.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstring>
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

    // What JUCE's reader is given: a header written here, holding only the
    // checked format (WavFormat.h), and after it the audio of the input's
    // data chunk, read from the file as the reader asks for it.
    class AudioOnlyStream final : public juce::InputStream
    {
    public:
        AudioOnlyStream (juce::MemoryBlock h, std::unique_ptr<juce::InputStream> file, juce::int64 audioStart, juce::int64 audioBytes)
            : header (std::move (h)), audio (file.release(), audioStart, audioBytes, true)
        {
        }

        juce::int64 getTotalLength() override { return headerBytes() + audio.getTotalLength(); }
        bool isExhausted() override { return position >= getTotalLength(); }
        juce::int64 getPosition() override { return position; }

        bool setPosition (juce::int64 newPosition) override
        {
            position = juce::jlimit ((juce::int64) 0, getTotalLength(), newPosition);
            return true;
        }

        int read (void* destination, int bytes) override
        {
            auto* out = static_cast<char*> (destination);
            int done = 0;
            if (position < headerBytes())
            {
                done = (int) std::min ((juce::int64) bytes, headerBytes() - position);
                std::memcpy (out, header.begin() + position, (size_t) done);
                position += done;
            }
            if (done < bytes && audio.setPosition (position - headerBytes()))
                if (const int got = audio.read (out + done, bytes - done); got > 0)
                {
                    done += got;
                    position += got;
                }
            return done;
        }

    private:
        juce::int64 headerBytes() const { return (juce::int64) header.getSize(); }

        juce::MemoryBlock header;
        juce::SubregionStream audio;
        juce::int64 position = 0;
    };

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

std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& file)
{
    const auto path = file.getFullPathName();
    auto stream = open (file);
    const auto chunks = findFormatAndAudio (*stream, path);

    char fields[40] = {};
    stream->setPosition (chunks.formatStart);
    stream->read (fields, (int) std::min (chunks.formatBytes, (juce::uint32) sizeof (fields)));
    const auto format = exactEncoding (fields, chunks.formatBytes);
    if (! format)
        fail ("cannot read " + path + ": an encoding the host does not read (it reads 8-, 16-, 24- and 32-bit PCM and 32-bit float)");
    if (format->channels != 1 && format->channels != 2)
        fail ("cannot read " + path + ": " + juce::String (format->channels) + " channels (only mono and stereo files can be processed)");
    if (! isSupportedRate (format->rate))
        fail (path + " is at " + juce::String (format->rate) + " Hz; " + supportedRates());

    const auto frames = chunks.audioBytes / format->blockAlign;
    if (frames == 0)
        fail (noAudioFound (path, "its data chunk holds no whole frame"));
    const auto held = (stream->getTotalLength() - chunks.audioStart) / format->blockAlign;
    if (held < frames)
        fail (path + ": the header claims " + juce::String (frames) + " frames, the file holds " + juce::String (held)
              + " (a file cut short, or one written to a pipe)");

    const auto audioBytes = frames * format->blockAlign;
    std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (
        new AudioOnlyStream (headerForReader (*format, audioBytes), std::move (stream), chunks.audioStart, audioBytes), true));
    if (reader == nullptr || reader->lengthInSamples != frames)
        fail ("cannot read " + path);
    return reader;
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
