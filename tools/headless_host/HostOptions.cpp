#include "HostOptions.h"

#include "PluginProcessor.h"
#include "TemporaryFiles.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

void fail (const juce::String& message)
{
    removeTemporaryFiles();
    std::fprintf (stderr, "torvane_host: %s\n", message.toRawUTF8());
    std::exit (1);
}

namespace
{
    template <typename Number>
    std::optional<Number> parseWhole (const juce::String& text)
    {
        const auto utf8 = text.toStdString();
        Number value {};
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

    constexpr ModeOption modeOptions[] = {
        { "--output", true, "without it the five-pedal render goes to --output-dir" },
        { "--rate", false, "the file's own rate is used" },
        { "--channels", false, "the file's own channels are used" },
        { "--output-dir", false, "the render goes to --output" },
    };

    void checkMode (const Options& o, const juce::StringArray& given)
    {
        if (o.processesAFile() && o.output == juce::File())
            fail ("--input needs --output");

        for (const auto& option : modeOptions)
            if (given.contains (option.name) && option.withInput != o.processesAFile())
                fail (juce::String (option.name) + (option.withInput ? " is only used with --input (" : " is not used with --input (")
                      + option.instead + ")");
    }
}

std::optional<double> parseNumber (const juce::String& text)
{
    const auto number = parseWhole<double> (text);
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
    auto file = [] (const juce::String& path) { return juce::File::getCurrentWorkingDirectory().getChildFile (path); };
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
        if (arg == "--input") o.input = file (next (i));
        else if (arg == "--output") o.output = file (next (i));
        else if (arg == "--output-dir") o.outputDir = file (next (i));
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
        else if (arg == "--load-state") o.loadState = file (next (i));
        else if (arg == "--save-state") o.saveState = file (next (i));
        else if (arg == "--realtime") o.realtime = true;
        else if (arg == "--quiet") o.quiet = true;
        else fail ("unknown option " + arg);
    }

    checkMode (o, given);
    if (o.channels != 1 && o.channels != 2)
        fail ("channels must be 1 or 2");
    if (o.blockSize < 1 || o.blockSize > 65536)
        fail ("block size out of range");
    return o;
}
