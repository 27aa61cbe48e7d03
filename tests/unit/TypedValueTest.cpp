#include "editor/ZTChangeView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace
{
// The value laws as the product states them, written out here on their own:
// Haas delays one channel by 40 ms x a^4, a = |2v - 1|, the left one above v = 0.5;
// Pan runs from 100 % left at 0 to 100 % right at 1; Width is v x 100 %;
// Gain is (2v)^2 up to unity and (2v - 1) x 2.16227766 + 1 above it.
double haas (double delayMs, bool left)
{
    const double a = std::pow (delayMs / 40.0, 0.25);
    return left ? 0.5 + 0.5 * a : 0.5 - 0.5 * a;
}

double gainFromDecibels (double decibels)
{
    const double linear = std::pow (10.0, decibels / 20.0);
    const double twoV = linear <= 1.0 ? std::sqrt (linear) : (linear - 1.0) / 2.16227766 + 1.0;
    return twoV / 2.0;
}

struct Case
{
    int index;
    const char* text;
    float current;                  // the parameter's value before typing
    std::optional<double> expected; // nothing: not a value in the unit, nothing changes
};

const Case kCases[] {
    // Haas: microseconds or milliseconds (the default), the delayed side before or after.
    { 0, "2.5 ms L", 0.5f, haas (2.5, true) },
    { 3, "2.500 ms R", 0.5f, haas (2.5, false) },
    { 7, "L 2.5ms", 0.2f, haas (2.5, true) },
    { 15, "64 us R", 0.5f, haas (0.064, false) },
    { 15, "64 \xc2\xb5s l", 0.5f, haas (0.064, true) },
    { 1, "10", 0.7f, haas (10.0, true) },         // no side: keeps the side it had
    { 1, "10 ms", 0.3f, haas (10.0, false) },
    { 2, "0", 0.9f, 0.5 },
    { 2, "0.00 us", 0.1f, 0.5 },
    { 4, "55 ms L", 0.5f, 1.0 },                   // beyond 40 ms: the longest delay
    { 4, "0.05 s R", 0.5f, 0.0 },
    { 0, "abc", 0.5f, std::nullopt },
    { 0, "", 0.5f, std::nullopt },
    { 0, "2.5 ms L R", 0.5f, std::nullopt },
    { 0, "-3 ms", 0.5f, std::nullopt },
    { 0, "2.5 dB", 0.5f, std::nullopt },
    { 0, "2.5.1 ms", 0.5f, std::nullopt },
    // Pan: percent with L or R, or signed (negative to the left).
    { 16, "30% L", 0.5f, 0.35 },
    { 17, "L 30", 0.5f, 0.35 },
    { 18, "30 r", 0.5f, 0.65 },
    { 19, "-30%", 0.5f, 0.35 },
    { 20, "+30", 0.5f, 0.65 },
    { 21, "0%", 0.1f, 0.5 },
    { 22, "C", 0.1f, 0.5 },
    { 23, "150% R", 0.5f, 1.0 },
    { 24, "-250", 0.5f, 0.0 },
    { 25, "left", 0.5f, std::nullopt },
    { 26, "-30 L", 0.5f, std::nullopt },
    { 27, "30 ms", 0.5f, std::nullopt },
    // Width: percent.
    { 32, "50%", 0.0f, 0.5 },
    { 40, "75", 0.0f, 0.75 },
    { 47, "120 %", 0.0f, 1.0 },
    { 33, "-5%", 0.5f, 0.0 },
    { 34, "50 dB", 0.5f, std::nullopt },
    { 35, "wide", 0.5f, std::nullopt },
    // Gain: decibels with a sign, or -inf.
    { 48, "0 dB", 0.2f, 0.5 },
    { 49, "-6 dB", 0.5f, gainFromDecibels (-6.0) },
    { 50, "+3dB", 0.5f, gainFromDecibels (3.0) },
    { 51, "-12.0 dB", 0.5f, gainFromDecibels (-12.0) },
    { 52, "+10.0 dB", 0.5f, 1.0 },
    { 53, "+20 dB", 0.5f, 1.0 },
    { 54, "-inf", 0.5f, 0.0 },
    { 55, "-INF dB", 0.5f, 0.0 },
    { 56, "loud", 0.5f, std::nullopt },
    { 57, "3 ms", 0.5f, std::nullopt },
    { 58, "dB", 0.5f, std::nullopt },
    // Bypass takes no typed value.
    { 64, "1", 0.0f, std::nullopt },
};
}

TEST (TypedValues, LandOnTheNormalisedValueOfTheirUnit)
{
    for (const auto& c : kCases)
    {
        const auto value = ZTChangeView::valueForText (c.index, juce::CharPointer_UTF8 (c.text), c.current);
        ASSERT_EQ (value.has_value(), c.expected.has_value()) << "index " << c.index << " text \"" << c.text << "\"";
        if (c.expected.has_value())
            EXPECT_NEAR (*value, *c.expected, 2.0e-6) << "index " << c.index << " text \"" << c.text << "\"";
    }
}

TEST (TypedValues, TheReadoutsOwnTextReadsBackToTheValueItShows)
{
    // Typing back what the readout shows lands on a value that shows the same text.
    for (int index : { 0, 16, 32, 48 })
        for (float v = 0.0f; v <= 1.0f; v += 0.0625f)
        {
            const auto text = ZTChangeView::textForValue (index, v);
            const auto back = ZTChangeView::valueForText (index, text, v);
            ASSERT_TRUE (back.has_value()) << text;
            EXPECT_EQ (ZTChangeView::textForValue (index, *back), text) << "index " << index << " value " << v;
        }
}
