// Seeded random mutation of valid patch documents, fed to the state-chunk
// readers and the preset reader, and of short texts, fed to the settings
// reader. Deterministic (fixed seeds, fixed number of
// cases), so a failure repeats; run under AddressSanitizer and
// UndefinedBehaviorSanitizer as well as in the normal build. After every case
// the processor's invariants must hold, and nothing may have changed unless
// the text was accepted as a document.

#include "EditorFiles.h"
#include "PatchTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace patchtest;

namespace
{
    // Fragments that tend to reach the corners of the text check, the XML
    // parser and the value readers.
    const char* const tokens[] = {
        "<", ">", "</", "/>", "<!--", "-->", "<![CDATA[", "]]>", "<?", "?>", "<?xml version=\"1.0\"?>",
        "<!DOCTYPE vantikPatch [<!ENTITY e \"&e;&e;\">]>", "<!ENTITY x SYSTEM \"/etc/passwd\">",
        "&", ";", "&amp;", "&lt;", "&#60;", "&#x10FFFF;", "&#x110000;", "&#0;", "&#xD800;", "&#99999999999999;", "&e;", "&<a>;",
        "\"", "'", "=", " ", "\t", "\r\n",
        "nan", "-nan", "inf", "-inf", "1e999", "-1e999", "1e99999999999999999", "1e-99999999999999999", "5", "-3", "7", "-1",
        "2147483648", "-2147483648", "99999999999999999999", "0x10", "1.1", " true ", "TRUE",
        "\xc3", "\xe2\x82", "\xf0\x9f\x98\x80", "\xed\xa0\x80", "\xc0\xaf", "\xff\xfe", "\xef\xbb\xbf",
        "../../../etc/passwd", "..\\..\\x", "/tmp/x.txrp", "~/x",
        "vantikPatch", "Properties", "Preset", "Channel", "Value", "property", "activeChannel", "activePreset",
        "onBypass", "inputVol", "overdriveType", "oversampling",
    };

    class Mutator
    {
    public:
        Mutator (uint32_t seed, std::vector<std::string> corpusToUse) : rng (seed), corpus (std::move (corpusToUse)) {}

        std::string next()
        {
            std::string text = corpus[(size_t) pick ((int) corpus.size())];
            // Mostly one change, so that many cases stay documents and reach
            // the readers; sometimes several.
            const int steps = pick (4) == 0 ? 2 + pick (4) : 1;
            for (int i = 0; i < steps; ++i)
                mutate (text);
            return text;
        }

        int pick (int n) { return n <= 0 ? 0 : std::uniform_int_distribution<int> (0, n - 1) (rng); }

    private:
        size_t position (const std::string& text) { return (size_t) pick ((int) text.size() + 1); }

        const char* token() { return tokens[pick ((int) (sizeof (tokens) / sizeof (tokens[0])))]; }

        // The start of some element and the end of its closing tag (or of the
        // start tag when it is empty); false when none was found.
        bool findElement (const std::string& text, size_t& start, size_t& end)
        {
            for (int attempt = 0; attempt < 8; ++attempt)
            {
                start = text.find ('<', position (text));
                if (start == std::string::npos || start + 1 >= text.size() || ! std::isalpha ((unsigned char) text[start + 1]))
                    continue;

                size_t nameEnd = start + 1;
                while (nameEnd < text.size() && std::isalnum ((unsigned char) text[nameEnd]))
                    ++nameEnd;
                const std::string name = text.substr (start + 1, nameEnd - start - 1);
                const size_t tagEnd = text.find ('>', nameEnd);
                if (tagEnd == std::string::npos)
                    continue;
                if (text[tagEnd - 1] == '/')
                {
                    end = tagEnd + 1;
                    return true;
                }
                const size_t close = text.find ("</" + name + ">", tagEnd);
                if (close == std::string::npos)
                    continue;
                end = close + name.size() + 3;
                return true;
            }
            return false;
        }

        void mutate (std::string& text)
        {
            size_t start = 0, end = 0;
            // Half byte-level damage, half changes that keep the structure.
            switch (pick (2) == 0 ? pick (6) : 6 + pick (5))
            {
                case 0:   // flip bits
                    if (! text.empty())
                        for (int i = 1 + pick (3); --i >= 0;)
                            text[(size_t) pick ((int) text.size())] ^= (char) (1 << pick (8));
                    break;

                case 1:   // overwrite with a token
                {
                    const std::string t = token();
                    const size_t at = position (text);
                    text.replace (at, std::min (t.size(), text.size() - at), t);
                    break;
                }

                case 2:   // insert a token, often at the very end
                    text.insert (pick (4) == 0 ? text.size() : position (text), token());
                    break;

                case 3:   // delete a range
                {
                    const size_t at = position (text);
                    text.erase (at, (size_t) pick (64));
                    break;
                }

                case 4:   // truncate
                    text.resize (position (text));
                    break;

                case 5:   // splice with another document
                {
                    const auto& other = corpus[(size_t) pick ((int) corpus.size())];
                    text = text.substr (0, position (text)) + other.substr ((size_t) pick ((int) other.size() + 1));
                    break;
                }

                case 6:   // duplicate an element, sometimes many times
                    if (findElement (text, start, end))
                    {
                        const std::string element = text.substr (start, end - start);
                        for (int i = pick (3) == 0 ? 1 + pick (40) : 1; --i >= 0;)
                            text.insert (end, element);
                    }
                    break;

                case 7:   // wrap an element in more elements, around the depth bound
                    if (findElement (text, start, end))
                    {
                        const int levels = 1 + pick (Processor::maxPatchDepth + 4);
                        std::string open, close;
                        for (int i = 0; i < levels; ++i)
                        {
                            open += "<w>";
                            close += "</w>";
                        }
                        text.insert (end, close);
                        text.insert (start, open);
                    }
                    break;

                case 8:   // replace a number or a word inside text or an attribute
                {
                    size_t at = text.find_first_of ("0123456789", position (text));
                    if (at == std::string::npos)
                        break;
                    size_t stop = at;
                    while (stop < text.size() && (std::isdigit ((unsigned char) text[stop]) || text[stop] == '.'))
                        ++stop;
                    text.replace (at, stop - at, token());
                    break;
                }

                case 9:   // replace an attribute value
                {
                    const size_t at = text.find ("=\"", position (text));
                    if (at == std::string::npos)
                        break;
                    const size_t close = text.find ('"', at + 2);
                    if (close == std::string::npos)
                        break;
                    text.replace (at + 2, close - at - 2, pick (4) == 0 ? std::string ((size_t) pick (5000), 'x') : std::string (token()));
                    break;
                }

                default:  // swap two bytes
                    if (text.size() > 1)
                        std::swap (text[(size_t) pick ((int) text.size())], text[(size_t) pick ((int) text.size())]);
                    break;
            }
        }

        std::mt19937 rng;
        std::vector<std::string> corpus;
    };

    std::vector<std::string> makeCorpus()
    {
        Processor p;
        for (int i = 0; i < Processor::numPrograms; ++i)
        {
            auto& slot = p.getProgramSlot (i);
            slot.activeChannel = i % 2;
            for (int c = 0; c < Processor::numChannels; ++c)
            {
                slot.setPresetPath (c, "Sub\\P" + juce::String (i) + (c == 0 ? "A" : "B") + " & <x>.txrp");
                for (int k = 0; k < Processor::numHostParameters; ++k)
                    slot.value[c][k] = (float) ((i * 17 + c * 5 + k * 3) % 11) / 10.0f;
            }
        }
        p.setCurrentProgram (5);

        const std::string preset = presetText (p);
        const std::string hostile =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<vantikPatch version=\"1.0\">\r\n  <!-- c -->"
            "<Properties deviceProductID=\"" + std::string (torvane::productIdentifier) + "\" deviceVersion='1.1.0' presetVersion=\"1.1\" activePreset=\"11\">\r\n"
            "    <Preset preset=\"11\" activeChannel=\"7\"><Channel channel=\"0\" presetPath=\"../../x\"><Value property=\"inputVol\">nan</Value>"
            "<Value property=\"tone\">5.0</Value><Value property=\"level\">-3</Value><Value property=\"oversampling\"><![CDATA[2]]></Value>"
            "</Channel></Preset>\r\n  </Properties>\r\n</vantikPatch>\r\n";

        return { fullStateText (p), currentProgramText (p), preset, hostile,
                 "<vantikPatch><Properties/></vantikPatch>" };
    }

    std::string printable (const std::string& text)
    {
        std::string out;
        for (char c : text.substr (0, 1500))
        {
            const auto u = (unsigned char) c;
            if (u >= 32 && u < 127)
                out += c;
            else
            {
                const char* hex = "0123456789abcdef";
                out += "\\x";
                out += hex[u >> 4];
                out += hex[u & 15];
            }
        }
        return text.size() > 1500 ? out + "..." : out;
    }

    // The text range that the chunk readers look at, as a preset text: used
    // to tell whether the chunk held an acceptable document at all.
    bool chunkHoldsDocument (const std::vector<uint8_t>& chunk)
    {
        if (chunk.size() <= 8)
            return false;
        const auto length = (int32_t) ((uint32_t) chunk[4] | ((uint32_t) chunk[5] << 8) | ((uint32_t) chunk[6] << 16) | ((uint32_t) chunk[7] << 24));
        if (length <= 0)
            return false;
        const size_t n = std::min (chunk.size() - 8, (size_t) length);
        return Processor::parsePatchText (chunk.data() + 8, n) != nullptr;
    }
}

// State chunks and current-program chunks, with their headers mutated too.
TEST (PatchFuzz, StateChunks)
{
    Mutator mutator (0x5eed7114u, makeCorpus());
    Processor p;
    p.setRateAndBufferSizeDetails (48000.0, 64);
    p.prepareToPlay (48000.0, 64);

    constexpr int cases = 3000;
    int documents = 0, changed = 0;
    for (int i = 0; i < cases; ++i)
    {
        const std::string text = mutator.next();
        auto chunk = chunkAround (text);

        switch (mutator.pick (10))
        {
            case 0:   // length beyond the data
                chunk[7] = (uint8_t) mutator.pick (256);
                break;
            case 1:   // length cut short
            {
                const auto length = (uint32_t) mutator.pick ((int) text.size() + 1);
                for (int b = 0; b < 4; ++b)
                    chunk[4 + (size_t) b] = (uint8_t) (length >> (8 * b));
                break;
            }
            case 2:   // no zero at the end
                chunk.pop_back();
                break;
            default:
                break;
        }

        // An exactly sized heap block, so that reading past it is caught.
        const size_t size = chunk.size();
        std::unique_ptr<uint8_t[]> data (new uint8_t[size]);
        std::copy (chunk.begin(), chunk.end(), data.get());

        const Snapshot before (p);
        if (mutator.pick (4) == 0)
            p.setCurrentProgramStateInformation (data.get(), (int) size);
        else
            p.setStateInformation (data.get(), (int) size);

        ASSERT_TRUE (invariantsHold (p)) << "case " << i << ": " << printable (text);
        if (chunkHoldsDocument (chunk))
        {
            ++documents;
            changed += Snapshot (p) == before ? 0 : 1;
        }
        else
        {
            ASSERT_TRUE (Snapshot (p) == before) << "case " << i << " changed the state without a document: " << printable (text);
        }
    }

    // Most cases must still be documents, or the mutations only test the
    // text check.
    RecordProperty ("documents", documents);
    RecordProperty ("changed", changed);
    std::printf ("%d documents, %d changed the state\n", documents, changed);
    EXPECT_GT (documents, cases / 4);

    // Still in working order: a valid state is read completely.
    Processor source;
    source.getProgramSlot (2).value[1][Processor::toneIndex] = 0.25f;
    source.getProgramSlot (2).activeChannel = 1;
    source.setCurrentProgram (2);
    juce::MemoryBlock good;
    source.getStateInformation (good);
    p.setStateInformation (good.getData(), (int) good.getSize());
    EXPECT_TRUE (Snapshot (p) == Snapshot (source));
}

// Preset texts through the preset reader and the comparison, some of them
// through files in the presets folder.
TEST (PatchFuzz, PresetTexts)
{
    Mutator mutator (0x7114f11eu, makeCorpus());
    Processor p;
    p.setRateAndBufferSizeDetails (44100.0, 128);
    p.prepareToPlay (44100.0, 128);

    const auto file = torvane::presetsFolder().getChildFile ("Fuzz.txrp");
    file.create();

    constexpr int cases = 3000;
    int counts[5] {};
    int documents = 0;
    for (int i = 0; i < cases; ++i)
    {
        const std::string text = mutator.next();
        const Snapshot before (p);

        std::unique_ptr<uint8_t[]> data (new uint8_t[std::max<size_t> (text.size(), 1)]);
        std::copy (text.begin(), text.end(), data.get());
        const auto xml = Processor::parsePatchText (data.get(), text.size());

        int result;
        if (i % 50 == 0)
        {
            ASSERT_TRUE (file.replaceWithData (text.data(), text.size()));
            result = p.loadPresetFile (file);
        }
        else
        {
            p.presetDiffersFromCurrent (xml.get());
            result = p.readStateOrPresetXml (xml.get(), true);
        }

        ASSERT_TRUE (result == 0 || result == 1 || result == 2 || result == 4) << "case " << i << " gave " << result;
        counts[result] += 1;
        ASSERT_TRUE (invariantsHold (p)) << "case " << i << ": " << printable (text);
        if (xml == nullptr)
        {
            ASSERT_TRUE (result == 0) << "case " << i << ": " << printable (text);
        }
        else
        {
            ++documents;
        }

        // A preset that did not load changed nothing.
        if (result == 0 || result == 2)
        {
            ASSERT_TRUE (Snapshot (p) == before) << "case " << i << ": " << printable (text);
        }
    }

    // Most cases must still be documents, and many of them presets that
    // load, or the mutations only test the text check.
    std::printf ("%d documents; results 0: %d, 1: %d, 2: %d, 4: %d\n", documents, counts[0], counts[1], counts[2], counts[4]);
    EXPECT_GT (documents, cases / 4);
    EXPECT_GT (counts[1] + counts[4], cases / 20);
}

// Short texts and damaged settings documents through the editor's settings
// reader, which reads its file through the same checks as a preset file. Any
// text that the checked parser refuses reads as what the caller had; nothing
// hangs and nothing is read outside the file's bytes.
TEST (PatchFuzz, SettingsFileTexts)
{
    const std::string settingsText =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<vantikPluginProperty>\r\n"
        "  <PresetProperties v100Copied=\"true\"/>\r\n</vantikPluginProperty>\r\n";
    Mutator mutator (0x5e771495u, { settingsText, "<x><PresetProperties v100Copied=\"y\"/></x>" });

    const auto file = torvane::settingsFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());

    constexpr int cases = 4000;
    int read = 0;
    for (int i = 0; i < cases; ++i)
    {
        std::string text;
        if (i % 2 == 0)
        {
            text = mutator.next();
        }
        else
        {
            // A few tokens or bytes: the shortest texts reach the parser's
            // corners (a cut character at the very end, an entity without
            // its end, a header without its end).
            for (int n = 1 + mutator.pick (5); --n >= 0 && text.size() < 24;)
                text += mutator.pick (3) == 0 ? std::string (1, (char) mutator.pick (256))
                                              : std::string (tokens[mutator.pick ((int) (sizeof (tokens) / sizeof (tokens[0])))]);
        }

        ASSERT_TRUE (file.replaceWithData (text.data(), text.size()));
        const bool accepted = Processor::parsePatchText (text.data(), text.size()) != nullptr;
        const bool fromFalse = torvane::readFactoryPresetsCopied (file, false);
        const bool fromTrue = torvane::readFactoryPresetsCopied (file, true);
        if (! accepted)
        {
            ASSERT_TRUE (! fromFalse && fromTrue) << "case " << i << ": " << printable (text);
        }
        read += fromFalse == fromTrue ? 1 : 0;
    }

    std::printf ("%d of %d settings texts decided the flag\n", read, cases);
    EXPECT_GT (read, cases / 10);
}
