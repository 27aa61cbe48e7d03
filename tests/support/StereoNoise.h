#pragma once

// Uniform stereo noise (±0.5, independent channels) from a seed, for the engine tests that need no
// JUCE buffers.

#include <random>
#include <vector>

struct Stereo
{
    std::vector<float> left, right;
};

inline Stereo noise (size_t length, unsigned seed = 1)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> d (-0.5f, 0.5f);
    Stereo s { std::vector<float> (length), std::vector<float> (length) };
    for (size_t n = 0; n < length; ++n)
    {
        s.left[n] = d (rng);
        s.right[n] = d (rng);
    }
    return s;
}
