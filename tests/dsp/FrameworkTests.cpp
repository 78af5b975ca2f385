/*
 * Tests the ModuleModel base through a small subclass that stubs every abstract hook, logs reset
 * and init calls, and marks each processing path by a distinct offset. The tests cover default
 * values and the fallback when the name is null, that restart runs reset then init while clear
 * runs reset only, how process routes by input channel count, and the fade length chosen for each
 * sample rate.
 */
#include "DspBase.h"
#include "FadeLength.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
    // A model that records which processing path ran: the mono path adds 1,
    // the stereo path adds 10 to the left and 20 to the right channel.
    class RecordingModel : public ModuleModel
    {
    public:
        void processStereo (float* l, float* r, int n) override
        {
            for (int i = 0; i < n; ++i) { l[i] += 10.0f; r[i] += 20.0f; }
        }
        void processMono (float* s, int n) override
        {
            for (int i = 0; i < n; ++i) s[i] += 1.0f;
        }
        void reset() override { log += "reset;"; }
        void init() override { log += "init;"; }

        void setParameter (int, float) override {}
        void parameterChanged (int) override {}
        float getParameterDefault (int) override { return 0.0f; }
        const char* getParameterName (int) override { return ""; }
        void setBlockSize (int, bool) override {}
        void allocateBuffers (int, bool) override {}
        void prepareToProcess() override {}

        // Sets the inherited name to null so the test can see getName fall back to an empty
        // string.
        void setNullName() { name = nullptr; }
        std::string log;
    };
}

TEST (Framework, NamesAndDefaults)
{
    RecordingModel model;
    EXPECT_STREQ (model.getName(), "ModuleModel");
    EXPECT_EQ (model.getSampleRate(), 44100.0f);
    EXPECT_EQ (model.getParameter (0), 0.0f) << "no parameter array yet";
    EXPECT_EQ (model.getNumParameters(), 0);
    EXPECT_EQ (model.getTempo(), 120.0f);
    EXPECT_EQ (model.getNumInputChannels(), 1);

    model.setNullName();
    ASSERT_NE (model.getName(), nullptr);
    EXPECT_STREQ (model.getName(), "");
}

TEST (Framework, RestartIsResetThenInitAndClearIsReset)
{
    RecordingModel model;
    model.restart();
    EXPECT_EQ (model.log, "reset;init;");
    model.log.clear();
    model.clear();
    EXPECT_EQ (model.log, "reset;");
}

TEST (Framework, ProcessRoutesByInputChannelCount)
{
    struct Case { int channels; float left, right; };
    // With one channel both buffers end at 1, with two they carry the stereo offsets, and with 0
    // or 3 channels neither path runs and the buffers stay zero.
    const Case cases[] = { { 1, 1.0f, 1.0f }, { 2, 10.0f, 20.0f }, { 0, 0.0f, 0.0f }, { 3, 0.0f, 0.0f } };

    for (const auto& c : cases)
    {
        RecordingModel model;
        model.setNumInputChannels (c.channels);
        std::vector<float> l (4, 0.0f), r (4, 0.0f);
        model.process (l.data(), r.data(), 4);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ (l[i], c.left) << "channels " << c.channels;
            EXPECT_EQ (r[i], c.right) << "channels " << c.channels;
        }
    }
}

TEST (Framework, FadeLengthForSampleRate)
{
    struct Case { double rate; int length; };
    // Thresholds: below 34050 Hz gives 1024, from 34050 gives 2048, from 68000 gives 4096, and
    // from 136000 gives 8192; NaN gets the largest length.
    const Case cases[] = {
        { 22050.0, 1024 }, { 32000.0, 1024 }, { 34049.99, 1024 }, { 34050.0, 2048 }, { 44100.0, 2048 },
        { 48000.0, 2048 }, { 67999.0, 2048 }, { 68000.0, 4096 }, { 88200.0, 4096 }, { 96000.0, 4096 },
        { 135999.0, 4096 }, { 136000.0, 8192 }, { 192000.0, 8192 }, { 384000.0, 8192 }, { std::nan (""), 8192 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (fadeLengthForSampleRate (c.rate), c.length) << c.rate;
}
