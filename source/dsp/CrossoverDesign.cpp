/*
 * Holds the fifteen crossover frequencies and computes one Butterworth section's coefficients by
 * the bilinear transform, prewarped through tan.
 */
#include "CrossoverDesign.h"

#include <cmath>

const std::array<float, 15> kCrossoverFrequencies {
    63.2444f, 120.978f, 240.2f, 480.911f, 1000.11f, 1926.8f, 2618.98f, 3117.64f,
    3722.8f, 5034.44f, 6452.58f, 7677.2f, 9008.31f, 10445.9f, 11990.0f
};

namespace
{
constexpr float kPi = 3.14159265358979f;
constexpr float kSqrt2 = 2.0f * 0.70710677f;
} // namespace

SectionCoefficients sectionCoefficients (float frequency, float sampleRate) noexcept
{
    const float k = std::tan (kPi * frequency / sampleRate);
    const float k2 = k * k;
    const float d = 1.0f + kSqrt2 * k + k2;
    // At a quarter of the rate k is 1: d is about 3.414, feedback1 is 0 and both gains are about
    // 0.293.
    return { 2.0f * (1.0f - k2) / d, -(1.0f - kSqrt2 * k + k2) / d, k2 / d, 1.0f / d };
}
