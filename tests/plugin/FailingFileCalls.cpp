#include "FailingFileCalls.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <string>

// JUCE's files (a static library of this binary) and libstdc++ (through its
// imports of rename, open and write) call these in place of the C library's;
// neither calls renameat, renameat2, openat on a file's full path, creat or
// fwrite on the way to a file they save. Each hands on to the next definition
// of its name, the C library's.
namespace
{
    // Set and cleared on the test's thread while nothing else writes files.
    std::atomic<bool> armed { false };
    std::string targetPath;     // as the calls are handed it
    std::string openPath;       // as /proc/self/fd names a descriptor open on it
    failing::Faults faults;
    std::atomic<int> renameCalls { 0 }, createCalls { 0 }, writeCalls { 0 };

    template <typename Function>
    Function* next (const char* name)
    {
        return reinterpret_cast<Function*> (dlsym (RTLD_NEXT, name));
    }

    bool isTarget (const char* path)
    {
        return armed.load() && path != nullptr && targetPath == path;
    }

    bool isOpenOnTarget (int fd)
    {
        if (! armed.load())
            return false;
        char link[32];
        char path[4096];
        std::snprintf (link, sizeof link, "/proc/self/fd/%d", fd);
        const auto length = ::readlink (link, path, sizeof path);
        return length > 0 && openPath == std::string (path, (size_t) length);
    }

    // Counts a call about the target; true when it is to fail.
    bool counts (std::atomic<int>& calls, int error)
    {
        ++calls;
        if (error == 0)
            return false;
        errno = error;
        return true;
    }
}

extern "C"
{
    int rename (const char* from, const char* to)
    {
        static const auto real = next<int (const char*, const char*)> ("rename");
        if (isTarget (to) && counts (renameCalls, faults.renameOnto))
            return -1;
        return real (from, to);
    }

    int open (const char* path, int flags, ...)
    {
        mode_t mode = 0;
        if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE)
        {
            va_list args;
            va_start (args, flags);
            mode = va_arg (args, mode_t);
            va_end (args);
        }

        static const auto real = next<int (const char*, int, ...)> ("open");
        if ((flags & O_CREAT) != 0 && isTarget (path) && counts (createCalls, faults.create))
            return -1;
        return real (path, flags, mode);
    }

    ssize_t write (int fd, const void* data, size_t size)
    {
        static const auto real = next<ssize_t (int, const void*, size_t)> ("write");
        if (isOpenOnTarget (fd) && counts (writeCalls, faults.write))
            return -1;
        return real (fd, data, size);
    }
}

namespace failing
{
    ScopedFaults::ScopedFaults (const juce::File& target, Faults f)
    {
        targetPath = target.getFullPathName().toStdString();
        openPath = std::filesystem::weakly_canonical (targetPath).string();
        faults = f;
        renameCalls = createCalls = writeCalls = 0;
        armed = true;
    }

    ScopedFaults::~ScopedFaults() { armed = false; }

    int ScopedFaults::renames() const { return renameCalls.load(); }
    int ScopedFaults::creates() const { return createCalls.load(); }
    int ScopedFaults::writes() const { return writeCalls.load(); }
}
