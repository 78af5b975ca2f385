// The vantikPatch document: the host's state chunk (all twelve programs), the
// current-program chunk and the preset files "*.txrp". The readers find
// attributes and elements by position, never by name, and compare tag names
// ignoring case, because existing preset files rely on exactly that.
//
// A chunk or a preset file can come from anywhere, so every text is checked
// before the XML parser sees it (XmlText.h: size, strict UTF-8, element
// structure, no DTD), and every value read is made safe before it is stored:
// channels other than 0 and 1 become 0, numbers that are not finite are
// ignored, finite ones are limited to the normalised range 0..1 and snapped
// to the parameter's steps, as the parameter would hold them. A preset path
// is stored only when the writer spells it as text that reads back
// (ProgramSlot::setPresetPath), so every state written is read again.

#include "PluginProcessor.h"
#include "XmlText.h"

#include <cmath>
#include <limits>

namespace
{
    constexpr const char* rootTag = "vantikPatch";
    constexpr const char* deviceNameTag = "DeviceName";
    constexpr const char* propertiesTag = "Properties";
    constexpr const char* presetTag = "Preset";
    constexpr const char* channelTag = "Channel";
    constexpr const char* valueTag = "Value";
    constexpr const char* patchVersion = "1.0";

    //==========================================================================
    // Element and value access by position.

    bool hasTag (const juce::XmlElement& element, const char* tag)
    {
        return element.getTagName().equalsIgnoreCase (tag);
    }

    // A missing attribute reads as empty text.
    juce::String attributeAt (const juce::XmlElement& element, int index)
    {
        return element.getAttributeValue (index);
    }

    const juce::XmlElement* firstPropertiesChild (const juce::XmlElement& root)
    {
        for (auto* child = root.getFirstChildElement(); child != nullptr; child = child->getNextElement())
            if (hasTag (*child, propertiesTag))
                return child;
        return nullptr;
    }

    // Every Properties child of the root, in order.
    template <typename Visit>
    void forEachProperties (const juce::XmlElement& root, Visit&& visit)
    {
        for (auto* child = root.getFirstChildElement(); child != nullptr; child = child->getNextElement())
            if (hasTag (*child, propertiesTag))
                visit (*child);
    }

    // Decimal integer: leading white space, an optional sign, then the
    // leading digits (0 when there are none). Values beyond the int range
    // saturate.
    int readInteger (const juce::String& text)
    {
        auto p = text.getCharPointer().findEndOfWhitespace();
        bool negative = false;
        if (*p == '-' || *p == '+')
        {
            negative = *p == '-';
            ++p;
        }

        constexpr juce::int64 limit = (juce::int64) std::numeric_limits<int>::max() + 1;
        juce::int64 value = 0;
        for (juce::juce_wchar c = *p; c >= '0' && c <= '9'; c = *++p)
            value = std::min (value * 10 + (c - '0'), limit);

        if (negative)
            value = -value;
        return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                                   (juce::int64) std::numeric_limits<int>::max(), value);
    }

    // juce::String::getDoubleValue, except that an exponent of more than five
    // significant digits (which would overflow the framework's int exponent)
    // is read as 99999: the number is then infinite or zero, as it is.
    double readNumber (const juce::String& text)
    {
        auto p = text.getCharPointer().findEndOfWhitespace();
        if (*p == '-' || *p == '+')
            ++p;

        bool pointSeen = false;
        for (;; ++p)
        {
            if (p.isDigit())
                continue;
            if (*p == '.' && ! pointSeen)
            {
                pointSeen = true;
                continue;
            }
            break;
        }

        if (*p == 'e' || *p == 'E')
        {
            const auto exponentStart = p;
            ++p;
            const bool negativeExponent = *p == '-';
            if (*p == '-' || *p == '+')
                ++p;
            while (*p == '0')
                ++p;

            int digits = 0;
            for (; p.isDigit(); ++p)
                ++digits;

            if (digits > 5)
                return (juce::String (text.getCharPointer(), exponentStart)
                        + (negativeExponent ? "e-99999" : "e99999")).getDoubleValue();
        }

        return text.getDoubleValue();
    }

    bool readBoolean (const juce::String& text)
    {
        return text.trim() == "true";
    }

    // The channel an element names as active by the attribute in the given
    // position, as safeChannel reads it.
    int activeChannelAt (const juce::XmlElement& element, int position)
    {
        return TorvaneXR7114AudioProcessor::safeChannel (readInteger (attributeAt (element, position)));
    }

    // A full state's programs as the reader takes them: the first twelve
    // children of every Properties element, in order, each with whether that
    // element's activePreset names it.
    template <typename Visit>
    void forEachStatePreset (const juce::XmlElement& root, Visit&& visit)
    {
        forEachProperties (root, [&visit] (const juce::XmlElement& properties)
        {
            const int activePreset = readInteger (attributeAt (properties, 3));
            int i = 0;
            for (auto* preset = properties.getFirstChildElement();
                 preset != nullptr && i < TorvaneXR7114AudioProcessor::numPrograms; preset = preset->getNextElement(), ++i)
                visit (i, *preset, activePreset == i);
        });
    }

    // A finite number as a float; magnitudes beyond any parameter's range are
    // held at 1e30, which still limits to 0 or 1, instead of overflowing the
    // conversion.
    float toFloat (double number)
    {
        return (float) juce::jlimit (-1.0e30, 1.0e30, number);
    }

    // A Value element matched to its parameter (by its first attribute) and
    // the value the readers store for its text: normalised, limited and
    // snapped to the parameter's steps (legalValue), so a hand-edited choice
    // of 2.4 reads as choice 2. hasValue is false when the text is a number
    // that is not finite: the stored value then stays as it was.
    struct ValueReading
    {
        int parameterIndex = -1;
        bool hasValue = false;
        float value = 0.0f;
    };

    ValueReading readValueElement (const TorvaneXR7114AudioProcessor& processor, const juce::XmlElement& element)
    {
        ValueReading reading;
        const auto property = attributeAt (element, 0);

        for (int i = 0; i < TorvaneXR7114AudioProcessor::numHostParameters; ++i)
        {
            const auto* info = processor.getParameterInfo (i);
            if (info == nullptr || info->name != property)
                continue;

            reading.parameterIndex = i;
            const auto text = element.getAllSubText();
            float plain;
            if (info->maxValue == 0)
                plain = readBoolean (text) ? 1.0f : 0.0f;
            else
            {
                const double number = readNumber (text);
                if (! std::isfinite (number))
                    return reading;
                plain = toFloat (number);
            }

            reading.value = processor.legalValue (i, info->plainToNormalised (plain));
            reading.hasValue = true;
            return reading;
        }

        return reading;
    }
}

//==============================================================================
// Writers

namespace
{
    // The root, the device name and the Properties element with the three
    // attributes every form starts with; returns the Properties element.
    juce::XmlElement& addPatchHeader (juce::XmlElement& root)
    {
        root.setAttribute ("version", patchVersion);
        root.createNewChildElement (deviceNameTag)->addTextElement (torvane::productName);

        auto* properties = root.createNewChildElement (propertiesTag);
        properties->setAttribute ("deviceProductID", torvane::productIdentifier);
        properties->setAttribute ("deviceVersion", torvane::productVersion);
        properties->setAttribute ("presetVersion", patchVersion);
        return *properties;
    }
}

std::unique_ptr<juce::XmlElement> TorvaneXR7114AudioProcessor::createPresetXml (int program, int channel) const
{
    auto root = std::make_unique<juce::XmlElement> (rootTag);
    writeChannelValues (addPatchHeader (*root), juce::jlimit (0, numPrograms - 1, program), safeChannel (channel));
    return root;
}

std::unique_ptr<juce::XmlElement> TorvaneXR7114AudioProcessor::createStateXml (bool presetFile) const
{
    if (presetFile)
    {
        const int program = currentProgram.load();
        return createPresetXml (program, programs[(size_t) program].activeChannel.load());
    }

    auto root = std::make_unique<juce::XmlElement> (rootTag);
    auto* properties = &addPatchHeader (*root);
    properties->setAttribute ("activePreset", currentProgram.load());
    for (int p = 0; p < numPrograms; ++p)
    {
        const auto& program = programs[(size_t) p];
        auto* preset = properties->createNewChildElement (presetTag);
        preset->setAttribute ("preset", p);
        preset->setAttribute ("activeChannel", safeChannel (program.activeChannel.load()));

        for (int c = 0; c < numChannels; ++c)
        {
            auto* channel = preset->createNewChildElement (channelTag);
            channel->setAttribute ("channel", c);
            channel->setAttribute ("presetPath", program.getPresetPath (c));
            writeChannelValues (*channel, p, c);
        }
    }
    return root;
}

std::unique_ptr<juce::XmlElement> TorvaneXR7114AudioProcessor::createCurrentProgramStateXml() const
{
    auto root = std::make_unique<juce::XmlElement> (rootTag);
    root->setAttribute ("version", patchVersion);
    root->createNewChildElement (deviceNameTag)->addTextElement (torvane::productName);

    const auto& program = programs[(size_t) currentProgram.load()];
    auto* properties = root->createNewChildElement (propertiesTag);
    properties->setAttribute ("deviceProductID", torvane::productIdentifier);
    properties->setAttribute ("deviceVersion", torvane::productVersion);
    properties->setAttribute ("presetVersion", patchVersion);
    properties->setAttribute ("activeChannel", safeChannel (program.activeChannel.load()));

    for (int c = 0; c < numChannels; ++c)
    {
        auto* channel = properties->createNewChildElement (channelTag);
        channel->setAttribute ("channel", c);
        channel->setAttribute ("presetPath", program.getPresetPath (c));
        writeChannelValues (*channel, currentProgram.load(), c);
    }
    return root;
}

void TorvaneXR7114AudioProcessor::writeChannelValues (juce::XmlElement& parent, int program, int channel) const
{
    for (const auto& info : parameterInfos)
        writeParameterValue (parent, program, channel, info->parameterIndex, info->maxValue, info->isChoice);
}

// Booleans as "true" when the switch is on (isSwitchOn, as the audio path
// reads it) and "false" otherwise, choices as their index (choiceIndexFor),
// floats with exactly five decimals.
void TorvaneXR7114AudioProcessor::writeParameterValue (juce::XmlElement& parent, int program, int channel,
                                                       int parameterIndex, int maxValue, bool isChoice) const
{
    if (maxValue < 0)
        return;

    const float v = programs[(size_t) program].value[channel][parameterIndex];
    auto* element = parent.createNewChildElement (valueTag);
    element->setAttribute ("property", getParameterNameAt (parameterIndex));
    element->setAttribute ("type", maxValue == 0 ? "boolean" : "number");

    juce::String text;
    if (maxValue == 0)
        text = isSwitchOn (v) ? "true" : "false";
    else if (isChoice)
        text = juce::String (choiceIndexFor (v, maxValue));
    else
        text = juce::String (v, 5);
    element->addTextElement (text);
}

//==============================================================================
// Readers

void TorvaneXR7114AudioProcessor::readPresetValuesIntoProgram (const juce::XmlElement* firstValue, int program, int channel)
{
    auto& slot = programs[(size_t) program];
    for (auto* element = firstValue; element != nullptr; element = element->getNextElement())
    {
        const auto reading = readValueElement (*this, *element);
        if (reading.hasValue)
            slot.value[channel][reading.parameterIndex] = reading.value;
    }
}

// Each value goes to the live host parameter and into the current program's
// active channel.
void TorvaneXR7114AudioProcessor::applyPresetValuesToParameters (const juce::XmlElement* firstValue)
{
    for (auto* element = firstValue; element != nullptr; element = element->getNextElement())
    {
        const auto reading = readValueElement (*this, *element);
        if (! reading.hasValue)
            continue;

        writeProgramValue (reading.parameterIndex, reading.value);
    }
}

int TorvaneXR7114AudioProcessor::readStateOrPresetXml (const juce::XmlElement* xml, bool presetFile)
{
    if (xml == nullptr)
        return 0;

    if (presetFile)
    {
        if (! hasTag (*xml, rootTag))
            return 0;

        const auto* properties = firstPropertiesChild (*xml);
        if (properties == nullptr)
            return 0;

        if (attributeAt (*properties, 0) != torvane::productIdentifier)
            return 2;

        // A preset none of whose values reads (a hand edit that swapped the
        // attributes, say) would leave the sound as it is: it did not load.
        const auto* firstValue = properties->getFirstChildElement();
        bool anyValue = false;
        for (auto* element = firstValue; element != nullptr && ! anyValue; element = element->getNextElement())
            anyValue = readValueElement (*this, *element).hasValue;
        if (! anyValue)
            return 0;

        applyWholeProgram ([this, firstValue] { applyPresetValuesToParameters (firstValue); });

        return readNumber (attributeAt (*properties, 2)) > 1.0 ? 4 : 1;
    }

    // The full state: the programs and the program change that applies one
    // of them come as one whole, never interleaved with another apply.
    if (! hasTag (*xml, rootTag))
        return 5;

    const juce::ScopedLock lock (programApplyLock);

    // The state selects the active channel of the program activePreset
    // names, when that program has that channel (the last such counts), and
    // otherwise channel A of program 0. The selection plays before any
    // program is written, so automation meanwhile reaches only the program
    // that plays.
    int selectedProgram = 0, selectedChannel = 0;
    forEachStatePreset (*xml, [&] (int i, const juce::XmlElement& preset, bool active)
    {
        const int channel = activeChannelAt (preset, 1);
        if (active && preset.getChildElement (channel) != nullptr)
        {
            selectedProgram = i;
            selectedChannel = channel;
        }
    });
    selectBeforeRestoring (selectedProgram, selectedChannel);

    forEachStatePreset (*xml, [this, selectedProgram] (int i, const juce::XmlElement& preset, bool)
    {
        auto& program = programs[(size_t) i];
        if (i != selectedProgram)
            program.activeChannel = activeChannelAt (preset, 1);

        int j = 0;
        for (auto* channel = preset.getFirstChildElement(); channel != nullptr && j < numChannels;
             channel = channel->getNextElement(), ++j)
        {
            program.setPresetPath (j, attributeAt (*channel, 1));
            readPresetValuesIntoProgram (channel->getFirstChildElement(), i, j);
        }
    });

    setCurrentProgram (selectedProgram);
    return 5;
}

// The current program's chunk: its active channel (the last Properties
// element's) plays before either channel is written, as for a full state.
bool TorvaneXR7114AudioProcessor::readCurrentProgramState (const juce::XmlElement* xml)
{
    if (xml == nullptr || ! hasTag (*xml, rootTag))
        return false;

    const juce::ScopedLock lock (programApplyLock);
    const int current = currentProgram.load();
    auto& program = programs[(size_t) current];

    int selectedChannel = safeChannel (program.activeChannel.load());
    forEachProperties (*xml, [&] (const juce::XmlElement& properties) { selectedChannel = activeChannelAt (properties, 3); });
    selectBeforeRestoring (current, selectedChannel);

    int c = 0;
    forEachProperties (*xml, [&] (const juce::XmlElement& properties)
    {
        for (auto* channel = properties.getFirstChildElement(); channel != nullptr && c < numChannels;
             channel = channel->getNextElement(), ++c)
        {
            program.setPresetPath (c, attributeAt (*channel, 1));
            readPresetValuesIntoProgram (channel->getFirstChildElement(), current, c);
        }
    });

    setCurrentProgram (current);
    return true;
}

// Compares the document's values with the current program's active channel,
// each as the preset reader would store it (readValueElement); a value that
// does not read is left out.
bool TorvaneXR7114AudioProcessor::presetDiffersFromCurrent (const juce::XmlElement* xml) const
{
    if (xml == nullptr || ! hasTag (*xml, rootTag))
        return false;

    const auto& program = programs[(size_t) currentProgram.load()];
    const auto& stored = program.value[safeChannel (program.activeChannel.load())];
    bool differs = false;
    forEachProperties (*xml, [&] (const juce::XmlElement& properties)
    {
        for (auto* element = properties.getFirstChildElement(); element != nullptr && ! differs; element = element->getNextElement())
        {
            const auto reading = readValueElement (*this, *element);
            differs = reading.hasValue && std::abs (stored[reading.parameterIndex] - reading.value) >= 0.00001f;
        }
    });
    return differs;
}

//==============================================================================
// Host state

void TorvaneXR7114AudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    copyXmlToBinary (*createStateXml (false), destData);
}

void TorvaneXR7114AudioProcessor::getCurrentProgramStateInformation (juce::MemoryBlock& destData)
{
    copyXmlToBinary (*createCurrentProgramStateXml(), destData);
}

// The state chunk of copyXmlToBinary: "VC2!", a 32-bit little-endian byte
// count, the UTF-8 text (read, as getXmlFromBinary reads it, never beyond the
// data given).
std::unique_ptr<juce::XmlElement> TorvaneXR7114AudioProcessor::parseStateChunkData (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return {};

    const auto* bytes = static_cast<const uint8_t*> (data);
    if (bytes[0] != 'V' || bytes[1] != 'C' || bytes[2] != '2' || bytes[3] != '!')
        return {};

    const auto length = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length <= 0)
        return {};

    return torvane::parseXmlUtf8 (bytes + 8, (size_t) std::min (sizeInBytes - 8, length));
}

// Each restore parses its own document, then reads it and keeps it as the
// last one under the apply lock: restores on several host threads at once
// take turns, and none replaces the document another is still reading.
void TorvaneXR7114AudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto xml = parseStateChunkData (data, sizeInBytes);
    const juce::ScopedLock lock (programApplyLock);
    if (xml != nullptr)
        readStateOrPresetXml (xml.get(), false);
    lastStateXml = std::move (xml);
}

void TorvaneXR7114AudioProcessor::setCurrentProgramStateInformation (const void* data, int sizeInBytes)
{
    auto xml = parseStateChunkData (data, sizeInBytes);
    const juce::ScopedLock lock (programApplyLock);
    if (xml != nullptr)
        readCurrentProgramState (xml.get());
    lastStateXml = std::move (xml);
}

//==============================================================================
// Preset paths

void TorvaneXR7114AudioProcessor::setCurrentPresetPath (const juce::String& path)
{
    auto& program = programs[(size_t) currentProgram.load()];
    program.setPresetPath (program.activeChannel.load(), path);
}

juce::String TorvaneXR7114AudioProcessor::getCurrentPresetPath() const
{
    const auto& program = programs[(size_t) currentProgram.load()];
    return program.getPresetPath (program.activeChannel.load());
}

juce::String TorvaneXR7114AudioProcessor::getPresetPath (int channel) const
{
    if (channel != 0 && channel != 1)
        return {};
    return programs[(size_t) currentProgram.load()].getPresetPath (channel);
}

//==============================================================================
// Preset files

std::unique_ptr<juce::XmlElement> TorvaneXR7114AudioProcessor::parsePatchText (const void* data, size_t numBytes)
{
    return torvane::parseXmlText (data, numBytes);
}

std::unique_ptr<juce::XmlElement> TorvaneXR7114AudioProcessor::readPatchFile (const juce::File& file)
{
    if (! torvane::isInsidePresetsFolder (file))
        return {};
    return torvane::readXmlFile (file);
}

int TorvaneXR7114AudioProcessor::loadPresetFile (const juce::File& file)
{
    const auto xml = readPatchFile (file);
    return readStateOrPresetXml (xml.get(), true);
}

bool TorvaneXR7114AudioProcessor::savePresetFile (const juce::File& file) const
{
    const int program = currentProgram.load();
    return savePresetFile (file, program, programs[(size_t) program].activeChannel.load());
}

// Only a file that a stored preset path names exactly is written, so that a
// load of the path it is recorded under reads this very file. A folder is
// never written over. The write replaces the file only once it is complete
// (torvane::writeXmlFile).
bool TorvaneXR7114AudioProcessor::savePresetFile (const juce::File& file, int program, int channel) const
{
    return savePresetFile (file, *createPresetXml (program, channel));
}

bool TorvaneXR7114AudioProcessor::savePresetFile (const juce::File& file, const juce::XmlElement& preset)
{
    if (torvane::PresetsFolder().presetPathOf (file).isEmpty() || file.isDirectory())
        return false;

    return torvane::writeXmlFile (preset, file);
}
