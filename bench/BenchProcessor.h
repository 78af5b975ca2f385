#pragma once

// The whole processor as the benchmarks drive it, set up as a host would.

#include "BenchSupport.h"
#include "PluginProcessor.h"

#include <memory>
#include <optional>
#include <utility>

namespace bench
{
    // A stereo processor prepared for 48 kHz in blocks of 128, with the given
    // pedal type, drive 0.7, and the oversampling exponent if one is given
    // (otherwise the parameter keeps its default).
    inline std::unique_ptr<TorvaneXR7114AudioProcessor> preparedProcessor (int pedal, std::optional<int> exponent = {})
    {
        auto processor = std::make_unique<TorvaneXR7114AudioProcessor>();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::stereo());
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        processor->setBusesLayout (layout);

        const auto setChoice = [&] (int index, int value)
        {
            auto* p = processor->getHostParameter (index);
            p->setValueNotifyingHost (p->convertTo0to1 ((float) value));
        };
        setChoice (2, pedal);
        if (exponent)
            setChoice (7, *exponent);
        processor->getHostParameter (3)->setValueNotifyingHost (0.7f);

        processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor->prepareToPlay (sampleRate, blockSize);
        return processor;
    }
}
