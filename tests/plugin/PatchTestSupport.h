/*
 * Supports the patch fuzz and XML tests by moving between processor state and patch text, and by
 * judging the result of a load. chunkAround builds the raw chunk a reader expects around any text,
 * while textOfChunk strips such a chunk back to its text, so fullStateText and currentProgramText
 * yield corpus documents. A Snapshot taken before and after a load tells whether anything a patch
 * can reach changed, and invariantsHold checks the ranges every stored and host value must keep
 * whatever text was read. None of the helpers keep state between calls.
 */
#pragma once

// Shared by the patch XML tests and the patch fuzz cases: chunk wrapping,
// snapshots of everything a patch can change, and the processor's
// invariants.

#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace patchtest
{
    using Processor = TorvaneXR7114AudioProcessor;

    // Bytes of a state chunk around the given text: "VC2!", the byte count,
    // the text, a zero byte (what copyXmlToBinary writes).
    inline std::vector<uint8_t> chunkAround (const std::string& text)
    {
        // Zero-filled, so the final byte is already the terminator; for the text "ab" the chunk is
        // 11 bytes.
        std::vector<uint8_t> chunk (8 + text.size() + 1, 0);
        std::memcpy (chunk.data(), "VC2!", 4);
        // The count includes the terminating zero (3 for "ab") and is stored least significant
        // byte first in bytes 4 to 7.
        const auto length = (uint32_t) (text.size() + 1);
        for (int i = 0; i < 4; ++i)
            chunk[4 + (size_t) i] = (uint8_t) (length >> (8 * i));
        std::memcpy (chunk.data() + 8, text.data(), text.size());
        return chunk;
    }

    inline std::string textOfChunk (const juce::MemoryBlock& chunk)
    {
        // Skips the 8-byte header and drops the final zero, so the chunk must be laid out as
        // chunkAround builds it and hold at least 9 bytes.
        return std::string (static_cast<const char*> (chunk.getData()) + 8, chunk.getSize() - 9);
    }

    inline std::string fullStateText (Processor& p)
    {
        juce::MemoryBlock chunk;
        p.getStateInformation (chunk);
        return textOfChunk (chunk);
    }

    inline std::string currentProgramText (Processor& p)
    {
        juce::MemoryBlock chunk;
        p.getCurrentProgramStateInformation (chunk);
        return textOfChunk (chunk);
    }

    inline std::string presetText (const Processor& p)
    {
        // Rendered on a single line, without the line breaks the default format adds.
        return p.createStateXml (true)->toString (juce::XmlElement::TextFormat().singleLine()).toStdString();
    }

    inline std::unique_ptr<juce::XmlElement> parse (const std::string& text)
    {
        return Processor::parsePatchText (text.data(), text.size());
    }

    // The value a parameter holds once given this one, snapped to its steps:
    // the only kind of value the processor stores.
    inline float legal (const Processor& p, int index, float normalised)
    {
        const auto* parameter = p.getHostParameter (index);
        // Converting to the parameter's own range and back snaps the value to that parameter's
        // steps.
        return parameter->convertTo0to1 (parameter->convertFrom0to1 (normalised));
    }

    // Everything a state chunk or a preset can change.
    struct Snapshot
    {
        int currentProgram = 0;
        int activeChannel[Processor::numPrograms] {};
        juce::String presetPath[Processor::numPrograms][Processor::numChannels];
        // Zero-initialised, so every element compares equal until the constructor fills it.
        float value[Processor::numPrograms][Processor::numChannels][Processor::numHostParameters] {};
        float parameter[Processor::numHostParameters] {};

        explicit Snapshot (Processor& p)
        {
            currentProgram = p.getCurrentProgram();
            for (int i = 0; i < Processor::numPrograms; ++i)
            {
                auto& slot = p.getProgramSlot (i);
                activeChannel[i] = slot.activeChannel.load();
                for (int c = 0; c < Processor::numChannels; ++c)
                {
                    presetPath[i][c] = slot.getPresetPath (c);
                    for (int k = 0; k < Processor::numHostParameters; ++k)
                        value[i][c][k] = slot.value[c][k];
                }
            }
            // Host parameters are captured as well, because a load can move them without changing
            // any slot.
            for (int k = 0; k < Processor::numHostParameters; ++k)
                parameter[k] = p.getHostParameter (k)->getValue();
        }

        bool operator== (const Snapshot& o) const
        {
            if (currentProgram != o.currentProgram)
                return false;
            for (int i = 0; i < Processor::numPrograms; ++i)
            {
                if (activeChannel[i] != o.activeChannel[i])
                    return false;
                for (int c = 0; c < Processor::numChannels; ++c)
                {
                    if (presetPath[i][c] != o.presetPath[i][c])
                        return false;
                    // Compares bits rather than using float ==, so a NaN equals an identical copy
                    // of itself and +0 and -0 count as different.
                    if (std::memcmp (value[i][c], o.value[i][c], sizeof (value[i][c])) != 0)
                        return false;
                }
            }
            return std::memcmp (parameter, o.parameter, sizeof (parameter)) == 0;
        }
    };

    // Every stored value finite and in 0..1, every active channel 0 or 1,
    // the current program in 0..11, every host parameter finite and in 0..1.
    inline ::testing::AssertionResult invariantsHold (Processor& p)
    {
        // Valid programs run from 0 to numPrograms - 1.
        if (p.getCurrentProgram() < 0 || p.getCurrentProgram() >= Processor::numPrograms)
            return ::testing::AssertionFailure() << "current program " << p.getCurrentProgram();

        for (int i = 0; i < Processor::numPrograms; ++i)
        {
            auto& slot = p.getProgramSlot (i);
            const int channel = slot.activeChannel.load();
            if (channel != 0 && channel != 1)
                return ::testing::AssertionFailure() << "program " << i << " active channel " << channel;

            for (int c = 0; c < Processor::numChannels; ++c)
                for (int k = 0; k < Processor::numHostParameters; ++k)
                {
                    const float v = slot.value[c][k];
                    // The finiteness check comes first, because a NaN fails both range comparisons
                    // and would otherwise pass.
                    if (! std::isfinite (v) || v < 0.0f || v > 1.0f)
                        return ::testing::AssertionFailure() << "program " << i << " channel " << c
                                                             << " parameter " << k << " value " << v;
                }
        }

        for (int k = 0; k < Processor::numHostParameters; ++k)
        {
            // The same rule holds for what the host sees, not only for the stored slot values.
            const float v = p.getHostParameter (k)->getValue();
            if (! std::isfinite (v) || v < 0.0f || v > 1.0f)
                return ::testing::AssertionFailure() << "host parameter " << k << " value " << v;
        }
        return ::testing::AssertionSuccess();
    }
}
