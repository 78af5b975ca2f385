// The built VST3 and LV2 bundles, loaded the way a DAW loads them: through
// JUCE's own hosting classes, from the files the build produced. What the host
// sees (identity, parameters, layouts), what it hears, and that a saved state
// brings a fresh instance to exactly the same sound.

#include "E2ESupport.h"
#include "PluginProcessor.h"
#include "SteppedParameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <thread>

namespace
{
    using Layout = juce::AudioProcessor::BusesLayout;

    struct FormatCase
    {
        const char* label;
        std::unique_ptr<juce::AudioPluginFormat> (*makeFormat)();
        // What findAllTypesForFile takes: the VST3 bundle folder, or the LV2
        // plug-in's URI once the bundle's folder has been searched.
        juce::String (*locate) (juce::AudioPluginFormat&);
        // Every parameter the host sees, in order: the plug-in's eight and
        // the ones the format's wrapper adds.
        std::vector<const char*> parameterNames;
        const char* version; // empty where the format does not carry it
        const char* category;
        bool monoToMono;
    };

    const FormatCase vst3Case {
        "VST3",
        [] { return std::unique_ptr<juce::AudioPluginFormat> (new juce::VST3PluginFormat()); },
        [] (juce::AudioPluginFormat&) { return e2e::vst3Bundle().getFullPathName(); },
        // JUCE's VST3 wrapper adds the host bypass, and a program list
        // because the plug-in has more than one program.
        { "onBypass", "inputVol", "overdriveType", "overdrive", "tone", "level", "dryWet", "oversampling", "Bypass", "Program" },
        "1.1.0",
        "Fx|Distortion",
        true
    };

    const FormatCase lv2Case {
        "LV2",
        [] { return std::unique_ptr<juce::AudioPluginFormat> (new juce::LV2PluginFormat()); },
        [] (juce::AudioPluginFormat& format)
        {
            const juce::FileSearchPath folder (e2e::lv2Bundle().getParentDirectory().getFullPathName());
            const auto found = format.searchPathsForPlugins (folder, false, false);
            EXPECT_TRUE (found.contains (e2e::lv2Uri())) << found.joinIntoString (", ");
            return e2e::lv2Uri();
        },
        // The wrapper's "enabled" port comes first, as the host bypass. The
        // LV2 description carries no version, the plug-in's class is the
        // generic lv2:Plugin, and the wrapper declares the default stereo
        // buses only.
        { "Bypass", "onBypass", "inputVol", "overdriveType", "overdrive", "tone", "level", "dryWet", "oversampling" },
        "",
        "Plugin",
        false
    };

    void PrintTo (const FormatCase* c, std::ostream* os) { *os << c->label; }

    Layout makeLayout (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
    {
        Layout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        return layout;
    }

    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;

    juce::AudioBuffer<float> render (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input)
    {
        return e2e::render (plugin, input, blockSize);
    }

    class HostedPlugin : public ::testing::TestWithParam<const FormatCase*>
    {
    protected:
        void SetUp() override
        {
            format = GetParam()->makeFormat();
            juce::OwnedArray<juce::PluginDescription> types;
            format->findAllTypesForFile (types, GetParam()->locate (*format));
            ASSERT_EQ (types.size(), 1);
            description = *types[0];
        }

        std::unique_ptr<juce::AudioPluginInstance> create()
        {
            juce::String error;
            auto instance = format->createInstanceFromDescription (description, rate, blockSize, error);
            EXPECT_NE (instance, nullptr) << error;
            return instance;
        }

        // The host's parameter object of that name; a stand-in after a
        // reported failure, so one missing name does not end the test.
        juce::AudioProcessorParameter* parameter (juce::AudioPluginInstance& plugin, const juce::String& name)
        {
            for (auto* p : plugin.getParameters())
                if (p->getName (64) == name)
                    return p;
            ADD_FAILURE() << "no parameter " << name;
            return &missing;
        }

        std::unique_ptr<juce::AudioPluginFormat> format;
        juce::PluginDescription description;
        juce::AudioParameterFloat missing { juce::ParameterID { "missing", 1 }, "missing", 0.0f, 1.0f, 0.0f };
    };

    TEST_P (HostedPlugin, PresentsItsIdentity)
    {
        const auto& expected = *GetParam();
        EXPECT_EQ (description.pluginFormatName, expected.label);
        EXPECT_EQ (description.name, "Torvane XR7114");
        EXPECT_EQ (description.manufacturerName, "Vantik");
        EXPECT_EQ (description.version, expected.version);
        EXPECT_EQ (description.category, expected.category);
        EXPECT_FALSE (description.isInstrument);
        EXPECT_EQ (description.numInputChannels, 2);
        EXPECT_EQ (description.numOutputChannels, 2);

        auto plugin = create();
        ASSERT_NE (plugin, nullptr);
        EXPECT_EQ (plugin->getName(), "Torvane XR7114");
        EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
        EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
        EXPECT_FALSE (plugin->acceptsMidi());
        EXPECT_FALSE (plugin->producesMidi());
        EXPECT_EQ (plugin->getLatencySamples(), 0);
    }

    TEST_P (HostedPlugin, ShowsTheEightParametersWithTheirDefaultsAndChoices)
    {
        auto plugin = create();
        ASSERT_NE (plugin, nullptr);

        juce::StringArray names;
        for (auto* p : plugin->getParameters())
            names.add (p->getName (64));
        juce::StringArray expected;
        for (auto* n : GetParam()->parameterNames)
            expected.add (n);
        EXPECT_EQ (names, expected);

        // Normalised defaults, as the host reads them before anything is set.
        const std::pair<const char*, float> defaults[] = {
            { "onBypass", 1.0f }, { "inputVol", 0.5f }, { "overdriveType", 0.0f }, { "overdrive", 0.5f },
            { "tone", 0.5f }, { "level", 0.5f }, { "dryWet", 1.0f }, { "oversampling", 0.0f }
        };
        for (const auto& [name, value] : defaults)
        {
            auto* p = parameter (*plugin, name);
            EXPECT_FLOAT_EQ (p->getDefaultValue(), value) << name;
            EXPECT_FLOAT_EQ (p->getValue(), value) << name;
        }

        // The choices reach the host as steps with their texts.
        auto* type = parameter (*plugin, "overdriveType");
        EXPECT_EQ (type->getNumSteps(), 5);
        EXPECT_EQ (type->getText (0.0f, 64), "Blues");
        EXPECT_EQ (type->getText (1.0f, 64), "Pro");
        auto* oversampling = parameter (*plugin, "oversampling");
        EXPECT_EQ (oversampling->getNumSteps(), 4);
        EXPECT_EQ (oversampling->getText (0.0f, 64), "1 x");
        EXPECT_EQ (oversampling->getText (1.0f, 64), "8 x");
        EXPECT_EQ (parameter (*plugin, "onBypass")->getNumSteps(), 2);

        // The processor has no bypass of its own: the host's is the wrapper's.
        ASSERT_NE (plugin->getBypassParameter(), nullptr);
        EXPECT_EQ (plugin->getBypassParameter()->getName (64), "Bypass");
    }

    // Every step of the stepped parameters, set through the host's parameter
    // object, reads back as its own text, and each text gives its step back.
    // (An LV2 host takes both from the scale points in the description.)
    TEST_P (HostedPlugin, NamesEveryStepOfTheSteppedParameters)
    {
        auto plugin = create();
        ASSERT_NE (plugin, nullptr);
        for (const auto& expected : e2e::steppedParameters)
        {
            SCOPED_TRACE (expected.name);
            auto* p = parameter (*plugin, expected.name);
            const auto steps = (int) expected.texts.size();
            EXPECT_EQ (p->getNumSteps(), steps);
            for (int index = 0; index < steps; ++index)
            {
                const auto value = (float) index / (float) (steps - 1);
                p->setValueNotifyingHost (value);
                const auto& text = expected.texts[(size_t) index];
                EXPECT_EQ (p->getCurrentValueAsText().toStdString(), text) << "step " << index;
                EXPECT_FLOAT_EQ (p->getValueForText (text), value) << text;
            }
        }
    }

    TEST_P (HostedPlugin, AcceptsItsLayoutsAndProcessesThem)
    {
        const auto mono = juce::AudioChannelSet::mono();
        const auto stereo = juce::AudioChannelSet::stereo();

        auto plugin = create();
        ASSERT_NE (plugin, nullptr);
        EXPECT_TRUE (plugin->checkBusesLayoutSupported (makeLayout (stereo, stereo)));
        EXPECT_FALSE (plugin->checkBusesLayoutSupported (makeLayout (stereo, mono)));
        EXPECT_EQ (plugin->checkBusesLayoutSupported (makeLayout (mono, mono)), GetParam()->monoToMono);

        struct Case { juce::AudioChannelSet set; bool offered; };
        for (const auto& c : { Case { stereo, true }, Case { mono, GetParam()->monoToMono } })
        {
            if (! c.offered)
                continue;
            SCOPED_TRACE (c.set.getDescription());
            auto instance = create();
            ASSERT_NE (instance, nullptr);
            ASSERT_TRUE (instance->setBusesLayout (makeLayout (c.set, c.set)));
            instance->prepareToPlay (rate, blockSize);
            EXPECT_EQ (instance->getTotalNumInputChannels(), c.set.size());

            const auto input = e2e::pluckedNotes (c.set.size(), (int) rate / 2, rate);
            const auto output = render (*instance, input);
            EXPECT_TRUE (e2e::allFinite (output));
            EXPECT_GT (e2e::rms (output), 0.01f);
            EXPECT_GT (e2e::relativeDifference (input, output), 0.1f) << "the pedal changes the sound";
            instance->releaseResources();
        }
    }

    // The wrapper's bypass hands the host's buffer back as it came.
    TEST_P (HostedPlugin, HostBypassPassesTheInputThrough)
    {
        auto plugin = create();
        ASSERT_NE (plugin, nullptr);
        plugin->prepareToPlay (rate, blockSize);
        plugin->getBypassParameter()->setValueNotifyingHost (1.0f);

        const auto input = e2e::pluckedNotes (2, blockSize * 8, rate);
        EXPECT_TRUE (e2e::identical (render (*plugin, input), input));
        plugin->releaseResources();
    }

    // Parameters changed through the host's parameter objects while playing,
    // the state saved, fresh instances restored from it.
    //
    // Two fresh instances restored from the state must sound the same bit for
    // bit: they run the same binary on the same float input in the same
    // blocks from the same start, and the DSP is deterministic (no timer is
    // involved once prepared). The second is restored from the state the
    // first restored one saves again, so nothing may get lost on the way,
    // and saving once more gives that state back byte for byte.
    //
    // The instance that saved the state is compared too, after the host
    // restarts it, but only from 0.5 s on and within 1e-6: a restart ramps
    // the clipping stages' gain filters from the coefficients in use, and
    // that instance ran at another oversampling rate before, so its first
    // few hundred milliseconds differ audibly from a fresh instance's by
    // design. Once the ramps have settled the two agree to rounding. (JUCE's
    // LV2 host re-creates the plug-in from its state on every prepareToPlay,
    // so there the restarted instance is itself a fresh, restored one.)
    TEST_P (HostedPlugin, SavedStateRestoresTheSameSoundInFreshInstances)
    {
        const auto input = e2e::pluckedNotes (2, (int) rate, rate);

        auto first = create();
        ASSERT_NE (first, nullptr);
        first->prepareToPlay (rate, blockSize);
        const auto withDefaults = render (*first, input);

        const std::pair<const char*, float> settings[] = {
            { "overdriveType", 0.5f }, // Mad
            { "overdrive", 0.8f },
            { "tone", 0.3f },
            { "level", 0.65f },
            { "inputVol", 0.6f },
            { "dryWet", 0.9f },
            { "oversampling", 1.0f / 3.0f } // 2 x
        };
        for (const auto& [name, value] : settings)
            parameter (*first, name)->setValueNotifyingHost (value);
        // A few blocks carry the changes to the plug-in (an LV2 plug-in hears
        // them as messages in its next run).
        render (*first, juce::AudioBuffer<float> (2, blockSize * 4));

        juce::MemoryBlock state;
        first->getStateInformation (state);
        ASSERT_GT (state.getSize(), 0u);

        auto restoreAndRender = [&] (const juce::MemoryBlock& chunk, juce::MemoryBlock& savedAgain)
        {
            auto instance = create();
            juce::AudioBuffer<float> out;
            if (instance == nullptr)
                return out;
            instance->setStateInformation (chunk.getData(), (int) chunk.getSize());
            instance->prepareToPlay (rate, blockSize);
            out = render (*instance, input);
            for (const auto& [name, value] : settings)
                EXPECT_NEAR (parameter (*instance, name)->getValue(), value, 1e-6f) << name;
            instance->getStateInformation (savedAgain);
            instance->releaseResources();
            return out;
        };
        juce::MemoryBlock secondState, thirdState;
        const auto restored = restoreAndRender (state, secondState);
        const auto restoredAgain = restoreAndRender (secondState, thirdState);

        EXPECT_TRUE (e2e::allFinite (restored));
        EXPECT_GT (e2e::relativeDifference (withDefaults, restored), 0.1f) << "the changed parameters are heard";
        EXPECT_TRUE (e2e::identical (restored, restoredAgain))
            << "largest difference " << e2e::maxAbsDifference (restored, restoredAgain);
        EXPECT_EQ (secondState, thirdState);

        first->releaseResources();
        first->prepareToPlay (rate, blockSize);
        const auto restarted = render (*first, input);
        EXPECT_LT (e2e::maxAbsDifference (restarted, restored, (int) rate / 2), 1e-6f);
        first->releaseResources();
    }

    INSTANTIATE_TEST_SUITE_P (Formats, HostedPlugin, ::testing::Values (&vst3Case, &lv2Case),
                              [] (const auto& info) { return std::string (info.param->label); });

    //==========================================================================
    // A session loaded as Ardour loads it: the host picks the session's
    // program from its preset list (the wrapper's program parameter) on a
    // fresh instance, restores the saved state, and plays, handing what the
    // plug-in reports back to the plug-in's controller as JUCE's host does.

    using Processor = TorvaneXR7114AudioProcessor;

    // The plug-in's own state chunk as JUCE's VST3 host keeps it.
    juce::MemoryBlock vst3HostState (const juce::MemoryBlock& chunk)
    {
        juce::XmlElement state ("VST3PluginState");
        state.createNewChildElement ("IComponent")->addTextElement (chunk.toBase64Encoding());
        juce::MemoryBlock data;
        juce::AudioProcessor::copyXmlToBinary (state, data);
        return data;
    }

    // The programs a hosted instance saves, read into a processor of its own.
    std::unique_ptr<Processor> programsSavedBy (juce::AudioPluginInstance& plugin)
    {
        juce::MemoryBlock saved;
        plugin.getStateInformation (saved);
        auto programs = std::make_unique<Processor>();
        juce::MemoryBlock chunk;
        if (auto state = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize()))
            if (auto* component = state->getChildByName ("IComponent"))
                if (chunk.fromBase64Encoding (component->getAllSubText()))
                    programs->setStateInformation (chunk.getData(), (int) chunk.getSize());
        return programs;
    }

    juce::AudioBuffer<float> renderOnAudioThread (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input)
    {
        juce::AudioBuffer<float> out;
        std::thread audio ([&] { out = render (plugin, input); });
        audio.join();
        return out;
    }

    TEST (HostedVst3, AProgramPickedBeforeARestoreKeepsTheRestoredValues)
    {
        // The saved state: programs 0 and 3 edited, program 3 current.
        Processor source;
        const float edited[2][Processor::numHostParameters] = {
            { 1.0f, 0.46f, 0.25f, 0.84f, 0.34f, 0.65f, 0.86f, 1.0f / 3.0f },
            { 1.0f, 0.51f, 0.5f, 0.71f, 0.21f, 0.52f, 0.79f, 0.0f },
        };
        for (int k = 0; k < Processor::numHostParameters; ++k)
        {
            source.getProgramSlot (0).value[0][k] = source.legalValue (k, edited[0][k]);
            source.getProgramSlot (3).value[0][k] = source.legalValue (k, edited[1][k]);
        }
        source.setCurrentProgram (3);
        juce::MemoryBlock chunk;
        source.getStateInformation (chunk);
        const auto state = vst3HostState (chunk);

        auto plugin = e2e::createVst3Instance (rate, blockSize);
        ASSERT_NE (plugin, nullptr);
        plugin->prepareToPlay (rate, blockSize);
        ASSERT_EQ (plugin->getNumPrograms(), Processor::numPrograms);
        plugin->setCurrentProgram (3);
        plugin->setStateInformation (state.getData(), (int) state.getSize());
        const auto input = e2e::pluckedNotes (2, (int) rate / 2, rate);
        renderOnAudioThread (*plugin, input);

        const auto saved = programsSavedBy (*plugin);
        EXPECT_EQ (saved->getCurrentProgram(), 3);
        for (int program : { 0, 3 })
            for (int k = 0; k < Processor::numHostParameters; ++k)
                EXPECT_EQ ((float) saved->getProgramSlot (program).value[0][k], (float) source.getProgramSlot (program).value[0][k])
                    << "program " << program << ", " << source.getParameterNameAt (k);

        auto fresh = e2e::createVst3Instance (rate, blockSize);
        ASSERT_NE (fresh, nullptr);
        fresh->prepareToPlay (rate, blockSize);
        fresh->setStateInformation (state.getData(), (int) state.getSize());
        renderOnAudioThread (*fresh, input);
        programsSavedBy (*fresh);   // the same hand-over of what it reported

        const auto played = renderOnAudioThread (*plugin, input);
        const auto expected = renderOnAudioThread (*fresh, input);
        EXPECT_TRUE (e2e::identical (played, expected))
            << "relative difference " << e2e::relativeDifference (expected, played);
        plugin->releaseResources();
        fresh->releaseResources();
    }
}
