#include "TemporaryFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace
{
    // The paths the signal handlers remove. A slot is filled once and never
    // reused, so a handler on any thread reads a path that no longer
    // changes; a run writes at most seven files.
    constexpr int maxFiles = 16;
    constexpr size_t maxPathBytes = 4096;
    char paths[maxFiles][maxPathBytes];
    std::atomic<bool> pending[maxFiles];
    std::atomic<int> slotsTaken { 0 };

    // The folders made for the outputs, one chain per call of makeFolders:
    // the innermost folder's path, and the length of the part of it that was
    // there before. Filled the same way as the files' slots.
    struct MadeFolders
    {
        char path[maxPathBytes];
        std::atomic<size_t> existing;
        std::atomic<bool> pending;
    };
    MadeFolders madeFolders[maxFiles];
    std::atomic<int> madeFoldersTaken { 0 };

    void removeMadeFolders (const MadeFolders& made) noexcept
    {
        char path[maxPathBytes];
        size_t length = std::strlen (made.path);
        std::memcpy (path, made.path, length + 1);
        // Upwards while each is removed, or not made yet (a signal came
        // while the chain was being made): rmdir takes only an empty folder,
        // and not a link.
        while (length > made.existing && (::rmdir (path) == 0 || errno == ENOENT))
        {
            while (length > 0 && path[length - 1] != '/')
                --length;
            path[--length] = '\0';
        }
    }

    // The permissions of the existing target, or those a new file gets (the
    // file creation mask is read once: reading it means setting it).
    mode_t permissionsFor (const juce::File& target)
    {
        struct stat st;
        if (::stat (target.getFullPathName().toRawUTF8(), &st) == 0)
            return st.st_mode & 07777;
        static const mode_t mask = []
        {
            const auto m = ::umask (0);
            ::umask (m);
            return m;
        }();
        return 0666 & ~mask;
    }

    // The signals whose default action ends the process, besides SIGKILL
    // (which no handler sees) and SIGXFSZ (ignored: a write past the file
    // size limit fails as an error), and the actions they had before.
    constexpr int endingSignals[] = { SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,    SIGTRAP,   SIGABRT, SIGBUS, SIGFPE,
                                      SIGUSR1, SIGSEGV, SIGUSR2,   SIGPIPE,   SIGALRM,   SIGTERM, SIGSTKFLT,
                                      SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,     SIGPWR,    SIGSYS };
    struct sigaction previousActions[NSIG];

    // The handlers run on a stack of their own, so that they run also when
    // the main thread's stack has overflowed.
    alignas (16) char handlerStack[64 * 1024];

    // A fault the processor raised (not a signal sent with kill or raise),
    // which the faulting instruction raises again when the handler returns.
    bool isFault (int signal, const siginfo_t* info)
    {
        return info != nullptr && info->si_code > 0
               && (signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL);
    }

    extern "C" void removeAndEnd (int signal, siginfo_t* info, void*)
    {
        removeTemporaryFiles();
        if (isFault (signal, info))
        {
            // Met again on return, the fault takes the action it had before
            // ours: the default, or a sanitizer's report.
            ::sigaction (signal, &previousActions[signal], nullptr);
            return;
        }
        // Raised again with the default action, it is delivered as this
        // handler returns: the process ends as the signal ends it.
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        ::sigaction (signal, &fallback, nullptr);
        ::raise (signal);
    }

    void handle (int signal)
    {
        struct sigaction action {};
        if (::sigaction (signal, nullptr, &previousActions[signal]) != 0 || previousActions[signal].sa_handler == SIG_IGN)
            return;
        action.sa_sigaction = removeAndEnd;
        sigemptyset (&action.sa_mask);
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        ::sigaction (signal, &action, nullptr);
    }
}

TemporaryFile::TemporaryFile (const juce::File& t) : target (t)
{
    const auto pattern = (target.getParentDirectory().getFullPathName() + "/." + target.getFileName() + ".tmp-XXXXXX").toStdString();
    slot = slotsTaken.fetch_add (1);
    if (slot >= maxFiles || pattern.size() >= maxPathBytes)
    {
        errno = slot >= maxFiles ? EMFILE : ENAMETOOLONG;
        return;
    }

    // Registered before it exists: mkstemp fills in the name in place, so a
    // signal at any moment removes whatever has been made.
    std::memcpy (paths[slot], pattern.c_str(), pattern.size() + 1);
    pending[slot] = true;
    fd = ::mkstemp (paths[slot]);
    if (fd < 0)
    {
        pending[slot] = false;
        return;
    }
    if (::fchmod (fd, permissionsFor (target)) != 0)
    {
        const int error = errno;
        close();
        errno = error; // the destructor removes the file
    }
}

TemporaryFile::~TemporaryFile()
{
    close();
    if (slot >= 0 && slot < maxFiles && pending[slot])
    {
        ::unlink (paths[slot]);
        pending[slot] = false;
    }
}

int TemporaryFile::close()
{
    if (fd < 0)
        return 0;
    const int result = ::close (fd);
    fd = -1;
    return result == 0 ? 0 : errno;
}

int TemporaryFile::renameOverTarget()
{
    if (::rename (paths[slot], target.getFullPathName().toRawUTF8()) != 0)
        return errno;
    pending[slot] = false;
    return 0;
}

int makeFolders (const juce::File& folder)
{
    const auto path = folder.getFullPathName().toStdString();

    // The part that exists, folder by folder from the root.
    size_t existing = 0;
    for (size_t end = 1; end <= path.size(); ++end)
    {
        if (end < path.size() && path[end] != '/')
            continue;
        struct stat st;
        if (::stat (path.substr (0, end).c_str(), &st) != 0)
        {
            if (errno != ENOENT)
                return errno;
            break;
        }
        if (! S_ISDIR (st.st_mode))
            return ENOTDIR;
        existing = end;
    }
    if (existing == path.size())
        return 0;

    const int slot = madeFoldersTaken.fetch_add (1);
    if (slot >= maxFiles || path.size() >= maxPathBytes)
        return slot >= maxFiles ? EMFILE : ENAMETOOLONG;
    auto& made = madeFolders[slot];
    std::memcpy (made.path, path.c_str(), path.size() + 1);
    made.existing = existing;
    made.pending = true;

    for (size_t end = existing + 1; end <= path.size(); ++end)
    {
        if (end < path.size() && path[end] != '/')
            continue;
        if (::mkdir (path.substr (0, end).c_str(), 0777) != 0)
        {
            const int error = errno;
            struct stat st;
            if (error != EEXIST || ::stat (path.substr (0, end).c_str(), &st) != 0 || ! S_ISDIR (st.st_mode))
                return error;
            made.existing = end; // made meanwhile by someone else: theirs
        }
    }
    return 0;
}

void removeTemporaryFiles() noexcept
{
    for (int i = 0; i < maxFiles; ++i)
        if (pending[i])
            ::unlink (paths[i]);
    for (int i = std::min (maxFiles, madeFoldersTaken.load()) - 1; i >= 0; --i)
        if (madeFolders[i].pending)
            removeMadeFolders (madeFolders[i]);
}

void outputsInPlace()
{
    for (auto& made : madeFolders)
        made.pending = false;
    std::signal (SIGPIPE, SIG_IGN);
}

void handleTerminatingSignals()
{
    std::signal (SIGXFSZ, SIG_IGN);
    stack_t stack {};
    stack.ss_sp = handlerStack;
    stack.ss_size = sizeof (handlerStack);
    ::sigaltstack (&stack, nullptr);

    for (const int signal : endingSignals)
        handle (signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        handle (signal);
}
