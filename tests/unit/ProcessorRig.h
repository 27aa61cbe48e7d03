#pragma once

// A processor on temporary folders, fed deterministic blocks, for tests that compare two
// instances sample for sample.

#include "TestSupport.h"
#include "processor/PluginProcessor.h"
#include "support/RandomSettings.h"

#include <array>
#include <cmath>
#include <random>

using ParameterValues = std::array<float, kNumParameters>;

// Stereo noise, the same for the same block index whatever came before.
inline void fillNoiseBlock (juce::AudioBuffer<float>& buffer, int blockIndex)
{
    std::mt19937 rng (1000u + (unsigned) blockIndex);
    std::uniform_real_distribution<float> d (-0.5f, 0.5f);
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int n = 0; n < buffer.getNumSamples(); ++n)
            buffer.setSample (ch, n, d (rng));
}

struct ProcessorRig
{
    TemporaryRoots roots;
    Brume2AudioProcessor processor { roots.roots() };
    juce::MidiBuffer midi;

    void set (const ParameterValues& values)
    {
        for (int i = 0; i < kNumParameters; ++i)
            processor.getParameterByIndex (i).setValueNotifyingHost (values[(size_t) i]);
    }

    juce::MemoryBlock hostState()
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        return state;
    }

    void load (const juce::MemoryBlock& state)
    {
        processor.setStateInformation (state.getData(), (int) state.getSize());
    }

    void process (juce::AudioBuffer<float>& buffer) { processor.processBlock (buffer, midi); }

    // Processes the noise block of that index and leaves the output in `buffer`.
    void processNoiseBlock (juce::AudioBuffer<float>& buffer, int blockIndex)
    {
        fillNoiseBlock (buffer, blockIndex);
        process (buffer);
    }
};

// The state block that a processor with these values writes.
inline juce::MemoryBlock hostStateWith (const ParameterValues& values)
{
    ProcessorRig rig;
    rig.set (values);
    return rig.hostState();
}

inline bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int n = 0; n < buffer.getNumSamples(); ++n)
            if (! std::isfinite (buffer.getSample (ch, n)))
                return false;
    return true;
}

inline bool isSilent (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int n = 0; n < buffer.getNumSamples(); ++n)
            if (buffer.getSample (ch, n) != 0.0f)
                return false;
    return true;
}

// Index of the first sample at which two buffers differ, or -1 when they are equal bit for bit.
inline int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int n = 0; n < a.getNumSamples(); ++n)
        for (int ch = 0; ch < 2; ++ch)
            if (a.getSample (ch, n) != b.getSample (ch, n))
                return n;
    return -1;
}
