#include "ParameterSettings.h"

#include "HostOptions.h"

namespace
{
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
            if (value.containsOnly ("0123456789") && value.getIntValue() < choice->choices.size())
                return choice->convertTo0to1 ((float) value.getIntValue());
            if (choice->choices.contains (value))
                return choice->convertTo0to1 ((float) choice->choices.indexOf (value));
            fail ("'" + value + "' is not a choice of " + key);
        }

        if (dynamic_cast<juce::AudioParameterBool*> (&parameter) != nullptr)
        {
            const auto v = value.toLowerCase();
            if (v == "on" || v == "true" || v == "1")
                return 1.0f;
            if (v == "off" || v == "false" || v == "0")
                return 0.0f;
            fail ("'" + value + "' is not on or off");
        }

        if (! value.containsOnly ("0123456789.-"))
            fail ("'" + value + "' is not a number");
        const auto& range = parameter.getNormalisableRange();
        const auto plain = (float) value.getDoubleValue();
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
    const auto assignment = text.upToFirstOccurrenceOf ("@", false, false);
    if (text.contains ("@"))
    {
        const auto when = text.fromFirstOccurrenceOf ("@", false, false).trim();
        if (! when.containsOnly ("0123456789.") || when.isEmpty())
            fail ("bad time in '" + text + "'");
        change.seconds = when.getDoubleValue();
    }

    const auto key = assignment.upToFirstOccurrenceOf ("=", false, false).trim();
    const auto value = assignment.fromFirstOccurrenceOf ("=", false, false).trim();
    if (! assignment.contains ("=") || value.isEmpty())
        fail ("expected NAME=VALUE in '" + text + "'");

    change.index = findParameter (processor, key);
    if (change.index < 0)
        fail ("no parameter '" + key + "'");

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

void applyChange (juce::AudioProcessor& processor, const ParameterChange& change)
{
    processor.getParameters()[change.index]->setValueNotifyingHost (change.normalised);
}
