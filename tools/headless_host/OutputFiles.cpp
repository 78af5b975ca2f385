#include "OutputFiles.h"

#include "HostOptions.h"
#include "TemporaryFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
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

    // CAP_FOWNER among the process's effective capabilities (root's, as a rule).
    bool mayActForAnyOwner()
    {
        __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
        __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] {};
        return ::syscall (SYS_capget, &header, data) == 0 && (data[CAP_TO_INDEX (CAP_FOWNER)].effective & CAP_TO_MASK (CAP_FOWNER)) != 0;
    }

    // In a folder with the sticky bit the system lets a file be replaced only
    // by its owner, the folder's owner, or a process with CAP_FOWNER.
    bool stickyFolderForbidsReplacing (const juce::File& target, const struct stat& file)
    {
        struct stat folder;
        if (::stat (target.getParentDirectory().getFullPathName().toRawUTF8(), &folder) != 0 || (folder.st_mode & S_ISVTX) == 0)
            return false;
        const auto user = ::geteuid();
        return file.st_uid != user && folder.st_uid != user && ! mayActForAnyOwner();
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
    if (stickyFolderForbidsReplacing (target, st))
        fail (path + " belongs to another user in a folder with the sticky bit, where only its owner may replace it: it is left as it is");
}

bool isSameFile (const juce::File& a, const juce::File& b)
{
    std::error_code error;
    return a == b || std::filesystem::equivalent (pathOf (a), pathOf (b), error);
}

//==============================================================================
// One output on its way: the bytes go to a temporary file beside the target,
// and the first failed write is kept to be reported.
class PendingOutput
{
public:
    explicit PendingOutput (const juce::File& t) : target (t)
    {
        if (const int error = makeFolders (target.getParentDirectory()); error != 0)
            failWith (describeError (error));
        file = std::make_unique<TemporaryFile> (target);
        if (file->descriptor() < 0)
            failWith ("cannot make a file in its folder: " + describeError (errno));
    }

    const juce::File& getTarget() const { return target; }

    // Gathered into writes of up to 256 kB: a render comes block by block,
    // a few kB at a time.
    bool write (const void* data, size_t size)
    {
        const auto* bytes = static_cast<const char*> (data);
        if (gathered.size() + size > gatherBytes)
            flush();
        if (size >= gatherBytes)
            writeAll (bytes, size);
        else
            gathered.insert (gathered.end(), bytes, bytes + size);
        position += (juce::int64) size;
        return error == 0;
    }

    bool seek (juce::int64 newPosition)
    {
        flush();
        if (error == 0 && ::lseek (file->descriptor(), (off_t) newPosition, SEEK_SET) < 0)
            error = errno;
        if (error == 0)
            position = newPosition;
        return error == 0;
    }

    juce::int64 getPosition() const { return position; }

    // Every byte on disk, or the first error of a write, the flush or the close.
    void finish()
    {
        flush();
        if (error == 0 && ::fsync (file->descriptor()) != 0)
            error = errno;
        if (const int closed = file->close(); error == 0)
            error = closed;
        if (error != 0)
            failWith (describeError (error));
    }

    int renameOverTarget() { return file->renameOverTarget(); }

    [[noreturn]] void failWith (const juce::String& cause)
    {
        fail ("cannot write " + target.getFullPathName() + ": " + cause);
    }

private:
    static constexpr size_t gatherBytes = 256 * 1024;

    void flush()
    {
        writeAll (gathered.data(), gathered.size());
        gathered.clear();
    }

    void writeAll (const char* bytes, size_t size)
    {
        while (error == 0 && size > 0)
        {
            const auto written = ::write (file->descriptor(), bytes, size);
            if (written < 0)
            {
                if (errno != EINTR)
                    error = errno;
                continue;
            }
            bytes += written;
            size -= (size_t) written;
        }
    }

    juce::File target;
    std::unique_ptr<TemporaryFile> file;
    std::vector<char> gathered;
    juce::int64 position = 0; // of the next byte written, gathered ones included
    int error = 0;
};

namespace
{
    // The stream the framework's WAV writer writes through.
    struct PendingStream final : juce::OutputStream
    {
        explicit PendingStream (PendingOutput& o) : output (o) {}
        void flush() override {}
        bool setPosition (juce::int64 position) override { return output.seek (position); }
        juce::int64 getPosition() override { return output.getPosition(); }
        bool write (const void* data, size_t size) override { return output.write (data, size); }

        PendingOutput& output;
    };
}

OutputSet::OutputSet (const juce::Array<juce::File>& targets)
{
    for (const auto& target : targets)
        outputs.push_back (std::make_unique<PendingOutput> (target));
}

OutputSet::~OutputSet() = default;

PendingOutput& OutputSet::outputFor (const juce::File& target)
{
    for (auto& output : outputs)
        if (output->getTarget() == target)
            return *output;
    fail ("no output was opened for " + target.getFullPathName());
}

WavStream::WavStream (PendingOutput& o, double rate, int channels) : output (o)
{
    auto stream = std::make_unique<PendingStream> (output);
    writer.reset (juce::WavAudioFormat().createWriterFor (stream.get(), rate, (unsigned int) channels, 32, {}, 0));
    if (writer == nullptr)
        output.failWith ("no WAV writer for this format");
    stream.release(); // the writer owns it now
}

WavStream::~WavStream() = default;

void WavStream::write (const juce::AudioBuffer<float>& audio, int start, int frames)
{
    if (! writer->writeFromAudioSampleBuffer (audio, start, frames))
        finish();
}

void WavStream::finish()
{
    writer.reset(); // the writer completes the header as it goes
    output.finish();
}

std::unique_ptr<WavStream> OutputSet::startWav (const juce::File& target, double rate, int channels)
{
    return std::make_unique<WavStream> (outputFor (target), rate, channels);
}

void OutputSet::writeWav (const juce::File& target, const juce::AudioBuffer<float>& audio, double rate)
{
    const auto wav = startWav (target, rate, audio.getNumChannels());
    // In blocks, so the writer's conversion buffer stays small.
    constexpr int blockFrames = 1 << 16;
    for (int start = 0; start < audio.getNumSamples(); start += blockFrames)
        wav->write (audio, start, std::min (blockFrames, audio.getNumSamples() - start));
    wav->finish();
}

void OutputSet::writeData (const juce::File& target, const juce::MemoryBlock& data)
{
    auto& output = outputFor (target);
    output.write (data.getData(), data.getSize());
    output.finish();
}

// Every target is checked again before the first is replaced (the render may
// have taken minutes): a run refused here has replaced nothing. Should a
// rename still fail, the message names the files already replaced.
void OutputSet::commit()
{
    for (auto& output : outputs)
    {
        checkTarget (output->getTarget());
        const auto folder = output->getTarget().getParentDirectory().getFullPathName();
        if (::faccessat (AT_FDCWD, folder.toRawUTF8(), W_OK | X_OK, AT_EACCESS) != 0)
            fail ("cannot replace " + output->getTarget().getFullPathName() + ": " + describeError (errno) + " (no file was replaced)");
    }

    juce::StringArray replaced;
    for (auto& output : outputs)
    {
        const auto target = output->getTarget().getFullPathName();
        if (const int renamed = output->renameOverTarget(); renamed != 0)
            fail ("cannot replace " + target + ": " + describeError (renamed)
                  + (replaced.isEmpty() ? juce::String (" (no file was replaced)")
                                        : " (already replaced: " + replaced.joinIntoString (", ") + ")"));
        replaced.add (target);
    }
    outputs.clear();
    outputsInPlace();
}
