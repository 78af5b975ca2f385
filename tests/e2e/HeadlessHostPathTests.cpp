// The headless host's paths as the system takes them: each names the file
// the system opens for it (links followed, ".." taken after them, "~" a plain
// name), relative names need a working folder, an output's folder must take
// a new file before any work starts, every replacement must be permitted
// before the first one, and a report nobody reads is no failure.

#include "E2ESupport.h"

#include "Folders.h"
#include "PluginProcessor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>

namespace
{
    constexpr double rate = 48000.0;

    struct Outcome
    {
        int status = -1; // as waitpid gives it
        juce::String errors;

        bool exitedWith (int code) const { return WIFEXITED (status) && WEXITSTATUS (status) == code; }
    };

    // The host run by /bin/sh in `folder` (no core file), with HOME a folder
    // "home" there, so a "~" read as the home folder shows in it. `script`
    // ends by running the host: "$0" is the host, "$@" its arguments
    // (--quiet first when `quiet`). Standard output goes to `out` (-1:
    // /dev/null), standard error to `out` too when `errorsToOut`, else it is
    // read into `errors`.
    Outcome runHost (const juce::File& folder, const std::string& script, const juce::StringArray& args, bool quiet = true,
                     int out = -1, bool errorsToOut = false)
    {
        std::vector<std::string> strings { "/bin/sh", "-c", "ulimit -c 0; cd \"$DIR\" || exit 99; " + script,
                                           e2e::hostExecutable().getFullPathName().toStdString() };
        if (quiet)
            strings.push_back ("--quiet");
        for (const auto& a : args)
            strings.push_back (a.toStdString());
        std::vector<std::string> environment { "DIR=" + folder.getFullPathName().toStdString(),
                                               "HOME=" + folder.getFullPathName().toStdString() + "/home" };
        for (char** e = environ; *e != nullptr; ++e)
            if (std::strncmp (*e, "DIR=", 4) != 0 && std::strncmp (*e, "HOME=", 5) != 0)
                environment.push_back (*e);

        const auto pointers = [] (std::vector<std::string>& v)
        {
            std::vector<char*> p;
            for (auto& s : v)
                p.push_back (s.data());
            p.push_back (nullptr);
            return p;
        };
        auto argv = pointers (strings);
        auto envp = pointers (environment);

        Outcome outcome;
        int errors[2];
        if (::pipe2 (errors, O_CLOEXEC) != 0)
        {
            ADD_FAILURE() << "no pipe";
            return outcome;
        }
        const pid_t pid = e2e::spawnWithDefaultSignals (argv.data(), envp.data(), out, errorsToOut ? out : errors[1]);
        ::close (errors[1]);
        if (pid < 0)
        {
            ::close (errors[0]);
            ADD_FAILURE() << "cannot start /bin/sh";
            return outcome;
        }

        char buffer[4096];
        for (ssize_t n; (n = ::read (errors[0], buffer, sizeof (buffer))) != 0;)
            if (n > 0)
                outcome.errors += juce::String::fromUTF8 (buffer, (int) n);
            else if (errno != EINTR)
                break;
        ::close (errors[0]);
        while (::waitpid (pid, &outcome.status, 0) < 0 && errno == EINTR) {}
        return outcome;
    }

    const std::string inFolder = "exec \"$0\" \"$@\"";

    // Root may write anywhere: as root, the host runs as user 65534 where a
    // case needs a folder or file the user has no rights to.
    bool runningAsRoot() { return ::geteuid() == 0; }
    const std::string asAnotherUser = "exec setpriv --reuid=65534 --regid=65534 --clear-groups \"$0\" \"$@\"";

    // The entry of that name in the folder, literally ("~" included).
    juce::File at (const e2e::TempFolder& temp, const juce::String& name) { return torvane::childOf (temp.folder, name); }

    // Every path below a folder with its size and inode: what was added,
    // removed or replaced.
    std::map<std::string, std::pair<uintmax_t, ino_t>> listing (const juce::File& folder)
    {
        std::map<std::string, std::pair<uintmax_t, ino_t>> entries;
        for (const auto& entry : std::filesystem::recursive_directory_iterator (folder.getFullPathName().toStdString()))
        {
            struct stat st;
            ::lstat (entry.path().c_str(), &st);
            entries[entry.path().string()] = { S_ISDIR (st.st_mode) ? 0 : (uintmax_t) st.st_size, st.st_ino };
        }
        return entries;
    }

    int channelsOf (const juce::File& file)
    {
        const auto wav = e2e::readWav (file);
        return wav.valid ? wav.audio.getNumChannels() : 0;
    }

    // Relative names, "..", links and "~" through every option that names a
    // file, run in the folder that holds them: each writes or reads the file
    // the system opens for that text, and nothing else.
    TEST (HeadlessHostPaths, EachPathNamesTheFileTheSystemOpensForIt)
    {
        e2e::TempFolder temp;
        ASSERT_TRUE (at (temp, "a/b").createDirectory());
        std::filesystem::create_directory_symlink ("a/b", at (temp, "link").getFullPathName().toStdString());
        ASSERT_TRUE (at (temp, "~").createDirectory());
        ASSERT_TRUE (at (temp, "home").createDirectory());
        e2e::writeWav (at (temp, "in.wav"), e2e::pluckedNotes (1, (int) rate / 4, rate), rate);
        e2e::writeWav (at (temp, "a/in.wav"), e2e::pluckedNotes (2, (int) rate / 4, rate), rate);
        ASSERT_TRUE (at (temp, "x.wav").replaceWithText ("kept"));
        ASSERT_TRUE (at (temp, "good.state").replaceWithText ("not a state"));
        juce::MemoryBlock state;
        TorvaneXR7114AudioProcessor().getStateInformation (state);
        ASSERT_TRUE (at (temp, "a/good.state").replaceWithData (state.getData(), state.getSize()));

        struct Case
        {
            juce::StringArray args;
            const char* written; // the file the run must write
            int channels;        // of that WAV, or 0 for a state
        };
        const Case cases[] = {
            // link/.. is a/b/.., which is a: not the working folder.
            { { "--input", "in.wav", "--output", "link/../x.wav" }, "a/x.wav", 1 },
            { { "--input", "link/../in.wav", "--output", "o.wav" }, "o.wav", 2 },
            { { "--input", "in.wav", "--output", "o.wav", "--save-state", "link/../s.state" }, "a/s.state", 0 },
            { { "--input", "in.wav", "--output", "o.wav", "--load-state", "link/../good.state" }, "o.wav", 1 },
            { { "--output-dir", "link/..", "--channels", "1" }, "a/Pro.wav", 1 },
            // "~" is the name of a folder here, and "~t.wav" a plain name.
            { { "--input", "in.wav", "--output", "~/t.wav" }, "~/t.wav", 1 },
            { { "--input", "in.wav", "--output", "~t.wav" }, "~t.wav", 1 },
            { { "--output-dir", "~", "--channels", "1" }, "~/Pro.wav", 1 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.args.joinIntoString (" "));
            const auto run = runHost (temp.folder, inFolder, c.args);
            EXPECT_TRUE (run.exitedWith (0)) << run.errors;
            const auto written = at (temp, c.written);
            if (c.channels > 0)
            {
                EXPECT_EQ (channelsOf (written), c.channels) << c.written;
            }
            else
            {
                EXPECT_TRUE (written.loadFileAsString().startsWith ("VC2!")) << c.written;
            }
            EXPECT_EQ (at (temp, "x.wav").loadFileAsString(), "kept");
            EXPECT_FALSE (at (temp, "s.state").exists());
            EXPECT_EQ (at (temp, "home").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
            written.deleteFile();
        }
    }

    // Run from a working folder that has been removed, a relative name names
    // no file: it is refused, for every option that takes one and for the
    // default "out", and nothing is written anywhere (the root folder above
    // all, where a name read against "/" would go).
    TEST (HeadlessHostPaths, RelativeNamesAreRefusedWhenTheWorkingFolderIsGone)
    {
        e2e::TempFolder temp;
        const auto in = at (temp, "in.wav").getFullPathName();
        const auto out = at (temp, "o.wav").getFullPathName();
        e2e::writeWav (at (temp, "in.wav"), e2e::pluckedNotes (1, (int) rate / 4, rate), rate);
        const juce::String unique = "torvane-e2e-" + juce::Uuid().toString();
        const juce::File root ("/");
        const bool outExisted = root.getChildFile ("out").exists();

        struct Case
        {
            juce::StringArray args;
            juce::String message;
        };
        const juce::String gone = ": relative to a working folder that cannot be found";
        const Case cases[] = {
            { { "--input", "in.wav", "--output", out }, "cannot read in.wav" + gone },
            { { "--input", in, "--output", out, "--load-state", "in.state" }, "cannot read in.state" + gone },
            { { "--input", in, "--output", unique + ".wav" }, "cannot write " + unique + ".wav" + gone },
            { { "--input", in, "--output", out, "--save-state", unique + ".state" }, "cannot write " + unique + ".state" + gone },
            { { "--output-dir", unique }, "cannot write " + unique + gone },
            { {}, "cannot write out" + gone },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.args.joinIntoString (" "));
            const auto run = runHost (temp.folder, "mkdir gone && cd gone && rmdir \"$DIR/gone\" && " + inFolder, c.args);
            EXPECT_TRUE (run.exitedWith (1)) << run.errors;
            EXPECT_TRUE (run.errors.contains (c.message)) << run.errors;
            EXPECT_FALSE (juce::File (out).exists());
            for (const auto& name : { unique + ".wav", unique + ".state", unique })
                if (root.getChildFile (name).exists())
                {
                    ADD_FAILURE() << "written: /" << name;
                    root.getChildFile (name).deleteRecursively();
                }
            if (! outExisted && root.getChildFile ("out").exists())
            {
                ADD_FAILURE() << "written: /out";
                root.getChildFile ("out").deleteRecursively();
            }
        }
    }

    // An output whose folder takes no new file (not writable for the user, a
    // file where a folder should be, or a temporary name beside the target
    // longer than the system takes) is refused before any work: before the
    // input is read (here it is missing) or a setting parsed, with the cause,
    // and nothing is left behind.
    TEST (HeadlessHostPaths, AnOutputWhoseFolderTakesNoNewFileIsRefusedBeforeAnyWork)
    {
        e2e::TempFolder temp;
        const auto path = [&] (const std::string& name) { return at (temp, name).getFullPathName(); };
        ASSERT_TRUE (at (temp, "open").createDirectory());
        ASSERT_EQ (::chmod (path ("open").toRawUTF8(), 0777), 0);
        ASSERT_TRUE (at (temp, "locked").createDirectory());
        if (! runningAsRoot())
        {
            ASSERT_EQ (::chmod (path ("locked").toRawUTF8(), 0555), 0);
        }
        ASSERT_TRUE (at (temp, "notes.txt").replaceWithText ("notes"));

        // A folder so deep that a file of a 200-byte name fits in it, but the
        // temporary name beside it, 12 bytes longer, passes the system's
        // 4096-byte limit on a path.
        auto deep = path ("open").toStdString();
        while (deep.size() + 251 < 3890)
            deep += "/" + std::string (250, 'd');
        deep += "/" + std::string (std::max<size_t> (1, 3890 - deep.size() - 1), 'd');
        std::filesystem::create_directories (deep);
        const auto nearLimit = juce::String (deep) + "/" + juce::String::repeatedString ("n", 200);
        const auto longName = path ("open/" + std::string (250, 'n'));

        struct Case
        {
            juce::StringArray args;
            juce::String message;
            bool withoutRights; // run as a user without rights to "locked"
        };
        const auto missing = path ("missing.wav");
        const auto out = path ("open/o.wav");
        const Case cases[] = {
            { { "--input", missing, "--output", path ("locked/o.wav") }, "cannot write " + path ("locked/o.wav") + ": ", true },
            { { "--input", missing, "--output", out, "--save-state", path ("locked/s.state") }, "cannot write " + path ("locked/s.state") + ": ", true },
            { { "--output-dir", path ("locked/renders"), "--set", "nonsense=1" }, "cannot write " + path ("locked/renders"), true },
            { { "--input", missing, "--output", longName }, "cannot write " + longName + ": cannot make a file in its folder: File name too long", false },
            { { "--input", missing, "--output", nearLimit }, "cannot write " + nearLimit + ": cannot make a file in its folder: File name too long", false },
            { { "--input", missing, "--output", path ("notes.txt/o.wav") }, "cannot write " + path ("notes.txt/o.wav") + ": Not a directory", false },
            { { "--output-dir", path ("notes.txt/renders"), "--set", "nonsense=1" }, "cannot write " + path ("notes.txt/renders"), false },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.args.joinIntoString (" "));
            const auto before = listing (temp.folder);
            const auto run = runHost (temp.folder, c.withoutRights && runningAsRoot() ? asAnotherUser : inFolder, c.args);
            EXPECT_TRUE (run.exitedWith (1)) << run.errors;
            EXPECT_TRUE (run.errors.contains (c.message)) << run.errors;
            EXPECT_TRUE (! c.withoutRights || run.errors.contains ("Permission denied")) << run.errors;
            EXPECT_TRUE (listing (temp.folder) == before);
        }
    }

    // In a folder with the sticky bit (a shared /tmp), a file of another user
    // may be writable and still not be replaced. That is found before any
    // work and before the first file is replaced, so a five-pedal render
    // leaves all six files as they were.
    TEST (HeadlessHostPaths, AFileOfAnotherUserInAStickyFolderIsRefusedBeforeAnyFileIsReplaced)
    {
        if (! runningAsRoot())
            GTEST_SKIP() << "needs a file of another user: run as root, the host then runs as user 65534";

        e2e::TempFolder temp;
        const auto shared = at (temp, "shared");
        ASSERT_TRUE (shared.createDirectory());
        ASSERT_EQ (::chmod (shared.getFullPathName().toRawUTF8(), 01777), 0);
        for (const auto* name : { "phrase.wav", "Blues.wav", "Boutique.wav", "Mad.wav", "Pro.wav" })
        {
            const auto file = torvane::childOf (shared, name);
            ASSERT_TRUE (file.replaceWithText (juce::String ("old ") + name));
            ASSERT_EQ (::chown (file.getFullPathName().toRawUTF8(), 65534, 65534), 0);
        }
        const auto others = torvane::childOf (shared, "Modern.wav");
        ASSERT_TRUE (others.replaceWithText ("someone else's"));
        ASSERT_EQ (::chmod (others.getFullPathName().toRawUTF8(), 0666), 0);

        const juce::StringArray cases[] = {
            { "--output-dir", "shared", "--channels", "1" },
            { "--input", "missing.wav", "--output", "shared/Modern.wav" },
        };
        for (const auto& args : cases)
        {
            SCOPED_TRACE (args.joinIntoString (" "));
            std::map<std::string, juce::String> before;
            for (const auto& file : shared.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no))
                before[file.getFullPathName().toStdString()] = file.loadFileAsString();
            const auto run = runHost (temp.folder, asAnotherUser, args);
            EXPECT_TRUE (run.exitedWith (1)) << run.errors;
            EXPECT_TRUE (run.errors.contains (others.getFullPathName() + " belongs to another user")) << run.errors;

            std::map<std::string, juce::String> after;
            for (const auto& file : shared.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no))
                after[file.getFullPathName().toStdString()] = file.loadFileAsString();
            EXPECT_TRUE (after == before);
        }
    }

    // The report written to a pipe whose reader has gone: the render is
    // complete and in place, so the run succeeds (exit status 0, not ended by
    // SIGPIPE), with the report on standard output alone or with the errors.
    TEST (HeadlessHostPaths, AReportNobodyReadsAfterACompleteRenderIsNoFailure)
    {
        e2e::TempFolder temp;
        e2e::writeWav (at (temp, "in.wav"), e2e::pluckedNotes (2, (int) rate / 4, rate), rate);

        struct Case
        {
            juce::StringArray args;
            const char* written;
            bool errorsToo;
        };
        const Case cases[] = {
            { { "--input", "in.wav", "--output", "o.wav" }, "o.wav", false },
            { { "--input", "in.wav", "--output", "o.wav", "--save-state", "s.state" }, "o.wav", true },
            { { "--output-dir", "renders", "--channels", "1" }, "renders/Pro.wav", false },
            { { "--output-dir", "renders", "--channels", "1" }, "renders/Pro.wav", true },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.args.joinIntoString (" ") + (c.errorsToo ? " (errors too)" : ""));
            int pipe[2];
            ASSERT_EQ (::pipe2 (pipe, O_CLOEXEC), 0);
            ::close (pipe[0]);
            const auto run = runHost (temp.folder, inFolder, c.args, false, pipe[1], c.errorsToo);
            ::close (pipe[1]);
            EXPECT_TRUE (run.exitedWith (0)) << (WIFSIGNALED (run.status) ? strsignal (WTERMSIG (run.status)) : "exit status") << " "
                                             << (WIFEXITED (run.status) ? WEXITSTATUS (run.status) : -1);
            EXPECT_GT (channelsOf (at (temp, c.written)), 0);
            at (temp, c.written).deleteFile();
        }
    }
}
