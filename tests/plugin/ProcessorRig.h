#pragma once

// Drives the processor the way a plug-in wrapper does: bus layout, rate and
// block size, prepareToPlay, and blocks under the callback lock (silence
// while suspended).

#include "PluginProcessor.h"

#include <cmath>
#include <memory>
#include <vector>

struct ProcessorRig
{
    std::unique_ptr<TorvaneXR7114AudioProcessor> processor = std::make_unique<TorvaneXR7114AudioProcessor>();

    TorvaneXR7114AudioProcessor* operator->() { return processor.get(); }

    // One input and one output bus, each mono for 1 channel and stereo
    // otherwise.
    static juce::AudioProcessor::BusesLayout layout (int ins, int outs)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (ins == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
        l.outputBuses.add (outs == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
        return l;
    }

    void setLayout (int ins, int outs)
    {
        if (! processor->setBusesLayout (layout (ins, outs)))
            throw std::runtime_error ("layout refused");
    }

    void prepare (double rate, int blockSize, int ins = 2, int outs = 2)
    {
        setLayout (ins, outs);
        processor->setRateAndBufferSizeDetails (rate, blockSize);
        processor->prepareToPlay (rate, blockSize);
    }

    void set (int index, float normalised)
    {
        processor->getHostParameter (index)->setValueNotifyingHost (normalised);
    }

    void setChoice (int index, int choice)
    {
        auto* p = processor->getHostParameter (index);
        p->setValueNotifyingHost (p->convertTo0to1 ((float) choice));
    }

    void run (juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;
        const juce::ScopedLock lock (processor->getCallbackLock());
        if (processor->isSuspended())
            buffer.clear();
        else
            processor->processBlock (buffer, midi);
    }

    // Runs a whole signal through in blocks of the given size; returns it.
    juce::AudioBuffer<float> runInBlocks (const juce::AudioBuffer<float>& input, int blockSize)
    {
        juce::AudioBuffer<float> out;
        out.makeCopyOf (input);
        for (int start = 0; start < out.getNumSamples(); start += blockSize)
        {
            const int n = std::min (blockSize, out.getNumSamples() - start);
            juce::AudioBuffer<float> view (out.getArrayOfWritePointers(), out.getNumChannels(), start, n);
            run (view);
        }
        return out;
    }
};

inline juce::AudioBuffer<float> sineBuffer (int channels, int length, double rate, double hz = 220.0, float amplitude = 0.5f)
{
    juce::AudioBuffer<float> b (channels, length);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            b.setSample (c, i, amplitude * (float) std::sin (2.0 * 3.141592653589793 * hz * (c + 1) * i / rate));
    return b;
}

// Every sample of every channel is a finite number.
inline bool allFinite (const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (! std::isfinite (b.getSample (c, i)))
                return false;
    return true;
}

// RMS over all channels from the given sample to the end.
inline double rmsFrom (const juce::AudioBuffer<float>& b, int start)
{
    double sum = 0.0;
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = start; i < b.getNumSamples(); ++i)
            sum += (double) b.getSample (c, i) * b.getSample (c, i);
    return std::sqrt (sum / (b.getNumChannels() * (b.getNumSamples() - start)));
}
