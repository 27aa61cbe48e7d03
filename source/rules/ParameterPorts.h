#pragma once

// A parameter as a plug-in format's plain control value in its unit (an LV2 control port, a
// host's generic slider), and back: Haas in ms (negative L, positive R), Pan in % (-100 L to
// +100 R), Width in % (0 mono to 100), Gain in dB with its bottom meaning silence, Bypass 0 or 1.
// The laws are ParameterLaws'; a value typed in a unit gives the same normalised value here as
// in ParameterText, so the formats render alike for the same settings.

#include <string>
#include <vector>

namespace ParameterPorts
{
enum class Unit
{
    milliseconds,
    percent,
    decibels,
    toggle
};

// The bottom of the Gain range: there and below, the band is silent ("-inf").
constexpr float kSilentGainDb = -90.0f;

struct Range
{
    float minimum, maximum, defaultValue;
    Unit unit;
};

struct ScalePoint
{
    float value;
    const char* label;
};

Range rangeOf (int index);
// "haas_1" ... "haas_16", "pan_1", "width_1", "gain_1" ..., "bypass": never change, hosts keep them.
std::string symbolOf (int index);
// Named values a host may show beside the number.
std::vector<ScalePoint> scalePointsOf (int index);

// The normalised value a control value asks for; outside the range it is the nearest end, a NaN
// is the parameter's default.
float toNormalised (int index, float portValue);

// The control value of a normalised value: where a float can carry it exactly, the one that
// toNormalised takes back to the same normalised value (so a value a host echoes back leaves the
// engine bit for bit where it was).
float fromNormalised (int index, float normalised);
} // namespace ParameterPorts
