// The parameter path under the sequences hosts really send: oversampling
// changes whatever the clock does, values that are not numbers, several
// changes before one block, pedal types chosen during a crossfade, and
// factor changes while nothing is heard.

#include "ProcessorRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>

using Processor = TorvaneXR7114AudioProcessor;

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 128;
    constexpr int window = 480; // 10 ms

    // A steady 220 Hz tone, block after block.
    struct Tone
    {
        double phase = 0.0;

        juce::AudioBuffer<float> next (int n)
        {
            juce::AudioBuffer<float> b (2, n);
            for (int i = 0; i < n; ++i, phase += 2.0 * 3.141592653589793 * 220.0 / rate)
                for (int c = 0; c < 2; ++c)
                    b.setSample (c, i, 0.3f * (float) std::sin (phase));
            return b;
        }
    };

    // Plays the tone through the processor and keeps the left output.
    struct Player
    {
        ProcessorRig& rig;
        Tone tone;
        std::vector<float> out;

        void play (int samples)
        {
            for (int done = 0; done < samples; done += blockSize)
            {
                auto b = tone.next (blockSize);
                rig.run (b);
                out.insert (out.end(), b.getReadPointer (0), b.getReadPointer (0) + blockSize);
            }
        }

        // RMS of each 10 ms window from the given sample on.
        std::vector<double> windowLevels (size_t from) const
        {
            std::vector<double> levels;
            for (size_t start = from; start + window <= out.size(); start += window)
            {
                double sum = 0.0;
                for (size_t i = start; i < start + window; ++i)
                    sum += (double) out[i] * out[i];
                levels.push_back (std::sqrt (sum / window));
            }
            return levels;
        }

        // The longest run of windows quieter than the given level, in windows.
        int longestQuietRun (size_t from, double quiet) const
        {
            int run = 0, longest = 0;
            for (double level : windowLevels (from))
            {
                run = level < quiet ? run + 1 : 0;
                longest = std::max (longest, run);
            }
            return longest;
        }
    };

    // The steady output level of a pedal type at the default settings.
    double steadyLevel (int type)
    {
        ProcessorRig rig;
        rig.setChoice (Processor::overdriveTypeIndex, type);
        rig.prepare (rate, blockSize);
        Player player { rig };
        player.play (24000);
        const auto levels = player.windowLevels (12000);
        return *std::min_element (levels.begin(), levels.end());
    }
}

// The models' oversampling timers count audio: a factor change completes
// within its two 0.25 s fades and one 100 ms period whether the host plays
// live, renders offline, switches between the two in the middle of the
// change, or never runs a message loop at all (none runs here).
TEST (ParameterPath, OversamplingChangeCompletesOnTheAudioClockLiveOrOffline)
{
    struct Case { const char* name; bool offlineBefore; bool offlineAfter; bool pedalOffDuringChange; };
    const Case cases[] = {
        { "live throughout", false, false, false },
        { "offline throughout", true, true, false },
        { "changed live, bounced offline", false, true, false },
        { "changed offline, played live", true, false, false },
        { "changed live while off, bounced offline with the pedal on", false, true, true },
    };

    const double steady = steadyLevel (Processor::bluesBreakerIndex);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProcessorRig rig;
        rig.prepare (rate, blockSize);
        Player player { rig };
        rig->setNonRealtime (c.offlineBefore);
        player.play (4800);
        if (c.pedalOffDuringChange)
        {
            rig.set (Processor::onBypassIndex, 0.0f);
            player.play (4800);
        }

        const size_t changedAt = player.out.size();
        rig.setChoice (Processor::oversamplingIndex, 3);
        player.play (4800); // 100 ms of the change in the first mode
        rig->setNonRealtime (c.offlineAfter);
        if (c.pedalOffDuringChange)
            rig.set (Processor::onBypassIndex, 1.0f);
        player.play (48000);

        auto& model = dynamic_cast<BluesBreakerOverdrive2&> (rig->getModel (Processor::bluesBreakerIndex));
        EXPECT_EQ (model.getChain().diodeStage.getActiveExponent(), 3);

        // Full level again 0.6 s after the change (fades plus one period),
        // and never quiet for longer than the period plus the fades' tails.
        const auto levels = player.windowLevels (changedAt);
        for (size_t w = 61; w < levels.size(); ++w)
            ASSERT_GT (levels[w], 0.9 * steady) << "window " << w;
        EXPECT_LE (player.longestQuietRun (changedAt, 0.1 * steady), 16);
    }
}

// Values that are not numbers never reach the models or the programs: the
// parameter keeps its last good value, and the sound and the stored state
// stay intact. Finite values outside 0..1 are limited to the range.
TEST (ParameterPath, NonFiniteValuesAreRefusedAndOthersLimited)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const int knobs[] = { Processor::inputVolIndex, Processor::overdriveIndex, Processor::toneIndex,
                          Processor::levelIndex, Processor::dryWetIndex };

    for (int type = 0; type < Processor::numModels; ++type)
        for (int index : knobs)
        {
            SCOPED_TRACE (juce::String (type) + " " + Processor().getParameterNameAt (index));
            ProcessorRig rig;
            rig.setChoice (Processor::overdriveTypeIndex, type);
            rig.prepare (rate, blockSize);
            Player player { rig };
            rig.set (index, 0.25f);
            player.play (2048);

            for (float bad : { nan, inf, -inf })
            {
                rig.set (index, bad);
                EXPECT_EQ (rig->getHostParameter (index)->getValue(), 0.25f);
                EXPECT_EQ ((float) rig->getProgramSlot (0).value[0][index], 0.25f);
                player.play (1024);
            }
            rig.set (index, 0.75f);
            player.play (4096);

            for (float v : player.out)
                ASSERT_TRUE (std::isfinite (v));
            EXPECT_GT (player.windowLevels (player.out.size() - 2 * window).back(), 0.001);

            juce::MemoryBlock state;
            rig->getStateInformation (state);
            EXPECT_FALSE (state.toString().containsIgnoreCase ("nan"));
            EXPECT_FALSE (state.toString().containsIgnoreCase ("inf"));
        }

    // The program stores the value the parameter holds, limited to 0..1 and
    // snapped to its steps, whatever finite number the notification carried:
    // that is what plays. The switch holds whatever it is given and is
    // stored as off or on, as the audio path reads it. A notification that
    // is not a number changes nothing.
    ProcessorRig rig;
    rig.prepare (rate, blockSize);
    struct Limit { int index; float held; float sent; float stored; };
    const Limit limits[] = {
        { Processor::toneIndex, 1.5f, 1.5f, 1.0f }, { Processor::toneIndex, -0.5f, -0.5f, 0.0f },
        { Processor::toneIndex, 0.25f, 0.9f, 0.25f },
        { Processor::onBypassIndex, 7.0f, 7.0f, 1.0f }, { Processor::onBypassIndex, 7.0f, nan, 1.0f },
        { Processor::onBypassIndex, 0.3f, 0.3f, 0.0f }, { Processor::onBypassIndex, 0.6f, 0.6f, 1.0f },
        { Processor::onBypassIndex, 0.5f, 0.5f, 1.0f }, { Processor::onBypassIndex, 0.49f, 0.49f, 0.0f },
        { Processor::onBypassIndex, 0.49999997f, 0.49999997f, 0.0f },   // the float just below one half
        { Processor::oversamplingIndex, 0.0f, nan, 0.0f }, { Processor::overdriveTypeIndex, 0.0f, -inf, 0.0f },
    };
    for (const auto& l : limits)
    {
        auto* parameter = rig->getHostParameter (l.index);
        parameter->setValue (l.held);
        parameter->sendValueChangedMessageToListeners (l.sent);
        EXPECT_EQ ((float) rig->getProgramSlot (0).value[0][l.index], l.stored) << l.index << " " << l.sent;
    }
}

// Changes that reach the processor before one block take effect exactly as
// if each had come before a block of its own, in the host's order; only a
// parameter changed twice counts once, with its last value.
TEST (ParameterPath, ChangesBeforeOneBlockApplyInTheHostsOrder)
{
    std::mt19937 random (2024);
    for (int trial = 0; trial < 40; ++trial)
    {
        std::vector<int> order { 1, 2, 3, 4, 5, 6, 7 };
        std::shuffle (order.begin(), order.end(), random);
        order.resize (2 + random() % 5);
        std::vector<float> values;
        for (int index : order)
            values.push_back (index == Processor::overdriveTypeIndex || index == Processor::oversamplingIndex
                                  ? (float) (1 + random() % 4) / 4.0f
                                  : (float) (random() % 1000) / 1000.0f);

        ProcessorRig together, oneByOne;
        together.prepare (rate, blockSize);
        oneByOne.prepare (rate, blockSize);
        Player a { together }, b { oneByOne };
        a.play (2048);
        b.play (2048);

        for (size_t k = 0; k < order.size(); ++k)
        {
            together.set (order[k], values[k]);
            oneByOne.set (order[k], values[k]);
            juce::AudioBuffer<float> empty (2, 0);
            oneByOne.run (empty); // takes this change on its own
        }
        a.play (24000);
        b.play (24000);
        ASSERT_EQ (a.out, b.out) << "trial " << trial;
    }
}

// A pedal type and a factor chosen before the same block, in either order:
// the new model starts at the new factor, and nothing drops out.
TEST (ParameterPath, TypeAndFactorTogetherStartTheNewModelAtTheNewFactor)
{
    const double quiet = 0.3 * std::min (steadyLevel (Processor::bluesBreakerIndex), steadyLevel (Processor::ts9Index));
    for (bool typeFirst : { true, false })
    {
        SCOPED_TRACE (typeFirst ? "type first" : "factor first");
        ProcessorRig rig;
        rig.prepare (rate, blockSize);
        Player player { rig };
        player.play (9600);

        const size_t changedAt = player.out.size();
        if (typeFirst)
            rig.setChoice (Processor::overdriveTypeIndex, Processor::ts9Index);
        rig.setChoice (Processor::oversamplingIndex, 2);
        if (! typeFirst)
            rig.setChoice (Processor::overdriveTypeIndex, Processor::ts9Index);
        player.play (48000);

        auto& ts9 = dynamic_cast<TS9Overdrive2&> (rig->getModel (Processor::ts9Index));
        EXPECT_EQ (ts9.getChain().driveStage.getActiveExponent(), 2);
        EXPECT_EQ (rig->getCurrentModelIndex(), Processor::ts9Index);
        EXPECT_EQ (player.longestQuietRun (changedAt, quiet), 0);
    }
}

// Choosing a third pedal type while a crossfade runs never makes the output
// jump: the running crossfade ends first and the next one starts from there.
TEST (ParameterPath, TypeChangesDuringACrossfadeNeverJump)
{
    struct Case { std::vector<std::pair<int, int>> changes; int last; };   // (sample, type)
    const Case cases[] = {
        { { { 0, Processor::ocdIndex }, { 1024, Processor::ts9Index } }, Processor::ts9Index },
        { { { 0, Processor::cjIndex }, { 640, Processor::littleGreenIndex }, { 1280, Processor::ocdIndex } }, Processor::ocdIndex },
        { { { 0, Processor::ts9Index }, { 512, Processor::cjIndex }, { 768, Processor::ts9Index } }, Processor::ts9Index },
        { { { 0, Processor::ocdIndex }, { 256, Processor::cjIndex }, { 512, Processor::bluesBreakerIndex } }, Processor::bluesBreakerIndex },
    };

    for (const auto& c : cases)
    {
        ProcessorRig rig;
        rig.prepare (rate, blockSize);
        Player player { rig };
        player.play (9600);
        const size_t from = player.out.size() - 2048;

        size_t next = 0;
        for (int t = 0; t < 24000; t += blockSize)
        {
            while (next < c.changes.size() && c.changes[next].first <= t)
                rig.setChoice (Processor::overdriveTypeIndex, c.changes[next++].second);
            player.play (blockSize);
        }
        EXPECT_EQ (rig->getCurrentModelIndex(), c.last);
        EXPECT_FALSE (rig->isModelSwitchPending());

        // A 220 Hz tone through these pedals moves by well under 0.05 a
        // sample; a model dropping out half faded in moves by far more.
        float largestStep = 0.0f;
        for (size_t i = from + 1; i < player.out.size(); ++i)
            largestStep = std::max (largestStep, std::abs (player.out[i] - player.out[i - 1]));
        EXPECT_LT (largestStep, 0.05f) << "case " << (&c - cases);
    }
}

// While nothing of the model is heard (the pedal fully off, or no audio since
// the processor was prepared), a new factor is applied at once: switching on
// and starting playback are as clean as any other moment.
TEST (ParameterPath, FactorChangesWhileNothingIsHeardApplyAtOnce)
{
    const double quiet = 0.5 * steadyLevel (Processor::bluesBreakerIndex);

    {
        SCOPED_TRACE ("set before the first block");
        ProcessorRig rig;
        rig.prepare (rate, blockSize);
        rig.setChoice (Processor::oversamplingIndex, 3);
        Player player { rig };
        player.play (24000);
        EXPECT_EQ (player.longestQuietRun (0, quiet), 0);
    }

    for (int offAfter : { 4800, 512 })   // fully off, or still fading out
    {
        SCOPED_TRACE (offAfter == 4800 ? "changed while fully off" : "changed while fading out, then fully off");
        ProcessorRig rig;
        rig.prepare (rate, blockSize);
        Player player { rig };
        player.play (4800);
        if (offAfter == 512)
        {
            rig.setChoice (Processor::oversamplingIndex, 2);
            player.play (512);
            rig.set (Processor::onBypassIndex, 0.0f);
            player.play (4800);
        }
        else
        {
            rig.set (Processor::onBypassIndex, 0.0f);
            player.play (4800);
            rig.setChoice (Processor::oversamplingIndex, 2);
            player.play (4800);
        }

        const size_t onAt = player.out.size();
        rig.set (Processor::onBypassIndex, 1.0f);
        player.play (24000);
        EXPECT_EQ (player.longestQuietRun (onAt, quiet), 0);
        auto& blues = dynamic_cast<BluesBreakerOverdrive2&> (rig->getModel (Processor::bluesBreakerIndex));
        EXPECT_EQ (blues.getChain().diodeStage.getActiveExponent(), 2);
    }
}

// A control moved during a crossfade from one pedal type to another, then the
// first type chosen again before the crossfade ends: the type that comes back
// plays the current value of every control and the current factor, as if the
// switch had completed and been made again. Its last second matches a fresh
// processor set to the final values.
TEST (ParameterPath, ATypeThatComesBackMidCrossfadePlaysTheCurrentSettings)
{
    struct Case { int index; float value; };
    const Case cases[] = {
        { Processor::inputVolIndex, 0.9f }, { Processor::overdriveIndex, 1.0f }, { Processor::toneIndex, 0.0f },
        { Processor::levelIndex, 0.9f },    { Processor::dryWetIndex, 0.4f },    { Processor::oversamplingIndex, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (Processor().getParameterNameAt (c.index));
        const int total = 4 * 48000;

        ProcessorRig fresh;
        fresh.set (c.index, c.value);
        fresh.prepare (rate, blockSize);
        Player expected { fresh };
        expected.play (total);

        ProcessorRig rig;
        rig.prepare (rate, blockSize);
        Player player { rig };
        player.play (24064);
        rig.setChoice (Processor::overdriveTypeIndex, Processor::ts9Index);
        player.play (512);
        rig.set (c.index, c.value);
        player.play (512);
        rig.setChoice (Processor::overdriveTypeIndex, Processor::bluesBreakerIndex);
        player.play (total - 25088);
        ASSERT_EQ (player.out.size(), expected.out.size());
        EXPECT_EQ (rig->getCurrentModelIndex(), Processor::bluesBreakerIndex);

        float peak = 0.0f, difference = 0.0f;
        for (size_t i = player.out.size() - 48000; i < player.out.size(); ++i)
        {
            peak = std::max (peak, std::abs (expected.out[i]));
            difference = std::max (difference, std::abs (player.out[i] - expected.out[i]));
        }
        EXPECT_LT (difference, 1e-3f * peak) << "peak " << peak;
    }
}
