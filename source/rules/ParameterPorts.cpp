/*
 * Describes each parameter as a port in the units a user reads, with its range, default, symbol
 * and labelled points, and converts port values to normalised values and back through
 * ParameterLaws. Gain ports are in decibels, floored at kSilentGainDb, and any page other than the
 * four band pages is an off/on toggle. fromNormalised searches for a float that toNormalised maps
 * back to exactly the same normalised value.
 */
#include "ParameterPorts.h"

#include "ParameterLaws.h"
#include "ParameterSpecs.h"

#include <cmath>

namespace
{
// Indexed by pageOf; symbolOf adds the one-based band number, so band index 2 gives a symbol
// ending in "_3".
constexpr const char* kPageSymbols[kNumPages] = { "haas_", "pan_", "width_", "gain_" };

// Computed in double precision and then rounded to float, so the result can sit a float step away
// from the value that reads back exactly; fromNormalised corrects for that.
float nearestFromLaw (int index, float normalised)
{
    const double n = normalised;
    switch (pageOf (index))
    {
        case kHaasPage:  return (float) ParameterLaws::haasMs (n);
        case kPanPage:   return (float) ParameterLaws::panPercent (n);
        case kWidthPage: return (float) ParameterLaws::widthPercent (n);
        case kGainPage:
        {
            const double gain = ParameterLaws::gainFactor (n);
            // A gain of 0 has no logarithm, so it becomes the floor. Example: normalised 0.25
            // gives x = 0.5, a gain of 0.25 and about -12.04 dB.
            if (gain <= 0.0)
                return ParameterPorts::kSilentGainDb;
            return (float) std::max ((double) ParameterPorts::kSilentGainDb, 20.0 * std::log10 (gain));
        }
        // A toggle: 0.5 and above is on.
        default:         return normalised >= 0.5f ? 1.0f : 0.0f;
    }
}
} // namespace

namespace ParameterPorts
{
Range rangeOf (int index)
{
    const float fallback = kParameterSpecs[(size_t) index].normalisedDefault();
    const float defaultValue = nearestFromLaw (index, fallback);
    switch (pageOf (index))
    {
        case kHaasPage:  return { (float) -ParameterLaws::kMaxHaasMs, (float) ParameterLaws::kMaxHaasMs, defaultValue, Unit::milliseconds };
        case kPanPage:   return { -100.0f, 100.0f, defaultValue, Unit::percent };
        case kWidthPage: return { 0.0f, 100.0f, defaultValue, Unit::percent };
        // The top is 20·log10(3.16…), about +10 dB.
        case kGainPage:  return { kSilentGainDb, (float) (20.0 * std::log10 (ParameterLaws::kMaxGain)), defaultValue, Unit::decibels };
        default:         return { 0.0f, 1.0f, defaultValue, Unit::toggle };
    }
}

std::string symbolOf (int index)
{
    if (! isBandParameter (index))
        return "bypass";
    return kPageSymbols[pageOf (index)] + std::to_string (bandOf (index) + 1);
}

std::vector<ScalePoint> scalePointsOf (int index)
{
    switch (pageOf (index))
    {
        case kHaasPage:  return { { -40.0f, "40 ms L" }, { 0.0f, "Centre" }, { 40.0f, "40 ms R" } };
        case kPanPage:   return { { -100.0f, "L" }, { 0.0f, "C" }, { 100.0f, "R" } };
        case kWidthPage: return { { 0.0f, "Mono" }, { 100.0f, "Stereo" } };
        case kGainPage:  return { { kSilentGainDb, "-inf" }, { 0.0f, "0 dB" } };
        default:         return { { 0.0f, "off" }, { 1.0f, "on" } };
    }
}

float toNormalised (int index, float portValue)
{
    // A NaN gives the spec's default instead of going through the laws.
    if (std::isnan (portValue))
        return kParameterSpecs[(size_t) index].normalisedDefault();
    const auto range = rangeOf (index);
    // Clamping first keeps haasFromMs and gainFromFactor inside the domains they invert.
    const double v = std::min (std::max (portValue, range.minimum), range.maximum);
    double normalised = 0.0;
    switch (pageOf (index))
    {
        case kHaasPage:  normalised = ParameterLaws::haasFromMs (v); break;
        case kPanPage:   normalised = ParameterLaws::panFromPercent (v); break;
        case kWidthPage: normalised = ParameterLaws::widthFromPercent (v); break;
        case kGainPage:
            // As a typed "-6 dB" is read: through the linear factor.
            normalised = v <= kSilentGainDb ? 0.0 : std::min (1.0, ParameterLaws::gainFromFactor (std::pow (10.0, v / 20.0)));
            break;
        default:         normalised = v >= 0.5 ? 1.0 : 0.0; break;
    }
    return sanitisedParameterValue (index, (float) normalised);
}

float fromNormalised (int index, float normalised)
{
    normalised = sanitisedParameterValue (index, normalised);
    const float nearest = nearestFromLaw (index, normalised);
    if (toNormalised (index, nearest) == normalised)
        return nearest;
    // Rounding to a float may land a step off: the neighbours that come back exactly, nearest first.
    float below = nearest, above = nearest;
    // Tries up to four float steps each way, above before below at each distance, and keeps the
    // nearest value if none reads back exactly.
    for (int step = 0; step < 4; ++step)
    {
        below = std::nextafter (below, -HUGE_VALF);
        above = std::nextafter (above, HUGE_VALF);
        if (toNormalised (index, above) == normalised)
            return above;
        if (toNormalised (index, below) == normalised)
            return below;
    }
    return nearest;
}
} // namespace ParameterPorts
