#include "HostOptions.h"

#include <cstdio>
#include <cstdlib>

void fail (const juce::String& message)
{
    std::fprintf (stderr, "torvane_host: %s\n", message.toRawUTF8());
    std::exit (1);
}

Options parseOptions (int argc, char** argv)
{
    Options o;
    auto next = [&] (int& i) -> juce::String
    {
        if (i + 1 >= argc)
            fail ("missing value after " + juce::String (argv[i]));
        return juce::String::fromUTF8 (argv[++i]);
    };
    auto file = [] (const juce::String& path) { return juce::File::getCurrentWorkingDirectory().getChildFile (path); };

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if (arg == "--input") o.input = file (next (i));
        else if (arg == "--output") o.output = file (next (i));
        else if (arg == "--output-dir") o.outputDir = file (next (i));
        else if (arg == "--rate") o.rate = next (i).getDoubleValue();
        else if (arg == "--channels") o.channels = next (i).getIntValue();
        else if (arg == "--block") o.blockSize = next (i).getIntValue();
        else if (arg == "--set") o.changes.add (next (i));
        else if (arg == "--load-state") o.loadState = file (next (i));
        else if (arg == "--save-state") o.saveState = file (next (i));
        else if (arg == "--realtime") o.realtime = true;
        else if (arg == "--quiet") o.quiet = true;
        else fail ("unknown option " + arg);
    }

    if (o.processesAFile() && o.output == juce::File())
        fail ("--input needs --output");
    if (! (o.rate >= 8000.0 && o.rate <= 768000.0))
        fail ("rate out of range");
    if (o.channels != 1 && o.channels != 2)
        fail ("channels must be 1 or 2");
    if (o.blockSize < 1 || o.blockSize > 65536)
        fail ("block size out of range");
    return o;
}
