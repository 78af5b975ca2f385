// The vantikPatch document: state chunks and preset files written and read
// back, the exact texts, the readers' positional rules and result codes, and
// what they do with hostile input.

#include "PatchTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <string>

using namespace patchtest;

namespace
{
    // The product identifier as a std::string, so that it joins the expected texts below with '+';
    // each document built here as the processor's own carries it as deviceProductID.
    const std::string id = torvane::productIdentifier;

    // Thousandths to a float through a double division, e.g. knob (499) is 0.499. With twelve
    // programs and two channels, fillPrograms' k runs 0..23, so every argument it passes stays in
    // 0..1000.
    float knob (int thousandths) { return (float) (thousandths / 1000.0); }

    // A plain choice index in its normalised form, as the parameter's own info converts it; the
    // reading cases below show overdriveType 3 as 0.75 and oversampling 2 as 2/3, so overdriveType
    // has choices 0..4 and oversampling 0..3.
    float normalisedChoice (const Processor& p, int index, int choice)
    {
        return p.getParameterInfo (index)->plainToNormalised ((float) choice);
    }

    // Different values, channels and paths in every program and channel,
    // each value one the processor stores; the paths hold characters that
    // must be escaped, a tab and non-ASCII text.
    void fillPrograms (Processor& p)
    {
        for (int i = 0; i < Processor::numPrograms; ++i)
        {
            auto& slot = p.getProgramSlot (i);
            // Odd programs get channel B. Tests below rely on this: program 7 and program 5
            // restore with channel 1 active, program 4 with channel 0.
            slot.activeChannel = i % 2;
            for (int c = 0; c < Processor::numChannels; ++c)
            {
                // For program 3, channel 1 this gives Bänk\Lead & "<3>"<tab>'1'.txrp: a backslash,
                // non-ASCII text, every character XML must escape in an attribute, and a tab, so
                // the writer's escaping is exercised in every slot.
                slot.setPresetPath (c, juce::String (juce::CharPointer_UTF8 ("B\xc3\xa4nk\\"))
                                     + "Lead & \"<" + juce::String (i) + ">\"\t'" + juce::String (c) + "'.txrp");
                // k differs for each program and channel pair (0..11 for channel A, 12..23 for
                // channel B), so a value read into the wrong slot shows in a snapshot comparison.
                const int k = 12 * c + i;
                // Each value passes through legal from the support header before it is stored.
                const auto set = [&] (int index, float v) { slot.value[c][index] = legal (p, index, v); };
                // The switch alternates with the parity of program plus channel, so both states
                // appear in both channels.
                set (Processor::onBypassIndex, (i + c) % 2 == 0 ? 1.0f : 0.0f);
                // Worked for k = 5: inputVol 0.195, overdriveType choice 0, overdrive 0.854, tone
                // 0.205, level 0.015, dryWet 0.995, oversampling choice 1.
                set (Processor::inputVolIndex, knob (10 + 37 * k));
                set (Processor::overdriveTypeIndex, normalisedChoice (p, Processor::overdriveTypeIndex, k % 5));
                set (Processor::overdriveIndex, knob (999 - 29 * k));
                set (Processor::toneIndex, knob (k * 41 % 1001));
                set (Processor::levelIndex, knob (3 * k));
                set (Processor::dryWetIndex, knob (1000 - k));
                set (Processor::oversamplingIndex, normalisedChoice (p, Processor::oversamplingIndex, k % 4));
            }
        }
    }

    // The value the readers write into and the comparison reads: the current program's active
    // channel.
    float stored (Processor& p, int index)
    {
        auto& slot = p.getProgramSlot (p.getCurrentProgram());
        return slot.value[slot.activeChannel.load()][index];
    }

    // The texts a fresh processor writes for its eight values in index order: the switch as true
    // or false, choices as whole numbers, other values with five decimals.
    const char* const defaultValueTexts[] = { "true", "0.50000", "0", "0.50000", "0.50000", "0.50000", "1.00000", "0" };

    // A preset document with the given root tag, Properties attributes and
    // content.
    std::string presetDocument (const std::string& properties, const std::string& content,
                                const std::string& root = "vantikPatch")
    {
        // The caller's properties must be an opening Properties tag; this function supplies the
        // matching closing tag. The root tag is a parameter so the root-matching cases can vary
        // it.
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <" + root + " version=\"1.0\"><DeviceName>Torvane XR7114</DeviceName>"
               + properties + content + "</Properties></" + root + ">";
    }

    std::string ownProperties (const std::string& presetVersion = "1.0")
    {
        // presetVersion is a parameter because the reader answers "1.1" with result 4 and "1.0" or
        // none with result 1.
        return "<Properties deviceProductID=\"" + id + "\" deviceVersion=\"1.1.0\" presetVersion=\"" + presetVersion + "\">";
    }

    std::string value (const std::string& name, const std::string& text, const std::string& type = "number")
    {
        // property comes first and type second: the reader looks for the property name in the
        // first attribute, so swapping them makes the value unread.
        return "<Value property=\"" + name + "\" type=\"" + type + "\">" + text + "</Value>";
    }
}

//==============================================================================
// Round trips and exact texts

TEST (PatchXml, FullStateRoundTripRestoresEveryProgramChannelAndPath)
{
    Processor source;
    fillPrograms (source);
    // Program 7 is odd, so fillPrograms left channel B active, which the check on activeChannel
    // below expects.
    source.setCurrentProgram (7);
    // setCurrentPresetPath writes into the active channel of the current program, here program 7,
    // channel B.
    source.setCurrentPresetPath ("Sub\\Current.txrp");

    juce::MemoryBlock chunk;
    source.getStateInformation (chunk);

    Processor restored;
    // The flags are cleared first so the check below proves setStateInformation raised all three.
    restored.presetChanged = restored.parametersChanged = restored.channelChanged = false;
    restored.setStateInformation (chunk.getData(), (int) chunk.getSize());

    EXPECT_TRUE (Snapshot (source) == Snapshot (restored));
    EXPECT_EQ (restored.getCurrentProgram(), 7);
    EXPECT_EQ (restored.getProgramSlot (7).activeChannel.load(), 1);
    EXPECT_EQ (restored.getCurrentPresetPath(), "Sub\\Current.txrp");
    EXPECT_TRUE (restored.presetChanged && restored.parametersChanged && restored.channelChanged);

    // The active channel of the current program reached the parameters.
    for (int k = 0; k < Processor::numHostParameters; ++k)
        EXPECT_NEAR (restored.getHostParameter (k)->getValue(), (float) restored.getProgramSlot (7).value[1][k], 1e-5f) << k;

    // The same state once more gives the same bytes.
    juce::MemoryBlock again;
    restored.getStateInformation (again);
    // Writing is deterministic: the restored state serialises to exactly the bytes it was read
    // from.
    EXPECT_TRUE (again == chunk);
}

TEST (PatchXml, CurrentProgramChunkRoundTrip)
{
    Processor source;
    fillPrograms (source);
    source.setCurrentProgram (4);   // channel A active
    // Channel B is made active after selecting the program; the chunk has to carry activeChannel 1
    // so program 9 of the receiver ends up on channel B.
    source.getProgramSlot (4).activeChannel = 1;

    juce::MemoryBlock chunk;
    source.getCurrentProgramStateInformation (chunk);
    // The current-program chunk holds the two Channel elements directly under Properties, without
    // a Preset wrapper.
    EXPECT_EQ (textOfChunk (chunk).find ("<Preset"), std::string::npos);

    Processor restored;
    // The chunk lands in the receiver's current program, whatever program it was written from:
    // program 4's content goes into program 9.
    restored.setCurrentProgram (9);
    const Snapshot before (restored);
    restored.setCurrentProgramStateInformation (chunk.getData(), (int) chunk.getSize());

    // Program 9 now holds what program 4 held; the others are untouched.
    const Snapshot after (restored);
    const Snapshot expected (source);
    EXPECT_EQ (after.currentProgram, 9);
    EXPECT_EQ (after.activeChannel[9], 1);
    for (int c = 0; c < Processor::numChannels; ++c)
    {
        EXPECT_EQ (after.presetPath[9][c], expected.presetPath[4][c]);
        for (int k = 0; k < Processor::numHostParameters; ++k)
            EXPECT_EQ (after.value[9][c][k], expected.value[4][c][k]) << c << " " << k;
    }
    // Only channel A of the other programs is compared, against the receiver's own state before
    // the read.
    for (int i = 0; i < Processor::numPrograms; ++i)
    {
        if (i != 9)
        {
            for (int k = 0; k < Processor::numHostParameters; ++k)
                EXPECT_EQ (after.value[i][0][k], before.value[i][0][k]);
        }
    }
}

TEST (PatchXml, PresetFileRoundTripThroughThePresetsFolder)
{
    Processor source;
    fillPrograms (source);
    source.setCurrentProgram (5);   // channel B active

    // A file in a subfolder; the subfolder is deleted first, so saving must create it.
    const auto file = torvane::presetsFolder().getChildFile ("Sub").getChildFile ("Lead.txrp");
    file.getParentDirectory().deleteRecursively();
    ASSERT_TRUE (source.savePresetFile (file));
    ASSERT_TRUE (file.existsAsFile());

    Processor target;
    // target is not filled, so program 2 has channel A active and default values everywhere.
    target.setCurrentProgram (2);   // channel A active
    // Result 1 means the preset file was applied.
    EXPECT_EQ (target.loadPresetFile (file), 1);

    for (int k = 0; k < Processor::numHostParameters; ++k)
    {
        // A preset file holds only one channel: source's program 5, channel B values go into
        // target's program 2, channel A.
        EXPECT_EQ (stored (target, k), (float) source.getProgramSlot (5).value[1][k]) << k;
        EXPECT_NEAR (target.getHostParameter (k)->getValue(), stored (target, k), 1e-5f) << k;
    }
    // Only the active channel of the current program changed.
    EXPECT_EQ (target.getProgramSlot (2).activeChannel.load(), 0);
    // Channel B of the same program keeps its default inputVol of 0.5.
    EXPECT_EQ ((float) target.getProgramSlot (2).value[1][Processor::inputVolIndex], 0.5f);

    // Nothing differs from what was just loaded or saved; a knob move of
    // more than 0.00001 does.
    const auto document = Processor::readPatchFile (file);
    ASSERT_NE (document, nullptr);
    EXPECT_FALSE (target.presetDiffersFromCurrent (document.get()));
    EXPECT_FALSE (source.presetDiffersFromCurrent (document.get()));
    // Without a document there is nothing to differ from.
    EXPECT_FALSE (target.presetDiffersFromCurrent (nullptr));

    auto& slot = target.getProgramSlot (2);
    const float tone = slot.value[0][Processor::toneIndex];
    // A move of 0.000004 stays within the 0.00001 tolerance; the next line's 0.00002 exceeds it.
    slot.value[0][Processor::toneIndex] = tone + 0.000004f;
    EXPECT_FALSE (target.presetDiffersFromCurrent (document.get()));
    slot.value[0][Processor::toneIndex] = tone + 0.00002f;
    EXPECT_TRUE (target.presetDiffersFromCurrent (document.get()));
    slot.value[0][Processor::toneIndex] = tone;

    // Switch and choices are compared by their discrete meaning. Program 5, channel B has k = 17:
    // bypass 1.0 flips to 0, overdriveType 0.5 (choice 2) goes to 1.0 (choice 4), oversampling 1/3
    // (choice 1) goes to 1.0 (choice 3); each must count as a difference.
    for (int index : { Processor::onBypassIndex, Processor::overdriveTypeIndex, Processor::oversamplingIndex })
    {
        const float was = slot.value[0][index];
        slot.value[0][index] = was > 0.5f ? 0.0f : 1.0f;
        EXPECT_TRUE (target.presetDiffersFromCurrent (document.get())) << index;
        slot.value[0][index] = was;
    }
}

TEST (PatchXml, DefaultPresetTextIsExact)
{
    Processor p;
    std::string values;
    // The property names in parameter index order, which the writer's order must match.
    const char* names[] = { "onBypass", "inputVol", "overdriveType", "overdrive", "tone", "level", "dryWet", "oversampling" };
    for (int k = 0; k < Processor::numHostParameters; ++k)
        values += value (names[k], defaultValueTexts[k], k == 0 ? "boolean" : "number");

    // In memory the text is one line: the declaration, one space, then the root.
    EXPECT_EQ (presetText (p),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <vantikPatch version=\"1.0\"><DeviceName>Torvane XR7114</DeviceName>"
               "<Properties deviceProductID=\"" + id + "\" deviceVersion=\"1.1.0\" presetVersion=\"1.0\">"
               + values + "</Properties></vantikPatch>");

    // On disk: the default text format, CR LF line ends, attributes wrapped
    // after 60 characters.
    const auto file = torvane::presetsFolder().getChildFile ("Init.txrp");
    ASSERT_TRUE (p.savePresetFile (file));
    // The saved file differs from the in-memory text: CR LF line ends, two-space indentation, and
    // presetVersion wrapped onto a continuation line aligned under the first attribute.
    std::string expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<vantikPatch version=\"1.0\">\r\n"
                           "  <DeviceName>Torvane XR7114</DeviceName>\r\n"
                           "  <Properties deviceProductID=\"" + id + "\" deviceVersion=\"1.1.0\"\r\n"
                           "              presetVersion=\"1.0\">\r\n";
    for (int k = 0; k < Processor::numHostParameters; ++k)
        expected += "    " + value (names[k], defaultValueTexts[k], k == 0 ? "boolean" : "number") + "\r\n";
    expected += "  </Properties>\r\n</vantikPatch>\r\n";
    EXPECT_EQ (file.loadFileAsString().toStdString(), expected);
}

TEST (PatchXml, ChunkLayoutIsMagicLengthOneLineTextAndZero)
{
    Processor p;
    // A non-ASCII path in program 0's inactive channel B; both chunk forms must still carry it,
    // since each holds both channels.
    p.getProgramSlot (0).setPresetPath (1, juce::String (juce::CharPointer_UTF8 ("\xc3\x9c" "ber.txrp")));
    p.setCurrentProgram (0);

    for (bool full : { true, false })
    {
        juce::MemoryBlock chunk;
        if (full)
            p.getStateInformation (chunk);
        else
            p.getCurrentProgramStateInformation (chunk);

        const auto* bytes = static_cast<const uint8_t*> (chunk.getData());
        const size_t size = chunk.getSize();
        ASSERT_GT (size, 9u);
        // Every chunk starts with the four-byte magic VC2!.
        EXPECT_EQ (std::string ((const char*) bytes, 4), "VC2!");
        // Bytes 4..7 are a little-endian 32-bit length.
        const uint32_t length = bytes[4] | (bytes[5] << 8) | (bytes[6] << 16) | ((uint32_t) bytes[7] << 24);
        // The length counts only the text: 4 magic bytes, 4 length bytes and a terminating zero
        // make up the other 9 bytes of the chunk.
        EXPECT_EQ (length, size - 9);
        EXPECT_EQ (bytes[size - 1], 0);

        const std::string text = textOfChunk (chunk);
        // No CR, LF or NUL inside the text: a chunk holds the document on one line.
        EXPECT_EQ (text.find_first_of (std::string ("\r\n\0", 3)), std::string::npos);
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (text.data(), (int) text.size()));
        // In a chunk the non-ASCII character Ü is written as the character reference &#220;.
        EXPECT_NE (text.find ("presetPath=\"&#220;ber.txrp\""), std::string::npos);

        // Both chunk forms share this head up to presetVersion and its following space;
        // activePreset follows in the full state and activeChannel in the current-program chunk.
        const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <vantikPatch version=\"1.0\"><DeviceName>Torvane XR7114</DeviceName>"
                                 "<Properties deviceProductID=\"" + id + "\" deviceVersion=\"1.1.0\" presetVersion=\"1.0\" ";
        EXPECT_EQ (text.substr (0, head.size()), head);
        if (full)
        {
            // A fresh processor has program 0 current on channel A with the path Init.txrp and the
            // switch on.
            EXPECT_NE (text.find ("activePreset=\"0\"><Preset preset=\"0\" activeChannel=\"0\"><Channel channel=\"0\" presetPath=\"Init.txrp\">"
                                  "<Value property=\"onBypass\" type=\"boolean\">true</Value><Value property=\"inputVol\" type=\"number\">0.50000</Value>"),
                       std::string::npos);
        }
        else
        {
            EXPECT_NE (text.find ("activeChannel=\"0\"><Channel channel=\"0\" presetPath=\"Init.txrp\"><Value property=\"onBypass\""),
                       std::string::npos);
        }
    }

    // Twelve programs of two channels of eight values.
    const auto xml = parse (fullStateText (p));
    ASSERT_NE (xml, nullptr);
    // Child 0 is DeviceName, so Properties is child 1.
    const auto* properties = xml->getChildElement (1);
    ASSERT_EQ (properties->getNumChildElements(), 12);
    for (auto* preset : properties->getChildIterator())
    {
        ASSERT_EQ (preset->getNumChildElements(), 2);
        for (auto* channel : preset->getChildIterator())
            EXPECT_EQ (channel->getNumChildElements(), 8);
    }
}

TEST (PatchXml, ValueTextsRoundChoicesAndFloats)
{
    Processor p;
    auto& slot = p.getProgramSlot (0);
    slot.value[0][Processor::onBypassIndex] = 0.0f;
    slot.value[0][Processor::inputVolIndex] = 0.123456f;
    // overdriveType has five choices, choice = normalised x 4.
    slot.value[0][Processor::overdriveTypeIndex] = 0.625f;   // 4 x 0.625 = 2.5: ties to even
    slot.value[0][Processor::overdriveIndex] = 0.0f;
    // 1e-7 has no visible digit at five decimals, so it is written as 0.00000.
    slot.value[0][Processor::toneIndex] = 1e-7f;
    // oversampling has four choices, choice = normalised x 3.
    slot.value[0][Processor::oversamplingIndex] = 0.5f;      // 3 x 0.5 = 1.5: ties to even
    // createStateXml (true) is the preset form: the Value elements sit directly under Properties,
    // which the loop below indexes from 0.
    const auto xml = p.createStateXml (true);
    const auto* properties = xml->getChildElement (1);
    // level and dryWet keep their defaults 0.5 and 1.0; inputVol 0.123456 rounds to 0.12346.
    const char* expected[] = { "false", "0.12346", "2", "0.00000", "0.00000", "0.50000", "1.00000", "2" };
    for (int k = 0; k < Processor::numHostParameters; ++k)
        EXPECT_EQ (properties->getChildElement (k)->getAllSubText(), expected[k]) << k;
}

//==============================================================================
// Reading rules

TEST (PatchXml, PresetReadingCases)
{
    // A sentinel no stored value can take, since stored values lie in 0..1.
    const float unchanged = -1.0f;
    // Only lower-case true turns the switch on; TRUE is read as off, yet still counts as a read
    // value.
    const float bypassOff = 0.0f;
    struct Case
    {
        const char* what;
        std::string text;
        // Codes seen here: 0 nothing applied, 1 applied, 2 another product, 4 applied from a newer
        // presetVersion.
        int result;
        int parameter;       // the parameter to look at
        float expected;      // its stored value afterwards, or unchanged
    };

    // Wraps Value elements in a document with the own identifier and presetVersion 1.0.
    const auto in = [] (const std::string& body) { return presetDocument (ownProperties(), body); };
    // The reader goes by position, not names, for Properties' attributes and the Value tag, but
    // matches root and Properties case-insensitively and property names and the identifier
    // exactly. Worked examples: oversampling 2 is 2/3; overdriveType 2.4 rounds to 2, i.e. 0.5,
    // and 2.6 to 3, i.e. 0.75; oversampling 1.5 gives 1/3; CDATA joins 0., 8 and 75 into 0.875;
    // 5.0 clamps to 1 and -3 to 0; NaN and infinities are skipped, so a lone one loads nothing.
    const Case cases[] = {
        { "plain", in (value ("inputVol", "0.25")), 1, Processor::inputVolIndex, 0.25f },
        { "root tag in other letter case", presetDocument (ownProperties(), value ("tone", "0.75"), "VANTIKPATCH"), 1, Processor::toneIndex, 0.75f },
        { "Properties in other letter case",
          "<vantikPatch><properties deviceProductID=\"" + id + "\"><Value property=\"level\">0.125</Value></properties></vantikPatch>",
          1, Processor::levelIndex, 0.125f },
        { "other tags and attribute names in the same positions",
          "<vantikPatch><Properties a=\"" + id + "\" b=\"x\" c=\"1.0\"><Thing name=\"level\" kind=\"x\">0.375</Thing></Properties></vantikPatch>",
          1, Processor::levelIndex, 0.375f },
        { "values in another order", in (value ("dryWet", "0.5") + value ("inputVol", "0.625")), 1, Processor::inputVolIndex, 0.625f },
        // A preset none of whose values is read applies nothing: it did not
        // load. One that applies some of its values loads.
        { "property in the second position", in ("<Value type=\"number\" property=\"inputVol\">0.25</Value>"), 0, Processor::inputVolIndex, unchanged },
        { "property in other letter case", in (value ("InputVol", "0.25")), 0, Processor::inputVolIndex, unchanged },
        { "no Value at all", in (""), 0, Processor::inputVolIndex, unchanged },
        { "one value read of two", in (value ("InputVol", "0.25") + value ("tone", "0.75")), 1, Processor::toneIndex, 0.75f },
        { "oversampling 2", in (value ("oversampling", "2")), 1, Processor::oversamplingIndex, 2.0f / 3.0f },
        { "overdriveType 3", in (value ("overdriveType", " 3 ")), 1, Processor::overdriveTypeIndex, 0.75f },
        // A hand-edited choice that is not a whole number plays the choice it
        // rounds to.
        { "overdriveType 2.4", in (value ("overdriveType", "2.4")), 1, Processor::overdriveTypeIndex, 0.5f },
        { "overdriveType 2.6", in (value ("overdriveType", "2.6")), 1, Processor::overdriveTypeIndex, 0.75f },
        { "oversampling 1.5", in (value ("oversampling", "1.5")), 1, Processor::oversamplingIndex, 1.0f / 3.0f },
        { "true with spaces", in (value ("onBypass", " true ")), 1, Processor::onBypassIndex, 1.0f },
        { "TRUE in capitals", in (value ("onBypass", "TRUE")), 1, Processor::onBypassIndex, bypassOff },
        { "unparsable number reads as 0", in (value ("tone", "abc")), 1, Processor::toneIndex, 0.0f },
        { "text in parts", in ("<Value property=\"tone\">0.<![CDATA[8]]>75</Value>"), 1, Processor::toneIndex, 0.875f },
        { "another deviceProductID", presetDocument ("<Properties deviceProductID=\"com.other.Product\">", value ("inputVol", "0.25")),
          2, Processor::inputVolIndex, unchanged },
        { "deviceProductID in other letter case", presetDocument ("<Properties deviceProductID=\"" + juce::String (id).toUpperCase().toStdString() + "\">",
                                                                  value ("inputVol", "0.25")), 2, Processor::inputVolIndex, unchanged },
        { "presetVersion 1.1", presetDocument (ownProperties ("1.1"), value ("inputVol", "0.25")), 4, Processor::inputVolIndex, 0.25f },
        { "presetVersion 1.0", presetDocument (ownProperties ("1.0"), value ("inputVol", "0.25")), 1, Processor::inputVolIndex, 0.25f },
        { "no presetVersion", presetDocument ("<Properties deviceProductID=\"" + id + "\">", value ("inputVol", "0.25")), 1, Processor::inputVolIndex, 0.25f },
        { "no Properties", "<vantikPatch version=\"1.0\"><DeviceName>Torvane XR7114</DeviceName></vantikPatch>", 0, Processor::inputVolIndex, unchanged },
        { "other root", presetDocument (ownProperties(), value ("inputVol", "0.25"), "vantikPatches"), 0, Processor::inputVolIndex, unchanged },
        { "not XML", "inputVol = 0.25", 0, Processor::inputVolIndex, unchanged },
        // Hostile numbers: finite ones are limited to 0..1, others ignored.
        { "above the range", in (value ("inputVol", "5.0")), 1, Processor::inputVolIndex, 1.0f },
        { "below the range", in (value ("inputVol", "-3")), 1, Processor::inputVolIndex, 0.0f },
        { "choice above the range", in (value ("oversampling", "7")), 1, Processor::oversamplingIndex, 1.0f },
        { "beyond float", in (value ("overdrive", "1e300")), 1, Processor::overdriveIndex, 1.0f },
        { "NaN", in (value ("inputVol", "nan")), 0, Processor::inputVolIndex, unchanged },
        { "infinity", in (value ("inputVol", "-inf")), 0, Processor::inputVolIndex, unchanged },
        { "overflowing exponent", in (value ("inputVol", "1e99999999999999")), 0, Processor::inputVolIndex, unchanged },
        { "NaN beside a number", in (value ("inputVol", "nan") + value ("level", "0.125")), 1, Processor::inputVolIndex, 0.5f },
        { "underflowing exponent", in (value ("inputVol", "1e-99999999999999")), 1, Processor::inputVolIndex, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Processor p;
        // 0.5 in the looked-at parameter lets unchanged and skipped values show: NaN beside a
        // number leaves inputVol at 0.5.
        p.getProgramSlot (0).value[0][c.parameter] = 0.5f;
        p.setCurrentProgram (0);
        const Snapshot before (p);

        const auto xml = parse (c.text);
        // The second argument true reads the text as a preset file; for the text that is no XML
        // the document is null, which gives 0.
        EXPECT_EQ (p.readStateOrPresetXml (xml.get(), true), c.result);

        if (c.expected == unchanged)
        {
            EXPECT_TRUE (Snapshot (p) == before);
        }
        else
        {
            EXPECT_EQ (stored (p, c.parameter), c.expected);
            // The host parameter must follow the stored value, not only the program slot.
            EXPECT_NEAR (p.getHostParameter (c.parameter)->getValue(), c.expected, 1e-5f);
        }
        EXPECT_TRUE (invariantsHold (p));

        // The comparison reads numbers as the reader stores them: nothing
        // differs right after the load, and a choice one step away does.
        if (c.result == 1 || c.result == 4)
        {
            EXPECT_FALSE (p.presetDiffersFromCurrent (xml.get()));
            if (p.getParameterInfo (c.parameter)->isChoice)
            {
                auto& slot = p.getProgramSlot (0);
                const auto* parameter = p.getHostParameter (c.parameter);
                const float loaded = slot.value[0][c.parameter];
                // One choice step away: above the midpoint one step down, below it one step up;
                // e.g. oversampling 2/3 is choice 2, goes to 1, i.e. 1/3.
                slot.value[0][c.parameter] = parameter->convertTo0to1 (parameter->convertFrom0to1 (loaded) + (loaded < 0.5f ? 1.0f : -1.0f));
                EXPECT_TRUE (p.presetDiffersFromCurrent (xml.get()));
                // Restored so the next case starts from the loaded value.
                slot.value[0][c.parameter] = loaded;
            }
        }
    }

    Processor p;
    // A null document applies nothing in either form.
    EXPECT_EQ (p.readStateOrPresetXml (nullptr, true), 0);
    EXPECT_EQ (p.readStateOrPresetXml (nullptr, false), 0);
    EXPECT_FALSE (p.readCurrentProgramState (nullptr));
}

TEST (PatchXml, FullStateReadingCases)
{
    Processor source;
    fillPrograms (source);
    // Program 3 is odd, so channel B is active in the written text.
    source.setCurrentProgram (3);
    const std::string good = fullStateText (source);

    // Replaces only the first occurrence; a missing text fails the test and leaves the document as
    // it was.
    const auto replace = [&] (std::string text, const std::string& from, const std::string& to)
    {
        const auto at = text.find (from);
        EXPECT_NE (at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace (at, from.size(), to);
    };

    const auto preset = [&] (int i)
    {
        const auto start = good.find ("<Preset preset=\"" + std::to_string (i) + "\"");
        // 9 is the length of </Preset>, so the slice ends after its closing tag.
        return good.substr (start, good.find ("</Preset>", start) + 9 - start);
    };

    const auto channel = [&] (int i, int c)
    {
        const auto p = preset (i);
        const auto start = p.find ("<Channel channel=\"" + std::to_string (c) + "\"");
        // 10 is the length of </Channel>.
        return p.substr (start, p.find ("</Channel>", start) + 10 - start);
    };

    struct Case
    {
        const char* what;
        std::string text;
        int currentProgram;
        int activeChannel;    // of the current program
    };

    // A thirteenth Preset and a third Channel are ignored; activePreset 6 selects even program 6,
    // channel A; activePreset 12, past the last program, falls back to program 0; an activeChannel
    // other than 0 or 1 means channel A.
    const Case cases[] = {
        { "as written", good, 3, 1 },
        { "root tag in other letter case", replace (replace (good, "<vantikPatch", "<VantikPATCH"), "</vantikPatch>", "</VantikPATCH>"), 3, 1 },
        { "thirteenth Preset ignored", replace (good, "</Properties>", preset (3) + "</Properties>"), 3, 1 },
        { "third Channel ignored", replace (good, "</Preset>", channel (5, 0) + "</Preset>"), 3, 1 },
        { "activePreset names another program", replace (good, "activePreset=\"3\"", "activePreset=\"6\""), 6, 0 },
        { "activePreset out of range", replace (good, "activePreset=\"3\"", "activePreset=\"12\""), 0, 0 },
        { "activeChannel 7 is channel A", replace (good, "<Preset preset=\"3\" activeChannel=\"1\"", "<Preset preset=\"3\" activeChannel=\"7\""), 3, 0 },
        { "activeChannel -1 is channel A", replace (good, "<Preset preset=\"3\" activeChannel=\"1\"", "<Preset preset=\"3\" activeChannel=\"-1\""), 3, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Processor p;
        const auto chunk = chunkAround (c.text);
        // Each case goes through the full-state chunk entry point.
        p.setStateInformation (chunk.data(), (int) chunk.size());

        const Snapshot got (p), expected (source);
        EXPECT_EQ (got.currentProgram, c.currentProgram);
        EXPECT_EQ (got.activeChannel[c.currentProgram], c.activeChannel);
        for (int i = 0; i < Processor::numPrograms; ++i)
        {
            // The current program and program 3 are skipped because the case itself may change
            // their active channel.
            if (i != c.currentProgram && i != 3)
            {
                EXPECT_EQ (got.activeChannel[i], expected.activeChannel[i]) << i;
            }
            for (int ch = 0; ch < Processor::numChannels; ++ch)
            {
                EXPECT_EQ (got.presetPath[i][ch], expected.presetPath[i][ch]);
                // Values must match bit for bit, not just nearly.
                EXPECT_EQ (std::memcmp (got.value[i][ch], expected.value[i][ch], sizeof (got.value[i][ch])), 0) << i << " " << ch;
            }
        }
        EXPECT_TRUE (invariantsHold (p));
    }
}

TEST (PatchXml, FullStateEdgeCases)
{
    // A root other than vantikPatch: result 5 and nothing changed.
    {
        Processor p;
        fillPrograms (p);
        p.setCurrentProgram (6);
        const Snapshot before (p);
        // A root other than vantikPatch gives result 5 and changes nothing, in both reading
        // functions.
        const auto xml = parse ("<vantikPatchX><Properties/></vantikPatchX>");
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (p.readStateOrPresetXml (xml.get(), false), 5);
        EXPECT_TRUE (Snapshot (p) == before);
        EXPECT_FALSE (p.readCurrentProgramState (xml.get()));
        EXPECT_TRUE (Snapshot (p) == before);
    }

    // No Properties: program 0 becomes current on channel A, nothing else
    // changes. Another product's identifier and a newer version are not
    // looked at.
    {
        Processor p;
        fillPrograms (p);
        p.getProgramSlot (0).activeChannel = 1;
        p.setCurrentProgram (6);
        Snapshot expected (p);
        // With the right root but no Properties the full-state reader still returns 5, yet resets
        // to program 0 on channel A; the version 9 on the root is not looked at.
        const auto xml = parse ("<vantikPatch version=\"9\"><DeviceName>x</DeviceName></vantikPatch>");
        EXPECT_EQ (p.readStateOrPresetXml (xml.get(), false), 5);
        expected.currentProgram = 0;
        expected.activeChannel[0] = 0;
        // The expected parameter values are copied from p after the read, so this comparison
        // leaves the host parameters out.
        for (int k = 0; k < Processor::numHostParameters; ++k)
            expected.parameter[k] = p.getHostParameter (k)->getValue();
        EXPECT_TRUE (Snapshot (p) == expected);
    }

    // Current-program chunk: activeChannel other than 0 or 1 is channel A;
    // a third Channel is ignored.
    for (const char* bad : { "7", "-1", "2147483648", "x" })
    {
        Processor source;
        fillPrograms (source);
        source.setCurrentProgram (1);
        // Program 1 is odd, so this chunk carries activeChannel 1 right after presetVersion.
        std::string text = currentProgramText (source);
        const std::string from = "presetVersion=\"1.0\" activeChannel=\"1\"";
        ASSERT_NE (text.find (from), std::string::npos);
        text.replace (text.find (from), from.size(), std::string ("presetVersion=\"1.0\" activeChannel=\"") + bad + "\"");
        // A copy of the first Channel, added before </Properties> as a third one.
        const auto firstChannel = text.substr (text.find ("<Channel"), text.find ("</Channel>") + 10 - text.find ("<Channel"));
        text.insert (text.find ("</Properties>"), firstChannel);

        Processor p;
        const auto chunk = chunkAround (text);
        p.setCurrentProgramStateInformation (chunk.data(), (int) chunk.size());
        // The receiver's current program, 0 by default, ends on channel A for each bad value.
        EXPECT_EQ (p.getProgramSlot (0).activeChannel.load(), 0) << bad;
        // Channel B's path and values still arrive: the third Channel does not overwrite them.
        EXPECT_EQ (p.getPresetPath (1), source.getPresetPath (1));
        EXPECT_EQ ((float) p.getProgramSlot (0).value[1][Processor::levelIndex], (float) source.getProgramSlot (1).value[1][Processor::levelIndex]);
        EXPECT_TRUE (invariantsHold (p));
    }
}

TEST (PatchXml, PresetPathAccessors)
{
    Processor p;
    // A fresh processor's current path is Init.txrp.
    EXPECT_EQ (p.getCurrentPresetPath(), "Init.txrp");
    p.setCurrentProgram (2);
    p.getProgramSlot (2).activeChannel = 1;
    p.setCurrentPresetPath ("Sub\\B.txrp");
    EXPECT_EQ (p.getCurrentPresetPath(), "Sub\\B.txrp");
    EXPECT_EQ (p.getPresetPath (1), "Sub\\B.txrp");
    EXPECT_EQ (p.getPresetPath (0), "Init.txrp");
    // A channel index past the two channels yields an empty path.
    EXPECT_EQ (p.getPresetPath (2), "");
    // Program 0 is untouched by writing program 2's path.
    EXPECT_EQ (p.getProgramSlot (0).getPresetPath (1), "Init.txrp");
}

// Every state the writer can produce is read back: the longest preset paths
// that are stored, made of the characters the writer spells longest, still
// give a state within the reader's bound; a longer path is not stored.
TEST (PatchXml, TheLargestStateIsReadBack)
{
    // Characters the writer spells long: U+10FFFF as a ten-byte reference, a quote escaped as an
    // entity, and a control character as a reference.
    for (juce::juce_wchar c : { (juce::juce_wchar) 0x10ffff, (juce::juce_wchar) '"', (juce::juce_wchar) 1 })
    {
        Processor p;
        // The longest stored path, written into every channel of every program.
        const auto longest = juce::String::repeatedString (juce::String::charToString (c), Processor::maxPresetPathLength);
        for (int i = 0; i < Processor::numPrograms; ++i)
            for (int ch = 0; ch < Processor::numChannels; ++ch)
                p.getProgramSlot (i).setPresetPath (ch, longest);

        // One character more is not stored; the previous path stays.
        p.getProgramSlot (5).setPresetPath (0, longest + "x");
        EXPECT_EQ (p.getProgramSlot (5).getPresetPath (0), longest) << "a longer path is not stored";

        const auto text = fullStateText (p);
        // Even this largest state fits the reader's size bound.
        EXPECT_LE (text.size(), Processor::maxPatchTextBytes) << (int) c;

        juce::MemoryBlock chunk;
        p.getStateInformation (chunk);
        Processor q;
        q.setStateInformation (chunk.getData(), (int) chunk.getSize());
        EXPECT_TRUE (Snapshot (q) == Snapshot (p)) << (int) c;
    }
}

// The switch is on from 0.5 up wherever it is read: the audio path, the
// stored text, the comparison with a preset file, and the switch a restored
// state, a loaded preset or a return to the program plays.
TEST (PatchXml, SwitchTextFollowsTheAudioPath)
{
    struct Case { float value; const char* text; };
    // 0.49999997 is the float just below 0.5, still off; 0.5 itself is on.
    for (const auto& c : { Case { 0.3f, "false" }, Case { 0.0f, "false" }, Case { 0.49999997f, "false" },
                           Case { 0.5f, "true" }, Case { 0.9f, "true" } })
    {
        SCOPED_TRACE (juce::String (c.value, 8));
        const bool on = c.value >= 0.5f;
        // What plays is judged from the host parameter through the same isSwitchOn test the audio
        // path uses.
        const auto plays = [] (Processor& q) { return Processor::isSwitchOn (q.getHostParameter (Processor::onBypassIndex)->getValue()); };

        Processor p;
        p.getHostParameter (Processor::onBypassIndex)->setValueNotifyingHost (c.value);
        EXPECT_EQ (plays (p), on);
        const auto xml = p.createStateXml (true);
        // The first Value under Properties is the switch.
        EXPECT_EQ (xml->getChildByName ("Properties")->getFirstChildElement()->getAllSubText(), c.text);

        Processor q;
        EXPECT_EQ (q.readStateOrPresetXml (xml.get(), true), 1);
        EXPECT_EQ (plays (q), on);
        // The comparison must judge the switch by the same 0.5 threshold as the writer.
        EXPECT_FALSE (p.presetDiffersFromCurrent (xml.get()));

        Processor r;
        const auto state = fullStateText (p);
        const auto chunk = chunkAround (state);
        r.setStateInformation (chunk.data(), (int) chunk.size());
        EXPECT_EQ (plays (r), on);

        p.setCurrentProgram (1);
        // Leaving the program and returning re-applies the stored value, which must still give the
        // same switch.
        p.setCurrentProgram (0);
        EXPECT_EQ (plays (p), on);
    }
}

//==============================================================================
// Hostile chunks and files

TEST (PatchXml, BadChunksChangeNothing)
{
    Processor source;
    fillPrograms (source);
    source.setCurrentProgram (0);
    const std::string good = fullStateText (source);

    // 30000 levels deep yet below the size bound: refused on depth alone.
    std::string deep = "<vantikPatch><Properties>";
    for (int i = 0; i < 30000; ++i)
        deep += "<a>";
    for (int i = 0; i < 30000; ++i)
        deep += "</a>";
    deep += "</Properties></vantikPatch>";
    ASSERT_LT (deep.size(), Processor::maxPatchTextBytes);
    std::string huge = good;
    // Exactly maxPatchTextBytes spaces inside the root push the text over the size bound.
    huge.insert (huge.find ("</vantikPatch>"), std::string (Processor::maxPatchTextBytes, ' '));
    // maxPatchDepth elements inside Properties inside the root: just beyond the depth bound.
    std::string tooDeep = "<vantikPatch><Properties activePreset=\"1\">";
    for (int i = 0; i < Processor::maxPatchDepth; ++i)
        tooDeep += "<a>";
    for (int i = 0; i < Processor::maxPatchDepth; ++i)
        tooDeep += "</a>";
    tooDeep += "</Properties></vantikPatch>";

    // Nested entities expanding 10 x 8 x 8 = 640 characters, and one that refers to itself.
    const std::string laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE vantikPatch [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY self \"&self;\">]><vantikPatch>&c;&self;<Properties/></vantikPatch>";
    // An external entity naming a system file.
    const std::string external =
        "<!DOCTYPE vantikPatch [<!ENTITY x SYSTEM \"/etc/passwd\">]><vantikPatch><Properties>&x;</Properties></vantikPatch>";
    // An entity reference with 30000 opened elements between & and ;.
    std::string entityElements = "<vantikPatch>&";
    for (int i = 0; i < 30000; ++i)
        entityElements += "<a>";
    entityElements += ";</vantikPatch>";

    struct Case { const char* what; std::vector<uint8_t> bytes; };
    std::vector<Case> cases = {
        { "empty", {} },
        { "magic only", { 'V', 'C', '2', '!' } },
        { "wrong magic", chunkAround (good) },
        { "random bytes", {} },
        { "nesting 30000 deep", chunkAround (deep) },
        { "nesting just beyond the bound", chunkAround (tooDeep) },
        { "text beyond the size bound", chunkAround (huge) },
        { "entity expansion", chunkAround (laughs) },
        { "external entity", chunkAround (external) },
        { "elements inside an entity reference", chunkAround (entityElements) },
        { "bytes that are not UTF-8", chunkAround (std::string ("<vantikPatch><Properties a=\"\xff\xfe\"/></vantikPatch>")) },
        { "a document type behind an overlong '<'", chunkAround ("\xc0\xbc!DOCTYPE vantikPatch [\xc0\xbc!ENTITY x SYSTEM \"/etc/passwd\">]>"
                                                                 "<vantikPatch><Properties>&x;</Properties></vantikPatch>") },
        { "unclosed root", chunkAround (good.substr (0, good.size() - 14)) },
        { "processing instruction followed by text", chunkAround ("<vantikPatch><Properties><?pi?>text</Properties></vantikPatch>") },
    };
    // Changing the first byte makes the magic WC2!.
    cases[2].bytes[0] = 'W';
    // The random-bytes case starts empty and is filled here: 4096 deterministic bytes from (i x
    // 7919) >> 3.
    for (int i = 0; i < 4096; ++i)
        cases[3].bytes.push_back ((uint8_t) ((i * 7919) >> 3));

    // A length field larger than the data and one that is negative.
    auto longer = chunkAround (good);
    // Setting the top byte makes the length at least 0x10000000, far more than the 2000 bytes
    // kept.
    longer[7] = 0x10;
    cases.push_back ({ "length beyond the data, text cut", std::vector<uint8_t> (longer.begin(), longer.begin() + 2000) });
    auto negative = chunkAround (good);
    // Sets the top bit of the length field, negative when read as a signed 32-bit value.
    negative[7] = 0x80;
    cases.push_back ({ "negative length", negative });

    // A multi-byte character cut by the end of the data: not UTF-8.
    {
        std::string text = "<vantikPatch><Properties a=\"\xe2\x82";
        auto bytes = chunkAround (text);
        // Dropping the chunk's last byte removes the terminating zero.
        bytes.pop_back();   // no terminating zero either
        // The length's low byte becomes 127, larger than the 30 text bytes, while the text itself
        // ends in a cut character.
        bytes[4] = 0x7f;
        cases.push_back ({ "cut character at the very end", bytes });

        // The same after a complete document, which the parser would accept.
        bytes = chunkAround (good + "\xe2\x82");
        bytes.pop_back();
        cases.push_back ({ "cut character after the document", bytes });
    }

    // Every truncation of a valid chunk, keeping its length field.
    const auto whole = chunkAround (good);
    // A cut every 97 bytes from just past the header to before the final zero; the length field
    // still names the full text.
    for (size_t n = 9; n < whole.size() - 1; n += 97)
        cases.push_back ({ "truncated", std::vector<uint8_t> (whole.begin(), whole.begin() + (long) n) });

    Processor p;
    fillPrograms (p);
    for (auto& program : { 0, 1 })
        p.getProgramSlot (program).activeChannel = 0;
    // Program 1 with channel A active is current, so the snapshot would show any change to the
    // current program.
    p.setCurrentProgram (1);
    const Snapshot before (p);

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Exactly sized heap copies, so that any read past the end is caught
        // under AddressSanitizer.
        std::unique_ptr<uint8_t[]> data (new uint8_t[std::max<size_t> (c.bytes.size(), 1)]);
        std::copy (c.bytes.begin(), c.bytes.end(), data.get());

        p.setStateInformation (data.get(), (int) c.bytes.size());
        EXPECT_TRUE (Snapshot (p) == before);
        p.setCurrentProgramStateInformation (data.get(), (int) c.bytes.size());
        EXPECT_TRUE (Snapshot (p) == before);

        // The same bytes as a preset file.
        if (c.bytes.size() > 8)
        {
            // The 8 header bytes are skipped and the rest is parsed as preset file text; only the
            // unchanged state is checked, not the result code.
            const auto xml = Processor::parsePatchText (data.get() + 8, c.bytes.size() - 8);
            p.readStateOrPresetXml (xml.get(), true);
            EXPECT_TRUE (Snapshot (p) == before);
        }
    }

    // The same chunk unharmed is read.
    p.setStateInformation (whole.data(), (int) whole.size());
    EXPECT_TRUE (Snapshot (p) == Snapshot (source));
}

TEST (PatchXml, AcceptedTextForms)
{
    Processor source;
    fillPrograms (source);
    source.setCurrentProgram (8);
    const std::string text = presetText (source);

    // What a preset file may legitimately hold: a byte order mark, comments,
    // processing instructions before the root, other quotes, references,
    // text after the root, UTF-16 with a byte order mark.
    std::string decorated = "\xef\xbb\xbf<!-- saved --><?pi x?>" + text + "<garbage";
    const auto at = decorated.find ("<Properties");
    // A comment and an empty CDATA section just before Properties must not shift what the reader
    // takes as Properties.
    decorated.insert (at, "<!-- c --> <![CDATA[]]> ");
    // 19 is the length of presetVersion="1.0"; the replacement spells the same version with single
    // quotes, spaces around = and &#46; for the dot.
    decorated.replace (decorated.find ("presetVersion=\"1.0\""), 19, "presetVersion = '1&#46;0'");

    // Each byte widened to a little-endian 16-bit unit after the BOM, which spells the same text
    // as long as its bytes are ASCII.
    std::string utf16 = "\xff\xfe";
    for (char c : text)
    {
        utf16 += c;
        utf16 += '\0';
    }

    // maxPatchDepth - 4 nested x elements, each holding an empty y, inside Properties: deep but
    // within the depth bound.
    std::string nested = text;
    for (int i = 0; i < Processor::maxPatchDepth - 4; ++i)
        nested.insert (nested.find ("</Properties>"), "<x><y/>");
    for (int i = 0; i < Processor::maxPatchDepth - 4; ++i)
        nested.insert (nested.find ("</Properties>"), "</x>");

    for (const auto& form : { text, decorated, utf16, nested })
    {
        Processor p;
        const auto xml = parse (form);
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (p.readStateOrPresetXml (xml.get(), true), 1);
        for (int k = 0; k < Processor::numHostParameters; ++k)
            EXPECT_EQ (stored (p, k), (float) source.getProgramSlot (8).value[0][k]);
    }
}

TEST (PatchXml, PresetFilesOnDisk)
{
    const auto folder = torvane::presetsFolder();
    // The folder is Vantik/Presets/TorvaneXR7114 inside the user's documents folder.
    EXPECT_TRUE (folder.getFullPathName().endsWith ("Vantik" + juce::File::getSeparatorString() + "Presets"
                                                    + juce::File::getSeparatorString() + "TorvaneXR7114"));
    EXPECT_TRUE (folder.isAChildOf (juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)));

    ASSERT_TRUE (folder.createDirectory());
    Processor p;
    // A missing file and a directory both load nothing.
    EXPECT_EQ (p.loadPresetFile (folder.getChildFile ("Missing.txrp")), 0);
    EXPECT_EQ (p.loadPresetFile (folder), 0);

    // A file beyond the size bound is not read at all.
    const auto big = folder.getChildFile ("Big.txrp");
    // A file longer than the size bound returns 0 without being read.
    ASSERT_TRUE (big.replaceWithText (presetText (p) + std::string (Processor::maxPatchTextBytes, ' ')));
    EXPECT_EQ (p.loadPresetFile (big), 0);

    // Saving outside the folder is refused and writes nothing.
    const auto outside = folder.getParentDirectory().getChildFile ("Outside.txrp");
    EXPECT_FALSE (p.savePresetFile (outside));
    EXPECT_FALSE (outside.exists());
    // A path that leaves the folder through .. is refused even though it starts inside.
    EXPECT_FALSE (p.savePresetFile (juce::File (folder.getFullPathName() + "/Sub/../../Escape.txrp")));
    EXPECT_FALSE (p.savePresetFile (folder));

    // Preset files are read only from inside the folder: not from a sibling
    // folder whose name starts like it, not through a link that leads out,
    // not from anything but a regular file.
    const auto sibling = folder.getSiblingFile (folder.getFileName() + " Old");
    ASSERT_TRUE (sibling.createDirectory());
    const auto outsidePreset = sibling.getChildFile ("Lead.txrp");
    ASSERT_TRUE (outsidePreset.replaceWithText (presetText (p)));
    EXPECT_EQ (p.loadPresetFile (outsidePreset), 0);
    EXPECT_FALSE (p.savePresetFile (sibling.getChildFile ("New.txrp")));
    EXPECT_FALSE (sibling.getChildFile ("New.txrp").exists());

    const auto link = folder.getChildFile ("Link.txrp");
    // A link inside the folder that leads to a file outside is neither read nor written through.
    ASSERT_TRUE (outsidePreset.createSymbolicLink (link, true));
    EXPECT_EQ (p.loadPresetFile (link), 0);
    EXPECT_FALSE (p.savePresetFile (link));
    const auto dangling = folder.getChildFile ("Dangling.txrp");
    // A dangling link to a place outside: saving through it must not create the target.
    ASSERT_TRUE (sibling.getChildFile ("Nowhere.txrp").createSymbolicLink (dangling, true));
    EXPECT_FALSE (p.savePresetFile (dangling));
    EXPECT_FALSE (sibling.getChildFile ("Nowhere.txrp").exists());

    const auto fifo = folder.getChildFile ("Pipe.txrp");
    // A named pipe is not a regular file; loading it returns 0 rather than blocking on an open
    // with no writer.
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_EQ (p.loadPresetFile (fifo), 0) << "returns at once instead of waiting for a writer";
    const auto device = folder.getChildFile ("Zero.txrp");
    // A link to a device that never ends is refused too.
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (device, true));
    EXPECT_EQ (p.loadPresetFile (device), 0);

    // A link to a preset elsewhere inside the folder is fine.
    const auto inside = folder.getChildFile ("Sub").getChildFile ("Real.txrp");
    ASSERT_TRUE (p.savePresetFile (inside));
    ASSERT_TRUE (inside.createSymbolicLink (folder.getChildFile ("Alias.txrp"), true));
    // A link whose target is inside the folder loads with result 1.
    EXPECT_EQ (p.loadPresetFile (folder.getChildFile ("Alias.txrp")), 1);
    sibling.deleteRecursively();

    // Another product's preset loads nothing.
    const auto other = folder.getChildFile ("Other.txrp");
    other.replaceWithText (presetDocument ("<Properties deviceProductID=\"com.other\">", value ("tone", "0.1")));
    const Snapshot before (p);
    // Another product's preset returns 2 and changes nothing.
    EXPECT_EQ (p.loadPresetFile (other), 2);
    EXPECT_TRUE (Snapshot (p) == before);
}

TEST (PatchXml, PresetPathsResolveOnlyInsideThePresetsFolder)
{
    const auto folder = torvane::presetsFolder();
    // The absolute form of a path inside the presets folder.
    const auto full = [&] (const char* relative) { return folder.getFullPathName() + juce::File::getSeparatorString() + relative; };
    const auto sep = juce::File::getSeparatorString();

    // An empty expected path means the path resolves to no file.
    struct Case { juce::String path; juce::String expected; };   // expected empty: no file
    // Backslash and slash both separate; ./ and // collapse; an absolute path inside the folder is
    // kept; any .., even one that stays inside, refuses the path, as do components of dots and
    // spaces, the folder itself, prefix siblings, the parent and unrelated absolute paths.
    const Case cases[] = {
        { "Init.txrp", full ("Init.txrp") },
        { "Sub\\Lead.txrp", full ("Sub") + sep + "Lead.txrp" },
        { "Sub/Lead.txrp", full ("Sub") + sep + "Lead.txrp" },
        { "./Sub//Lead.txrp", full ("Sub") + sep + "Lead.txrp" },
        { "~draft.txrp", full ("~draft.txrp") },
        { full ("Sub") + sep + "Lead.txrp", full ("Sub") + sep + "Lead.txrp" },
        { "", "" },
        { ".", "" },
        { "../x.txrp", "" },
        { "..\\..\\x.txrp", "" },
        { "Sub/../../x.txrp", "" },
        { "Sub/../Lead.txrp", "" },
        { "Sub/.../x.txrp", "" },
        { "Sub/. ./x.txrp", "" },
        { full ("Sub") + sep + ".." + sep + ".." + sep + "x.txrp", "" },
        { folder.getFullPathName(), "" },
        { folder.getFullPathName() + "Other" + sep + "x.txrp", "" },
        { folder.getFullPathName() + " Old" + sep + "x.txrp", "" },
        { folder.getParentDirectory().getChildFile ("x.txrp").getFullPathName(), "" },
        { "/etc/passwd", "" },
    };

    // A program's name is the name of the file its preset path resolves to:
    // nothing for a path that names no file of the folder.
    Processor p;
    for (const auto& c : cases)
    {
        EXPECT_EQ (torvane::resolvePresetPath (c.path).getFullPathName(), c.expected) << c.path;
        // Program 4's channel A is active, so its name comes from this path.
        p.getProgramSlot (4).setPresetPath (0, c.path);
        // A refused path gives an empty program name.
        EXPECT_EQ (p.getProgramName (4), juce::File (c.expected).getFileNameWithoutExtension()) << c.path;
    }
}
