/*
 * Turns each --set text into a ParameterChange: the key is matched to a ranged parameter by id or
 * name, the value is turned into the parameter's 0..1 value by its kind, and any fault ends the
 * run through fail(). checkEveryChangeApplies must get the render's length, rate and block size,
 * and the render calls applyChange once a block reaches a change's time.
 */
#include "ParameterSettings.h"

#include "HostOptions.h"

namespace
{
    // Only ranged parameters can match, and the lowest index matching by id or by name wins; -1
    // when none does.
    int findParameter (juce::AudioProcessor& processor, const juce::String& key)
    {
        const auto& parameters = processor.getParameters();
        for (int i = 0; i < parameters.size(); ++i)
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]))
                if (ranged->getParameterID() == key || ranged->getName (1024) == key)
                    return i;
        return -1;
    }

    float normalisedValue (juce::RangedAudioParameter& parameter, const juce::String& key, const juce::String& value)
    {
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&parameter))
        {
            // An index (read without wrapping round) or the text of a choice.
            const int index = parseWholeNumber (value).value_or (choice->choices.indexOf (value));
            if (index < 0 || index >= choice->choices.size())
                fail ("'" + value + "' is not a choice of " + key);
            return choice->convertTo0to1 ((float) index);
        }

        if (dynamic_cast<juce::AudioParameterBool*> (&parameter) != nullptr)
        {
            // Lowercased first, so "ON" or "False" are accepted too.
            const auto v = value.toLowerCase();
            if (v == "on" || v == "true" || v == "1")
                return 1.0f;
            if (v == "off" || v == "false" || v == "0")
                return 0.0f;
            fail ("'" + value + "' is not on or off");
        }

        const auto number = parseNumber (value);
        if (! number)
            fail ("'" + value + "' is not a number");
        const auto& range = parameter.getNormalisableRange();
        const auto plain = (float) *number;
        // Both ends are allowed, and the check is on the plain value before it is normalised.
        if (plain < range.start || plain > range.end)
            fail ("'" + value + "' is outside the range of " + key + " (" + juce::String (range.start) + " to "
                  + juce::String (range.end) + ")");
        return parameter.convertTo0to1 (plain);
    }
}

ParameterChange parseChange (juce::AudioProcessor& processor, const juce::String& text)
{
    ParameterChange change;
    change.text = text;
    // Without "@" the time stays 0, so the change applies before the first block.
    const auto assignment = text.upToFirstOccurrenceOf ("@", false, false);
    if (text.contains ("@"))
    {
        const auto when = parseNumber (text.fromFirstOccurrenceOf ("@", false, false).trim());
        if (! when || *when < 0.0)
            fail ("bad time in '" + text + "'");
        change.seconds = *when;
    }

    const auto key = assignment.upToFirstOccurrenceOf ("=", false, false).trim();
    const auto value = assignment.fromFirstOccurrenceOf ("=", false, false).trim();
    if (! assignment.contains ("=") || value.isEmpty())
        fail ("expected NAME=VALUE in '" + text + "'");

    change.index = findParameter (processor, key);
    if (change.index < 0)
        fail ("no parameter '" + key + "'");

    // The cast cannot give null, since findParameter only returns indices of ranged parameters.
    auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[change.index]);
    change.normalised = normalisedValue (*parameter, key, value);
    return change;
}

std::vector<ParameterChange> parseChanges (juce::AudioProcessor& processor, const juce::StringArray& texts)
{
    std::vector<ParameterChange> changes;
    for (const auto& t : texts)
        changes.push_back (parseChange (processor, t));
    return changes;
}

void checkEveryChangeApplies (const std::vector<ParameterChange>& changes, juce::int64 length, double rate, int blockSize)
{
    // The start of the block that holds the last frame: length 1000 with blocks of 512 gives 999 /
    // 512 * 512 = 512, so at 48000 Hz a change at 0.02 s (960 frames) is refused. A length of 0
    // gives 0, so only changes at time 0 pass.
    const auto lastBlockStart = std::max ((juce::int64) 0, length - 1) / blockSize * blockSize;
    for (const auto& change : changes)
        if (change.seconds * rate > (double) lastBlockStart)
            fail ("'" + change.text + "' is never applied: the last block of the input starts at "
                  + juce::String ((double) lastBlockStart / rate, 3) + " s");
}

void applyChange (juce::AudioProcessor& processor, const ParameterChange& change)
{
    processor.getParameters()[change.index]->setValueNotifyingHost (change.normalised);
}
