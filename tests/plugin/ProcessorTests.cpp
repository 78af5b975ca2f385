// The audio processor: identity, parameters, programs, the parameter path to
// the models and block processing with its crossfades.

#include "ProcessorRig.h"

#include <gtest/gtest.h>

using Processor = TorvaneXR7114AudioProcessor;

namespace
{
    OCDOverdrive2& ocd (ProcessorRig& rig) { return dynamic_cast<OCDOverdrive2&> (rig->getModel (Processor::ocdIndex)); }

    std::vector<double> toneTargets (ProcessorRig& rig)
    {
        const double* t = ocd (rig).getChain().toneVolumeStage.getTargetCoefficients();
        return { t, t + 9 };
    }
}

TEST (Processor, IdentityParametersAndFreshPrograms)
{
    ProcessorRig rig;
    EXPECT_EQ (rig->getName(), "Torvane XR7114");
    EXPECT_EQ (rig->getTailLengthSeconds(), 0.0);
    EXPECT_EQ (rig->getLatencySamples(), 0);
    EXPECT_FALSE (rig->acceptsMidi());
    EXPECT_FALSE (rig->producesMidi());
    EXPECT_FALSE (rig->isMidiEffect());
    EXPECT_TRUE (rig->hasEditor());

    struct Expected { const char* id; const char* name; int maxValue; bool isChoice; float defaultPlain; float normalised; };
    const Expected table[] = {
        { "Txr7_000000", "onBypass", 0, false, 1.0f, 1.0f },
        { "Txr7_000010", "inputVol", 1, false, 0.5f, 0.5f },
        { "Txr7_000020", "overdriveType", 4, true, 0.0f, 0.0f },
        { "Txr7_000100", "overdrive", 1, false, 0.5f, 0.5f },
        { "Txr7_000200", "tone", 1, false, 0.5f, 0.5f },
        { "Txr7_000300", "level", 1, false, 0.5f, 0.5f },
        { "Txr7_000400", "dryWet", 1, false, 1.0f, 1.0f },
        { "Txr7_000410", "oversampling", 3, true, 0.0f, 0.0f },
    };
    ASSERT_EQ (rig->getParameters().size(), 8);
    for (int i = 0; i < 8; ++i)
    {
        const auto& e = table[i];
        auto* p = rig->getHostParameter (i);
        const auto* info = rig->getParameterInfo (i);
        SCOPED_TRACE (e.name);
        EXPECT_EQ (p->getParameterID(), e.id);
        EXPECT_EQ (p->getName (100), e.name);
        EXPECT_EQ (rig->getParameterNameAt (i), e.name);
        EXPECT_EQ (info->maxValue, e.maxValue);
        EXPECT_EQ (info->isChoice, e.isChoice);
        EXPECT_EQ (info->defaultValue, e.defaultPlain);
        EXPECT_EQ (p->getValue(), e.normalised);
        EXPECT_EQ (p->getDefaultValue(), e.normalised);
        EXPECT_EQ (p->getLabel(), "");
    }
    EXPECT_EQ (rig->getParameterNameAt (8), "");
    EXPECT_EQ (rig->getParameterInfo (-1), nullptr);

    auto* type = dynamic_cast<juce::AudioParameterChoice*> (rig->getHostParameter (2));
    EXPECT_EQ (type->choices, juce::StringArray ({ "Blues", "Boutique", "Mad", "Modern", "Pro" }));
    auto* os = dynamic_cast<juce::AudioParameterChoice*> (rig->getHostParameter (7));
    EXPECT_EQ (os->choices, juce::StringArray ({ "1 x", "2 x", "4 x", "8 x" }));
    EXPECT_FLOAT_EQ (rig->getHostParameter (1)->getNormalisableRange().interval, 0.00001f);

    EXPECT_EQ (rig->getNumPrograms(), 12);
    EXPECT_EQ (rig->getCurrentProgram(), 0);
    const float defaults[] = { 1.0f, 0.5f, 0.0f, 0.5f, 0.5f, 0.5f, 1.0f, 0.0f };
    for (int p = 0; p < 12; ++p)
    {
        auto& slot = rig->getProgramSlot (p);
        EXPECT_EQ (slot.activeChannel.load(), 0);
        EXPECT_EQ (rig->getProgramName (p), "Init");
        for (int c = 0; c < 2; ++c)
        {
            EXPECT_EQ (slot.getPresetPath (c), "Init.txrp");
            for (int i = 0; i < 8; ++i)
                EXPECT_EQ ((float) slot.value[c][i], defaults[i]);
        }
    }
}

TEST (Processor, AaxPluginIdsByBusConfiguration)
{
    ProcessorRig rig;
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    struct Case { juce::AudioChannelSet in, out; bool audioSuite; juce::int32 id; };
    const juce::int32 native = 0x6a636161;     // 'jcaa'
    const juce::int32 audioSuite = 0x6a796161; // 'jyaa'
    const Case cases[] = {
        { mono, mono, false, native + 1 }, { mono, mono, true, audioSuite + 1 },
        { stereo, stereo, false, native }, { stereo, stereo, true, audioSuite },
        { mono, stereo, false, native }, { mono, stereo, true, audioSuite },
    };
    for (const auto& c : cases)
        EXPECT_EQ (rig->getAAXPluginIDForMainBusConfig (c.in, c.out, c.audioSuite), c.id);
}

TEST (Processor, SetCurrentProgramAppliesTheStoredChannelAndIgnoresBadIndices)
{
    ProcessorRig rig;
    for (int bad : { 12, -1 })
    {
        rig->setCurrentProgram (bad);
        EXPECT_EQ (rig->getCurrentProgram(), 0);
        EXPECT_FALSE (rig->parametersChanged.load());
        EXPECT_FALSE (rig->presetChanged.load());
    }

    // Unprepared: values, flags and program change; nothing is switched.
    auto& slot = rig->getProgramSlot (3);
    slot.activeChannel = 1;
    slot.value[1][Processor::toneIndex] = 0.25f;
    slot.value[1][Processor::overdriveTypeIndex] = 3.0f / 4.000001f;
    rig->setCurrentProgram (3);
    EXPECT_EQ (rig->getCurrentProgram(), 3);
    EXPECT_FLOAT_EQ (rig->getHostParameter (Processor::toneIndex)->getValue(), 0.25f);
    EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice*> (rig->getHostParameter (2))->getIndex(), 3);
    EXPECT_TRUE (rig->parametersChanged.load() && rig->channelChanged.load() && rig->presetChanged.load());
    EXPECT_FALSE (rig->areModelsSynced());

    // Prepared: the audio thread takes the program over within its short
    // fade; the chosen model is then current with no crossfade, every model
    // holds the values, and nothing is left queued.
    rig.prepare (48000.0, 256);
    slot.value[1][Processor::overdriveTypeIndex] = 4.0f / 4.000001f;
    rig->setCurrentProgram (3);
    EXPECT_FALSE (rig->areModelsSynced());
    auto silence = juce::AudioBuffer<float> (2, 1024);
    silence.clear();
    rig.run (silence);
    EXPECT_TRUE (rig->areModelsSynced());
    EXPECT_EQ (rig->getCurrentModelIndex(), Processor::ts9Index);
    EXPECT_FALSE (rig->isModelSwitchPending());
    EXPECT_FALSE (rig->hasPendingParameterChanges());
    for (int m = 0; m < 5; ++m)
        EXPECT_FLOAT_EQ (rig->getModel (m).getParameter (3), 0.25f);

    // A channel number other than 0 or 1, written into the slot directly,
    // reads as channel A.
    slot.activeChannel = 7;
    slot.value[0][Processor::toneIndex] = 0.625f;
    rig->setCurrentProgram (3);
    EXPECT_FLOAT_EQ (rig->getHostParameter (Processor::toneIndex)->getValue(), 0.625f);
}

// A rate that is not a usable audio rate (not a number, zero, negative, or so
// far out that the filters or fade lengths break down) leaves the models
// alone and the output silent, for every pedal, until a usable prepare.
TEST (Processor, UnusableSampleRatesGiveSilenceUntilAUsablePrepare)
{
    const double rates[] = { 0.0, -48000.0, std::nan (""), HUGE_VAL, 10.0, 1.0e12 };
    for (int type = 0; type < Processor::numModels; ++type)
        for (double rate : rates)
        {
            SCOPED_TRACE (juce::String (type) + " at " + juce::String (rate));
            ProcessorRig rig;
            rig.setChoice (Processor::overdriveTypeIndex, type);
            rig.setChoice (Processor::oversamplingIndex, 3);
            rig.prepare (rate, 256);
            for (int block = 0; block < 8; ++block)
            {
                auto buffer = sineBuffer (2, 256, 48000.0);
                rig.run (buffer);
                ASSERT_EQ (buffer.getMagnitude (0, 256), 0.0f);
            }

            rig.prepare (48000.0, 256);
            auto buffer = sineBuffer (2, 256, 48000.0);
            rig.run (buffer);
            EXPECT_GT (buffer.getMagnitude (0, 256), 0.0f);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
        }
}

TEST (Processor, ParameterChangesReachEveryModelAndOnlyTheRequestedOneRecomputes)
{
    ProcessorRig rig;
    rig.prepare (48000.0, 256);
    auto buffer = sineBuffer (2, 256, 48000.0);

    // Blues is requested: OCD stores the new tone but does not recompute.
    const auto before = toneTargets (rig);
    rig.set (Processor::toneIndex, 0.8f);
    EXPECT_FLOAT_EQ ((float) rig->getProgramSlot (0).value[0][Processor::toneIndex], 0.8f);
    EXPECT_TRUE (rig->parametersChanged.load());
    rig.run (buffer);
    for (int m = 0; m < 5; ++m)
        EXPECT_FLOAT_EQ (rig->getModel (m).getParameter (3), 0.8f) << "model " << m;
    EXPECT_EQ (toneTargets (rig), before);

    // With OCD requested it does.
    rig.setChoice (Processor::overdriveTypeIndex, Processor::ocdIndex);
    rig.run (buffer);
    EXPECT_EQ (rig->getRequestedModelIndex(), Processor::ocdIndex);
    rig.set (Processor::toneIndex, 0.2f);
    rig.run (buffer);
    EXPECT_NE (toneTargets (rig), before);

    // onBypass never reaches the models, which stay on.
    rig.set (Processor::onBypassIndex, 0.0f);
    rig.run (buffer);
    for (int m = 0; m < 5; ++m)
        EXPECT_EQ (rig->getModel (m).getParameter (0), 1.0f);
}

TEST (Processor, SameTypeAndSameFactorChangeNothing)
{
    ProcessorRig rig;
    rig.prepare (48000.0, 256);
    auto buffer = sineBuffer (2, 256, 48000.0);
    rig.setChoice (Processor::overdriveTypeIndex, 0);
    rig.setChoice (Processor::oversamplingIndex, 0);
    rig.run (buffer);
    EXPECT_FALSE (rig->isModelSwitchPending());
    auto& blues = dynamic_cast<BluesBreakerOverdrive2&> (rig->getModel (0));
    EXPECT_EQ (blues.getFadeState(), BluesBreakerOverdrive2::active) << "no oversampling fade";

    // A new factor reaches the requested model only, which fades out.
    rig.setChoice (Processor::oversamplingIndex, 2);
    rig.run (buffer);
    EXPECT_EQ (blues.getFadeState(), BluesBreakerOverdrive2::fadeOutToSilence);
    EXPECT_EQ (ocd (rig).getFadeState(), OCDOverdrive2::active);
    EXPECT_EQ (ocd (rig).getOversamplingIndex(), 2) << "the others hold the value for later";
}

TEST (Processor, BeforePrepareNothingStarts)
{
    ProcessorRig rig;
    rig.setChoice (Processor::overdriveTypeIndex, Processor::ts9Index);
    rig.setChoice (Processor::oversamplingIndex, 3);
    rig.prepare (48000.0, 256);
    EXPECT_EQ (rig->getCurrentModelIndex(), Processor::ts9Index);
    EXPECT_FALSE (rig->isModelSwitchPending());
    auto& ts9 = dynamic_cast<TS9Overdrive2&> (rig->getModel (Processor::ts9Index));
    EXPECT_EQ (ts9.getFadeState(), TS9Overdrive2::active);
    EXPECT_EQ (ts9.getChain().driveStage.getActiveExponent(), 3);
}

TEST (Processor, UnpreparedPassesThroughAndSuspendedIsSilent)
{
    ProcessorRig rig;
    rig.setLayout (2, 2);
    auto input = sineBuffer (2, 128, 48000.0);
    auto buffer = input;
    rig.run (buffer);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 128; ++i)
            ASSERT_EQ (buffer.getSample (c, i), input.getSample (c, i));

    rig.prepare (48000.0, 128);
    rig->suspendProcessing (true);
    juce::MidiBuffer midi;
    rig->processBlock (buffer, midi);
    EXPECT_EQ (buffer.getMagnitude (0, 128), 0.0f);
    rig->suspendProcessing (false);
}

// Switching off fades linearly from the model's output to the input over
// the fade length; reversed half way, the gain turns back from where it is.
TEST (Processor, OnOffFadeShapeAndReversal)
{
    const double rate = 48000.0;
    const int length = 8192;
    auto input = sineBuffer (2, length, rate, 330.0, 0.3f);

    ProcessorRig wet, rig;
    wet.prepare (rate, 256);
    rig.prepare (rate, 256);
    ASSERT_EQ (rig->getFadeLength(), 2048);

    auto wetOut = wet.runInBlocks (input, 256);

    auto out = input;
    auto runRange = [&] (int start, int n)
    {
        juce::AudioBuffer<float> view (out.getArrayOfWritePointers(), 2, start, n);
        rig.run (view);
    };
    runRange (0, 1024);
    rig.set (Processor::onBypassIndex, 0.0f);
    runRange (1024, 1024);
    // Half way: back on.
    rig.set (Processor::onBypassIndex, 1.0f);
    runRange (2048, 2048);

    for (int k = 0; k < 4096; ++k)
    {
        float g = 1.0f;
        if (k >= 1024 && k < 2048)
            g = 1.0f - (float) (k - 1023) / 2048.0f;
        else if (k >= 2048)
            g = std::min (1.0f, 0.5f + (float) (k - 2047) * (0.5f / 2048.0f));
        const float expected = (1.0f - g) * input.getSample (0, k) + g * wetOut.getSample (0, k);
        ASSERT_NEAR (out.getSample (0, k), expected, 2e-6f) << k;
    }
    EXPECT_EQ (rig->getBypassGain(), 1.0f);
}

TEST (Processor, FullyOffRunsNoModelAndClearsItFirst)
{
    ProcessorRig rig;
    rig.setChoice (Processor::overdriveTypeIndex, Processor::ocdIndex);
    rig.prepare (44100.0, 512);
    auto input = sineBuffer (2, 512, 44100.0, 440.0, 0.8f);
    auto buffer = input;
    rig.run (buffer);
    rig.set (Processor::onBypassIndex, 0.0f);
    for (int i = 0; i < 4; ++i) // 2048 samples of fade-out
    {
        buffer = input;
        rig.run (buffer);
    }
    EXPECT_EQ (rig->getBypassGain(), 0.0f);
    EXPECT_EQ (ocd (rig).getChain().diodeStage.getReader().getPreviousOutLeft(), 0.0) << "cleared at the end of the fade";

    buffer = input;
    rig.run (buffer);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (buffer.getSample (c, i), input.getSample (c, i));
    EXPECT_EQ (ocd (rig).getChain().diodeStage.getReader().getPreviousOutLeft(), 0.0) << "no model ran";

    // A type change while fully off completes at once, without a crossfade.
    rig.setChoice (Processor::overdriveTypeIndex, Processor::cjIndex);
    buffer = input;
    rig.run (buffer);
    EXPECT_EQ (rig->getCurrentModelIndex(), Processor::cjIndex);
    EXPECT_FALSE (rig->isModelSwitchPending());
}

// At 48 kHz the two models run side by side for exactly 2048 samples, the
// old one's weight falling by 1/2048 a sample.
TEST (Processor, ModelCrossfadeLastsOneFadeLength)
{
    const double rate = 48000.0;
    ProcessorRig rig;
    rig.prepare (rate, 512);
    auto input = sineBuffer (2, 4096, rate, 196.0, 0.4f);
    rig.runInBlocks (input, 512);

    // What the old model alone would give, and the new one alone from the
    // moment of the switch.
    ProcessorRig oldOnly;
    oldOnly.prepare (rate, 512);
    oldOnly.runInBlocks (input, 512);
    auto oldOut = oldOnly.runInBlocks (input, 512);
    ProcessorRig newOnly;
    newOnly.setChoice (Processor::overdriveTypeIndex, Processor::littleGreenIndex);
    newOnly.prepare (rate, 512);
    auto newOut = newOnly.runInBlocks (input, 512);

    rig.setChoice (Processor::overdriveTypeIndex, Processor::littleGreenIndex);
    auto out = input;
    for (int start = 0; start < 4096; start += 512)
    {
        juce::AudioBuffer<float> view (out.getArrayOfWritePointers(), 2, start, 512);
        rig.run (view);
        EXPECT_EQ (rig->isModelSwitchPending(), start + 512 < 2048) << start;
    }
    EXPECT_EQ (rig->getCurrentModelIndex(), Processor::littleGreenIndex);

    for (int k = 0; k < 4096; ++k)
    {
        const float g = std::max (0.0f, 1.0f - (float) (k + 1) / 2048.0f);
        const float expected = (1.0f - g) * newOut.getSample (1, k) + g * oldOut.getSample (1, k);
        ASSERT_NEAR (out.getSample (1, k), expected, 1e-5f) << k;
    }
}

// Choosing the still-running model half way through a switch turns the
// crossfade round from where it stands; that model is not restarted, so its
// output runs on without a break.
TEST (Processor, ChoosingTheCurrentModelDuringASwitchReversesIt)
{
    const double rate = 48000.0;
    auto warmUp = sineBuffer (2, 1024, rate, 250.0, 0.4f);
    auto input = sineBuffer (2, 2560, rate, 180.0, 0.4f);

    ProcessorRig rig, bluesOnly, ocdOnly;
    rig.prepare (rate, 256);
    bluesOnly.prepare (rate, 256);
    rig.runInBlocks (warmUp, 256);
    bluesOnly.runInBlocks (warmUp, 256);
    auto bluesOut = bluesOnly.runInBlocks (input, 256);
    ocdOnly.setChoice (Processor::overdriveTypeIndex, Processor::ocdIndex);
    ocdOnly.prepare (rate, 256);
    auto ocdOut = ocdOnly.runInBlocks (input, 256);

    auto out = input;
    for (int start = 0; start < 2560; start += 256)
    {
        if (start == 0)
            rig.setChoice (Processor::overdriveTypeIndex, Processor::ocdIndex);
        if (start == 1024)
            rig.setChoice (Processor::overdriveTypeIndex, Processor::bluesBreakerIndex);
        juce::AudioBuffer<float> view (out.getArrayOfWritePointers(), 2, start, 256);
        rig.run (view);
        if (start == 1024)
        {
            EXPECT_TRUE (rig->isModelSwitchPending());
            EXPECT_EQ (rig->getRequestedModelIndex(), Processor::bluesBreakerIndex);
        }
    }
    EXPECT_FALSE (rig->isModelSwitchPending());
    EXPECT_EQ (rig->getCurrentModelIndex(), Processor::bluesBreakerIndex);

    for (int k = 0; k < 2560; ++k)
    {
        const float w = k < 1024 ? 1.0f - (float) (k + 1) / 2048.0f
                                 : std::min (1.0f, 0.5f + (float) (k - 1023) / 2048.0f);
        const float expected = (1.0f - w) * ocdOut.getSample (0, k) + w * bluesOut.getSample (0, k);
        ASSERT_NEAR (out.getSample (0, k), expected, 1e-5f) << k;
    }
}

// Stereo to stereo and mono to mono only: mono into stereo is refused, since a
// host's own bypass of that layout would leave the right channel silent.
TEST (Processor, OffersStereoAndMonoLayoutsOnly)
{
    ProcessorRig rig;
    EXPECT_TRUE (rig->checkBusesLayoutSupported (ProcessorRig::layout (2, 2)));
    EXPECT_TRUE (rig->checkBusesLayoutSupported (ProcessorRig::layout (1, 1)));
    EXPECT_FALSE (rig->checkBusesLayoutSupported (ProcessorRig::layout (1, 2)));
    EXPECT_FALSE (rig->checkBusesLayoutSupported (ProcessorRig::layout (2, 1)));

    ProcessorRig monoRig;
    monoRig.prepare (44100.0, 256, 1, 1);
    juce::AudioBuffer<float> samples (1, 256);
    for (int i = 0; i < 256; ++i)
        samples.setSample (0, i, 0.5f * (float) std::sin (0.05 * i));
    monoRig.run (samples); // runs fine on channel 0 alone
    EXPECT_GT (samples.getMagnitude (0, 0, 256), 0.0f);
}

// A block longer than prepared is processed in pieces of the prepared size,
// with the same output as those pieces sent one by one.
TEST (Processor, BlocksLargerThanPreparedAreProcessedInPieces)
{
    ProcessorRig whole, pieces;
    whole.prepare (44100.0, 256);
    pieces.prepare (44100.0, 256);
    auto input = sineBuffer (2, 1000, 44100.0, 110.0, 0.7f);
    auto a = whole.runInBlocks (input, 1000);
    auto b = pieces.runInBlocks (input, 256);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << i;
}

// In an offline render the models' timers run on the audio clock and the
// audio thread delivers their ticks: an oversampling change costs the same
// stretch of audio however fast the host renders, with no message loop.
TEST (Processor, OfflineRenderAppliesOversamplingChangesOnTheAudioClock)
{
    ProcessorRig rig;
    rig->setNonRealtime (true);
    rig.prepare (48000.0, 480); // 10 ms blocks
    auto& blues = dynamic_cast<BluesBreakerOverdrive2&> (rig->getModel (Processor::bluesBreakerIndex));
    auto input = sineBuffer (2, 480, 48000.0);
    auto heard = input;
    rig.run (heard);

    rig.setChoice (Processor::oversamplingIndex, 2);
    int silentBlocks = 0, blocks = 0;
    for (; blocks < 100; ++blocks)
    {
        auto buffer = input;
        rig.run (buffer);
        if (blues.getFadeState() == BluesBreakerOverdrive2::silent)
            ++silentBlocks;
        if (blocks > 30 && blues.getFadeState() == BluesBreakerOverdrive2::active)
            break;
    }
    EXPECT_EQ (blues.getChain().diodeStage.getActiveExponent(), 2);
    EXPECT_LE (silentBlocks, 6) << "silent until the first tick after the fade-out, at most about 50 ms";
    EXPECT_LE (blocks, 60) << "0.25 s out, the tick, 0.25 s back in";
}

// While the pedal is fully off no model runs, yet the input meter and the clip
// light never show a stale reading: they go on measuring the input. A
// full-scale note lights the clip light; with the pedal off, silence brings
// both to rest and a new note shows on the meter.
TEST (Processor, MeterAndClipLightFollowTheInputWhileThePedalIsOff)
{
    ProcessorRig rig;
    rig.prepare (48000.0, 512);
    auto play = [&rig] (float amplitude, int blocks)
    {
        for (int b = 0; b < blocks; ++b)
        {
            auto buffer = sineBuffer (2, 512, 48000.0, 220.0, amplitude);
            rig.run (buffer);
        }
    };

    play (1.0f, 50);
    EXPECT_GT (rig->getMeterLevel(), 0.9f);
    EXPECT_EQ (rig->getClipLevel(), 1.0f);

    rig.set (Processor::onBypassIndex, 0.0f);
    play (1.0f, 10);
    ASSERT_EQ (rig->getBypassGain(), 0.0f);
    play (0.0f, 940);   // 10 s of silence
    EXPECT_EQ (rig->getMeterLevel(), 0.0f);
    EXPECT_EQ (rig->getClipLevel(), 0.0f);

    play (0.3f, 20);
    EXPECT_NEAR (rig->getMeterLevel(), 0.3f, 0.03f);
    EXPECT_EQ (rig->getClipLevel(), 0.0f);
}
