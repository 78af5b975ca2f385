#include "XmlText.h"

#include "Folders.h"

#include <cstring>
#include <filesystem>
#include <vector>

namespace torvane
{
    namespace
    {
        // A patch or settings document never has more than a few hundred
        // elements and attributes; these bounds only stop hostile texts from
        // building huge trees inside the size limit.
        constexpr int maxXmlElements = 4096;
        constexpr int maxXmlAttributes = 8192;

        // Accepts the plain XML that the plug-in's writers and the framework
        // produce (declaration and other processing instructions before the
        // root, comments, elements with quoted attributes, text with character
        // references, CDATA) and refuses everything else before the framework's
        // parser sees it: any "<!" other than a comment or CDATA (so no DTD and
        // no entity declarations), malformed tags or references, processing
        // instructions inside the root, nesting deeper than maxXmlDepth, too
        // many elements or attributes, an attribute value or a run of
        // character data longer than maxXmlValueBytes. It judges bytes, and is
        // given only strict UTF-8 without a zero byte: there every byte below
        // 0x80 is the very character the parser reads and every other byte
        // belongs to a character above U+007F, so whatever it accepts the
        // framework parses with the same element structure, and the parser's
        // recursion is bounded by the same depth. Text after the root element
        // is never read by the parser and is not looked at here either.
        class XmlTextGate
        {
        public:
            static bool accepts (const uint8_t* text, size_t numBytes)
            {
                return text != nullptr && numBytes <= maxXmlTextBytes && XmlTextGate (text, numBytes).scanDocument();
            }

        private:
            XmlTextGate (const uint8_t* t, size_t n) : s (t), size (n) {}

            uint8_t at (size_t k) const { return k < size ? s[k] : 0; }

            bool startsWith (size_t k, const char* literal) const
            {
                for (; *literal != 0; ++literal, ++k)
                    if (at (k) != (uint8_t) *literal)
                        return false;
                return true;
            }

            // Moves past the first terminator found at or after from.
            bool skipPast (size_t from, const char* terminator)
            {
                const size_t length = std::strlen (terminator);
                for (size_t k = from; k + length <= size; ++k)
                    if (startsWith (k, terminator))
                    {
                        pos = k + length;
                        return true;
                    }
                return false;
            }

            // The framework's white space (space and 9..13) and name characters
            // (ASCII letters, digits, '_', '-', ':', '.'); names are ASCII
            // here.
            static bool isSpace (uint8_t c) { return c == ' ' || (c >= 9 && c <= 13); }
            static bool isNameChar (uint8_t c)
            {
                return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                       || c == '_' || c == '-' || c == ':' || c == '.';
            }
            static int hexValue (uint8_t c)
            {
                if (c >= '0' && c <= '9') return c - '0';
                if (c >= 'a' && c <= 'f') return c - 'a' + 10;
                if (c >= 'A' && c <= 'F') return c - 'A' + 10;
                return -1;
            }

            void skipSpace()
            {
                while (isSpace (at (pos)))
                    ++pos;
            }

            // A name starts with a letter, '_' or ':', as XML requires.
            bool readName()
            {
                const uint8_t first = at (pos);
                if (! (isNameChar (first) && ! (first >= '0' && first <= '9') && first != '-' && first != '.'))
                    return false;
                while (isNameChar (at (pos)))
                    ++pos;
                return true;
            }

            // At '&': a named reference (&amp;, or any other name, which the
            // parser keeps as its plain name) or a numeric one naming a Unicode
            // scalar value other than 0.
            bool readReference()
            {
                ++pos;
                if (at (pos) != '#')
                    return readName() && at (pos++) == ';';

                ++pos;
                const bool hex = at (pos) == 'x' || at (pos) == 'X';
                if (hex)
                    ++pos;

                uint32_t value = 0;
                int digits = 0;
                for (;; ++pos, ++digits)
                {
                    const int d = hex ? hexValue (at (pos)) : (at (pos) >= '0' && at (pos) <= '9' ? at (pos) - '0' : -1);
                    if (d < 0)
                        break;
                    if (digits == (hex ? 6 : 7))
                        return false;
                    value = value * (hex ? 16u : 10u) + (uint32_t) d;
                }

                return digits > 0 && at (pos++) == ';'
                       && value != 0 && value <= 0x10ffff && ! (value >= 0xd800 && value <= 0xdfff);
            }

            // Characters with their references, up to the given end byte (not
            // taken) or the end of the text; false at a malformed reference or
            // past maxXmlValueBytes.
            bool readCharactersUpTo (uint8_t endByte)
            {
                const size_t start = pos;
                for (uint8_t c = at (pos); c != 0 && c != endByte; c = at (pos))
                {
                    if (c != '&')
                        ++pos;
                    else if (! readReference())
                        return false;
                    if (pos - start > maxXmlValueBytes)
                        return false;
                }
                return true;
            }

            bool readQuoted (uint8_t quote)
            {
                if (! readCharactersUpTo (quote) || at (pos) != quote)
                    return false;
                ++pos;
                return true;
            }

            // Character data up to the next '<' (or the end, which the caller
            // refuses).
            bool readText() { return readCharactersUpTo ('<'); }

            // At '<' of a start tag: the name directly after '<', attributes
            // name = "value" or name = 'value', then "/>" or '>'.
            bool readStartTag()
            {
                ++pos;
                if (! readName() || ++elements > maxXmlElements)
                    return false;

                for (;;)
                {
                    skipSpace();
                    const uint8_t c = at (pos);

                    if (c == '/' && at (pos + 1) == '>')
                    {
                        pos += 2;
                        return true;
                    }

                    if (c == '>')
                    {
                        ++pos;
                        return ++depth <= maxXmlDepth;
                    }

                    if (! readName())
                        return false;
                    skipSpace();
                    if (at (pos) != '=')
                        return false;
                    ++pos;
                    skipSpace();
                    const uint8_t quote = at (pos);
                    if (quote != '"' && quote != '\'')
                        return false;
                    ++pos;
                    if (! readQuoted (quote) || ++attributes > maxXmlAttributes)
                        return false;
                }
            }

            bool scanDocument()
            {
                // Before the root: white space, comments and processing
                // instructions (the XML declaration is one of them).
                for (;;)
                {
                    skipSpace();
                    if (at (pos) != '<')
                        return false;
                    if (startsWith (pos, "<!--"))
                    {
                        if (! skipPast (pos + 4, "-->"))
                            return false;
                        continue;
                    }
                    if (startsWith (pos, "<?"))
                    {
                        if (! skipPast (pos + 2, "?>"))
                            return false;
                        continue;
                    }
                    break;
                }

                if (at (pos + 1) == '!' || at (pos + 1) == '/' || ! readStartTag())
                    return false;

                while (depth > 0)
                {
                    const uint8_t c = at (pos);
                    if (c == 0)
                        return false;   // the text ends inside an element

                    if (c != '<')
                    {
                        if (! readText())
                            return false;
                        continue;
                    }

                    // No processing instruction inside the root: the
                    // framework's parser never gets past one that is followed
                    // by text.
                    bool ok;
                    if (startsWith (pos, "<!--"))
                        ok = skipPast (pos + 4, "-->");
                    else if (startsWith (pos, "<![CDATA["))
                        ok = skipPast (pos + 9, "]]>");
                    else if (at (pos + 1) == '!' || at (pos + 1) == '?')
                        ok = false;
                    else if (at (pos + 1) == '/')
                    {
                        ok = skipPast (pos + 2, ">");
                        --depth;
                    }
                    else
                        ok = readStartTag();

                    if (! ok)
                        return false;
                }
                return true;
            }

            const uint8_t* s;
            size_t size;
            size_t pos = 0;
            int depth = 0;
            int elements = 0;
            int attributes = 0;
        };

        // UTF-16 after its byte order mark as UTF-8, up to its first zero
        // unit; false for an unpaired surrogate or an odd number of bytes.
        bool utf16ToUtf8 (const uint8_t* bytes, size_t numBytes, bool bigEndian, juce::MemoryOutputStream& out)
        {
            if (numBytes % 2 != 0)
                return false;

            const auto unitAt = [&] (size_t k) -> uint32_t
            {
                return bigEndian ? (uint32_t) (bytes[k] << 8 | bytes[k + 1]) : (uint32_t) (bytes[k + 1] << 8 | bytes[k]);
            };

            for (size_t k = 0; k < numBytes; k += 2)
            {
                uint32_t c = unitAt (k);
                if (c == 0)
                    break;
                if (c >= 0xdc00 && c <= 0xdfff)
                    return false;
                if (c >= 0xd800 && c <= 0xdbff)
                {
                    k += 2;
                    const uint32_t low = k < numBytes ? unitAt (k) : 0;
                    if (low < 0xdc00 || low > 0xdfff)
                        return false;
                    c = 0x10000 + ((c - 0xd800) << 10) + (low - 0xdc00);
                }
                out.appendUTF8Char ((juce::juce_wchar) c);
            }
            return true;
        }
    }

    bool isStrictUtf8 (const char* text, size_t numBytes)
    {
        const auto* s = reinterpret_cast<const uint8_t*> (text);
        for (size_t i = 0; i < numBytes;)
        {
            const uint8_t lead = s[i];
            if (lead < 0x80)
            {
                ++i;
                continue;
            }

            size_t extra;
            uint32_t c, shortest;
            if (lead >= 0xc2 && lead <= 0xdf)      { extra = 1; c = lead & 0x1fu; shortest = 0x80; }
            else if (lead >= 0xe0 && lead <= 0xef) { extra = 2; c = lead & 0x0fu; shortest = 0x800; }
            else if (lead >= 0xf0 && lead <= 0xf4) { extra = 3; c = lead & 0x07u; shortest = 0x10000; }
            else return false;   // a continuation byte, C0, C1 or F5..FF

            if (numBytes - i <= extra)
                return false;

            for (size_t k = 1; k <= extra; ++k)
            {
                if ((s[i + k] & 0xc0) != 0x80)
                    return false;
                c = (c << 6) | (s[i + k] & 0x3fu);
            }

            if (c < shortest || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))
                return false;
            i += extra + 1;
        }
        return true;
    }

    std::unique_ptr<juce::XmlElement> parseXmlUtf8 (const void* data, size_t numBytes)
    {
        if (data == nullptr || numBytes > maxXmlTextBytes)
            return {};

        // The parser stops at the first zero byte; nothing after it is read.
        const auto* bytes = static_cast<const uint8_t*> (data);
        if (const void* nul = std::memchr (bytes, 0, numBytes))
            numBytes = (size_t) (static_cast<const uint8_t*> (nul) - bytes);

        const auto* text = static_cast<const char*> (data);
        if (! isStrictUtf8 (text, numBytes) || ! XmlTextGate::accepts (bytes, numBytes))
            return {};

        // The string holds exactly the bytes judged. Parsed from a string, the
        // document has no way to reach a file.
        juce::XmlDocument document (juce::String::fromUTF8 (text, (int) numBytes));
        return document.getDocumentElement();
    }

    namespace
    {
        // Bytes of the byte order mark a text starts with: 3 for UTF-8, 2 for
        // UTF-16 of either order, 0 for none.
        size_t byteOrderMarkLength (const uint8_t* bytes, size_t numBytes)
        {
            if (numBytes >= 2 && ((bytes[0] == 0xff && bytes[1] == 0xfe) || (bytes[0] == 0xfe && bytes[1] == 0xff)))
                return 2;
            if (numBytes >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf)
                return 3;
            return 0;
        }

        // The size rule of every text read: at most maxXmlTextBytes after its
        // byte order mark, if it has one.
        bool fitsTextBound (const uint8_t* bytes, size_t numBytes)
        {
            return numBytes - byteOrderMarkLength (bytes, numBytes) <= maxXmlTextBytes;
        }
    }

    std::unique_ptr<juce::XmlElement> parseXmlText (const void* data, size_t numBytes)
    {
        const auto* bytes = static_cast<const uint8_t*> (data);
        if (data == nullptr || numBytes == 0 || ! fitsTextBound (bytes, numBytes))
            return {};

        const auto mark = byteOrderMarkLength (bytes, numBytes);
        if (mark == 2)
        {
            juce::MemoryOutputStream utf8;
            if (! utf16ToUtf8 (bytes + 2, numBytes - 2, bytes[0] == 0xfe, utf8))
                return {};
            return parseXmlUtf8 (utf8.getData(), utf8.getDataSize());
        }

        return parseXmlUtf8 (bytes + mark, numBytes - mark);
    }

    // Judged on the file system's record, before anything is opened: opening
    // a pipe waits for a writer. Only a regular file a few bytes above the
    // text's bound is opened, to see whether a byte order mark makes up the
    // difference. The path is handed over as the UTF-8 it is (a plain
    // std::string would be read in the system's code page on Windows, and a
    // folder with a non-ASCII name missed).
    bool isReadableXmlFile (const juce::File& file)
    {
        std::error_code error;
        if (! std::filesystem::is_regular_file (std::filesystem::u8path (file.getFullPathName().toRawUTF8()), error))
            return false;

        const auto size = file.getSize();
        if (size <= (juce::int64) maxXmlTextBytes)
            return true;
        if (size > (juce::int64) maxXmlFileBytes)
            return false;

        uint8_t start[3] {};
        juce::FileInputStream in (file);
        return in.openedOk() && in.read (start, 3) == 3 && fitsTextBound (start, (size_t) size);
    }

    std::unique_ptr<juce::XmlElement> readXmlFile (const juce::File& file)
    {
        if (! isReadableXmlFile (file))
            return {};

        const auto limit = (juce::int64) maxXmlFileBytes;
        juce::FileInputStream in (file);
        if (! in.openedOk())
            return {};

        juce::MemoryBlock data;
        in.readIntoMemoryBlock (data, (ssize_t) limit + 1);
        if ((juce::int64) data.getSize() > limit)
            return {};

        return parseXmlText (data.getData(), data.getSize());
    }

    bool writeXmlFile (const juce::XmlElement& xml, const juce::File& file)
    {
        namespace fs = std::filesystem;
        const auto pathOf = [] (const juce::File& f) { return fs::u8path (f.getFullPathName().toRawUTF8()); };

        // A way through a link to nothing, or below a file, is refused before
        // anything is made.
        juce::Array<juce::File> missing;
        if (! foldersToMake (file, missing))
            return false;

        // The folders this write made itself, outermost first: a failed write
        // removes them again, and nothing else: not a folder that was there
        // already or was made by another meanwhile, and never a link.
        std::vector<fs::path> made;
        juce::File temporary;
        const auto fail = [&]
        {
            temporary.deleteFile();
            for (auto folder = made.rbegin(); folder != made.rend(); ++folder)
            {
                std::error_code error;
                if (fs::is_directory (fs::symlink_status (*folder, error)))
                    fs::remove (*folder, error);   // an empty folder only
            }
            return false;
        };

        for (int i = missing.size(); --i >= 0;)
        {
            std::error_code error;
            const auto folder = pathOf (missing.getReference (i));
            if (fs::create_directory (folder, error))
                made.push_back (folder);
            else if (error)
                return fail();
        }

        // A short name of its own, hidden, that no preset pattern matches: a
        // name made from the file's own could be too long for the file system.
        const auto parent = file.getParentDirectory();
        do
            temporary = childOf (parent, ".~" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()) + ".tmp");
        while (temporary.exists());

        // The stream's flush also syncs the file to the disk (fsync), so the
        // name never passes to bytes that a power cut could still lose.
        {
            juce::FileOutputStream out (temporary);
            if (! out.openedOk())
                return fail();
            xml.writeTo (out);
            out.flush();
            if (out.getStatus().failed())
                return fail();
        }

        // The finished file takes the name in one step, or not at all: a
        // rename replaces the file, or a link in its place, whole, and never
        // a folder. (The framework's replace, when the rename fails, deletes
        // the file and copies the new one into its place, judging the copy by
        // what it handed to its buffer, and tries that five times over half a
        // second.)
        std::error_code error;
        fs::rename (pathOf (temporary), pathOf (file), error);
        return ! error || fail();
    }
}
