// A parameter as a host's control value in its unit: the laws written out independently, the
// ends and the silent bottom of Gain, and the round trip a host's echo takes.

#include "rules/ParameterPorts.h"
#include "rules/ParameterSpecs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <string>

namespace
{
// The laws as the product states them: Haas delays one channel by 40 ms x a^4, a = |2v - 1|,
// positive (R) above v = 0.5; Pan runs from -100 % at 0 to +100 % at 1; Width is v x 100 %;
// Gain is (2v)^2 up to unity and (2v - 1) x 2.16227766 + 1 above it, in dB here.
struct ToNormalisedCase
{
    int index;
    float portValue;
    double expected;
};

const ToNormalisedCase kToNormalised[] = {
    { kHaasFirstIndex, 0.0f, 0.5 },
    { kHaasFirstIndex + 3, -40.0f, 0.0 },
    { kHaasFirstIndex + 15, 40.0f, 1.0 },
    { kHaasFirstIndex + 2, 2.5f, 0.5 + 0.5 * std::pow (2.5 / 40.0, 0.25) },
    { kHaasFirstIndex + 2, -2.5f, 0.5 - 0.5 * std::pow (2.5 / 40.0, 0.25) },
    { kHaasFirstIndex, 55.0f, 1.0 },                        // beyond the range: its end
    { kPanFirstIndex, -100.0f, 0.0 },
    { kPanFirstIndex + 4, 50.0f, 0.75 },
    { kPanFirstIndex + 4, 0.0f, 0.5 },
    { kWidthFirstIndex, 50.0f, 0.5 },
    { kWidthFirstIndex + 1, 0.0f, 0.0 },
    { kWidthFirstIndex + 1, 100.0f, 1.0 },
    { kGainFirstIndex, 0.0f, 0.5 },
    { kGainFirstIndex, (float) (20.0 * std::log10 (0.25)), 0.25 },   // (2 x 0.25)^2 = 0.25
    { kGainFirstIndex + 7, -90.0f, 0.0 },                   // the bottom is silence
    { kGainFirstIndex + 7, -200.0f, 0.0 },
    { kGainFirstIndex + 8, 10.0f, 1.0 },
    { kBypassParameterIndex, 1.0f, 1.0 },
    { kBypassParameterIndex, 0.0f, 0.0 },
    { kBypassParameterIndex, 0.7f, 1.0 },
};

TEST (ParameterPorts, ControlValuesFollowTheLaws)
{
    for (const auto& c : kToNormalised)
    {
        SCOPED_TRACE (ParameterPorts::symbolOf (c.index) + " = " + std::to_string (c.portValue));
        EXPECT_NEAR (ParameterPorts::toNormalised (c.index, c.portValue), c.expected, 2.0e-7);
    }
}

TEST (ParameterPorts, ANanIsTheDefault)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int index = 0; index < kNumParameters; ++index)
        EXPECT_EQ (ParameterPorts::toNormalised (index, nan), kParameterSpecs[(size_t) index].normalisedDefault()) << index;
}

TEST (ParameterPorts, DefaultsAreTheTableDefaultsInUnits)
{
    const float expected[] = { 0.0f, 0.0f, 100.0f, 0.0f };   // centre, centre, unchanged, unity
    for (int index = 0; index < kNumParameters; ++index)
    {
        const auto range = ParameterPorts::rangeOf (index);
        EXPECT_EQ (range.defaultValue, isBandParameter (index) ? expected[pageOf (index)] : 0.0f) << index;
        EXPECT_EQ (ParameterPorts::toNormalised (index, range.defaultValue), kParameterSpecs[(size_t) index].normalisedDefault()) << index;
        EXPECT_LE (range.minimum, range.defaultValue);
        EXPECT_GE (range.maximum, range.defaultValue);
    }
}

// A host holds the value in its unit and sends it back; the plug-in must then find the very
// normalised value it already has, or every echo would move the engine by a rounding step.
TEST (ParameterPorts, AValueAHostEchoesComesBackExactly)
{
    std::mt19937 generator (3);
    for (int index = 0; index < kNumParameters; ++index)
    {
        const auto range = ParameterPorts::rangeOf (index);
        std::uniform_real_distribution<float> inRange (range.minimum, range.maximum);
        for (int i = 0; i < 2000; ++i)
        {
            const float normalised = ParameterPorts::toNormalised (index, inRange (generator));
            const float port = ParameterPorts::fromNormalised (index, normalised);
            ASSERT_EQ (ParameterPorts::toNormalised (index, port), normalised)
                << ParameterPorts::symbolOf (index) << " at " << normalised;
        }
    }
}

// Any normalised value a VST3 host or a preset holds lands within a rounding step of itself.
TEST (ParameterPorts, AnyNormalisedValueLandsWithinARoundingStep)
{
    std::mt19937 generator (4);
    std::uniform_real_distribution<float> uniform (0.0f, 1.0f);
    for (int index = 0; index < kBypassParameterIndex; ++index)
        for (int i = 0; i < 2000; ++i)
        {
            const float normalised = uniform (generator);
            const float back = ParameterPorts::toNormalised (index, ParameterPorts::fromNormalised (index, normalised));
            // Gain's bottom: anything quieter than -90 dB is silence.
            if (pageOf (index) == kGainPage && 40.0 * std::log10 (2.0 * normalised) < -90.0)
                EXPECT_EQ (back, 0.0f);
            else
                ASSERT_NEAR (back, normalised, 3.0e-7f) << ParameterPorts::symbolOf (index);
        }
}

TEST (ParameterPorts, SymbolsAreStableAndUnique)
{
    EXPECT_EQ (ParameterPorts::symbolOf (0), "haas_1");
    EXPECT_EQ (ParameterPorts::symbolOf (kPanFirstIndex + 15), "pan_16");
    EXPECT_EQ (ParameterPorts::symbolOf (kWidthFirstIndex + 2), "width_3");
    EXPECT_EQ (ParameterPorts::symbolOf (kGainFirstIndex + 9), "gain_10");
    EXPECT_EQ (ParameterPorts::symbolOf (kBypassParameterIndex), "bypass");
    std::set<std::string> symbols;
    for (int index = 0; index < kNumParameters; ++index)
        symbols.insert (ParameterPorts::symbolOf (index));
    EXPECT_EQ (symbols.size(), (size_t) kNumParameters);
}
} // namespace
