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
