// The text under the vantikPatch document: what reaches the XML parser is
// strict UTF-8 whose structure is judged on exactly the characters the parser
// reads, and every preset path the processor stores is written as text that
// its own readers accept again.

#include "PatchTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace patchtest;

namespace
{
    // Values and paths that differ from a fresh processor's in every
    // program, so a text that is read shows in a snapshot; each value is one
    // the processor stores and the patch text spells exactly.
    void fillPrograms (Processor& p)
    {
        for (int i = 0; i < Processor::numPrograms; ++i)
        {
            auto& slot = p.getProgramSlot (i);
            slot.activeChannel = (i + 1) % 2;
            for (int c = 0; c < Processor::numChannels; ++c)
            {
                slot.setPresetPath (c, "Bank " + juce::String (i) + "\\" + juce::String (c) + ".txrp");
                for (int k = 0; k < Processor::numHostParameters; ++k)
                {
                    const auto* info = p.getParameterInfo (k);
                    const int n = i * 7 + c * 3 + k;
                    slot.value[c][k] = legal (p, k, info->maxValue == 0 ? (float) (n % 2)
                                                    : info->isChoice      ? info->plainToNormalised ((float) (n % (info->maxValue + 1)))
                                                                          : (float) (n % 10) / 10.0f);
                }
            }
        }
        p.setCurrentProgram (4);
    }

    std::string replaceAll (std::string text, const std::string& from, const std::string& to)
    {
        for (auto at = text.find (from); at != std::string::npos; at = text.find (from, at + to.size()))
            text.replace (at, from.size(), to);
        return text;
    }

    // The preset file's bytes in the presets folder, read as the preset menu
    // reads it.
    int loadPresetBytes (Processor& p, const std::string& bytes)
    {
        const auto file = torvane::presetsFolder().getChildFile ("Crafted.txrp");
        file.create();
        EXPECT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
        return p.loadPresetFile (file);
    }

    // Exactly sized heap copies, so that a read past the end shows under
    // AddressSanitizer.
    void setState (Processor& p, const std::vector<uint8_t>& chunk, bool currentProgramOnly)
    {
        std::unique_ptr<uint8_t[]> data (new uint8_t[chunk.size()]);
        std::copy (chunk.begin(), chunk.end(), data.get());
        if (currentProgramOnly)
            p.setCurrentProgramStateInformation (data.get(), (int) chunk.size());
        else
            p.setStateInformation (data.get(), (int) chunk.size());
    }

    const std::string overlongLess = "\xc0\xbc";    // '<' in two bytes
    const std::string overlongSlash = "\xc0\xaf";   // '/' in two bytes

    // Room after the document: the framework counts each overlong form as
    // the one byte it stands for, so a check given that count would stop
    // short of the end and miss the document's last bytes.
    std::string padded (const std::string& text)
    {
        return text + std::string ((size_t) std::count (text.begin(), text.end(), '\xc0') + 16, ' ');
    }

    juce::String utf8 (const std::string& bytes) { return juce::String::fromUTF8 (bytes.data(), (int) bytes.size()); }

    std::string utf16 (const std::u16string& text, bool bigEndian)
    {
        std::string bytes = bigEndian ? "\xfe\xff" : "\xff\xfe";
        for (char16_t unit : text)
        {
            const char high = (char) (unit >> 8), low = (char) (unit & 0xff);
            bytes += bigEndian ? high : low;
            bytes += bigEndian ? low : high;
        }
        return bytes;
    }
}

//==============================================================================
// Strict UTF-8

// Markup spelled with overlong forms is no markup to the text check, but the
// framework's lax decoder reads it as '<' and '/': elements the check never
// counted, nested as deep as the text allows. Every such text is refused by
// every reader, whatever its depth, and nothing changes.
TEST (PatchXmlText, OverlongMarkupIsRefusedInChunksAndPresetFiles)
{
    Processor source;
    fillPrograms (source);

    // Each document form with its Value elements (depth 3 in a preset file)
    // opened by an overlong '<', and closed by it with a plain '/' or an
    // overlong one.
    std::vector<std::pair<std::string, std::string>> texts;
    for (const auto& [form, text] : { std::pair<std::string, std::string> { "full state", fullStateText (source) },
                                      { "current program", currentProgramText (source) },
                                      { "preset", presetText (source) } })
    {
        const auto opened = replaceAll (text, "<Value ", overlongLess + "Value ");
        texts.push_back ({ form + ", overlong '<'", padded (replaceAll (opened, "</Value>", overlongLess + "/Value>")) });
        texts.push_back ({ form + ", overlong '<' and '/'", padded (replaceAll (opened, "</Value>", overlongLess + overlongSlash + "Value>")) });
    }

    // Nesting 50,000 deep inside the size bound, which overflowed the stack
    // of the framework's recursive parser.
    const auto deep = [] (const std::string& head, const std::string& tail)
    {
        std::string text = head;
        for (int i = 0; i < 50000; ++i)
            text += overlongLess + "a>";
        text = padded (text + overlongLess + overlongSlash + "a>" + tail);
        EXPECT_LT (text.size(), Processor::maxPatchTextBytes);
        return text;
    };
    texts.push_back ({ "50,000 deep in the root", deep ("<vantikPatch>", "</vantikPatch>") });
    texts.push_back ({ "50,000 deep in Properties",
                       deep ("<vantikPatch><Properties deviceProductID=\"" + std::string (torvane::productIdentifier) + "\">",
                             "</Properties></vantikPatch>") });

    Processor p;
    p.setRateAndBufferSizeDetails (48000.0, 64);
    p.prepareToPlay (48000.0, 64);
    const Snapshot before (p);

    for (const auto& [what, text] : texts)
    {
        SCOPED_TRACE (what);
        EXPECT_EQ (parse (text), nullptr);

        setState (p, chunkAround (text), false);
        EXPECT_TRUE (Snapshot (p) == before) << "full-state chunk";
        setState (p, chunkAround (text), true);
        EXPECT_TRUE (Snapshot (p) == before) << "current-program chunk";
        EXPECT_EQ (loadPresetBytes (p, text), 0);
        EXPECT_TRUE (Snapshot (p) == before) << "preset file";
    }

    // The same texts spelled plainly are read.
    setState (p, chunkAround (fullStateText (source)), false);
    EXPECT_TRUE (Snapshot (p) == Snapshot (source));
}

// One attribute value, or one run of character data, made of character
// references: the framework's parser grows such a value piece by piece, in
// time that rises with the square of its length. A value longer than the
// longest the processor writes (a preset path of the longest stored length,
// every character spelled as a 10-byte reference) is refused before the
// parser, in every reader; one of exactly that bound is read. The largest
// state the processor writes reads back (PatchXml.TheLargestStateIsReadBack).
TEST (PatchXmlText, LongValuesAreRefusedBeforeTheParser)
{
    const std::string references = [] { std::string r; while (r.size() < 256 * 1024 - 512) r += "x&#1;"; return r; }();
    const auto refused = [&] (const std::string& text) { return parse (text) == nullptr; };
    const auto stateWithPath = [] (const std::string& path)
    {
        return "<vantikPatch><Properties deviceProductID=\"" + std::string (torvane::productIdentifier)
               + "\" deviceVersion=\"1\" presetVersion=\"1.0\" activePreset=\"0\"><Preset preset=\"0\" activeChannel=\"0\">"
               "<Channel channel=\"0\" presetPath=\"" + path + "\"/></Preset></Properties></vantikPatch>";
    };
    const auto presetWithText = [] (const std::string& text)
    {
        return "<vantikPatch><Properties deviceProductID=\"" + std::string (torvane::productIdentifier)
               + "\"><Value property=\"tone\">0.25" + text + "</Value></Properties></vantikPatch>";
    };

    const std::string longest (torvane::maxXmlValueBytes, 'a');
    const std::string longestReferences = replaceAll (std::string (torvane::maxXmlValueBytes / 5, 'a'), "a", "x&#1;");

    struct Case { const char* what; std::string text; bool read; };
    const Case cases[] = {
        { "an attribute of references near the size bound", stateWithPath (references), false },
        { "character data of references near the size bound", presetWithText (references), false },
        { "an attribute one byte above the bound", stateWithPath (longest + "a"), false },
        { "character data one byte above the bound", presetWithText (longest.substr (4) + "a"), false },
        { "an attribute at the bound", stateWithPath (longest), true },
        { "an attribute of references at the bound", stateWithPath (longestReferences), true },
        { "character data at the bound", presetWithText (longest.substr (4)), true },
    };

    Processor p;
    p.setRateAndBufferSizeDetails (48000.0, 64);
    p.prepareToPlay (48000.0, 64);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_LE (c.text.size(), Processor::maxPatchTextBytes);
        EXPECT_EQ (refused (c.text), ! c.read);
        if (! c.read)
        {
            const Snapshot before (p);
            setState (p, chunkAround (c.text), false);
            setState (p, chunkAround (c.text), true);
            EXPECT_EQ (loadPresetBytes (p, c.text), 0);
            EXPECT_TRUE (Snapshot (p) == before);
        }
    }
}

// UTF-8 in the strict sense: every character in its shortest form, no
// surrogate, nothing above U+10FFFF. UTF-16 with a byte order mark must pair
// its surrogates. Each text is a preset path of a full state (read or refused
// as a whole) and a preset file (applied or refused as a whole).
TEST (PatchXmlText, OnlyStrictUtf8IsRead)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        bool accepted;
    };
    const Case cases[] = {
        { "overlong '<'", "\xc0\xbc", false },
        { "overlong '/'", "\xc0\xaf", false },
        { "overlong two-byte U+007F", "\xc1\xbf", false },
        { "overlong three-byte '<'", "\xe0\x80\xbc", false },
        { "overlong three-byte U+07FF", "\xe0\x9f\xbf", false },
        { "overlong four-byte '<'", "\xf0\x80\x80\xbc", false },
        { "overlong four-byte U+FFFF", "\xf0\x8f\xbf\xbf", false },
        { "surrogate U+D800", "\xed\xa0\x80", false },
        { "surrogate U+DFFF", "\xed\xbf\xbf", false },
        { "surrogate pair in three-byte forms", "\xed\xa0\xbd\xed\xb8\x80", false },
        { "U+110000", "\xf4\x90\x80\x80", false },
        { "U+1FFFFF", "\xf7\xbf\xbf\xbf", false },
        { "five-byte form", "\xf8\x88\x80\x80\x80", false },
        { "six-byte form", "\xfc\x84\x80\x80\x80\x80", false },
        { "byte FE", "\xfe", false },
        { "byte FF", "\xff", false },
        { "lone continuation byte", "\x80", false },
        { "cut three-byte form", "\xe2\x82", false },
        { "lead byte before ASCII", "\xc3" "a", false },
        { "U+0080", "\xc2\x80", true },
        { "U+07FF", "\xdf\xbf", true },
        { "U+0800", "\xe0\xa0\x80", true },
        { "U+D7FF", "\xed\x9f\xbf", true },
        { "U+E000", "\xee\x80\x80", true },
        { "U+FFFE and U+FFFF", "\xef\xbf\xbe\xef\xbf\xbf", true },
        { "U+10000", "\xf0\x90\x80\x80", true },
        { "U+10FFFF", "\xf4\x8f\xbf\xbf", true },
    };

    Processor source;
    fillPrograms (source);
    const std::string preset = presetText (source);
    const std::string state = fullStateText (source);
    const std::string path = "presetPath=\"" + source.getProgramSlot (0).getPresetPath (0).toStdString() + "\"";
    ASSERT_NE (state.find (path), std::string::npos);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto inPath = [&] (const std::string& text) { return padded (replaceAll (text, path, "presetPath=\"Lead " + c.bytes + ".txrp\"")); };
        const auto inPreset = padded (replaceAll (preset, "deviceVersion=\"", "deviceVersion=\"" + c.bytes));

        Processor p;
        const Snapshot before (p);
        setState (p, chunkAround (inPath (state)), false);
        if (c.accepted)
        {
            EXPECT_EQ (p.getProgramSlot (0).getPresetPath (0), utf8 ("Lead " + c.bytes + ".txrp"));
            Processor again;
            setState (again, chunkAround (fullStateText (p)), false);
            EXPECT_TRUE (Snapshot (again) == Snapshot (p));
        }
        else
        {
            EXPECT_TRUE (Snapshot (p) == before);
        }

        Processor q;
        const Snapshot fresh (q);
        EXPECT_EQ (loadPresetBytes (q, inPreset), c.accepted ? 1 : 0);
        EXPECT_EQ (Snapshot (q) == fresh, ! c.accepted);
        EXPECT_EQ (parse ("\xef\xbb\xbf" + inPreset) != nullptr, c.accepted) << "after a byte order mark";
    }

    // UTF-16: a pair is one character (the framework's own conversion would
    // store each half as a character of its own); an unpaired surrogate or
    // half a unit is refused.
    const auto document = [] (const std::u16string& name)
    {
        std::u16string text = u"<vantikPatch><Properties deviceProductID=\"";
        for (const char* c = torvane::productIdentifier; *c != 0; ++c)
            text += (char16_t) *c;
        return text + u"\" name=\"" + name + u"\"/></vantikPatch>";
    };
    struct Utf16Case
    {
        const char* what;
        std::u16string name;
        bool accepted;
    };
    const Utf16Case utf16Cases[] = {
        { "a pair", u"Lead \xd83c\xdfb8", true },
        { "plain", u"Lead \x00e4", true },
        { "high surrogate alone", u"Lead \xd83c.", false },
        { "low surrogate alone", u"Lead \xdfb8.", false },
        { "low before high", u"Lead \xdfb8\xd83c", false },
        { "high surrogate at the end of the name", u"Lead \xd83c", false },
    };
    for (const auto& c : utf16Cases)
        for (bool bigEndian : { false, true })
        {
            SCOPED_TRACE (std::string (c.what) + (bigEndian ? ", big-endian" : ", little-endian"));
            const auto xml = parse (utf16 (document (c.name), bigEndian));
            ASSERT_EQ (xml != nullptr, c.accepted);
            if (xml != nullptr)
            {
                EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("name"), juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (c.name.c_str()))));
            }
        }

    auto odd = utf16 (document (u"Lead"), false);
    EXPECT_NE (parse (odd), nullptr);
    EXPECT_EQ (parse (odd + "<"), nullptr) << "an odd number of bytes";
}

//==============================================================================
// Preset paths the writer can spell

namespace
{
    // Everything the processor writes about its programs reads back: the full
    // state, the current-program chunk of every program and the preset file
    // are accepted by the readers, and what is read writes the same bytes.
    void expectEveryTextReadsBack (Processor& p)
    {
        const auto full = fullStateText (p);
        ASSERT_NE (parse (full), nullptr) << "full state refused";
        Processor restored;
        setState (restored, chunkAround (full), false);
        EXPECT_TRUE (Snapshot (restored) == Snapshot (p));
        EXPECT_EQ (fullStateText (restored), full);

        const int current = p.getCurrentProgram();
        for (int i = 0; i < Processor::numPrograms; ++i)
        {
            p.setCurrentProgram (i);
            const auto program = currentProgramText (p);
            ASSERT_NE (parse (program), nullptr) << "current-program chunk of program " << i << " refused";
            Processor one;
            setState (one, chunkAround (program), true);
            EXPECT_EQ (currentProgramText (one), program) << i;
            EXPECT_NE (parse (presetText (p)), nullptr) << i;
        }
        p.setCurrentProgram (current);
    }
}

// A path is stored only when the XML writer spells it as text that the
// readers accept: every character a Unicode scalar value. A path holding a
// surrogate, an overlong form, a value above U+10FFFF or bytes that are no
// UTF-8 at all would be written as a reference the reader refuses (or as
// garbage), and the whole state would then be lost; it leaves the stored
// path as it was, as a path that is too long does.
TEST (PatchXmlText, EveryStoredPathIsWrittenAsTextThatReadsBack)
{
    juce::String controls;
    for (juce::juce_wchar c = 1; c < 32; ++c)
        controls += juce::String::charToString (c);
    controls += juce::String::charToString (0x7f);

    const juce::String stored[] = {
        controls,
        "Lead & \"<Crunch>\" 'A'\\B/C;.txrp",
        "]]> --> <!-- &#55296; &amp; &x;",
        "Line\r\nBreak\tTab.txrp",
        utf8 ("Non\xef\xbf\xbe" "characters\xef\xbf\xbf\xef\xb7\x90.txrp"),
        utf8 ("B\xc3\xa4nk\\\xe6\xbc\xa2\xe5\xad\x97 \xf0\x9f\x8e\xb8 \xf4\x8f\xbf\xbf.txrp"),
        juce::String::repeatedString (utf8 ("\xf4\x8f\xbf\xbf"), Processor::maxPresetPathLength),
    };
    const std::string refused[] = {
        "Lead\xed\xa0\x80.txrp",                  // a surrogate: written as &#55296;
        "Lead\xed\xa0\xbd\xed\xb8\x80.txrp",      // a pair in three-byte forms
        "Lead\xc0\xbc.txrp",                      // an overlong '<'
        "Lead\xf4\x90\x80\x80.txrp",              // above U+10FFFF
        "Lead\xff\xfe.txrp",                      // not UTF-8
        "Lead\x80.txrp",                          // a lone continuation byte
        "Lead\xe2\x82",                           // a cut character
    };

    Processor p;
    fillPrograms (p);
    int n = 0;
    for (const auto& path : stored)
    {
        auto& slot = p.getProgramSlot (n / 2);
        slot.setPresetPath (n % 2, path);
        EXPECT_EQ (slot.getPresetPath (n % 2), path) << n;
        ++n;
    }
    for (const auto& bytes : refused)
    {
        auto& slot = p.getProgramSlot (n / 2);
        const auto before = slot.getPresetPath (n % 2);
        slot.setPresetPath (n % 2, utf8 (bytes));
        EXPECT_EQ (slot.getPresetPath (n % 2), before) << n;
        ++n;
    }

    // The current preset's path goes through the same rule.
    p.setCurrentProgram (11);
    p.setCurrentPresetPath (utf8 ("Lead\xed\xa0\x80.txrp"));
    EXPECT_EQ (p.getCurrentPresetPath(), p.getProgramSlot (11).getPresetPath (p.getProgramSlot (11).activeChannel.load()));
    EXPECT_NE (p.getCurrentPresetPath(), utf8 ("Lead\xed\xa0\x80.txrp"));

    expectEveryTextReadsBack (p);
}

// Preset files named as the preset menu lists them: a name whose bytes are no
// UTF-8 is not stored, and the state written afterwards still reads back.
TEST (PatchXmlText, ListedPresetNamesGiveAStateThatReadsBack)
{
    const auto folder = torvane::presetsFolder().getChildFile ("Listed");
    folder.deleteRecursively();
    ASSERT_TRUE (folder.createDirectory());

    const std::string names[] = { "Lead\xed\xa0\x80.txrp", "Cr\xc3\xbcnch.txrp", "\x01" "Ctl.txrp", "Amp & <Cab>.txrp" };
    Processor p;
    for (const auto& name : names)
    {
        const auto path = folder.getFullPathName().toStdString() + "/" + name;
        const int fd = ::open (path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
        ASSERT_GE (fd, 0) << "cannot make the file";
        ::close (fd);
    }

    const auto prefix = juce::File::addTrailingSeparator (torvane::presetsFolder().getFullPathName());
    int program = 0, storedCount = 0;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false))
    {
        const auto relative = file.getFullPathName().substring (prefix.length());
        p.setCurrentProgram (program++);
        p.setCurrentPresetPath (relative);
        storedCount += p.getCurrentPresetPath() == relative ? 1 : 0;
    }
    EXPECT_EQ (program, 4);
    EXPECT_EQ (storedCount, 3) << "all but the name holding a surrogate";

    expectEveryTextReadsBack (p);
    folder.deleteRecursively();
}
