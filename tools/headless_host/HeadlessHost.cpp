// The headless host: loads the plug-in's processor the way a host does and
// streams audio through it block by block, without a display or an audio
// device. It stands in for a DAW in the end-to-end tests and renders the
// default phrase through every pedal type.
//
//   torvane_host [options]
//     --input FILE           WAV file to process (mono or stereo)
//     --output FILE          where the processed WAV goes (with --input)
//     --output-dir DIR       where the default renders go (default "out")
//     --rate HZ              rate of the default phrase (default 48000)
//     --channels 1|2         channels of the default phrase (default 2)
//     --block N              block size (default 512)
//     --set NAME=VALUE[@S]   set a parameter (id or name) at S seconds (default 0);
//                            VALUE is the plain value (0..1 for knobs), a choice's
//                            index or text ("Pro", "8 x"), or on/off for onBypass
//     --load-state FILE      restore a state chunk before rendering
//     --save-state FILE      save the state chunk after rendering
//     --realtime             pace the blocks to the wall clock and report the
//                            render as live, as a live host does (the output is
//                            the same: the models' timers count audio)
//     --quiet                print nothing but errors
//
// Like a plug-in wrapper, it holds the processor's callback lock for every
// block and outputs silence while the processor is suspended; between blocks
// it runs the message loop, so timers fire as they would in a host.

#include "GuitarPhrase.h"
#include "PluginProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <cstdio>
#include <thread>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
    struct ParameterChange
    {
        juce::RangedAudioParameter* parameter = nullptr;
        float normalised = 0.0f;
        double seconds = 0.0;
    };

    struct Options
    {
        juce::File input, output, outputDir { juce::File::getCurrentWorkingDirectory().getChildFile ("out") };
        juce::File loadState, saveState;
        double rate = 48000.0;
        int channels = 2;
        int blockSize = 512;
        bool realtime = false;
        bool quiet = false;
        juce::StringArray changes;
    };

    [[noreturn]] void fail (const juce::String& message)
    {
        std::fprintf (stderr, "torvane_host: %s\n", message.toRawUTF8());
        std::exit (1);
    }

    juce::RangedAudioParameter* findParameter (juce::AudioProcessor& processor, const juce::String& key)
    {
        for (auto* p : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                if (ranged->getParameterID() == key || ranged->getName (1024) == key)
                    return ranged;
        return nullptr;
    }

    // "overdrive=0.8@2.5", "overdriveType=Pro", "oversampling=3", "onBypass=off".
    ParameterChange parseChange (juce::AudioProcessor& processor, const juce::String& text)
    {
        ParameterChange change;
        auto assignment = text.upToFirstOccurrenceOf ("@", false, false);
        if (text.contains ("@"))
        {
            const auto when = text.fromFirstOccurrenceOf ("@", false, false).trim();
            if (! when.containsOnly ("0123456789.") || when.isEmpty())
                fail ("bad time in '" + text + "'");
            change.seconds = when.getDoubleValue();
        }

        const auto key = assignment.upToFirstOccurrenceOf ("=", false, false).trim();
        const auto value = assignment.fromFirstOccurrenceOf ("=", false, false).trim();
        if (! assignment.contains ("=") || value.isEmpty())
            fail ("expected NAME=VALUE in '" + text + "'");

        change.parameter = findParameter (processor, key);
        if (change.parameter == nullptr)
            fail ("no parameter '" + key + "'");

        const bool numeric = value.containsOnly ("0123456789.-");
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (change.parameter))
        {
            if (value.containsOnly ("0123456789") && value.getIntValue() < choice->choices.size())
                change.normalised = choice->convertTo0to1 ((float) value.getIntValue());
            else if (choice->choices.contains (value))
                change.normalised = choice->convertTo0to1 ((float) choice->choices.indexOf (value));
            else
                fail ("'" + value + "' is not a choice of " + key);
        }
        else if (dynamic_cast<juce::AudioParameterBool*> (change.parameter) != nullptr)
        {
            const auto v = value.toLowerCase();
            if (v == "on" || v == "true" || v == "1")
                change.normalised = 1.0f;
            else if (v == "off" || v == "false" || v == "0")
                change.normalised = 0.0f;
            else
                fail ("'" + value + "' is not on or off");
        }
        else
        {
            if (! numeric)
                fail ("'" + value + "' is not a number");
            const auto& range = change.parameter->getNormalisableRange();
            const auto plain = (float) value.getDoubleValue();
            if (plain < range.start || plain > range.end)
                fail ("'" + value + "' is outside the range of " + key + " (" + juce::String (range.start) + " to "
                      + juce::String (range.end) + ")");
            change.normalised = change.parameter->convertTo0to1 (plain);
        }
        return change;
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

        if (o.input != juce::File() && o.output == juce::File())
            fail ("--input needs --output");
        if (! (o.rate >= 8000.0 && o.rate <= 768000.0))
            fail ("rate out of range");
        if (o.channels != 1 && o.channels != 2)
            fail ("channels must be 1 or 2");
        if (o.blockSize < 1 || o.blockSize > 65536)
            fail ("block size out of range");
        return o;
    }

    struct RenderResult
    {
        juce::AudioBuffer<float> audio;
        double secondsInProcessBlock = 0.0;
    };

    // Streams the buffer through the processor block by block, applying the
    // parameter changes at the first block boundary at or after their time.
    RenderResult render (TorvaneXR7114AudioProcessor& processor, const juce::AudioBuffer<float>& input, double rate,
                         int blockSize, std::vector<ParameterChange> changes, bool realtime)
    {
        const int channels = input.getNumChannels();
        const int length = input.getNumSamples();
        RenderResult result;
        result.audio.makeCopyOf (input);

        std::stable_sort (changes.begin(), changes.end(), [] (auto& a, auto& b) { return a.seconds < b.seconds; });
        size_t nextChange = 0;

        const int messageLoopInterval = std::max (1, (int) (rate * 0.05));
        juce::AudioBuffer<float> block (channels, blockSize);
        juce::MidiBuffer midi;
        const auto startWall = std::chrono::steady_clock::now();

        for (int start = 0; start < length; start += blockSize)
        {
            const int n = std::min (blockSize, length - start);
            while (nextChange < changes.size() && changes[nextChange].seconds * rate <= (double) start)
            {
                changes[nextChange].parameter->setValueNotifyingHost (changes[nextChange].normalised);
                ++nextChange;
            }

            juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), channels, n);
            for (int c = 0; c < channels; ++c)
                view.copyFrom (c, 0, result.audio, c, start, n);

            {
                const juce::ScopedLock lock (processor.getCallbackLock());
                const auto t0 = std::chrono::steady_clock::now();
                if (processor.isSuspended())
                    view.clear();
                else
                    processor.processBlock (view, midi);
                result.secondsInProcessBlock += std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count();
            }

            for (int c = 0; c < channels; ++c)
                result.audio.copyFrom (c, start, view, c, 0, n);

            if (realtime)
            {
                const auto due = startWall + std::chrono::duration<double> ((start + n) / rate);
                while (std::chrono::steady_clock::now() < due)
                    juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
            }
            else
            {
                // Offline the message loop runs every 50 ms of audio (each pass
                // may sleep a millisecond when the queue is empty).
                if ((start + n) / messageLoopInterval != start / messageLoopInterval)
                    juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
            }
        }

        return result;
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

    juce::AudioBuffer<float> readWav (const juce::File& file, double& rate)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        if (reader == nullptr)
            fail ("cannot read " + file.getFullPathName());
        if (reader->numChannels < 1 || reader->numChannels > 2)
            fail ("only mono and stereo files can be processed");
        if (reader->lengthInSamples > (juce::int64) std::numeric_limits<int>::max())
            fail ("file too long");

        juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        rate = reader->sampleRate;
        return audio;
    }

    // Creates and prepares the processor; `settings` are applied after any
    // restored state and before preparation, as a host restores a session.
    std::unique_ptr<TorvaneXR7114AudioProcessor> createProcessor (int channels, double rate, int blockSize, bool realtime, const juce::File& state,
                                                                  const juce::StringArray& settings = {})
    {
        std::unique_ptr<juce::AudioProcessor> created (createPluginFilter());
        auto* typed = dynamic_cast<TorvaneXR7114AudioProcessor*> (created.get());
        if (typed == nullptr)
            fail ("the plug-in did not create its processor");
        created.release();
        std::unique_ptr<TorvaneXR7114AudioProcessor> processor (typed);

        const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        if (! processor->setBusesLayout (layout))
            fail ("the plug-in refused the channel layout");

        if (state != juce::File())
        {
            juce::MemoryBlock chunk;
            if (! state.loadFileAsData (chunk))
                fail ("cannot read " + state.getFullPathName());
            processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
        }

        for (const auto& setting : settings)
        {
            const auto change = parseChange (*processor, setting);
            change.parameter->setValueNotifyingHost (change.normalised);
        }

        // An offline render, as a host's bounce: faster than real time.
        processor->setNonRealtime (! realtime);
        processor->setRateAndBufferSizeDetails (rate, blockSize);
        processor->prepareToPlay (rate, blockSize);
        return processor;
    }

    void saveState (TorvaneXR7114AudioProcessor& processor, const juce::File& file)
    {
        juce::MemoryBlock chunk;
        processor.getStateInformation (chunk);
        file.getParentDirectory().createDirectory();
        if (! file.replaceWithData (chunk.getData(), chunk.getSize()))
            fail ("cannot write " + file.getFullPathName());
    }

    void report (const Options& o, const juce::String& what, const RenderResult& r, double rate)
    {
        if (o.quiet)
            return;
        const double audioSeconds = r.audio.getNumSamples() / rate;
        const double factor = r.secondsInProcessBlock > 0.0 ? audioSeconds / r.secondsInProcessBlock : 0.0;
        std::printf ("%-28s %6.2f s of audio, %8.2f ms in processBlock, %8.1fx real time\n",
                     what.toRawUTF8(), audioSeconds, r.secondsInProcessBlock * 1000.0, factor);
    }

    std::vector<ParameterChange> parseChanges (TorvaneXR7114AudioProcessor& processor, const juce::StringArray& texts)
    {
        std::vector<ParameterChange> changes;
        for (auto& t : texts)
            changes.push_back (parseChange (processor, t));
        return changes;
    }
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceSystem;
    const auto options = parseOptions (argc, argv);

    if (options.input != juce::File())
    {
        double rate = 0.0;
        const auto input = readWav (options.input, rate);
        auto processor = createProcessor (input.getNumChannels(), rate, options.blockSize, options.realtime, options.loadState);
        const auto result = render (*processor, input, rate, options.blockSize, parseChanges (*processor, options.changes), options.realtime);
        writeWav (options.output, result.audio, rate);
        report (options, options.output.getFileName(), result, rate);
        if (options.saveState != juce::File())
            saveState (*processor, options.saveState);
        return 0;
    }

    // The built-in phrase through each of the five pedal types. The settings
    // are checked before anything is written, so a bad one leaves no files.
    parseChanges (*createProcessor (options.channels, options.rate, options.blockSize, options.realtime, options.loadState), options.changes);
    const auto phrase = makeGuitarPhrase (options.rate, options.channels);
    writeWav (options.outputDir.getChildFile ("phrase.wav"), phrase, options.rate);

    const juce::StringArray types { "Blues", "Boutique", "Mad", "Modern", "Pro" };
    double totalAudio = 0.0, totalProcessing = 0.0;
    for (const auto& type : types)
    {
        auto processor = createProcessor (options.channels, options.rate, options.blockSize, options.realtime, options.loadState, { "overdriveType=" + type });

        const auto result = render (*processor, phrase, options.rate, options.blockSize, parseChanges (*processor, options.changes), options.realtime);
        const auto file = options.outputDir.getChildFile (type + ".wav");
        writeWav (file, result.audio, options.rate);
        report (options, file.getFileName(), result, options.rate);
        totalAudio += result.audio.getNumSamples() / options.rate;
        totalProcessing += result.secondsInProcessBlock;

        if (options.saveState != juce::File() && type == types[types.size() - 1])
            saveState (*processor, options.saveState);
    }

    if (! options.quiet)
        std::printf ("Rendered %d pedal types into %s (%.1fx real time overall)\n", types.size(),
                     options.outputDir.getFullPathName().toRawUTF8(), totalProcessing > 0.0 ? totalAudio / totalProcessing : 0.0);
    return 0;
}
