// What a VST3 host learns of a whole program (a program picked from its
// preset list, a restored state, a preset, the A/B switch), through a
// stand-in for JUCE's VST3 wrapper that follows its source
// (juce_VST3_Wrapper.cpp) and a host that hands back what the plug-in
// reports, as Ardour does.

#include "ProcessorRig.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

using Processor = TorvaneXR7114AudioProcessor;

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 128;
    constexpr int numParameters = Processor::numHostParameters;

    // The kinds of process() call a VST3 host makes: with audio, with its
    // bypass on (the wrapper then calls processBlockBypassed), and with
    // parameters only (no samples, inputs or outputs: the wrapper runs no
    // block at all, and still sends what it holds).
    enum class Call { audio, bypassed, parametersOnly };

    // The wrapper as the processor meets it, and its host. Values announced
    // off JUCE's message thread (Ardour calls the plug-in from threads of its
    // own) are held, one per parameter, and go to the host at the end of the
    // next process() call; those announced during a restore, or while the
    // wrapper delivers the host's own changes, are dropped. The host takes
    // what it receives as the plug-in's values and hands them back as its
    // own changes at the start of the next process() call; after a restore
    // it reads every value back from the plug-in and has nothing left to
    // hand back.
    struct Vst3Host : juce::AudioProcessorListener
    {
        Processor& processor;

        std::array<std::atomic<float>, numParameters> held {};
        std::array<std::atomic<bool>, numParameters> isHeld {};
        std::atomic<bool> inSetState { false };
        static inline thread_local bool delivering = false;

        std::array<float, numParameters> hostValues {};
        std::vector<std::pair<int, float>> handBack;
        std::vector<std::pair<int, float>> received;   // every value the host received, in order
        std::vector<int> receivedPerCall;
        bool landedInBlock = false;   // what ran during the last block ended before the block did

        explicit Vst3Host (Processor& p) : processor (p)
        {
            processor.addListener (this);
            for (int k = 0; k < numParameters; ++k)
                hostValues[(size_t) k] = processor.getHostParameter (k)->getValue();
        }
        ~Vst3Host() override { processor.removeListener (this); }

        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            if (delivering || inSetState || index < 0 || index >= numParameters)
                return;
            held[(size_t) index] = value;
            isHeld[(size_t) index] = true;
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        void process (Call call, const std::function<void()>& duringBlock = {}, int samples = blockSize)
        {
            for (const auto& [index, value] : std::exchange (handBack, {}))
            {
                auto* parameter = processor.getHostParameter (index);
                if (parameter->getValue() != value)
                {
                    delivering = true;
                    parameter->setValueNotifyingHost (value);
                    delivering = false;
                }
            }

            if (call != Call::parametersOnly)
            {
                // Something else may happen on another thread while the block
                // is in progress: it begins once the block has begun, and
                // the wrapper sends what it holds once it has ended.
                std::atomic<bool> begun { false }, ended { false };
                std::thread other;
                if (duringBlock)
                    other = std::thread ([&] { while (! begun) std::this_thread::yield(); duringBlock(); ended = true; });

                juce::AudioBuffer<float> buffer (2, samples);
                buffer.clear();
                juce::MidiBuffer midi;
                {
                    const juce::ScopedLock lock (processor.getCallbackLock());
                    begun = true;
                    if (processor.isSuspended())
                        buffer.clear();
                    else if (call == Call::bypassed)
                        processor.processBlockBypassed (buffer, midi);
                    else
                        processor.processBlock (buffer, midi);
                    landedInBlock = ended;
                }
                if (other.joinable())
                    other.join();
            }

            int sent = 0;
            for (int k = 0; k < numParameters; ++k)
            {
                if (isHeld[(size_t) k].exchange (false))
                {
                    const float value = held[(size_t) k];
                    hostValues[(size_t) k] = value;
                    handBack.emplace_back (k, value);
                    received.emplace_back (k, value);
                    ++sent;
                }
            }
            receivedPerCall.push_back (sent);
        }

        void restore (const juce::MemoryBlock& state)
        {
            inSetState = true;
            processor.setStateInformation (state.getData(), (int) state.getSize());
            inSetState = false;
            for (int k = 0; k < numParameters; ++k)
                hostValues[(size_t) k] = processor.getHostParameter (k)->getValue();
            handBack.clear();
        }
    };

    // A state whose current program, 3, has other values than the defaults
    // (those a fresh processor's program 3 holds when the host picks it).
    struct SavedSession
    {
        Processor source;
        juce::MemoryBlock state;

        SavedSession()
        {
            const float edited[] = { 1.0f, 0.51f, 0.5f, 0.71f, 0.21f, 0.52f, 0.79f, 0.0f };
            for (int k = 0; k < numParameters; ++k)
                source.getProgramSlot (3).value[0][k] = source.legalValue (k, edited[k]);
            source.setCurrentProgram (3);
            source.getStateInformation (state);
        }

        float saved (int k) { return source.getProgramSlot (3).value[0][k]; }
    };

    std::unique_ptr<ProcessorRig> vst3Rig()
    {
        using Wrapper = juce::AudioProcessor::WrapperType;
        juce::AudioProcessor::setTypeOfNextNewPlugin (Wrapper::wrapperType_VST3);   // as the VST3 wrapper creates it
        auto rig = std::make_unique<ProcessorRig>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (Wrapper::wrapperType_Undefined);
        rig->prepare (rate, blockSize);
        return rig;
    }
}

// The session's program picked from the host's preset list, then the state
// restored, with process() calls of each kind before, after and around the
// restore. Whatever comes, the host never receives the picked program's
// values after the restore, and the restored program keeps its values in
// the plug-in, in the host and in what plays.
TEST (Vst3Report, AProgramPickedBeforeARestoreNeverComesBackOverIt)
{
    SavedSession session;
    const Call kinds[] = { Call::audio, Call::bypassed, Call::parametersOnly };
    const char* kindNames[] = { "audio", "bypassed", "parameters only" };
    enum Where { rightAfterThePick, afterOneCall, duringABlock };
    const char* whereNames[] = { "right after the pick", "after one call", "during a block" };

    for (int kind = 0; kind < 3; ++kind)
    {
        for (int where = rightAfterThePick; where <= duringABlock; ++where)
        {
            // Only a block with audio takes long enough for a restore to land
            // in it: a bypassed block is over as soon as it begins.
            const Call call = kinds[kind];
            if (where == duringABlock && call != Call::audio)
                continue;
            SCOPED_TRACE (juce::String (kindNames[kind]) + " calls, the restore " + whereNames[where]);

            std::unique_ptr<ProcessorRig> rig;
            std::unique_ptr<Vst3Host> owner;
            size_t receivedBeforeTheRestore = 0;
            const auto pick = [&]
            {
                rig = vst3Rig();
                // The picked program runs at 8x, so a long block takes a
                // while.
                rig->processor->getProgramSlot (3).value[0][Processor::oversamplingIndex] = 1.0f;
                owner = std::make_unique<Vst3Host> (*rig->processor);
                owner->process (Call::audio);
                rig->processor->setCurrentProgram (3);
                receivedBeforeTheRestore = owner->received.size();
            };
            const auto restore = [&] { owner->restore (session.state); };

            pick();
            if (where == rightAfterThePick)
            {
                restore();
            }
            else if (where == afterOneCall)
            {
                owner->process (call);
                receivedBeforeTheRestore = owner->received.size();
                restore();
            }
            else
            {
                // Two seconds of audio at 8x: the restore, begun with the
                // block, has ended before it (checked, and tried again
                // should the system have held the restoring thread back).
                for (int attempt = 0; attempt < 10; ++attempt)
                {
                    if (attempt > 0)
                        pick();
                    owner->process (call, restore, 2 * (int) rate);
                    if (owner->landedInBlock)
                        break;
                }
                ASSERT_TRUE (owner->landedInBlock);
            }

            auto& host = *owner;
            for (int i = 0; i < 3; ++i)
                host.process (call);
            host.process (Call::audio);
            host.process (Call::audio);

            for (size_t r = receivedBeforeTheRestore; r < host.received.size(); ++r)
            {
                const auto [k, value] = host.received[r];
                EXPECT_EQ (value, session.saved (k)) << "the host received " << value << " for "
                                                     << session.source.getParameterNameAt (k) << " after the restore";
            }
            for (int k = 0; k < numParameters; ++k)
            {
                SCOPED_TRACE (session.source.getParameterNameAt (k));
                EXPECT_EQ ((float) rig->processor->getProgramSlot (3).value[0][k], session.saved (k));
                EXPECT_EQ (rig->processor->getHostParameter (k)->getValue(), session.saved (k));
                EXPECT_EQ (host.hostValues[(size_t) k], session.saved (k));
            }
            EXPECT_EQ (rig->processor->getCurrentProgram(), 3);
        }
    }
}

// Each whole program reaches the host once, from the audio thread: every
// value of it at the end of the first block after it, bypassed or not, and
// nothing while no block runs. In other formats the applying thread
// announces the values and blocks report nothing of their own.
TEST (Vst3Report, EachWholeProgramIsReportedOnceByTheBlockAfterIt)
{
    SavedSession session;
    struct Case { const char* name; bool vst3; std::function<void (Processor&)> apply; };
    const Case cases[] = {
        { "program change", true, [] (Processor& p) { p.setCurrentProgram (3); } },
        { "A/B switch", true, [] (Processor& p) { p.getProgramSlot (0).value[1][Processor::toneIndex] = 0.25f; p.applyChannel (1); } },
        { "preset", true, [&] (Processor& p) { p.readStateOrPresetXml (session.source.createStateXml (true).get(), true); } },
        { "restore", true, [&] (Processor& p) { p.setStateInformation (session.state.getData(), (int) session.state.getSize()); } },
        { "LV2: program change", false, [] (Processor& p) { p.setCurrentProgram (3); } },
    };

    for (const auto& c : cases)
    {
        for (const Call call : { Call::audio, Call::bypassed })
        {
            SCOPED_TRACE (juce::String (c.name) + (call == Call::audio ? ", audio" : ", bypassed"));
            std::unique_ptr<ProcessorRig> rig;
            if (c.vst3)
            {
                rig = vst3Rig();
            }
            else
            {
                juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_LV2);
                rig = std::make_unique<ProcessorRig>();
                juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
                rig->prepare (rate, blockSize);
            }
            Vst3Host host (*rig->processor);
            host.process (call);
            c.apply (*rig->processor);
            host.process (Call::parametersOnly);
            host.process (call);
            host.process (call);

            const std::vector<int> expected = c.vst3 ? std::vector<int> { 0, 0, numParameters, 0 }
                                                     : std::vector<int> { 0, numParameters, 0, 0 };
            EXPECT_EQ (host.receivedPerCall, expected);
            for (int k = 0; k < numParameters; ++k)
                EXPECT_EQ (host.hostValues[(size_t) k], rig->processor->getHostParameter (k)->getValue())
                    << rig->processor->getParameterNameAt (k);
        }
    }
}

// Programs written on one thread while the audio thread runs blocks, with
// audio and bypassed, without pauses: every report the host gets is one
// whole program's values, never some of one and some of another.
TEST (Vst3ReportStress, EveryReportIsOneWholeProgram)
{
    auto rig = vst3Rig();
    auto& processor = *rig->processor;
    const float settings[2][numParameters] = {
        { 1.0f, 0.2f, 0.25f, 0.3f, 0.4f, 0.6f, 0.7f, 1.0f / 3.0f },
        { 0.0f, 0.8f, 0.75f, 0.9f, 0.1f, 0.3f, 0.2f, 1.0f },
    };
    std::array<std::array<float, numParameters>, 2> played {};
    for (int p = 0; p < 2; ++p)
    {
        for (int k = 0; k < numParameters; ++k)
            processor.getProgramSlot (1 + p).value[0][k] = processor.legalValue (k, settings[p][k]);
        processor.setCurrentProgram (1 + p);
        for (int k = 0; k < numParameters; ++k)
            played[(size_t) p][(size_t) k] = processor.getHostParameter (k)->getValue();
    }

    // Takes each report whole, as the audio thread makes it.
    struct Reports : juce::AudioProcessorListener
    {
        const std::array<std::array<float, numParameters>, 2>& programs;
        std::array<float, numParameters> report {};
        int heard = 0, whole = 0, mixed = 0;

        explicit Reports (const std::array<std::array<float, numParameters>, 2>& p) : programs (p) {}
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            report[(size_t) index] = value;
            if (++heard % numParameters == 0)
                ++(report == programs[0] || report == programs[1] ? whole : mixed);
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    } reports (played);
    processor.addListener (&reports);

    std::atomic<bool> done { false };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        for (int block = 0; ! done; ++block)
        {
            buffer.clear();
            const juce::ScopedLock lock (processor.getCallbackLock());
            if (block % 2 == 0)
                processor.processBlock (buffer, midi);
            else
                processor.processBlockBypassed (buffer, midi);
        }
    });
    // Now and then the host saves its state, which leaves the audio thread
    // time to report.
    for (int i = 0; i < 8000; ++i)
    {
        if (i % 3 == 2)
            processor.applyChannel (0);
        else
            processor.setCurrentProgram (1 + i % 2);
        if (i % 4 == 3)
        {
            juce::MemoryBlock state;
            processor.getStateInformation (state);
        }
    }
    done = true;
    audio.join();
    processor.removeListener (&reports);

    EXPECT_GT (reports.whole, 0);
    EXPECT_EQ (reports.mixed, 0);
    EXPECT_EQ (reports.heard % numParameters, 0);
}
