#pragma once

// The crossover tree's design: its fifteen frequencies and the coefficients of the 2nd-order
// Butterworth sections it is built from (two in series make each Linkwitz-Riley 4th-order filter).

#include <array>

extern const std::array<float, 15> kCrossoverFrequencies;

// The coefficients of a 2nd-order Butterworth section at one frequency: lowpass and highpass share
// the recursive ones and differ in their output gain.
struct SectionCoefficients
{
    float feedback1, feedback2, gainLow, gainHigh;
};
SectionCoefficients sectionCoefficients (float frequency, float sampleRate) noexcept;
