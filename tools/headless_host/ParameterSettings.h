#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// The --set options: a parameter (its id or name), a value and the time at
// which it applies.
struct ParameterChange
{
    int index = -1; // in the processor's getParameters()
    float normalised = 0.0f;
    double seconds = 0.0;
    juce::String text; // as given on the command line
};

// "overdrive=0.8@2.5", "overdriveType=Pro", "oversampling=3", "onBypass=off";
// fails with a message naming the fault.
ParameterChange parseChange (juce::AudioProcessor& processor, const juce::String& text);
std::vector<ParameterChange> parseChanges (juce::AudioProcessor& processor, const juce::StringArray& texts);

// A change applies at the first block that starts at or after its time; one
// that no block of the input reaches is refused.
void checkEveryChangeApplies (const std::vector<ParameterChange>& changes, juce::int64 length, double rate, int blockSize);

void applyChange (juce::AudioProcessor& processor, const ParameterChange& change);
