// The editor window: its 29 children (name, class, bounds, visibility and
// z-order) against the layout table, the states it opens in, that opening and
// closing it changes nothing, the shared look-and-feel with two windows open,
// and review snapshots of the window and its panels in <build>/snapshots/.

#include "EditorTestSupport.h"
#include "LookAndFeel_VantikJ5.h"
#include "VantikAlertComponent.h"
#include "VantikButtons.h"
#include "VantikImage.h"
#include "VantikKnob.h"
#include "VantikOverwriteComponent.h"
#include "VantikPresetBrowser.h"
#include "VantikPresetMenu.h"
#include "VantikSplashScreen.h"

#include <BinaryData.h>

namespace
{
    using namespace uitest;

    // Returns true when the child's dynamic type is T or derives from T; a null pointer gives
    // false, since dynamic_cast of null yields null.
    template <typename T>
    bool isA (juce::Component* c) { return dynamic_cast<T*> (c) != nullptr; }

    // Kick buttons and toggle buttons are told apart by their class; the
    // footswitch is a four-state button.
    bool isKick (juce::Component* c) { return isA<Vantik2StateKickButton> (c); }
    // The table's hasClass column takes these predicates or an isA instance, so each row names its
    // expected class as a plain function pointer.
    bool isToggle (juce::Component* c) { return isA<Vantik2StateButton> (c); }

    // One expected child of the window; row i is checked against getChildren()[i], so the table's
    // order is the z-order, back to front.
    struct ChildRow
    {
        const char* name;
        // A non-capturing predicate, so the table stays a constant array of plain rows.
        bool (*hasClass) (juce::Component*);
        // Bounds relative to the window, expected at the 325x500 size and again after a resize.
        juce::Rectangle<int> bounds;
        // Only the four full-window overlays at the end of the table start hidden.
        bool visible;
    };

    // The window's children bottom to top, as the artwork and the overlays
    // need them: the alert is drawn over every other panel.
    const ChildRow childTable[] = {
        { "fileButton_",               isKick,                            { 6, 3, 58, 26 },      true },
        { "presetDecButton_",          isKick,                            { 263, 3, 29, 26 },    true },
        { "presetIncButton_",          isKick,                            { 292, 3, 29, 26 },    true },
        { "presetMenu_",               isA<VantikPresetMenu>,             { 67, 3, 192, 26 },    true },
        { "inputMeter_",               isA<VantikImage>,                  { 5, 36, 77, 16 },     true },
        { "inputPeak_",                isA<VantikImage>,                  { 75, 36, 7, 16 },     true },
        { "abButton_",                 isToggle,                          { 92, 35, 62, 23 },    true },
        { "abCopyButton_",             isKick,                            { 163, 30, 75, 25 },   true },
        { "bypassButton_",             isA<Vantik4StateButton3PDT>,       { 222, 400, 90, 99 },  true },
        { "inputVolKnob_",             isA<VantikKnob>,                   { 22, 66, 41, 42 },    true },
        { "overdriveKnob_",            isA<VantikKnob>,                   { 17, 176, 96, 95 },   true },
        { "toneKnob_",                 isA<VantikKnob>,                   { 113, 176, 96, 95 },  true },
        { "levelKnob_",                isA<VantikKnob>,                   { 209, 176, 96, 95 },  true },
        { "dryWetKnob_",               isA<VantikKnob>,                   { 263, 66, 41, 42 },   true },
        { "overdriveTypeKnob_",        isA<VantikKnob>,                   { 12, 301, 113, 125 }, true },
        { "type1ShortcutButton_",      isKick,                            { 130, 288, 54, 11 },  true },
        { "type2ShortcutButton_",      isKick,                            { 130, 305, 43, 11 },  true },
        { "type3ShortcutButton_",      isKick,                            { 130, 323, 31, 11 },  true },
        { "type4ShortcutButton_",      isKick,                            { 130, 340, 40, 11 },  true },
        { "type5ShortcutButton_",      isKick,                            { 130, 358, 26, 11 },  true },
        { "oversampling1xButton_",     isToggle,                          { 100, 107, 21, 14 },  true },
        { "oversampling2xButton_",     isToggle,                          { 135, 107, 21, 14 },  true },
        { "oversampling4xButton_",     isToggle,                          { 170, 107, 21, 14 },  true },
        { "oversampling8xButton_",     isToggle,                          { 205, 107, 21, 14 },  true },
        { "aboutShowButton_",          isKick,                            { 15, 425, 109, 58 },  true },
        { "aboutContainer_",           isA<VantikSplashScreen>,           { 0, 0, 325, 500 },    false },
        { "savePresetBrowser_",        isA<VantikPresetBrowser>,          { 0, 0, 325, 500 },    false },
        { "overwritePresetComponent_", isA<VantikOverwriteComponent>,     { 0, 0, 325, 500 },    false },
        { "alert_",                    isA<VantikAlertComponent>,         { 0, 0, 325, 500 },    false },
    };

    // True only while the desktop's default look-and-feel is a LookAndFeel_VantikJ5 or derives
    // from it; the look-and-feel tests use it to see whether the editors' shared look is
    // installed.
    bool hasVantikDefaultLook()
    {
        return dynamic_cast<LookAndFeel_VantikJ5*> (&juce::Desktop::getInstance().getDefaultLookAndFeel()) != nullptr;
    }
}

using EditorWindow = EditorFixture;

// Opens the editor and compares every child, in order, with its table row.
TEST_F (EditorWindow, HasEveryChildOfTheTableInOrderWithItsClassBoundsAndVisibility)
{
    const auto editor = openEditor();
    // The window's size matches the bounds of the full-window overlays.
    ASSERT_EQ (editor->getWidth(), 325);
    ASSERT_EQ (editor->getHeight(), 500);

    const auto& children = editor->getChildren();
    // ASSERT rather than EXPECT: the loop below indexes childTable with the children's index, so a
    // count mismatch must stop here.
    ASSERT_EQ (children.size(), (int) std::size (childTable));

    for (int i = 0; i < children.size(); ++i)
    {
        const auto& row = childTable[i];
        auto* c = children[i];
        // Labels any failure in this iteration with the row's name.
        SCOPED_TRACE (row.name);
        EXPECT_EQ (c->getName(), row.name);
        EXPECT_TRUE (row.hasClass (c));
        EXPECT_EQ (c->getBounds(), row.bounds);
        EXPECT_EQ (c->isVisible(), row.visible);
        // Compared by address, so a copy of the same look-and-feel would fail.
        EXPECT_EQ (&c->getLookAndFeel(), &juce::Desktop::getInstance().getDefaultLookAndFeel())
            << "every child draws through the shared default look-and-feel";
    }

    // The bounds are the table's whatever the window's size.
    editor->setSize (600, 700);
    // After growing the window to 600x700, each child keeps the table's bounds, so nothing is laid
    // out relative to the window's size.
    for (int i = 0; i < children.size(); ++i)
        EXPECT_EQ (children[i]->getBounds(), childTable[i].bounds) << childTable[i].name;
}

// State is set before the editor exists, so every check shows what the editor reads when it is
// built.
TEST_F (EditorWindow, OpensShowingChannelBTheChosenTypeAndOversampling)
{
    // The current program's slot; an activeChannel of 1 is channel B.
    auto& program = processor().getProgramSlot (processor().getCurrentProgram());
    program.activeChannel = 1;
    // Choice 3 should show on the type knob as 0.75 with frame 3: an interval of 0.25 gives five
    // positions, 0 to 1, and 3 × 0.25 = 0.75.
    setChoice (Processor::overdriveTypeIndex, 3);
    // Choice 2 is the third of 1x, 2x, 4x, 8x, so only the 4x button should be on.
    setChoice (Processor::oversamplingIndex, 2);
    setValue (Processor::toneIndex, 0.125f);
    // Bypass parameter off, which the footswitch should show as its toggle off.
    setValue (Processor::onBypassIndex, 0.0f);

    const auto editor = openEditor();

    EXPECT_TRUE (child<juce::Button> (*editor, "abButton_")->getToggleState());
    auto* copy = child<juce::Button> (*editor, "abCopyButton_");
    // On channel B the copy button shows its B-to-A face, compared pixel by pixel with the
    // embedded artwork.
    EXPECT_TRUE (sameImage (snapshot (*copy),
                            stripFrame (BinaryData::abCopyBtoAPng, BinaryData::abCopyBtoAPngSize, 2, 0)));

    auto* type = child<VantikKnob> (*editor, "overdriveTypeKnob_");
    EXPECT_DOUBLE_EQ (type->getValue(), 0.75);
    EXPECT_EQ (type->getCurrentFrame(), 3);
    EXPECT_DOUBLE_EQ (type->getInterval(), 0.25);

    const char* factors[] = { "1x", "2x", "4x", "8x" };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (child<juce::Button> (*editor, juce::String ("oversampling") + factors[i] + "Button_")->getToggleState(),
                   i == 2)
            << factors[i];

    // A tone of 0.125 should land on frame 12 of the knob's strip.
    EXPECT_NEAR (child<VantikKnob> (*editor, "toneKnob_")->getValue(), 0.125, 1e-6);
    EXPECT_EQ (child<VantikKnob> (*editor, "toneKnob_")->getCurrentFrame(), 12);
    EXPECT_FALSE (child<juce::Button> (*editor, "bypassButton_")->getToggleState());
}

// With nothing set, the editor opens on channel A with the processor's defaults.
TEST_F (EditorWindow, OpensOnChannelAWithTheAToBCopyFaceAndTheDefaults)
{
    const auto editor = openEditor();

    EXPECT_FALSE (child<juce::Button> (*editor, "abButton_")->getToggleState());
    EXPECT_TRUE (sameImage (snapshot (*child<juce::Button> (*editor, "abCopyButton_")),
                            stripFrame (BinaryData::abCopyAtoBPng, BinaryData::abCopyAtoBPngSize, 2, 0)));
    // The bypass footswitch's toggle is on at the default.
    EXPECT_TRUE (child<juce::Button> (*editor, "bypassButton_")->getToggleState());
    EXPECT_TRUE (child<juce::Button> (*editor, "oversampling1xButton_")->getToggleState());
    // Dry/wet opens fully wet.
    EXPECT_DOUBLE_EQ (child<VantikKnob> (*editor, "dryWetKnob_")->getValue(), 1.0);

    // Double-click values: 0.5 on four knobs, 1.0 on dry/wet, none on the
    // type selector.
    for (const char* name : { "inputVolKnob_", "overdriveKnob_", "toneKnob_", "levelKnob_" })
        EXPECT_DOUBLE_EQ (child<VantikKnob> (*editor, name)->getDoubleClickReturnValue(), 0.5) << name;
    // Dry/wet returns to fully wet on double-click, not to the middle.
    EXPECT_DOUBLE_EQ (child<VantikKnob> (*editor, "dryWetKnob_")->getDoubleClickReturnValue(), 1.0);
    // The type selector has no double-click return at all.
    EXPECT_FALSE (child<VantikKnob> (*editor, "overdriveTypeKnob_")->isDoubleClickReturnEnabled());

    // The preset menu over the presets folder, naming the program's preset
    // (never saved, so marked).
    auto* menu = child<VantikPresetMenu> (*editor, "presetMenu_");
    // The default program has never been saved, so its name carries the asterisk.
    EXPECT_EQ (menu->getText(), "Init*");
    // Fully opaque black text.
    EXPECT_EQ (menu->findColour (juce::Label::textColourId), juce::Colour (0xff000000));
}

// The editor must only read the processor: no parameter moves and the host hears no change while
// it opens, ticks or closes.
TEST_F (EditorWindow, OpeningTickingAndClosingChangeNoParameterAndTellTheHostNothing)
{
    setValue (Processor::levelIndex, 0.3f);
    setChoice (Processor::overdriveTypeIndex, 4);
    processor().getProgramSlot (0).activeChannel = 1;
    // Counts are cleared after the setup so that only changes made by the editor are counted.
    host.reset();

    // Every host parameter's normalised value before the editor exists.
    std::array<float, Processor::numHostParameters> before {};
    for (int i = 0; i < Processor::numHostParameters; ++i)
        before[(size_t) i] = value (i);

    {
        // Held in an inner scope so the editor is destroyed before the comparison, covering its
        // destructor too.
        const auto editor = openEditor();
        // Five timer ticks as the message thread would run them.
        for (int tick = 0; tick < 5; ++tick)
            editor->timerCallback();
    }

    // Exact float comparison: any write back of a value, even a rounded one, fails.
    for (int i = 0; i < Processor::numHostParameters; ++i)
        EXPECT_EQ (value (i), before[(size_t) i]) << i;
    // Not a single notification reached the listener.
    EXPECT_EQ (host.total(), 0);
}

// Where only invisible click areas or no child lie, the window's pixels must equal the background
// artwork's.
TEST_F (EditorWindow, PaintsTheBackgroundWhereNoChildDraws)
{
    const auto editor = openEditor();
    const auto window = snapshot (*editor);
    // The background PNG decoded from the embedded data, for pixel comparison at the same
    // coordinates.
    const auto background = juce::ImageFileFormat::loadFrom (BinaryData::backgroundPng, BinaryData::backgroundPngSize);

    // Between the knobs and inside the invisible click areas (logo, type
    // names) only the background shows.
    for (auto p : { juce::Point<int> (160, 150), juce::Point<int> (40, 450), juce::Point<int> (140, 293),
                    juce::Point<int> (160, 380) })
        EXPECT_EQ (window.getPixelAt (p.x, p.y).getARGB(), background.getPixelAt (p.x, p.y).getARGB()) << p.toString();
}

// Two plug-in windows in one process share one look-and-feel: the default
// while either is open, so the one that stays open keeps its look when the
// other closes; cleared with the last.
TEST_F (EditorWindow, TwoWindowsShareTheLookAndFeelUntilTheLastCloses)
{
    // A second, independent processor, as a host with two instances would have.
    ProcessorRig second;
    second.prepare (48000.0, 512);

    auto first = openEditor();
    std::unique_ptr<Editor> other (dynamic_cast<Editor*> (second->createEditor()));
    ASSERT_NE (other, nullptr);
    // With both windows open the desktop default is the shared look-and-feel.
    ASSERT_TRUE (hasVantikDefaultLook());
    // Recorded to check that the surviving window keeps this same object.
    auto* shared = &juce::Desktop::getInstance().getDefaultLookAndFeel();

    // Closing the first window leaves the other's look unchanged, down to its preset menu.
    first.reset();
    EXPECT_TRUE (hasVantikDefaultLook());
    EXPECT_EQ (&other->getLookAndFeel(), shared);
    EXPECT_EQ (&child<VantikPresetMenu> (*other, "presetMenu_")->getLookAndFeel(), shared);

    // Closed in the other order as well.
    first = openEditor();
    other.reset();
    EXPECT_TRUE (hasVantikDefaultLook());
    EXPECT_EQ (&first->getLookAndFeel(), &juce::Desktop::getInstance().getDefaultLookAndFeel());

    first.reset();
    // Once the last window has closed, the default is no longer the shared look-and-feel.
    EXPECT_FALSE (hasVantikDefaultLook());
}

// A default that another part of the process sets while the editor is open must survive the
// editor's closing.
TEST_F (EditorWindow, LeavesADefaultSetByAnotherPartOfTheProcessAlone)
{
    auto editor = openEditor();
    // Stands for a look-and-feel set by the host.
    juce::LookAndFeel_V2 hosts;
    juce::Desktop::getInstance().setDefaultLookAndFeel (&hosts);
    editor.reset();
    EXPECT_EQ (&juce::Desktop::getInstance().getDefaultLookAndFeel(), &hosts);
    // Reset to JUCE's own default before the local look-and-feel goes out of scope, so later tests
    // start clean.
    juce::Desktop::getInstance().setDefaultLookAndFeel (nullptr);
}
