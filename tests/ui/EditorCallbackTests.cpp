// The editor's callbacks through its real controls, and its timer: each
// control writes exactly its own parameter once and nothing when the value is
// already the current one; presets step, load and warn about newer versions;
// A/B switches and copies; the timer follows automation, re-pushes the
// preset name and drives the meters.

#include "EditorTestSupport.h"
#include "MenuTestSupport.h"
#include "VantikAlertComponent.h"
#include "VantikImage.h"
#include "VantikKnob.h"
#include "VantikPresetMenu.h"
#include "VantikSplashScreen.h"

#include <BinaryData.h>

#include <thread>

namespace
{
    using namespace uitest;

    struct KnobCase
    {
        const char* knob;
        int parameter;
    };

    const KnobCase knobCases[] = {
        { "inputVolKnob_", Processor::inputVolIndex },
        { "overdriveKnob_", Processor::overdriveIndex },
        { "toneKnob_", Processor::toneIndex },
        { "levelKnob_", Processor::levelIndex },
        { "dryWetKnob_", Processor::dryWetIndex },
    };

    // Changes heard by the host: parameter index -> count, all others zero.
    void expectOnlyChange (const HostListener& host, int index, int count = 1)
    {
        for (int i = 0; i < Processor::numHostParameters; ++i)
            EXPECT_EQ (host.changes[(size_t) i].load(), i == index ? count : 0) << "parameter " << i;
    }
}

struct EditorCallbacks : EditorFixture
{
    std::unique_ptr<Editor> editor;

    void SetUp() override
    {
        EditorFixture::SetUp();
        editor = openEditor();
        // The tests tick the timer themselves, so that a tick never comes in
        // while a click is being handled.
        editor->stopTimer();
        editor->timerCallback();
        host.reset();
    }

    void TearDown() override
    {
        editor.reset();
        EditorFixture::TearDown();
    }

    template <typename Child = juce::Component>
    Child* get (const juce::String& name) { return child<Child> (*editor, name); }

    Processor::ProgramSlot& program() { return processor().getProgramSlot (processor().getCurrentProgram()); }
};

TEST_F (EditorCallbacks, EachKnobWritesItsParameterOnceAndTheCurrentValueNotAtAll)
{
    for (const auto& c : knobCases)
    {
        SCOPED_TRACE (c.knob);
        auto* knob = get<VantikKnob> (c.knob);
        host.reset();

        knob->setValue (0.25, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (value (c.parameter), 0.25f);
        EXPECT_FLOAT_EQ (program().value[0][c.parameter], 0.25f);
        expectOnlyChange (host, c.parameter);

        // The timer's refresh sets the knob to the same value without a callback;
        // setting it again with notification sends nothing either.
        editor->timerCallback();
        host.reset();
        knob->setValue (0.5, juce::sendNotificationSync);
        knob->setValue (0.5, juce::sendNotificationSync);
        expectOnlyChange (host, c.parameter);
    }
}

TEST_F (EditorCallbacks, TheTypeSelectorAndTheTypeNamesChooseThePedal)
{
    auto* selector = get<VantikKnob> ("overdriveTypeKnob_");
    selector->setValue (0.75, juce::sendNotificationSync);
    EXPECT_EQ (choice (Processor::overdriveTypeIndex), 3);
    expectOnlyChange (host, Processor::overdriveTypeIndex);

    // The name of the chosen type writes nothing; another writes its index.
    host.reset();
    click (*get<juce::Button> ("type4ShortcutButton_"));
    expectOnlyChange (host, Processor::overdriveTypeIndex, 0);

    for (int i = 0; i < 5; ++i)
    {
        host.reset();
        click (*get<juce::Button> ("type" + juce::String (i + 1) + "ShortcutButton_"));
        EXPECT_EQ (choice (Processor::overdriveTypeIndex), i);
        expectOnlyChange (host, Processor::overdriveTypeIndex);
    }

    // The next tick turns the selector to the type chosen by name.
    editor->timerCallback();
    EXPECT_DOUBLE_EQ (selector->getValue(), 1.0);
}

TEST_F (EditorCallbacks, AnOversamplingButtonWritesOnlyItsOwnIndex)
{
    click (*get<juce::Button> ("oversampling4xButton_"));
    EXPECT_EQ (choice (Processor::oversamplingIndex), 2);
    expectOnlyChange (host, Processor::oversamplingIndex);

    // The host moved to 8x and no tick has shown it yet: clicking 2x turns
    // the shown 4x off, and only 2x reaches the host.
    setChoice (Processor::oversamplingIndex, 3);
    host.reset();
    click (*get<juce::Button> ("oversampling2xButton_"));
    EXPECT_EQ (choice (Processor::oversamplingIndex), 1);
    expectOnlyChange (host, Processor::oversamplingIndex);

    host.reset();
    click (*get<juce::Button> ("oversampling2xButton_"));
    expectOnlyChange (host, Processor::oversamplingIndex, 0);
}

TEST_F (EditorCallbacks, TheFootswitchWritesOnlyWhenItDiffersFromTheParameter)
{
    auto* footswitch = get<juce::Button> ("bypassButton_");
    click (*footswitch);
    EXPECT_FALSE (footswitch->getToggleState());
    EXPECT_EQ (value (Processor::onBypassIndex), 0.0f);
    expectOnlyChange (host, Processor::onBypassIndex);

    // Automation switched it on again; the click brings the shown state to
    // "on" as well, which writes nothing; the tick then shows the parameter.
    setValue (Processor::onBypassIndex, 1.0f);
    host.reset();
    click (*footswitch);
    EXPECT_TRUE (footswitch->getToggleState());
    expectOnlyChange (host, Processor::onBypassIndex, 0);
    editor->timerCallback();
    EXPECT_TRUE (footswitch->getToggleState());
}

TEST_F (EditorCallbacks, NextAndPreviousLoadThePresetsInMenuOrder)
{
    setValue (Processor::toneIndex, 0.2f);
    writePreset ("A.txrp");
    setValue (Processor::toneIndex, 0.4f);
    writePreset ("B.txrp");
    setValue (Processor::toneIndex, 0.9f);
    processor().setCurrentPresetPath ("A.txrp");
    auto* menu = get<VantikPresetMenu> ("presetMenu_");
    menu->setCurrentItemPath ("A.txrp");
    host.reset();

    click (*get<juce::Button> ("presetIncButton_"));
    EXPECT_EQ (processor().getCurrentPresetPath(), "B.txrp");
    EXPECT_NEAR (value (Processor::toneIndex), 0.4f, 1e-5f);
    EXPECT_EQ (host.changes[(size_t) Processor::toneIndex].load(), 1);
    EXPECT_TRUE (processor().presetChanged.load());
    EXPECT_TRUE (processor().parametersChanged.load());

    editor->timerCallback();
    EXPECT_EQ (menu->getText(), "B");

    // Wraps around at both ends.
    click (*get<juce::Button> ("presetIncButton_"));
    EXPECT_EQ (processor().getCurrentPresetPath(), "A.txrp");
    click (*get<juce::Button> ("presetDecButton_"));
    EXPECT_EQ (processor().getCurrentPresetPath(), "B.txrp");
    click (*get<juce::Button> ("presetDecButton_"));
    EXPECT_EQ (processor().getCurrentPresetPath(), "A.txrp");
    EXPECT_NEAR (value (Processor::toneIndex), 0.2f, 1e-5f);
    EXPECT_FALSE (get<VantikAlertComponent> ("alert_")->isVisible());
}

TEST_F (EditorCallbacks, APresetFromANewerVersionLoadsAndSaysSoWithItsRelativePath)
{
    setValue (Processor::levelIndex, 0.7f);
    const auto file = writePreset ("Leads" + juce::File::getSeparatorString() + "Solo.txrp", "1.1");
    setValue (Processor::levelIndex, 0.2f);

    get<VantikPresetMenu> ("presetMenu_")->setCurrentItemPath (file.getFullPathName());
    click (*get<juce::Button> ("presetIncButton_"));   // the only preset: steps onto itself

    const auto relative = "Leads" + juce::File::getSeparatorString() + "Solo.txrp";
    EXPECT_EQ (processor().getCurrentPresetPath(), relative);
    EXPECT_NEAR (value (Processor::levelIndex), 0.7f, 1e-5f);

    auto* alert = get<VantikAlertComponent> ("alert_");
    EXPECT_TRUE (alert->isVisible());
    EXPECT_EQ (alert->getMessage(),
               "\"" + relative + "\"\nwas made using a newer version of Torvane XR7114.\n"
               + "To use this preset correctly, please install the newest version from: "
               + torvane::downloadPage);
}

// The menu loads every choice that is not the processor's current preset:
// with Lead.txrp and Sub/Lead.txrp, root Lead chosen, previous steps onto
// Sub/Lead (the label still reads Lead), and root Lead chosen again loads it.
// The current preset, shown plainly, loads nothing, however its stored path
// is spelled.
TEST_F (EditorCallbacks, AMenuChoiceLoadsWheneverItIsNotTheCurrentPreset)
{
    if (! hasDisplay())
        GTEST_SKIP() << "placing a popup menu needs a display";

    menutest::MenuHost menuHost;
    const auto sep = juce::File::getSeparatorString();
    setValue (Processor::toneIndex, 0.2f);
    const auto lead = writePreset ("Lead.txrp");
    setValue (Processor::toneIndex, 0.6f);
    writePreset ("Sub" + sep + "Lead.txrp");
    setValue (Processor::toneIndex, 0.9f);
    auto* menu = get<VantikPresetMenu> ("presetMenu_");
    constexpr int rootLead = 2;   // the root menu: Sub[Lead.txrp], Lead.txrp

    ASSERT_TRUE (menutest::choose (*menu, rootLead));
    EXPECT_EQ (processor().getCurrentPresetPath(), "Lead.txrp");
    EXPECT_NEAR (value (Processor::toneIndex), 0.2f, 1e-5f);

    click (*get<juce::Button> ("presetDecButton_"));
    editor->timerCallback();
    EXPECT_EQ (processor().getCurrentPresetPath(), "Sub" + sep + "Lead.txrp");
    EXPECT_NEAR (value (Processor::toneIndex), 0.6f, 1e-5f);
    EXPECT_EQ (menu->getText(), "Lead");

    ASSERT_TRUE (menutest::choose (*menu, rootLead));
    EXPECT_EQ (processor().getCurrentPresetPath(), "Lead.txrp");
    EXPECT_NEAR (value (Processor::toneIndex), 0.2f, 1e-5f);
    editor->timerCallback();
    EXPECT_EQ (menu->getText(), "Lead");

    for (const auto& spelling : { juce::String ("Lead.txrp"), "." + sep + "Lead.txrp", lead.getFullPathName() })
    {
        processor().setCurrentPresetPath (spelling);
        editor->timerCallback();
        ASSERT_EQ (menu->getText(), "Lead") << spelling;
        host.reset();
        ASSERT_TRUE (menutest::choose (*menu, rootLead)) << spelling;
        EXPECT_EQ (host.total(), 0) << spelling;
        EXPECT_EQ (processor().getCurrentPresetPath(), spelling);
    }
}

// Stepping onto a file that does not load (not XML, another root, no
// properties, another product's preset even with the very values playing, a
// preset none of whose values reads)
// leaves the sound as it was and never shows the name clean: not at once, not
// after the timer's pushes. Stepping back loads the good preset, shown clean.
TEST_F (EditorCallbacks, APresetThatDidNotLoadShowsTheMarker)
{
    setValue (Processor::toneIndex, 0.2f);
    writePreset ("A.txrp");
    const auto good = processor().createStateXml (true)->toString();
    auto otherProduct = processor().createStateXml (true);
    otherProduct->getChildByName ("Properties")->setAttribute ("deviceProductID", "com.other.product");

    // A hand edit that put each value's property second: no value reads.
    auto swapped = processor().createStateXml (true);
    for (auto* element : swapped->getChildByName ("Properties")->getChildIterator())
    {
        const auto property = element->getStringAttribute ("property");
        element->removeAttribute ("property");
        element->setAttribute ("property", property);
    }

    const juce::String texts[] = {
        "not a preset",
        good.replace ("vantikPatch", "otherPatch"),
        "<vantikPatch version=\"1.0\"><DeviceName>Torvane XR7114</DeviceName></vantikPatch>",
        otherProduct->toString(),
        swapped->toString(),
    };

    auto* menu = get<VantikPresetMenu> ("presetMenu_");
    for (const auto& text : texts)
    {
        SCOPED_TRACE (text.substring (0, 120));
        ASSERT_TRUE (presets().getChildFile ("B.txrp").replaceWithText (text));
        processor().setCurrentPresetPath ("A.txrp");
        menu->setCurrentItemPath ("A.txrp");
        host.reset();

        click (*get<juce::Button> ("presetIncButton_"));
        EXPECT_EQ (processor().getCurrentPresetPath(), "B.txrp");
        EXPECT_EQ (host.total(), 0) << "nothing applied";
        EXPECT_NEAR (value (Processor::toneIndex), 0.2f, 1e-5f);
        EXPECT_EQ (menu->getText(), "B*");
        for (int tick = 0; tick < 3; ++tick)
        {
            editor->timerCallback();
            EXPECT_EQ (menu->getText(), "B*") << "tick " << tick;
        }

        click (*get<juce::Button> ("presetDecButton_"));
        editor->timerCallback();
        EXPECT_EQ (menu->getText(), "A");
    }
}

TEST_F (EditorCallbacks, TheABSwitchAppliesTheOtherChannelAndShowsItsPreset)
{
    const float bValues[] = { 0.0f, 0.8f, 2.0f / 4.000001f, 0.1f, 0.2f, 0.3f, 0.6f, 1.0f / 3.000001f };
    for (int i = 0; i < Processor::numHostParameters; ++i)
        program().value[1][i] = bValues[i];
    writePreset ("Bee.txrp");   // the current (A) values
    program().setPresetPath (1, "Bee.txrp");

    auto* ab = get<juce::Button> ("abButton_");
    auto* copy = get<juce::Button> ("abCopyButton_");
    click (*ab);

    EXPECT_EQ (program().activeChannel.load(), 1);
    for (int i = 0; i < Processor::numHostParameters; ++i)
    {
        EXPECT_NEAR (value (i), processor().getHostParameter (i)->convertTo0to1 (
                                    processor().getHostParameter (i)->convertFrom0to1 (bValues[i])), 1e-6f) << i;
        EXPECT_EQ (host.changes[(size_t) i].load(), 1) << i;
    }
    EXPECT_EQ (choice (Processor::overdriveTypeIndex), 2);
    play();
    EXPECT_EQ (processor().getCurrentModelIndex(), 2);   // the models follow, with no crossfade
    EXPECT_FALSE (processor().isModelSwitchPending());
    EXPECT_TRUE (sameImage (snapshot (*copy), stripFrame (BinaryData::abCopyBtoAPng, BinaryData::abCopyBtoAPngSize, 2, 0)));

    editor->timerCallback();
    EXPECT_EQ (get<VantikPresetMenu> ("presetMenu_")->getText(), "Bee*");   // B's values differ from the file
    EXPECT_TRUE (ab->getToggleState());
    EXPECT_DOUBLE_EQ (get<VantikKnob> ("overdriveTypeKnob_")->getValue(), 0.5);

    // And back to A, whose values are those of the start.
    host.reset();
    click (*ab);
    EXPECT_EQ (program().activeChannel.load(), 0);
    EXPECT_FLOAT_EQ (value (Processor::toneIndex), 0.5f);
    EXPECT_EQ (host.total(), Processor::numHostParameters);
    EXPECT_TRUE (sameImage (snapshot (*copy), stripFrame (BinaryData::abCopyAtoBPng, BinaryData::abCopyAtoBPngSize, 2, 0)));
    editor->timerCallback();
    EXPECT_EQ (get<VantikPresetMenu> ("presetMenu_")->getText(), "Init*");
}

TEST_F (EditorCallbacks, ABCopyMakesTheOtherChannelEqualWithoutAnyAudibleChange)
{
    setValue (Processor::overdriveIndex, 0.9f);
    setChoice (Processor::overdriveTypeIndex, 4);
    program().setPresetPath (1, "Other.txrp");
    editor->timerCallback();
    host.reset();

    click (*get<juce::Button> ("abCopyButton_"));

    for (int i = 0; i < Processor::numHostParameters; ++i)
        EXPECT_EQ (program().value[1][i], program().value[0][i]) << i;
    EXPECT_EQ (host.total(), 0);
    EXPECT_FALSE (processor().parametersChanged.load());
    EXPECT_FALSE (processor().presetChanged.load());
    EXPECT_EQ (program().getPresetPath (1), "Other.txrp");
    EXPECT_EQ (program().activeChannel.load(), 0);

    std::array<float, Processor::numHostParameters> live {};
    for (int i = 0; i < Processor::numHostParameters; ++i)
        live[(size_t) i] = value (i);
    // Switching to B afterwards keeps every live value and the pedal type.
    click (*get<juce::Button> ("abButton_"));
    for (int i = 0; i < Processor::numHostParameters; ++i)
        EXPECT_FLOAT_EQ (value (i), live[(size_t) i]) << i;
    play();
    EXPECT_EQ (processor().getCurrentModelIndex(), 4);
}

TEST_F (EditorCallbacks, TheAboutClickAreaShowsTheVersion)
{
    click (*get<juce::Button> ("aboutShowButton_"));
    auto* about = get<VantikSplashScreen> ("aboutContainer_");
    ASSERT_NE (about, nullptr);
    EXPECT_TRUE (about->isVisible());
    EXPECT_EQ (about->getVersionLabel().getText(), "1.1.0 (64bit)");
}

//==============================================================================
// Timer

TEST_F (EditorCallbacks, AutomationFromAnotherThreadShowsAtTheNextTick)
{
    std::thread automation ([this]
    {
        setValue (Processor::levelIndex, 0.125f);
        setChoice (Processor::overdriveTypeIndex, 2);
        setChoice (Processor::oversamplingIndex, 3);
        setValue (Processor::onBypassIndex, 0.0f);
    });
    automation.join();

    auto* menu = get<VantikPresetMenu> ("presetMenu_");
    const auto nameBefore = menu->getText();
    editor->timerCallback();

    EXPECT_NEAR (get<VantikKnob> ("levelKnob_")->getValue(), 0.125, 1e-6);
    EXPECT_DOUBLE_EQ (get<VantikKnob> ("overdriveTypeKnob_")->getValue(), 0.5);
    EXPECT_TRUE (get<juce::Button> ("oversampling8xButton_")->getToggleState());
    EXPECT_FALSE (get<juce::Button> ("oversampling1xButton_")->getToggleState());
    EXPECT_FALSE (get<juce::Button> ("bypassButton_")->getToggleState());
    EXPECT_FALSE (processor().parametersChanged.load());
    EXPECT_EQ (host.total(), 4);   // the automation's own four, nothing from the refresh
    EXPECT_TRUE (menu->getText().endsWith ("*"));
    EXPECT_EQ (menu->getText().length(), nameBefore.trimCharactersAtEnd ("*").length() + 1);
}

TEST_F (EditorCallbacks, AProgramChangeShowsTheProgramsChannelAndPresetAtTheNextTick)
{
    auto& other = processor().getProgramSlot (5);
    other.activeChannel = 1;
    other.setPresetPath (1, "Five.txrp");
    setValue (Processor::toneIndex, 0.33f);
    writePreset ("Five.txrp");
    for (int i = 0; i < Processor::numHostParameters; ++i)
        other.value[1][i] = program().value[0][i];

    processor().setCurrentProgram (5);
    editor->timerCallback();

    EXPECT_TRUE (get<juce::Button> ("abButton_")->getToggleState());
    EXPECT_EQ (get<VantikPresetMenu> ("presetMenu_")->getText(), "Five");
    EXPECT_NEAR (get<VantikKnob> ("toneKnob_")->getValue(), 0.33, 1e-5);
    EXPECT_FALSE (processor().channelChanged.load());
    EXPECT_FALSE (processor().presetChanged.load());
}

// After a preset load the name is pushed four times within three ticks (the
// refresh and a re-push in the first, one re-push in each of the next two),
// then not until the next refresh. A preset file that goes away in between
// shows as a re-push: the name gets its marker.
TEST_F (EditorCallbacks, APresetLoadPushesTheNameFourTimesWithinThreeTicks)
{
    writePreset ("A.txrp");
    writePreset ("B.txrp");
    for (int tick = 0; tick < 3; ++tick)
        editor->timerCallback();   // the opening's pushes are over

    click (*get<juce::Button> ("presetIncButton_"));
    const int before = editor->getPresetNamePushCount();
    const auto loaded = processor().getCurrentPresetPath();
    const auto name = loaded.upToLastOccurrenceOf (".", false, false);
    auto* menu = get<VantikPresetMenu> ("presetMenu_");

    editor->timerCallback();
    EXPECT_EQ (editor->getPresetNamePushCount() - before, 2);
    EXPECT_EQ (menu->getText(), name);

    presets().getChildFile (loaded).deleteFile();
    editor->timerCallback();
    EXPECT_EQ (editor->getPresetNamePushCount() - before, 3);
    EXPECT_EQ (menu->getText(), name + "*");   // re-pushed: the file is gone

    editor->timerCallback();
    EXPECT_EQ (editor->getPresetNamePushCount() - before, 4);

    for (int tick = 0; tick < 3; ++tick)
        editor->timerCallback();
    EXPECT_EQ (editor->getPresetNamePushCount() - before, 4);
}

TEST_F (EditorCallbacks, TheMetersFollowTheRunningModelOnEveryTick)
{
    auto* meter = get<VantikImage> ("inputMeter_");
    auto* clip = get<VantikImage> ("inputPeak_");
    editor->timerCallback();
    EXPECT_EQ (meter->getCurrentFrame(), 0);
    EXPECT_EQ (clip->getCurrentFrame(), 0);

    auto loud = sineBuffer (2, 4800, 48000.0, 220.0, 1.0f);
    rig.runInBlocks (loud, 480);
    ASSERT_FALSE (processor().parametersChanged.load());
    editor->timerCallback();
    EXPECT_EQ (meter->getCurrentFrame(), juce::roundToInt (10.0f * processor().getMeterLevel()));
    EXPECT_GT (meter->getCurrentFrame(), 0) << processor().getMeterLevel();
    EXPECT_EQ (clip->getCurrentFrame(), juce::roundToInt (processor().getClipLevel()));
}
