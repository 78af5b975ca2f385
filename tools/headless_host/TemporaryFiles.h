#pragma once

#include <juce_core/juce_core.h>

// A file written next to its target and renamed over it once complete, so
// the target is only ever the old file or the whole new one. The host removes
// such files however it ends short of the rename: on an error, and on any
// signal that ends it (Ctrl-C, SIGTERM, a crash). After SIGKILL one may
// remain, named ".NAME.tmp-XXXXXX" beside the target.
class TemporaryFile
{
public:
    // Creates the file, with the permissions the target has (or a new file
    // would have); descriptor() is -1, and errno tells why, when it cannot.
    explicit TemporaryFile (const juce::File& target);
    ~TemporaryFile(); // removes the file unless it was renamed

    int descriptor() const { return fd; }

    // Closes the descriptor: 0, or the error of the close.
    int close();

    // Replaces the target (the rename is atomic); 0, or the error.
    int renameOverTarget();

private:
    juce::File target;
    int slot = -1;
    int fd = -1;

    JUCE_DECLARE_NON_COPYABLE (TemporaryFile)
};

// Makes a folder and the missing folders above it, remembering the ones it
// made until keepMadeFolders(); 0, or the error. An existing folder, or a
// link to one, is used as it is.
int makeFolders (const juce::File& folder);

// Removes every temporary file not yet renamed, then the folders made for
// them that are still empty folders, innermost first: never a folder that
// was there before, nor a link. Async-signal-safe: the signal handlers call
// it, and so does fail().
void removeTemporaryFiles() noexcept;

// Once every output is in place: the folders made for them stay, and a
// closed pipe can only lose the report, so SIGPIPE is ignored from then on (a
// write to it fails, which the report does not check) and the run succeeds.
void outputsInPlace();

// On every signal whose default action ends the process (unless it is
// ignored, as SIGHUP under nohup): Ctrl-C, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE,
// the signals of a crash (SIGSEGV, also of a stack overflow on the main
// thread, SIGBUS, SIGFPE, SIGILL, SIGABRT), the timers', the users' and the
// real-time ones, removes the temporary files and their folders and then
// ends as the signal does. Ignores SIGXFSZ, so a write past the file size
// limit fails as an error instead of ending the process.
void handleTerminatingSignals();
