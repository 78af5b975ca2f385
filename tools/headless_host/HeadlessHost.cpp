// The headless host: loads the plug-in's processor the way a host does and
// streams audio through it block by block, without a display or an audio
// device. It stands in for a DAW in the end-to-end tests and renders the
// default phrase through every pedal type.
//
//   torvane_host [options]
//     --input FILE           WAV file to process (mono or stereo, at a rate the
//                            processor runs at: 1 kHz to 1.536 MHz)
//     --output FILE          where the processed WAV goes (with --input)
//     --output-dir DIR       where the default renders go (default "out")
//     --rate HZ              rate of the default phrase (default 48000; 1 kHz to
//                            1.536 MHz)
//     --channels 1|2         channels of the default phrase (default 2)
//     --block N              block size (default 512)
//     --set NAME=VALUE[@S]   set a parameter (id or name) at S seconds; without a
//                            time (or at 0) it holds from the first sample, as a
//                            restored session does. VALUE is the plain value (0..1
//                            for knobs), a choice's index or text ("Pro", "8 x"),
//                            or on/off for onBypass
//     --load-state FILE      restore a state chunk before rendering (a full state
//                            as --save-state writes it; anything else is refused)
//     --save-state FILE      save the state chunk after rendering
//     --realtime             pace the blocks to the wall clock and report the
//                            render as live, as a live host does (the output is
//                            the same: the models' timers count audio)
//     --quiet                print nothing but errors
//
// It renders as a plug-in wrapper calls a processor (Render.h), streaming
// the input from the file to the output block by block.
//
// Each path names the file the system opens for it (HostOptions.h).
// Everything it is given is checked before any work (InputFiles.h,
// ParameterSettings.h, the targets in OutputFiles.h, whose temporary files
// are opened first), and it replaces an existing file only with a complete
// new one, once every output of the run is written: a run that fails or is
// stopped leaves the old files whole and removes the folders it made.

#include "Folders.h"
#include "GuitarPhrase.h"
#include "HostOptions.h"
#include "InputFiles.h"
#include "OutputFiles.h"
#include "ParameterSettings.h"
#include "PluginProcessor.h"
#include "Render.h"
#include "TemporaryFiles.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdio>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
    std::unique_ptr<TorvaneXR7114AudioProcessor> createUnpreparedProcessor()
    {
        std::unique_ptr<juce::AudioProcessor> created (createPluginFilter());
        auto* typed = dynamic_cast<TorvaneXR7114AudioProcessor*> (created.get());
        if (typed == nullptr)
            fail ("the plug-in did not create its processor");
        created.release();
        return std::unique_ptr<TorvaneXR7114AudioProcessor> (typed);
    }

    // Creates and prepares the processor. The settings are applied after any
    // restored state and before preparation, as a host restores a session, so
    // they hold from the first sample.
    std::unique_ptr<TorvaneXR7114AudioProcessor> createProcessor (const Options& o, int channels, double rate, const juce::MemoryBlock& state,
                                                                  const std::vector<ParameterChange>& settings)
    {
        auto processor = createUnpreparedProcessor();
        const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        if (! processor->setBusesLayout (layout))
            fail ("the plug-in refused the channel layout");

        if (o.loadState != juce::File())
            processor->setStateInformation (state.getData(), (int) state.getSize());

        for (const auto& setting : settings)
            applyChange (*processor, setting);

        // An offline render, as a host's bounce: faster than real time.
        processor->setNonRealtime (! o.realtime);
        processor->setRateAndBufferSizeDetails (rate, o.blockSize);
        processor->prepareToPlay (rate, o.blockSize);
        return processor;
    }

    // The --set options, split into the settings a render starts with (no
    // time, or time 0) and the automation that follows within the input.
    struct Settings
    {
        std::vector<ParameterChange> initial, automation;
    };

    Settings parseSettings (juce::AudioProcessor& probe, const Options& o, juce::int64 length, double rate)
    {
        Settings settings;
        for (const auto& change : parseChanges (probe, o.changes))
            (change.seconds > 0.0 ? settings.automation : settings.initial).push_back (change);
        checkEveryChangeApplies (settings.automation, length, rate, o.blockSize);
        return settings;
    }

    const juce::StringArray pedalTypes { "Blues", "Boutique", "Mad", "Modern", "Pro" };

    juce::File renderFile (const Options& o, const juce::String& name)
    {
        return torvane::childOf (o.outputDir, name + ".wav");
    }

    // The files a run writes besides the state.
    juce::Array<juce::File> renderFiles (const Options& o)
    {
        if (o.processesAFile())
            return { o.output };
        juce::Array<juce::File> files { renderFile (o, "phrase") };
        for (const auto& type : pedalTypes)
            files.add (renderFile (o, type));
        return files;
    }

    // Every file the run will write is checked before any work: each can be
    // replaced, and the state goes to a file of its own. The outputs are
    // then opened, which shows that each folder takes a new file.
    juce::Array<juce::File> checkedOutputs (const Options& o)
    {
        auto files = renderFiles (o);
        for (const auto& file : files)
            checkTarget (file);
        if (o.saveState == juce::File())
            return files;

        const auto state = o.saveState.getFullPathName();
        if (o.processesAFile() && isSameFile (o.saveState, o.input))
            fail ("--save-state " + state + " is the input file");
        for (const auto& file : files)
            if (isSameFile (o.saveState, file))
                fail ("--save-state " + state + " is the output file");
        checkTarget (o.saveState);
        files.add (o.saveState);
        return files;
    }

    // Each file of the five-pedal render is named after its pedal type.
    void refusePedalTypeChanges (TorvaneXR7114AudioProcessor& probe, const Settings& settings)
    {
        const int typeIndex = probe.getHostParameter (TorvaneXR7114AudioProcessor::overdriveTypeIndex)->getParameterIndex();
        for (const auto* changes : { &settings.initial, &settings.automation })
            for (const auto& change : *changes)
                if (change.index == typeIndex)
                    fail ("overdriveType cannot be set in the five-pedal render: each file is rendered with the pedal type "
                          "it is named after (--input renders one file with any type)");
    }

    juce::MemoryBlock stateOf (TorvaneXR7114AudioProcessor& processor)
    {
        juce::MemoryBlock chunk;
        processor.getStateInformation (chunk);
        return chunk;
    }

    void report (const Options& o, const juce::String& what, const RenderResult& r, double rate)
    {
        if (o.quiet)
            return;
        const double audioSeconds = (double) r.frames / rate;
        const double factor = r.secondsInProcessBlock > 0.0 ? audioSeconds / r.secondsInProcessBlock : 0.0;
        std::printf ("%-28s %6.2f s of audio, %8.2f ms in processBlock, %8.1fx real time\n",
                     what.toRawUTF8(), audioSeconds, r.secondsInProcessBlock * 1000.0, factor);
    }

    // The input streamed from its file through the processor to the output.
    int processFile (const Options& o, OutputSet& outputs)
    {
        const auto input = openWav (o.input);
        const RenderSettings run { (int) input->numChannels, input->lengthInSamples, input->sampleRate, o.blockSize, o.realtime };
        const auto state = o.loadState != juce::File() ? readState (o.loadState) : juce::MemoryBlock();
        const auto settings = parseSettings (*createUnpreparedProcessor(), o, run.length, run.rate);
        auto processor = createProcessor (o, run.channels, run.rate, state, settings.initial);

        const auto read = [&] (juce::AudioBuffer<float>& block, juce::int64 start)
        {
            if (! input->read (&block, 0, block.getNumSamples(), start, true, true))
                fail ("cannot read " + o.input.getFullPathName());
        };
        const auto output = outputs.startWav (o.output, run.rate, run.channels);
        const auto result = render (*processor, read, run, settings.automation, *output);
        output->finish();
        if (o.saveState != juce::File())
            outputs.writeData (o.saveState, stateOf (*processor));
        outputs.commit();
        report (o, o.output.getFileName(), result, run.rate);
        return 0;
    }

    // The built-in phrase through each of the five pedal types. The settings
    // are checked before anything is written, so a bad one leaves no files.
    int renderPhrase (const Options& o, OutputSet& outputs)
    {
        const auto state = o.loadState != juce::File() ? readState (o.loadState) : juce::MemoryBlock();
        const auto probe = createUnpreparedProcessor();
        const auto phrase = makeGuitarPhrase (o.rate, o.channels);
        const RenderSettings run { o.channels, phrase.getNumSamples(), o.rate, o.blockSize, o.realtime };
        const auto settings = parseSettings (*probe, o, run.length, o.rate);
        refusePedalTypeChanges (*probe, settings);
        outputs.writeWav (renderFile (o, "phrase"), phrase, o.rate);

        const auto read = [&] (juce::AudioBuffer<float>& block, juce::int64 start)
        {
            for (int c = 0; c < block.getNumChannels(); ++c)
                block.copyFrom (c, 0, phrase, c, (int) start, block.getNumSamples());
        };
        double totalAudio = 0.0, totalProcessing = 0.0;
        for (const auto& type : pedalTypes)
        {
            auto initial = settings.initial;
            initial.push_back (parseChange (*probe, "overdriveType=" + type));
            auto processor = createProcessor (o, o.channels, o.rate, state, initial);
            const auto file = renderFile (o, type);
            const auto output = outputs.startWav (file, o.rate, o.channels);
            const auto result = render (*processor, read, run, settings.automation, *output);
            output->finish();
            report (o, file.getFileName(), result, o.rate);
            totalAudio += (double) result.frames / o.rate;
            totalProcessing += result.secondsInProcessBlock;

            if (o.saveState != juce::File() && type == pedalTypes[pedalTypes.size() - 1])
                outputs.writeData (o.saveState, stateOf (*processor));
        }
        outputs.commit();

        if (! o.quiet)
            std::printf ("Rendered %d pedal types into %s (%.1fx real time overall)\n", pedalTypes.size(),
                         o.outputDir.getFullPathName().toRawUTF8(), totalProcessing > 0.0 ? totalAudio / totalProcessing : 0.0);
        return 0;
    }
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceSystem;
    handleTerminatingSignals();
    failOnUncaughtExceptions();
    const auto options = parseOptions (argc, argv);
    OutputSet outputs (checkedOutputs (options));
    return options.processesAFile() ? processFile (options, outputs) : renderPhrase (options, outputs);
}
