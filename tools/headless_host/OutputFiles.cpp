#include "OutputFiles.h"

#include "HostOptions.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace
{
    const char* kindOf (mode_t mode)
    {
        if (S_ISDIR (mode)) return "a folder";
        if (S_ISLNK (mode)) return "a symbolic link";
        if (S_ISCHR (mode) || S_ISBLK (mode)) return "a device";
        if (S_ISFIFO (mode)) return "a fifo";
        if (S_ISSOCK (mode)) return "a socket";
        return "a special file";
    }

    juce::String describeError (int error)
    {
        return juce::String (std::strerror (error));
    }

    std::filesystem::path pathOf (const juce::File& file)
    {
        return std::filesystem::u8path (file.getFullPathName().toRawUTF8());
    }
}

void checkTarget (const juce::File& target)
{
    const auto path = target.getFullPathName();
    struct stat st;
    if (::lstat (path.toRawUTF8(), &st) != 0)
    {
        if (errno != ENOENT)
            fail ("cannot write " + path + ": " + describeError (errno));
        return;
    }

    if (! S_ISREG (st.st_mode))
        fail (path + " is " + kindOf (st.st_mode) + ", not a regular file: it is left as it is");
    if ((st.st_mode & 0222) == 0 || ::access (path.toRawUTF8(), W_OK) != 0)
        fail (path + " is write-protected: it is left as it is");
}

bool isSameFile (const juce::File& a, const juce::File& b)
{
    std::error_code error;
    return a == b || std::filesystem::equivalent (pathOf (a), pathOf (b), error);
}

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
