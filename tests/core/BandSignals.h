/*
 * Feeds the channel one sample at a time through its own crossover bank and unpacks each sample's
 * band vectors into a plain array, so tests can compare the engine against bands rebuilt by hand.
 */
#pragma once

// The 16 band signals of one channel, from a freshly prepared crossover bank (band order 0..15).

#include "dsp/BandLayout.h"
#include "reference/PerSampleCrossover.h"
#include "rules/ParameterSpecs.h"

#include <array>
#include <vector>

using BandSignals = std::vector<std::array<float, kNumBands>>;

inline BandSignals splitIntoBands (const std::vector<float>& input, float rate = 44100.0f)
{
    CrossoverBank bank;
    bank.reset (rate);
    bank.setSampleRate (rate);

    BandSignals out (input.size());
    for (size_t n = 0; n < input.size(); ++n)
    {
        Vec4 bands[kBandVectors];
        bank.split (input[n], bands);
        // The bank packs bands four to a Vec4, so each band is read from its vector's lane.
        for (int b = 0; b < kNumBands; ++b)
            out[n][(size_t) b] = bands[vectorOfBand (b)].lane (laneOfBand (b));
    }
    return out;
}
