#pragma once

// Every parameter at a random normalised value from a seed, the same for the same seed, with
// Bypass off: settings away from the defaults for tests that compare two renders.

#include "rules/ParameterSpecs.h"

#include <array>
#include <random>

inline std::array<float, kNumParameters> randomBandSettings (unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> value (0.0f, 1.0f);
    std::array<float, kNumParameters> values {};
    for (auto& v : values)
        v = value (rng);
    values[(size_t) kBypassParameterIndex] = 0.0f;
    return values;
}
