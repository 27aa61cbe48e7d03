#pragma once

// What a normalised parameter value means in the units a user reads, and back: the Haas delay in
// milliseconds (positive delays the left channel, moving the image right, "R"; negative the right
// channel, "L"), the pan in percent (-100 full left, +100 full right), the width in percent (0
// mono, 100 unchanged) and the gain as a linear factor (0 to 3.16, i.e. silence to +10 dB). The
// one home of these laws: the engine takes its ramp targets from the single-precision forms below,
// the value texts (ParameterText) and the factory-preset tool the values in units and their
// inverses.

#include <algorithm>
#include <cmath>

namespace ParameterLaws
{
constexpr double kMaxHaasMs = 40.0;               // a Haas value of 0 or 1 delays by 40 ms
constexpr double kGainSlopeAboveUnity = 2.16227766;   // the upper half rises to 10^(10/20)
constexpr double kMaxGain = 1.0 + kGainSlopeAboveUnity;

// Haas h: h > 0.5 delays the left channel by 40 ms * ((h - 0.5) * 2)^4, h < 0.5 the right one
// by 40 ms * (1 - 2h)^4.
inline double haasMs (double h)
{
    const double a = 2.0 * h - 1.0;
    return (a >= 0.0 ? 1.0 : -1.0) * kMaxHaasMs * std::pow (std::abs (a), 4.0);
}

// Inverse of haasMs for |ms| <= 40.
inline double haasFromMs (double ms)
{
    const double a = std::pow (std::min (std::abs (ms), kMaxHaasMs) / kMaxHaasMs, 0.25);
    return ms >= 0.0 ? 0.5 + a / 2.0 : 0.5 - a / 2.0;
}

// Pan p: above 0.5 the left gain falls to 1 - (p - 0.5) * 2 (the band moves right), below it the
// right gain falls to 2p.
inline double panPercent (double p) { return p * 200.0 - 100.0; }
inline double panFromPercent (double percent) { return (percent + 100.0) / 200.0; }

inline double widthPercent (double w) { return w * 100.0; }
inline double widthFromPercent (double percent) { return percent / 100.0; }

// Gain v: x = 2v; x <= 1 gives x^2, above that the gain rises linearly to 3.16 (+10 dB).
inline double gainFactor (double v)
{
    const double x = 2.0 * v;
    return x > 1.0 ? (x - 1.0) * kGainSlopeAboveUnity + 1.0 : x * x;
}

// Inverse of gainFactor for 0 <= g <= kMaxGain.
inline double gainFromFactor (double g)
{
    return g <= 1.0 ? std::sqrt (std::max (g, 0.0)) / 2.0 : ((g - 1.0) / kGainSlopeAboveUnity + 1.0) / 2.0;
}

// ---- the engine's ramp targets, in single precision and in the engine's order of operations
// (the processed samples depend on every bit of them)

// A Haas value as the share of the longest delay each channel's delay ramp aims at, before the
// fourth power: the delayed side gets (2h - 1) or (1 - 2h), the other side nothing; both carry a
// tiny floor. haasMs is 40 ms times the fourth power of the share without the floor.
constexpr float kMinHaasShare = 0.000001f;
struct ChannelPair
{
    float left, right;
};

inline ChannelPair haasDelayShares (float h) noexcept
{
    if (h > 0.5f)
        return { (h - 0.5f) * 2.0f + kMinHaasShare, kMinHaasShare };
    return { kMinHaasShare, (1.0f - 2.0f * h) + kMinHaasShare };
}

// A pan value as the two channels' gains (panPercent's law).
inline ChannelPair panGains (float p) noexcept
{
    if (p > 0.5f)
        return { 1.0f - (p - 0.5f) * 2.0f, 1.0f };
    return { 1.0f, 2.0f * p };
}

// A gain value as the engine's linear factor (gainFactor's law).
inline float gainTarget (float v) noexcept
{
    const float x = 2.0f * v;
    return x > 1.0f ? static_cast<float> ((static_cast<double> (x) - 1.0) * kGainSlopeAboveUnity + 1.0) : x * x;
}
} // namespace ParameterLaws
