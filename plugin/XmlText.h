#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

// The one way into the framework's XML parser for every text the plug-in
// reads: host state chunks, the current-program chunk, preset files and the
// editor's settings file; and the one way the preset and settings files are
// written. The parser is recursive, decodes UTF-8 laxly and
// follows document types to other files, so a text reaches it only when it is
// small, strict UTF-8 and of a plain, bounded structure.
namespace torvane
{
    // Text larger than this, or nesting elements deeper than maxXmlDepth, is
    // refused before it is parsed. A full state is about 13 kB; the largest
    // one the processor can write (24 preset paths of the longest stored
    // length, every character spelled as a 10-byte character reference) stays
    // below the bound, while the parser's cost on a hostile text of this size
    // stays in milliseconds.
    constexpr size_t maxXmlTextBytes = 256 * 1024;
    constexpr int maxXmlDepth = 16;

    // One attribute value, or one run of character data between two pieces
    // of markup, longer than this is refused before it is parsed: the
    // framework's parser grows such a value by each character reference, in
    // time that rises with the square of its length (about 100 ms for one
    // value filling the size bound). The longest value the plug-in writes is
    // a preset path of 1,024 characters, each spelled as a character
    // reference of at most 10 bytes ("&#1114111;"): 10,240 bytes.
    constexpr size_t maxXmlValueBytes = 12 * 1024;

    // True when the bytes are UTF-8 in the strict sense: every character in
    // its shortest form, no surrogate (U+D800..U+DFFF), nothing above
    // U+10FFFF, no sequence cut short. A zero byte counts as a character.
    bool isStrictUtf8 (const char* bytes, size_t numBytes);

    // Parses UTF-8 text (read up to its first zero byte, as the parser reads
    // it) after checking its size, encoding and structure; null when it is
    // refused or does not parse. The document has no way to reach a file.
    std::unique_ptr<juce::XmlElement> parseXmlUtf8 (const void* data, size_t numBytes);

    // The same for the bytes of a file: UTF-8, optionally after a byte order
    // mark, or UTF-16 after one (its surrogates in pairs, an even number of
    // bytes), turned into UTF-8 and checked as above.
    std::unique_ptr<juce::XmlElement> parseXmlText (const void* data, size_t numBytes);

    // The largest file readXmlFile reads: the text's bound and a byte order
    // mark.
    constexpr size_t maxXmlFileBytes = maxXmlTextBytes + 3;

    // Whether readXmlFile would read the file at all: a regular file (or a
    // link to one) whose text after its byte order mark, if any, fits the
    // text's bound. Judged on the file system's record; only a regular file
    // within the mark's few bytes of the bound is opened, to read its mark.
    bool isReadableXmlFile (const juce::File& file);

    // Reads a file and parses it with parseXmlText: only a file that
    // isReadableXmlFile accepts. A folder, a device or a pipe is refused
    // without being opened, so nothing waits for a writer or reads without
    // end. Null when the file is refused, cannot be read or its text is
    // refused.
    std::unique_ptr<juce::XmlElement> readXmlFile (const juce::File& file);

    // Writes a document in JUCE's default XML text format (UTF-8
    // declaration, CR LF line ends) to a temporary file of a short name of
    // its own beside the file, which then takes the file's name in one step
    // (a rename) or not at all: a write that fails, the rename included,
    // leaves an existing file whole and is tried once, a folder in its place
    // stays, a link in its place is replaced rather than written through,
    // and a file whose name is as long as the file system allows is written
    // too. Missing folders on the way are made, and when the write fails
    // the folders it made are removed again, nothing else. A way through a
    // link whose target is missing, or below a file, is refused at once,
    // with nothing made anywhere (torvane::foldersToMake). False when the
    // file could not be written.
    bool writeXmlFile (const juce::XmlElement& xml, const juce::File& file);
}
