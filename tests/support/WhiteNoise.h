#pragma once

// Stereo white noise for the host-level tests: independent channels, uniform in [-0.5, 0.5),
// the same for the same seed.

#include <juce_audio_basics/juce_audio_basics.h>

#include <random>

inline juce::AudioBuffer<float> whiteNoise (int numSamples, unsigned seed)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, uniform (generator));
    return buffer;
}
