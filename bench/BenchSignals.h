#pragma once

// Shared by the benchmarks: the rate, a noise signal, two parameter sets to move between, and
// the counters every benchmark reports.

#include "rules/ParameterSpecs.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

namespace bench
{
constexpr double kRate = 48000.0;
constexpr int kParameters = kNumParameters;

inline std::vector<float> noise (size_t numSamples, unsigned seed)
{
    std::vector<float> samples (numSamples);
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
    for (auto& s : samples)
        s = uniform (generator);
    return samples;
}

// A set where every band value differs from the table defaults (bypass stays below 0.5 so the
// bands are what is heard).
inline std::array<float, kParameters> movedValues()
{
    std::array<float, kParameters> v {};
    for (int i = 0; i < kBypassParameterIndex; ++i)
        v[(size_t) i] = 0.15f + 0.7f * (float) ((i * 7) % kNumBands) / 15.0f;
    v[kBypassParameterIndex] = 0.3f;
    return v;
}

// Time per stereo frame and the realtime factor at 48 kHz, from the CPU time of the run.
inline void reportFrames (benchmark::State& state, int framesPerIteration)
{
    const double frames = (double) state.iterations() * framesPerIteration;
    state.SetItemsProcessed ((int64_t) frames);
    state.counters["per_frame"] = benchmark::Counter (frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["x_realtime"] = benchmark::Counter (frames / kRate, benchmark::Counter::kIsRate);
}
} // namespace bench
