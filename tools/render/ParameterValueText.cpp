/*
 * Turns typed parameter values into normalised floats and back, choosing the conversion by the
 * kind that kindOf derives from the index. parseParameterValue accepts each kind's words first,
 * then splits a number from its unit. With no unit the number is the normalised value; with one it
 * is range-checked and converted through ParameterLaws. formatParameterValue reverses this for
 * display, and findParameterByName searches kParameterSpecs.
 */
#include "ParameterValueText.h"

#include "rules/ParameterLaws.h"
#include "rules/ParameterSpecs.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace
{
enum class Kind { haas, pan, width, gain, bypass };

Kind kindOf (int index)
{
    // Parameters come in blocks of 16, one block per kind in the enum's order: index 20 gives 20 /
    // 16 = 1, Pan, and index 50 gives 3, Gain. The bypass index is tested first.
    return index == kBypassParameterIndex ? Kind::bypass : static_cast<Kind> (index / 16);
}

// The number at the start of `text` and the rest, trimmed; false when there is no number.
bool splitNumber (const juce::String& text, double& number, juce::String& unit)
{
    const auto utf8 = text.trim().toStdString();
    if (utf8.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    number = std::strtod (utf8.c_str(), &end);
    if (end == utf8.c_str() || errno != 0 || ! std::isfinite (number))
        return false;
    // strtod would read "inf" and "nan" and hex numbers; a user means none of them here.
    const auto numberText = juce::String (utf8.substr (0, (size_t) (end - utf8.c_str())));
    // Only the characters strtod consumed are searched, so a unit such as "ms" after them is not
    // looked at; "0x10" is refused by its x.
    if (numberText.containsAnyOf ("xXnN"))
        return false;
    // The unit is what follows the number: "12 ms" gives 12 and "ms", and "-8ms" gives -8 and
    // "ms".
    unit = juce::String (juce::CharPointer_UTF8 (end)).trim();
    return true;
}

juce::String range (int index)
{
    switch (kindOf (index))
    {
        case Kind::haas:   return "-40ms (right delayed) to 40ms (left delayed)";
        case Kind::pan:    return "100L to C to 100R";
        case Kind::width:  return "0% (mono) to 100% (unchanged)";
        case Kind::gain:   return "-inf dB to +10dB";
        case Kind::bypass: return "off or on";
    }
    return {};
}

bool outOfRange (int index, const juce::String& text, juce::String& error)
{
    // Always returns false, so a parser can end with return outOfRange (...); the message quotes
    // the trimmed text and the kind's range.
    error = "value of \"" + juce::String (kParameterSpecs[(size_t) index].name) + "\" is outside "
          + range (index) + ": " + text.trim();
    return false;
}
} // namespace

int findParameterByName (const juce::String& name)
{
    const auto trimmed = name.trim();
    // Two passes: an exact match wins even when a case-insensitive match sits earlier in the
    // table.
    for (size_t i = 0; i < kParameterSpecs.size(); ++i)
        if (trimmed == kParameterSpecs[i].name)
            return (int) i;
    for (size_t i = 0; i < kParameterSpecs.size(); ++i)
        if (trimmed.equalsIgnoreCase (kParameterSpecs[i].name))
            return (int) i;
    return -1;
}

bool parseParameterValue (int index, const juce::String& text, float& normalised, juce::String& error)
{
    const juce::String name (kParameterSpecs[(size_t) index].name);
    const auto trimmed = text.trim();
    const auto kind = kindOf (index);

    // Words first: they are no numbers.
    if (kind == Kind::bypass && (trimmed.equalsIgnoreCase ("on") || trimmed.equalsIgnoreCase ("off")))
    {
        normalised = trimmed.equalsIgnoreCase ("on") ? 1.0f : 0.0f;
        return true;
    }
    if (kind == Kind::pan && trimmed.equalsIgnoreCase ("C"))
    {
        normalised = 0.5f;
        return true;
    }
    if (kind == Kind::gain && (trimmed.equalsIgnoreCase ("-inf dB") || trimmed.equalsIgnoreCase ("-infdB")))
    {
        normalised = 0.0f;
        return true;
    }

    double number = 0.0;
    juce::String unit;
    if (! splitNumber (trimmed, number, unit))
    {
        error = "value of \"" + name + "\" is not a number: \"" + text + "\" (" + describeParameterUnit (index) + ")";
        return false;
    }

    double value = 0.0;
    if (unit.isEmpty())
    {
        // A bare number is the normalised value itself: "0.25" stays 0.25, and "1.5" is refused
        // with a hint to add a unit.
        if (number < 0.0 || number > 1.0)
        {
            error = "value of \"" + name + "\" is outside 0 to 1: " + trimmed
                  + " (a plain number is normalised; give a unit for " + range (index) + ")";
            return false;
        }
        value = number;
    }
    else if (kind == Kind::haas && (unit.equalsIgnoreCase ("ms") || unit.equalsIgnoreCase ("us") || unit == juce::CharPointer_UTF8 ("\xc2\xb5s")))
    {
        // Every unit but ms is divided by 1000: "500us" gives 0.5 ms. The limit applies to either
        // sign.
        const double ms = unit.equalsIgnoreCase ("ms") ? number : number / 1000.0;
        if (std::abs (ms) > ParameterLaws::kMaxHaasMs)
            return outOfRange (index, text, error);
        value = ParameterLaws::haasFromMs (ms);
    }
    else if (kind == Kind::pan && (unit.equalsIgnoreCase ("L") || unit.equalsIgnoreCase ("R") || unit == "%"))
    {
        // L and R carry the side, so their number must not be negative ("-30L" is refused); a
        // percent carries its own sign.
        if (unit != "%" && number < 0.0)
            return outOfRange (index, text, error);
        // Left is negative: "30L" gives -30, "30R" and "30%" give +30, and "-30%" gives -30.
        const double percent = unit.equalsIgnoreCase ("L") ? -number : number;
        if (std::abs (percent) > 100.0)
            return outOfRange (index, text, error);
        value = ParameterLaws::panFromPercent (percent);
    }
    else if (kind == Kind::width && unit == "%")
    {
        if (number < 0.0 || number > 100.0)
            return outOfRange (index, text, error);
        value = ParameterLaws::widthFromPercent (number);
    }
    else if (kind == Kind::gain && unit.equalsIgnoreCase ("dB"))
    {
        // Decibels to a linear factor: +6 dB gives 10^(6/20), about 2.0. Any negative dB passes,
        // because its factor only nears 0.
        const double factor = std::pow (10.0, number / 20.0);
        if (factor > ParameterLaws::kMaxGain * (1.0 + 1.0e-6))
            return outOfRange (index, text, error);
        // min keeps the normalised value at most 1 when the one-in-a-million slack lets a factor
        // just past kMaxGain through.
        value = std::min (1.0, ParameterLaws::gainFromFactor (factor));
    }
    else
    {
        // A unit that does not belong to the kind ends here, e.g. "50%" for a Haas parameter.
        error = "\"" + name + "\" takes no unit \"" + unit + "\" (" + describeParameterUnit (index) + ")";
        return false;
    }
    normalised = (float) value;
    return true;
}

juce::String formatParameterValue (int index, float normalised)
{
    switch (kindOf (index))
    {
        case Kind::haas:
            return juce::String (ParameterLaws::haasMs (normalised), 3) + "ms";
        case Kind::pan:
        {
            const double percent = ParameterLaws::panPercent (normalised);
            // Within 0.05 percent of zero, the one-decimal text would read 0.0, so it is shown as
            // C instead.
            if (std::abs (percent) < 0.05)
                return "C";
            return juce::String (std::abs (percent), 1) + (percent < 0.0 ? "L" : "R");
        }
        case Kind::width:
            return juce::String (ParameterLaws::widthPercent (normalised), 1) + "%";
        case Kind::gain:
        {
            const double factor = ParameterLaws::gainFactor (normalised);
            // A zero factor has no logarithm, so silence is written as the word that
            // parseParameterValue also accepts.
            if (factor <= 0.0)
                return "-inf dB";
            const double decibels = 20.0 * std::log10 (factor);
            return (decibels >= 0.0 ? "+" : "") + juce::String (decibels, 2) + "dB";
        }
        case Kind::bypass:
            return normalised >= 0.5f ? "on" : "off";
    }
    return {};
}

juce::String describeParameterUnit (int index)
{
    switch (kindOf (index))
    {
        case Kind::haas:   return "ms or us, " + range (index);
        case Kind::pan:    return "L/R percent, " + range (index);
        case Kind::width:  return "%, " + range (index);
        case Kind::gain:   return "dB, " + range (index);
        case Kind::bypass: return range (index);
    }
    return {};
}
