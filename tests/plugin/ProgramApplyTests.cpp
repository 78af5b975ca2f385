// Whole programs applied while audio plays: the A/B switch, a preset loaded,
// a host program change, a host state restored. With the settings that are
// already playing the sound simply continues; with other settings the output
// fades out, the new settings take over and it fades back in, within about
// 20 ms and with no step larger than the steady signal's own.

#include "ProcessorRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <random>
#include <utility>

using Processor = TorvaneXR7114AudioProcessor;

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 128;
    constexpr int playedBefore = 48 * blockSize;   // 128 ms
    constexpr int playedAfter = 375 * blockSize;   // 1 s

    // A 220 Hz tone through Pro at drive 0.7, block after block; keeps the left
    // output.
    struct Session
    {
        ProcessorRig rig;
        double phase = 0.0;
        std::vector<float> out;

        Session()
        {
            rig.setChoice (Processor::overdriveTypeIndex, Processor::ts9Index);
            rig.set (Processor::overdriveIndex, 0.7f);
            rig.prepare (rate, blockSize);
        }

        void play (int samples)
        {
            for (int done = 0; done < samples; done += blockSize)
            {
                juce::AudioBuffer<float> b (2, blockSize);
                for (int i = 0; i < blockSize; ++i, phase += 2.0 * 3.141592653589793 * 220.0 / rate)
                    for (int c = 0; c < 2; ++c)
                        b.setSample (c, i, 0.5f * (float) std::sin (phase));
                rig.run (b);
                out.insert (out.end(), b.getReadPointer (0), b.getReadPointer (0) + blockSize);
            }
        }
    };

    float largestStep (const std::vector<float>& out, size_t from, size_t to)
    {
        float step = 0.0f;
        for (size_t i = std::max<size_t> (from, 1); i < to; ++i)
            step = std::max (step, std::abs (out[i] - out[i - 1]));
        return step;
    }

    // RMS of the 10 ms window starting at the given sample.
    double windowLevel (const std::vector<float>& out, size_t start)
    {
        double sum = 0.0;
        for (size_t i = start; i < start + 480; ++i)
            sum += (double) out[i] * out[i];
        return std::sqrt (sum / 480.0);
    }

    // The settings to apply: the current program's active channel of a
    // processor set up as given.
    struct Settings
    {
        int type = Processor::ts9Index;
        float overdrive = 0.7f;
        float tone = 0.5f;
        int factor = 0;
        bool on = true;

        std::unique_ptr<Processor> processor() const
        {
            ProcessorRig rig;
            rig.setChoice (Processor::overdriveTypeIndex, type);
            rig.set (Processor::overdriveIndex, overdrive);
            rig.set (Processor::toneIndex, tone);
            rig.setChoice (Processor::oversamplingIndex, factor);
            rig.set (Processor::onBypassIndex, on ? 1.0f : 0.0f);
            return std::move (rig.processor);
        }
    };

    void copyCurrentValues (Processor& from, Processor& to, int program, int channel)
    {
        for (int i = 0; i < Processor::numHostParameters; ++i)
            to.getProgramSlot (program).value[channel][i] = from.getHostParameter (i)->getValue();
    }

    // The four ways a whole program is applied.
    struct Apply
    {
        const char* name;
        std::function<void (Processor& session, Processor& target)> run;
    };

    const Apply applies[] = {
        { "A/B switch", [] (Processor& p, Processor& target) { copyCurrentValues (target, p, 0, 1); p.applyChannel (1); } },
        { "preset load", [] (Processor& p, Processor& target) { p.readStateOrPresetXml (target.createStateXml (true).get(), true); } },
        { "host program change", [] (Processor& p, Processor& target) { copyCurrentValues (target, p, 5, 0); p.setCurrentProgram (5); } },
        { "host state restore", [] (Processor& p, Processor& target)
          {
              juce::MemoryBlock state;
              target.getStateInformation (state);
              p.setStateInformation (state.getData(), (int) state.getSize());
          } },
    };
}

// The settings already playing: every apply leaves the output exactly as if
// nothing had happened.
TEST (ProgramApply, TheSettingsAlreadyPlayingSimplyContinue)
{
    Session untouched;
    untouched.play (playedBefore + playedAfter);

    for (const auto& apply : applies)
    {
        SCOPED_TRACE (apply.name);
        Session session;
        session.play (playedBefore);
        apply.run (*session.rig.processor, *Settings().processor());
        session.play (playedAfter);

        EXPECT_EQ (session.rig->getCurrentModelIndex(), Processor::ts9Index);
        ASSERT_EQ (session.out.size(), untouched.out.size());
        const auto firstDifference = std::mismatch (session.out.begin(), session.out.end(), untouched.out.begin()).first;
        EXPECT_EQ (firstDifference, session.out.end())
            << "differs from sample " << (firstDifference - session.out.begin())
            << "; largest step " << largestStep (session.out, playedBefore - 480, playedBefore + 2400)
            << ", steady " << largestStep (untouched.out, 0, untouched.out.size());
    }
}

// Other settings: the output fades out, the new settings take over and it
// fades back in within about 20 ms, never stepping further than the steady
// signals on either side; it lands in the state the program describes (its
// pedal type current, its factor applied, its on/off state settled).
TEST (ProgramApply, OtherSettingsFadeOverQuicklyWithoutAClick)
{
    struct Case { const char* name; Settings settings; };
    const Case cases[] = {
        { "other knobs", { Processor::ts9Index, 0.3f, 0.8f, 0, true } },
        { "other type and factor", { Processor::bluesBreakerIndex, 0.7f, 0.5f, 2, true } },
        { "pedal off", { Processor::ts9Index, 0.7f, 0.5f, 0, false } },
    };

    Session before;
    before.play (playedBefore + playedAfter);
    const float steadyBefore = largestStep (before.out, 0, before.out.size());

    for (const auto& c : cases)
    {
        // The new settings played from the start.
        Session after;
        copyCurrentValues (*c.settings.processor(), *after.rig.processor, 0, 0);
        after.rig->setCurrentProgram (0);
        after.play (playedBefore + playedAfter);
        const float steadyAfter = largestStep (after.out, playedBefore, after.out.size());

        for (const auto& apply : applies)
        {
            SCOPED_TRACE (juce::String (c.name) + ", " + apply.name);
            Session session;
            session.play (playedBefore);
            apply.run (*session.rig.processor, *c.settings.processor());
            session.play (playedAfter);

            EXPECT_EQ (session.rig->getCurrentModelIndex(), c.settings.type);
            EXPECT_FALSE (session.rig->isModelSwitchPending());
            EXPECT_EQ (session.rig->getBypassGain(), c.settings.on ? 1.0f : 0.0f);
            EXPECT_EQ (session.rig->getModel (c.settings.type).getParameter (6), (float) c.settings.factor / 3.0f);

            EXPECT_LE (largestStep (session.out, playedBefore - 480, playedBefore + 4800),
                       1.001f * std::max (steadyBefore, steadyAfter));

            // From 20 ms after the block the apply came before, the level is
            // that of the new settings.
            for (size_t t = playedBefore + 960; t + 480 <= session.out.size(); t += 480)
                ASSERT_NEAR (windowLevel (session.out, t), windowLevel (after.out, t), 0.1 * windowLevel (after.out, t))
                    << "window at " << (t - playedBefore) / 48 << " ms";
        }
    }
}

// Any knob values, those half way between two steps of a knob included: the
// processor's own preset and state, reloaded while those settings play,
// leave every knob where it was and the sound exactly as if nothing had
// happened.
TEST (ProgramApply, ReloadingItsOwnSettingsContinuesBitForBit)
{
    const int knobs[] = { Processor::inputVolIndex, Processor::overdriveIndex, Processor::toneIndex,
                          Processor::levelIndex, Processor::dryWetIndex };
    const std::pair<const char*, std::function<void (Processor&)>> reloads[] = {
        { "own preset", [] (Processor& p) { p.readStateOrPresetXml (p.createStateXml (true).get(), true); } },
        { "own state", [] (Processor& p)
          {
              juce::MemoryBlock state;
              p.getStateInformation (state);
              p.setStateInformation (state.getData(), (int) state.getSize());
          } },
    };

    std::mt19937 random (3);
    for (int trial = 0; trial < 48; ++trial)
    {
        std::vector<float> values;
        for (size_t k = 0; k < std::size (knobs); ++k)
        {
            const float step = (float) (random() % 100000);
            values.push_back (trial == 0 && k == 2 ? 0.979444981f
                              : trial % 2 == 0     ? std::uniform_real_distribution<float> (0.0f, 1.0f) (random)
                                                   : (step + 0.5f) * 0.00001f);   // half way between two steps
        }

        for (const auto& [name, reload] : reloads)
        {
            SCOPED_TRACE (juce::String (name) + ", trial " + juce::String (trial));
            Session untouched, session;
            for (auto* s : { &untouched, &session })
            {
                for (size_t k = 0; k < values.size(); ++k)
                    s->rig.set (knobs[k], values[k]);
                s->play (playedBefore);   // the knobs' own glides over
            }

            std::vector<float> knobsBefore;
            for (int index : knobs)
                knobsBefore.push_back (session.rig->getHostParameter (index)->getValue());

            reload (*session.rig.processor);
            untouched.play (8 * blockSize);
            session.play (8 * blockSize);

            for (size_t k = 0; k < std::size (knobs); ++k)
                EXPECT_EQ (session.rig->getHostParameter (knobs[k])->getValue(), knobsBefore[k]) << "knob " << knobs[k];
            const auto firstDifference = std::mismatch (session.out.begin(), session.out.end(), untouched.out.begin()).first;
            EXPECT_EQ (firstDifference, session.out.end()) << "differs from sample " << (firstDifference - session.out.begin());
        }
    }
}

// What a VST3 host hears of a whole program. JUCE's VST3 wrapper holds values
// announced off its message thread until the end of the next block, and
// drops those announced during a restore (the host reads the restored ones
// back itself): a program picked just before a restore (as a host does when
// it loads a session) would reach the host after the restore, and the host
// would send it back as its own. So when a second whole program comes before
// the next block, that block reports the values that play, once. A single
// apply, or applies with a block between them, or another format: blocks
// report nothing of their own.
TEST (ProgramApply, TheBlockAfterTwoVst3AppliesReportsTheValuesThatPlay)
{
    // The wrapper as the processor sees it: a listener deaf during a restore.
    struct Host : juce::AudioProcessorListener
    {
        bool restoring = false;
        std::vector<std::pair<int, float>> heard;

        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            if (! restoring)
                heard.emplace_back (index, value);
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    };

    // A state whose program 3, current, has other values than the defaults.
    Processor source;
    const float edited[] = { 1.0f, 0.51f, 0.5f, 0.71f, 0.21f, 0.52f, 0.79f, 0.0f };
    for (int k = 0; k < Processor::numHostParameters; ++k)
        source.getProgramSlot (3).value[0][k] = source.legalValue (k, edited[k]);
    source.setCurrentProgram (3);
    juce::MemoryBlock state, chunk;
    source.getStateInformation (state);
    source.getCurrentProgramStateInformation (chunk);

    using Wrapper = juce::AudioProcessor::WrapperType;
    enum Restore { none, fullState, currentProgram };
    struct Case { const char* name; Wrapper wrapper; bool programFirst; bool blockBetween; Restore restore; bool reports; };
    const Case cases[] = {
        { "program, then state", Wrapper::wrapperType_VST3, true, false, fullState, true },
        { "program, then current program's chunk", Wrapper::wrapperType_VST3, true, false, currentProgram, true },
        { "state alone", Wrapper::wrapperType_VST3, false, false, fullState, false },
        { "program alone", Wrapper::wrapperType_VST3, true, false, none, false },
        { "program, a block, then state", Wrapper::wrapperType_VST3, true, true, fullState, false },
        { "LV2: program, then state", Wrapper::wrapperType_LV2, true, false, fullState, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::AudioProcessor::setTypeOfNextNewPlugin (c.wrapper);   // as the format's wrapper creates it
        ProcessorRig rig;
        juce::AudioProcessor::setTypeOfNextNewPlugin (Wrapper::wrapperType_Undefined);
        rig.prepare (rate, blockSize);
        Host host;
        rig->addListener (&host);
        juce::AudioBuffer<float> block (2, blockSize);
        const auto play = [&] { block.clear(); rig.run (block); };

        play();
        if (c.programFirst)
            rig->setCurrentProgram (3);
        if (c.blockBetween)
            play();
        host.restoring = true;
        if (c.restore == fullState)
            rig->setStateInformation (state.getData(), (int) state.getSize());
        else if (c.restore == currentProgram)
            rig->setCurrentProgramStateInformation (chunk.getData(), (int) chunk.getSize());
        host.restoring = false;

        const auto heardBefore = host.heard.size();
        play();
        play();
        EXPECT_EQ (host.heard.size() - heardBefore, c.reports ? (size_t) Processor::numHostParameters : 0u);

        if (c.reports)
        {
            for (int k = 0; k < Processor::numHostParameters; ++k)
            {
                float last = -1.0f;
                for (const auto& [index, value] : host.heard)
                    last = index == k ? value : last;
                const float plays = rig->getHostParameter (k)->getValue();
                EXPECT_EQ (plays, (float) source.getProgramSlot (3).value[0][k]);
                EXPECT_EQ (last, plays) << "the host last heard of " << source.getParameterNameAt (k);
            }
        }
        rig->removeListener (&host);
    }
}
