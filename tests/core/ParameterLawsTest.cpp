// The laws that turn normalised values into milliseconds, percent and gain, and back: known
// points worked out by hand from the laws, and every inverse undoing its law.

#include "rules/ParameterLaws.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (ParameterLaws, KnownPoints)
{
    struct Case { const char* what; double value, expected; double (*law) (double); };
    const Case cases[] = {
        { "Haas centre: no delay", 0.5, 0.0, ParameterLaws::haasMs },
        { "Haas top: left 40 ms late", 1.0, 40.0, ParameterLaws::haasMs },
        { "Haas bottom: right 40 ms late", 0.0, -40.0, ParameterLaws::haasMs },
        { "Haas 0.75: 40 ms * 0.5^4", 0.75, 2.5, ParameterLaws::haasMs },
        { "Haas 0.25: right, 2.5 ms", 0.25, -2.5, ParameterLaws::haasMs },
        { "Pan centre", 0.5, 0.0, ParameterLaws::panPercent },
        { "Pan full right", 1.0, 100.0, ParameterLaws::panPercent },
        { "Pan 30 % left", 0.35, -30.0, ParameterLaws::panPercent },
        { "Width unchanged", 1.0, 100.0, ParameterLaws::widthPercent },
        { "Width half", 0.5, 50.0, ParameterLaws::widthPercent },
        { "Gain silence", 0.0, 0.0, ParameterLaws::gainFactor },
        { "Gain quarter: x = 0.5, x^2", 0.25, 0.25, ParameterLaws::gainFactor },
        { "Gain unity", 0.5, 1.0, ParameterLaws::gainFactor },
        { "Gain top: +10 dB", 1.0, std::pow (10.0, 0.5), ParameterLaws::gainFactor },
        { "Gain 0.75: halfway up the line", 0.75, 1.0 + 0.5 * 2.16227766, ParameterLaws::gainFactor },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (c.law (c.value), c.expected, 1e-6) << c.what;
}

TEST (ParameterLaws, InversesUndoTheirLaws)
{
    for (int i = 0; i <= 1000; ++i)
    {
        const double v = i / 1000.0;
        SCOPED_TRACE (v);
        EXPECT_NEAR (ParameterLaws::haasFromMs (ParameterLaws::haasMs (v)), v, 1e-9);
        EXPECT_NEAR (ParameterLaws::panFromPercent (ParameterLaws::panPercent (v)), v, 1e-12);
        EXPECT_NEAR (ParameterLaws::widthFromPercent (ParameterLaws::widthPercent (v)), v, 1e-12);
        EXPECT_NEAR (ParameterLaws::gainFromFactor (ParameterLaws::gainFactor (v)), v, 1e-9);
    }
}

// The engine's single-precision targets agree with the laws in units: the delayed side's share to
// the fourth power is the delay over 40 ms, the pan gains fall on the side away from the pan, and
// the gain factor is gainFactor's. Expected values worked out by hand from the laws.
TEST (ParameterLaws, EngineTargetsFollowTheLaws)
{
    struct Case { float value; float haasLeft, haasRight, panLeft, panRight, gain; };
    const Case cases[] = {
        { 0.0f,  0.0f, 1.0f, 1.0f, 0.0f, 0.0f },
        { 0.25f, 0.0f, 0.5f, 1.0f, 0.5f, 0.25f },
        { 0.5f,  0.0f, 0.0f, 1.0f, 1.0f, 1.0f },
        { 0.75f, 0.5f, 0.0f, 0.5f, 1.0f, 1.0f + 0.5f * 2.16227766f },
        { 1.0f,  1.0f, 0.0f, 0.0f, 1.0f, 3.16227766f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        const auto haas = ParameterLaws::haasDelayShares (c.value);
        EXPECT_NEAR (haas.left, c.haasLeft, 2e-6f);
        EXPECT_NEAR (haas.right, c.haasRight, 2e-6f);
        EXPECT_GT (std::min (haas.left, haas.right), 0.0f);   // the floor keeps both delays above zero
        const auto pan = ParameterLaws::panGains (c.value);
        EXPECT_FLOAT_EQ (pan.left, c.panLeft);
        EXPECT_FLOAT_EQ (pan.right, c.panRight);
        EXPECT_NEAR (ParameterLaws::gainTarget (c.value), c.gain, 1e-6f);
    }

    for (int i = 0; i <= 100; ++i)
    {
        const float v = (float) i / 100.0f;
        SCOPED_TRACE (v);
        const auto haas = ParameterLaws::haasDelayShares (v);
        const double share = std::max (haas.left, haas.right) - ParameterLaws::kMinHaasShare;
        EXPECT_NEAR (40.0 * std::pow (share, 4.0), std::abs (ParameterLaws::haasMs (v)), 1e-4);
        EXPECT_NEAR (ParameterLaws::gainTarget (v), ParameterLaws::gainFactor (v), 1e-6);
        const auto pan = ParameterLaws::panGains (v);
        EXPECT_NEAR ((pan.right - pan.left) * 100.0, ParameterLaws::panPercent (v), 1e-4);
    }
}
