/*
 * Reads the command line into Options and gives the host its single way out on an error. Each
 * argument is matched against the path options, whose values are kept as typed until the mode is
 * known, then against --rate, the whole-number options and the flags. After the loop, checkMode
 * refuses options the chosen mode ignores, then the kept paths are resolved and the channel and
 * block ranges are checked. fail and the terminate handler end a run the same way: temporary files
 * removed, a message prefixed "torvane_host:", status 1.
 */
#include "HostOptions.h"

#include "PluginProcessor.h"
#include "TemporaryFiles.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <map>
#include <new>

void fail (const juce::String& message)
{
    // std::exit does not unwind the stack, so objects that would remove temporaries in their
    // destructors never run; they are removed here first.
    removeTemporaryFiles();
    std::fprintf (stderr, "torvane_host: %s\n", message.toRawUTF8());
    std::exit (1);
}

void failOnUncaughtExceptions()
{
    // Without allocating: memory may be what ran out.
    std::set_terminate ([]
    {
        const auto exception = std::current_exception();
        const char* what = "an exception nothing caught";
        try
        {
            // terminate can be called with no active exception, in which case the pointer is null
            // and the generic text stays.
            if (exception != nullptr)
                std::rethrow_exception (exception);
        }
        catch (const std::bad_alloc&) { what = "out of memory"; }
        catch (const std::exception& e) { what = e.what(); }
        catch (...) {}
        removeTemporaryFiles();
        std::fprintf (stderr, "torvane_host: %s\n", what);
        // A terminate handler must not return; _Exit ends the process without running atexit
        // handlers or static destructors.
        std::_Exit (1);
    });
}

namespace
{
    template <typename Number>
    std::optional<Number> parseWhole (const juce::String& text)
    {
        const auto utf8 = text.toStdString();
        Number value {};
        // from_chars skips no whitespace and takes no '+' sign, so " 512" is refused; "512x" stops
        // at 'x', leaving end short of the text's end, so it is refused too; a value that does not
        // fit the type reports result_out_of_range.
        const auto [end, error] = std::from_chars (utf8.data(), utf8.data() + utf8.size(), value);
        if (error != std::errc() || end != utf8.data() + utf8.size())
            return {};
        return value;
    }

    // Options that only one of the two modes uses, and what the other does
    // instead.
    struct ModeOption
    {
        const char* name;
        bool withInput;
        const char* instead;
    };

    // withInput says which mode the option belongs to. For example, --rate given with --input has
    // false != true, so the run fails with "--rate is not used with --input (the file's own rate
    // is used)".
    constexpr ModeOption modeOptions[] = {
        { "--output", true, "without it the five-pedal render goes to --output-dir" },
        { "--rate", false, "the file's own rate is used" },
        { "--channels", false, "the file's own channels are used" },
        { "--output-dir", false, "the render goes to --output" },
    };

    void checkMode (const juce::StringArray& given)
    {
        const bool withInput = given.contains ("--input");
        // Checked before the table, so --input alone gets this message rather than one about
        // --output-dir.
        if (withInput && ! given.contains ("--output"))
            fail ("--input needs --output");

        for (const auto& option : modeOptions)
            if (given.contains (option.name) && option.withInput != withInput)
                fail (juce::String (option.name) + (option.withInput ? " is only used with --input (" : " is not used with --input (")
                      + option.instead + ")");
    }

    // The options that name a file or folder, resolved once the mode is
    // known to use them.
    struct PathOption
    {
        const char* name;
        juce::File Options::*file;
        const char* verb;
        bool isFolder;
    };

    const PathOption pathOptions[] = {
        { "--input", &Options::input, "read", false },       { "--load-state", &Options::loadState, "read", false },
        { "--output", &Options::output, "write", false },    { "--output-dir", &Options::outputDir, "write", true },
        { "--save-state", &Options::saveState, "write", false },
    };
}

juce::File resolvePath (const char* verb, const char* path, bool isFolder)
{
    namespace fs = std::filesystem;
    // fail never returns, so nothing after a refusal runs.
    const auto refuse = [&] (const juce::String& why) { fail (juce::String ("cannot ") + verb + " " + juce::String::fromUTF8 (path) + ": " + why); };

    fs::path absolute (path);
    if (absolute.is_relative())
    {
        std::error_code error;
        const auto workingFolder = fs::current_path (error);
        if (error)
            refuse ("relative to a working folder that cannot be found (" + juce::String (error.message()) + ")");
        absolute = workingFolder / absolute;
    }

    const auto name = absolute.filename();
    // filename() of "/a/" is empty and of "/a/." is ".", so these are refused for a file but
    // accepted for a folder.
    if (! isFolder && (name.empty() || name == "." || name == ".."))
        refuse ("not the name of a file");

    std::error_code error;
    // For a file, only its folder is canonicalized and the name is appended literally. Relative
    // "out/../x.wav" in /home/w becomes /home/w/out/../x.wav; with out a plain folder its parent
    // resolves to /home/w, giving /home/w/x.wav.
    auto resolved = fs::weakly_canonical (isFolder ? absolute : absolute.parent_path(), error);
    if (error)
        refuse (error.message());
    if (! isFolder)
        resolved /= name;
    return juce::File (juce::String::fromUTF8 (resolved.c_str()));
}

std::optional<double> parseNumber (const juce::String& text)
{
    const auto number = parseWhole<double> (text);
    // from_chars also reads "inf" and "nan" for a double; these are refused here.
    if (! number || ! std::isfinite (*number))
        return {};
    return number;
}

std::optional<int> parseWholeNumber (const juce::String& text)
{
    return parseWhole<int> (text);
}

bool isSupportedRate (double rate)
{
    return rate >= TorvaneXR7114AudioProcessor::minSampleRate && rate <= TorvaneXR7114AudioProcessor::maxSampleRate;
}

juce::String supportedRates()
{
    // The bounds are cast to whole numbers so the message prints no fraction.
    return "the processor runs at " + juce::String ((juce::int64) TorvaneXR7114AudioProcessor::minSampleRate) + " to "
           + juce::String ((juce::int64) TorvaneXR7114AudioProcessor::maxSampleRate) + " Hz";
}

Options parseOptions (int argc, char** argv)
{
    Options o;
    juce::StringArray given;
    auto next = [&] (int& i) -> juce::String
    {
        if (i + 1 >= argc)
            fail ("missing value after " + juce::String (argv[i]));
        return juce::String::fromUTF8 (argv[++i]);
    };
    std::map<juce::String, const char*> paths;
    auto wholeNumber = [&] (int& i)
    {
        const auto text = next (i);
        const auto number = parseWholeNumber (text);
        if (! number)
            fail (juce::String (argv[i - 1]) + " '" + text + "' is not a whole number");
        return *number;
    };

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        given.add (arg);
        if (std::any_of (std::begin (pathOptions), std::end (pathOptions), [&] (auto& p) { return arg == p.name; }))
        {
            // A repeated path option overwrites the earlier value, so the last one wins. Paths are
            // resolved only after checkMode, so an option the mode ignores is reported as such,
            // not as a bad path.
            next (i);
            paths[arg] = argv[i];
        }
        else if (arg == "--rate")
        {
            const auto text = next (i);
            const auto number = parseNumber (text);
            if (! number)
                fail ("--rate '" + text + "' is not a number");
            if (! isSupportedRate (*number))
                fail ("--rate " + text + " Hz: " + supportedRates());
            o.rate = *number;
        }
        else if (arg == "--channels") o.channels = wholeNumber (i);
        else if (arg == "--block") o.blockSize = wholeNumber (i);
        else if (arg == "--set") o.changes.add (next (i));
        else if (arg == "--realtime") o.realtime = true;
        else if (arg == "--quiet") o.quiet = true;
        else fail ("unknown option " + arg);
    }

    checkMode (given);
    for (const auto& option : pathOptions)
        if (const auto path = paths.find (option.name); path != paths.end())
            o.*option.file = resolvePath (option.verb, path->second, option.isFolder);
    // The default folder is resolved exactly like a given --output-dir.
    if (! o.processesAFile() && ! given.contains ("--output-dir"))
        o.outputDir = resolvePath ("write", "out", true);
    if (o.channels != 1 && o.channels != 2)
        fail ("channels must be 1 or 2");
    if (o.blockSize < 1 || o.blockSize > 65536)
        fail ("block size out of range");
    return o;
}
