#pragma once

// The end of a realtime test: 3 s of digital silence with the parameters held, long enough for
// the engine to go to rest (the processor's own test sees it rest), then one block of noise to
// wake it. `process()` runs once per block, on `buffer` filled for it.

#include <juce_audio_basics/juce_audio_basics.h>

#include <random>

template <typename Process>
void silenceThenSound (juce::AudioBuffer<float>& buffer, double sampleRate, std::mt19937& rng, Process process)
{
    std::uniform_real_distribution<float> value (-0.5f, 0.5f);
    const int silentBlocks = 3 * (int) sampleRate / buffer.getNumSamples();
    for (int block = 0; block <= silentBlocks; ++block)
    {
        buffer.clear();
        if (block == silentBlocks)
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int n = 0; n < buffer.getNumSamples(); ++n)
                    buffer.setSample (ch, n, value (rng));
        process();
    }
}
