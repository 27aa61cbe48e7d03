#include "rules/ParameterLaws.h"
#include "rules/ParameterSpecs.h"
#include "rules/ParameterText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace
{
using ParameterText::PlainNumber;

// The value laws as the product states them, written out here on their own:
// Haas delays one channel by 40 ms x a^4, a = |2v - 1|: the left one above v = 0.5, which moves
// the image to the right ("R"); Pan runs from 100 % left at 0 to 100 % right at 1; Width is
// v x 100 %; Gain is (2v)^2 up to unity and (2v - 1) x 2.16227766 + 1 above it.
double haas (double delayMs, char side)
{
    const double a = std::pow (delayMs / 40.0, 0.25);
    return side == 'R' ? 0.5 + 0.5 * a : 0.5 - 0.5 * a;
}

double gainFromDecibels (double decibels)
{
    const double linear = std::pow (10.0, decibels / 20.0);
    const double twoV = linear <= 1.0 ? std::sqrt (linear) : (linear - 1.0) / 2.16227766 + 1.0;
    return twoV / 2.0;
}

constexpr auto inUnit = PlainNumber::inUnit;
constexpr auto normalised = PlainNumber::normalised;

struct ParseCase
{
    int index;
    const char* text;
    PlainNumber plain;
    std::optional<double> expected; // nothing: not a value of this parameter
    bool limited;                   // the text asked for more than the range
};

const ParseCase kParseCases[] {
    // Haas: microseconds, milliseconds (the default) or seconds; the side before or after the
    // number, or as its sign (negative L, positive R).
    { 0, "2.5 ms L", inUnit, haas (2.5, 'L'), false },
    { 3, "2.500 ms R", inUnit, haas (2.5, 'R'), false },
    { 7, "L 2.5ms", inUnit, haas (2.5, 'L'), false },
    { 15, "64 us R", inUnit, haas (0.064, 'R'), false },
    { 15, "64 \xc2\xb5s l", inUnit, haas (0.064, 'L'), false },
    { 15, "64 \xce\xbcs", normalised, haas (0.064, 'R'), false },
    { 1, "10", inUnit, haas (10.0, 'R'), false },
    { 1, "-10", inUnit, haas (10.0, 'L'), false },
    { 1, "12ms", normalised, haas (12.0, 'R'), false },
    { 1, "-8ms", normalised, haas (8.0, 'L'), false },
    { 1, "-8ms", inUnit, haas (8.0, 'L'), false },
    { 1, "500us", normalised, haas (0.5, 'R'), false },
    { 1, "12R", normalised, haas (12.0, 'R'), false },
    { 1, "0.25", normalised, 0.25, false },
    { 2, "0", inUnit, 0.5, false },
    { 2, "0.00 us", inUnit, 0.5, false },
    { 2, "0 ms", inUnit, 0.5, false },
    { 4, "55 ms R", inUnit, 1.0, true },          // beyond 40 ms: the longest delay
    { 4, "0.05 s L", inUnit, 0.0, true },
    { 4, "-40.5ms", normalised, 0.0, true },
    { 4, "40ms", normalised, 1.0, false },
    { 0, "abc", inUnit, std::nullopt, false },
    { 0, "", inUnit, std::nullopt, false },
    { 0, "L", inUnit, std::nullopt, false },
    { 0, "2.5 ms L R", inUnit, std::nullopt, false },
    { 0, "L 2.5 ms R", inUnit, std::nullopt, false },
    { 0, "-3 ms L", inUnit, std::nullopt, false },  // a sign and a side
    { 0, "2.5 dB", inUnit, std::nullopt, false },
    { 0, "2.5.1 ms", inUnit, std::nullopt, false },
    { 0, "1e1 ms", inUnit, haas (10.0, 'R'), false },    // an exponent is part of the number
    { 0, "25e-1ms L", normalised, haas (2.5, 'L'), false },
    { 0, "1e", inUnit, std::nullopt, false },             // "e" alone is no exponent
    { 0, "1e+ ms", inUnit, std::nullopt, false },
    { 0, "inf ms", inUnit, std::nullopt, false },
    { 0, "0x10", normalised, std::nullopt, false },
    // Pan: percent with L or R, or signed (negative to the left); "C" is the centre.
    { 16, "30% L", inUnit, 0.35, false },
    { 17, "L 30", inUnit, 0.35, false },
    { 18, "30 r", inUnit, 0.65, false },
    { 19, "-30%", inUnit, 0.35, false },
    { 19, "-30%", normalised, 0.35, false },
    { 20, "+30", inUnit, 0.65, false },
    { 20, "30L", normalised, 0.35, false },
    { 20, "30R", normalised, 0.65, false },
    { 20, "0.3", normalised, 0.3, false },
    { 21, "0%", inUnit, 0.5, false },
    { 22, "C", inUnit, 0.5, false },
    { 22, "c", normalised, 0.5, false },
    { 23, "150% R", inUnit, 1.0, true },
    { 24, "-250", inUnit, 0.0, true },
    { 24, "30", normalised, 1.0, true },          // a plain number is normalised there
    { 25, "left", inUnit, std::nullopt, false },
    { 26, "-30 L", inUnit, std::nullopt, false },
    { 27, "30 ms", inUnit, std::nullopt, false },
    // Width: percent, no side.
    { 32, "50%", inUnit, 0.5, false },
    { 40, "75", inUnit, 0.75, false },
    { 40, "75", normalised, 1.0, true },
    { 40, "0.75", normalised, 0.75, false },
    { 47, "120 %", inUnit, 1.0, true },
    { 33, "-5%", inUnit, 0.0, true },
    { 34, "50 dB", inUnit, std::nullopt, false },
    { 34, "50% L", inUnit, std::nullopt, false },
    { 35, "wide", inUnit, std::nullopt, false },
    // Gain: decibels with a sign, or -inf with or without the unit, in any case.
    { 48, "0 dB", inUnit, 0.5, false },
    { 49, "-6 dB", inUnit, gainFromDecibels (-6.0), false },
    { 49, "-6", inUnit, gainFromDecibels (-6.0), false },
    { 50, "+3dB", inUnit, gainFromDecibels (3.0), false },
    { 50, "+3dB", normalised, gainFromDecibels (3.0), false },
    { 51, "-12.0 dB", inUnit, gainFromDecibels (-12.0), false },
    { 52, "+10.0 dB", inUnit, 1.0, false },
    { 48, "1e308", normalised, 1.0, true },               // a huge number, not 1 in "e308"
    { 48, "1e400", normalised, 1.0, true },               // beyond a double: still the top
    { 48, "-1E400 dB", inUnit, 0.0, false },
    { 48, "1e308 dB", inUnit, 1.0, true },
    { 48, "5e-1", normalised, 0.5, false },
    { 52, "+10dB", normalised, 1.0, false },
    { 53, "+20 dB", inUnit, 1.0, true },
    { 53, "+10.5dB", normalised, 1.0, true },
    { 54, "-inf", inUnit, 0.0, false },
    { 54, "-inf", normalised, 0.0, false },
    { 55, "-INF dB", inUnit, 0.0, false },
    { 55, "-infdB", normalised, 0.0, false },
    { 56, "loud", inUnit, std::nullopt, false },
    { 57, "3 ms", inUnit, std::nullopt, false },
    { 57, "3 dB R", inUnit, std::nullopt, false },
    { 58, "dB", inUnit, std::nullopt, false },
    // Bypass: "on" or "off"; on the command line also a normalised number.
    { 64, "on", inUnit, 1.0, false },
    { 64, "OFF", normalised, 0.0, false },
    { 64, "1", normalised, 1.0, false },
    { 64, "1", inUnit, std::nullopt, false },
};

struct FormatCase
{
    int index;
    float value;
    const char* text;
};

// Haas names the side the image moves to (R above the centre value, where the left channel is
// delayed), Pan the side it leans to; Gain carries a sign.
const FormatCase kFormatCases[] {
    // No delay, or less than 0.005 us either side, is "0.00 us" with no side: 40 ms x 0.0001^4 is
    // 4e-15 ms. The smallest delay with a side, 0.01 us: a = (0.00001 / 40)^(1/4) = 0.02236.
    { 0, 0.5f, "0.00 us" }, { 5, 0.50005f, "0.00 us" }, { 5, 0.49995f, "0.00 us" },
    { 6, 0.5f + 0.5f * 0.0224f, "0.01 us R" }, { 6, 0.5f - 0.5f * 0.0224f, "0.01 us L" },
    { 3, 0.6f, "64.00 us R" }, { 15, 0.75f, "2.500 ms R" }, { 0, 1.0f, "40.00 ms R" },
    { 0, 0.0f, "40.00 ms L" }, { 1, 0.25f, "2.500 ms L" }, { 2, 0.85f, "9.604 ms R" }, { 2, 0.9f, "16.38 ms R" },
    { 16, 0.0f, "100% L" }, { 20, 0.5f, "0%" }, { 31, 1.0f, "100% R" }, { 16, 0.2525f, "50% L" }, { 17, 0.6f, "20% R" },
    { 32, 0.5f, "50%" }, { 47, 1.0f, "100%" }, { 40, 0.0f, "0%" },
    { 48, 0.0f, "-inf" }, { 50, 0.25f, "-12.0 dB" }, { 63, 0.5f, "0.0 dB" }, { 48, 1.0f, "+10.0 dB" },
    { 48, 0.001f, "-inf" }, { 49, 0.6f, "+3.1 dB" },
    { 64, 0.0f, "off" }, { 64, 1.0f, "on" },
};
} // namespace

TEST (ParameterText, ReadsValuesInTheirUnits)
{
    for (const auto& c : kParseCases)
    {
        const auto reading = ParameterText::parse (c.index, c.text, c.plain);
        const auto trace = "index " + std::to_string (c.index) + " text \"" + c.text + "\""
                         + (c.plain == normalised ? " (plain numbers normalised)" : "");
        ASSERT_EQ (reading.value.has_value(), c.expected.has_value()) << trace << ": " << reading.error;
        if (! c.expected.has_value())
        {
            EXPECT_FALSE (reading.error.empty()) << trace;
            continue;
        }
        EXPECT_NEAR (*reading.value, *c.expected, 2.0e-6) << trace;
        EXPECT_EQ (reading.limited, c.limited) << trace;
        EXPECT_EQ (reading.error.empty(), ! c.limited) << trace << ": " << reading.error;
    }
}

TEST (ParameterText, WritesValuesInTheirUnits)
{
    for (const auto& c : kFormatCases)
        EXPECT_EQ (ParameterText::format (c.index, c.value), c.text) << "index " << c.index << " value " << c.value;
}

TEST (ParameterText, EveryTextItWritesReadsBackToTheSameText)
{
    // What the window shows can be typed back, and what the render tool prints can be passed
    // back to it: both land on a value that shows the same text.
    for (int index = 0; index < kNumParameters; ++index)
        for (int step = 0; step <= 64; ++step)
        {
            const float v = (float) step / 64.0f;
            const auto text = ParameterText::format (index, v);
            for (auto plain : { inUnit, normalised })
            {
                if (index == kBypassParameterIndex && plain == inUnit)
                    continue;
                const auto back = ParameterText::parse (index, text, plain);
                ASSERT_TRUE (back.value.has_value()) << "index " << index << " text " << text << ": " << back.error;
                EXPECT_FALSE (back.limited) << text;
                EXPECT_EQ (ParameterText::format (index, *back.value), text) << "index " << index << " value " << v;
            }
        }
}

TEST (ParameterText, TheHaasSideIsWhereTheImageMoves)
{
    // The side a Haas value names is the one heard first: the channel the engine does not delay.
    for (float h : { 0.0f, 0.1f, 0.3f, 0.45f, 0.55f, 0.7f, 0.9f, 1.0f })
    {
        const auto shares = ParameterLaws::haasDelayShares (h);
        const char heardFirst = shares.left > shares.right ? 'R' : 'L';
        const auto text = ParameterText::format (kHaasFirstIndex, h);
        EXPECT_EQ (text.back(), heardFirst) << text;
        const auto typed = ParameterText::parse (kHaasFirstIndex, std::string ("10 ms ") + heardFirst, inUnit);
        const auto typedShares = ParameterLaws::haasDelayShares (*typed.value);
        EXPECT_EQ (typedShares.left > typedShares.right, heardFirst == 'R') << text;
    }
}

TEST (ParameterText, ErrorsNameTheParameterAndWhatItTakes)
{
    struct Case { int index; const char* text; const char* says; };
    const Case cases[] {
        { 18, "12ms", "\"Pan Band 3\" takes no unit \"ms\"" },
        { 2, "41ms", "outside -40ms" },
        { 36, "150%", "outside 0% (mono)" },
        { 49, "+10.5dB", "outside -inf dB to +10dB" },
        { 49, "dB", "not a number" },
        { 33, "3dB", "\"Width Band 2\" takes no unit \"dB\"" },
        { 20, "3", "a plain number is normalised" },
    };
    for (const auto& c : cases)
    {
        const auto reading = ParameterText::parse (c.index, c.text, normalised);
        EXPECT_NE (reading.error.find (c.says), std::string::npos) << c.text << ": " << reading.error;
    }
}

TEST (ParameterText, FindsParametersByName)
{
    EXPECT_EQ (ParameterText::findParameter ("Pan Band 3"), 18);
    EXPECT_EQ (ParameterText::findParameter ("  gain band 16 "), 63);
    EXPECT_EQ (ParameterText::findParameter ("BYPASS"), 64);
    EXPECT_EQ (ParameterText::findParameter ("Pan Band 17"), -1);
    EXPECT_EQ (ParameterText::findParameter (""), -1);
}
