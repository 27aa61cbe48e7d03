/*
 * Converts a parameter's normalised value to text in its unit, and parses typed text back. format
 * picks the parameter's kind from the page of its index, maps the value through ParameterLaws and
 * rounds it for display. parse first trims the text and accepts a few fixed words, then splits the
 * rest into side, number and unit. It applies the plain-number rule, supplies the page's default
 * unit and hands the parts to a reader for that kind, which converts through ParameterLaws and
 * flags values beyond the range. Error texts are built from quoted, range and describeUnit, so
 * each message names the parameter and what it accepts.
 */
#include "ParameterText.h"

#include "ParameterLaws.h"
#include "ParameterSpecs.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
enum class Kind { haas, pan, width, gain, bypass };

// A page outside 0 ... 3 counts as bypass; this includes Bypass's own page 4.
Kind kindOf (int index)
{
    switch (pageOf (index))
    {
        case kHaasPage:  return Kind::haas;
        case kPanPage:   return Kind::pan;
        case kWidthPage: return Kind::width;
        case kGainPage:  return Kind::gain;
        default:         return Kind::bypass;
    }
}

// Rounds to a fixed number of decimals, so fixed (2.4017, 3) gives "2.402".
std::string fixed (double number, int decimals)
{
    char text[64];
    std::snprintf (text, sizeof (text), "%.*f", decimals, number);
    return text;
}

// Only ASCII letters change, so the bytes of UTF-8 text pass through untouched.
char lowerAscii (char c) { return c >= 'A' && c <= 'Z' ? (char) (c - 'A' + 'a') : c; }
bool isSpace (char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isDigit (char c) { return c >= '0' && c <= '9'; }

// Strips spaces, tabs and line breaks from both ends; text made only of these becomes empty.
std::string trimmed (std::string_view s)
{
    size_t begin = 0, end = s.size();
    while (begin < end && isSpace (s[begin]))
        ++begin;
    while (end > begin && isSpace (s[end - 1]))
        --end;
    return std::string (s.substr (begin, end - begin));
}

// Trimmed, with either micro sign (U+00B5, U+03BC) written as "u".
std::string withPlainMicro (std::string_view text)
{
    std::string s (text);
    // Each micro sign is two UTF-8 bytes and is replaced by one "u", so "64 µs" reads as "64 us".
    // The search resumes at the inserted "u", which cannot start another micro sign.
    for (const char* micro : { "\xc2\xb5", "\xce\xbc" })
        for (size_t at = s.find (micro); at != std::string::npos; at = s.find (micro, at))
            s.replace (at, 2, "u");
    return trimmed (s);
}

std::string lower (std::string s)
{
    for (auto& c : s)
        c = lowerAscii (c);
    return s;
}

bool equalsIgnoringCase (std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii (a[i]) != lowerAscii (b[i]))
            return false;
    return true;
}

std::string quoted (int index) { return "\"" + std::string (kParameterSpecs[(size_t) index].name) + "\""; }

// These range texts are fixed strings for messages; no ParameterLaws constant is read here.
std::string range (int index)
{
    switch (kindOf (index))
    {
        case Kind::haas:   return "-40ms to 40ms (40ms L to 40ms R; R delays the left channel)";
        case Kind::pan:    return "100L to C to 100R";
        case Kind::width:  return "0% (mono) to 100% (unchanged)";
        case Kind::gain:   return "-inf dB to +10dB";
        case Kind::bypass: return "off or on";
    }
    return {};
}

ParameterText::Reading refused (std::string error) { return { std::nullopt, false, std::move (error) }; }

ParameterText::Reading accepted (double normalised) { return { (float) normalised, false, {} }; }

// The caller passes the value to store; readPan and readWidth pass the range end, while readHaas
// passes the law's result for the out-of-range ms.
ParameterText::Reading limitedTo (double normalised, int index, const std::string& text)
{
    return { (float) normalised, true, "value of " + quoted (index) + " is outside " + range (index) + ": " + text };
}

// A text split into its parts: an optional side letter before or after, a number, a unit.
struct Parts
{
    char side = 0;          // 'l', 'r' or 0
    bool signedNumber = false;
    double number = 0.0;
    std::string unit;       // lower case
    // The unit as typed, kept only for error messages.
    std::string unitAsTyped;
};

// Reads "[side] number [unit] [side]"; false when there is no number where one belongs.
bool split (const std::string& asTyped, Parts& parts, std::string& badSide)
{
    // Lowering works byte for byte, so positions in s match positions in asTyped, which the second
    // substring below relies on.
    const auto s = lower (asTyped);
    size_t at = 0;
    char leadingSide = 0;
    // A leading letter counts as a side only when a digit or '.' follows it. "L 30" gives side 'l'
    // at position 2, but "L-30" takes no side and then fails as no number.
    if (! s.empty() && (s[0] == 'l' || s[0] == 'r'))
    {
        size_t next = 1;
        while (next < s.size() && isSpace (s[next]))
            ++next;
        if (next < s.size() && (isDigit (s[next]) || s[next] == '.'))
        {
            leadingSide = s[0];
            at = next;
        }
    }

    // A decimal number, with or without an exponent ("1e308" is a number, not 1 in a unit
    // "e308"); no "inf", "nan" or hexadecimal. Beyond a double's range it reads as infinite,
    // which every law limits to its end.
    const size_t numberStart = at;
    if (at < s.size() && (s[at] == '+' || s[at] == '-'))
        ++at;
    const size_t digitsStart = at;
    while (at < s.size() && isDigit (s[at]))
        ++at;
    const bool integerDigits = at > digitsStart;
    bool fractionDigits = false;
    if (at < s.size() && s[at] == '.')
        for (++at; at < s.size() && isDigit (s[at]); ++at)
            fractionDigits = true;
    // Requires a digit on either side of the point: "5." and ".5" read as numbers, while "." and
    // "-" do not.
    if (! integerDigits && ! fractionDigits)
        return false;
    // The exponent is consumed only when digits follow it, so "5e" leaves "e" as a unit that every
    // reader refuses.
    if (at < s.size() && s[at] == 'e')
    {
        size_t exponent = at + 1;
        if (exponent < s.size() && (s[exponent] == '+' || s[exponent] == '-'))
            ++exponent;
        if (exponent < s.size() && isDigit (s[exponent]))
            for (at = exponent; at < s.size() && isDigit (s[at]);)
                ++at;
    }
    parts.signedNumber = s[numberStart] == '+' || s[numberStart] == '-';
    parts.number = std::strtod (s.substr (numberStart, at - numberStart).c_str(), nullptr);

    auto rest = trimmed (std::string_view (s).substr (at));
    auto restAsTyped = trimmed (std::string_view (asTyped).substr (at));
    // A side after the number, alone or after the unit. No unit ends in "l" or "r".
    char trailingSide = 0;
    // The final letter is taken as a side only if the text before it is empty or a known unit.
    // "30% L" becomes unit "%" and side 'l', but "30 ml" keeps "ml" as its unit and is refused
    // later.
    if (! rest.empty() && (rest.back() == 'l' || rest.back() == 'r'))
    {
        const auto unit = trimmed (std::string_view (rest).substr (0, rest.size() - 1));
        if (unit.empty() || unit == "%" || unit == "us" || unit == "ms" || unit == "s" || unit == "db")
        {
            trailingSide = rest.back();
            rest = unit;
            restAsTyped = trimmed (std::string_view (restAsTyped).substr (0, restAsTyped.size() - 1));
        }
    }
    // Returns true with parts left unfilled, so parse must check badSide before it uses parts.
    if (leadingSide != 0 && trailingSide != 0)
    {
        badSide = "both before and after the number";
        return true;
    }
    parts.side = leadingSide != 0 ? leadingSide : trailingSide;
    parts.unit = rest;
    parts.unitAsTyped = restAsTyped;
    return true;
}

// Converts to milliseconds, so "64 us" is 0.064 ms and "0.5 s" is 500 ms; side L makes the result
// negative.
ParameterText::Reading readHaas (int index, const Parts& parts, const std::string& text)
{
    const auto& u = parts.unit;
    if (! (u == "us" || u == "ms" || u == "s"))
        return refused (quoted (index) + " takes no unit \"" + parts.unitAsTyped + "\" (" + ParameterText::describeUnit (index) + ")");
    const double amount = u == "us" ? parts.number / 1000.0 : u == "s" ? parts.number * 1000.0 : parts.number;
    const double ms = parts.side == 'l' ? -amount : amount;
    if (std::abs (ms) > ParameterLaws::kMaxHaasMs)
        return limitedTo (ParameterLaws::haasFromMs (ms), index, text);
    return accepted (ParameterLaws::haasFromMs (ms));
}

// The side L negates the percentage. "150% R" stores panFromPercent (100) and is marked limited.
ParameterText::Reading readPan (int index, const Parts& parts, const std::string& text)
{
    if (parts.unit != "%")
        return refused (quoted (index) + " takes no unit \"" + parts.unitAsTyped + "\" (" + ParameterText::describeUnit (index) + ")");
    const double percent = parts.side == 'l' ? -parts.number : parts.number;
    if (std::abs (percent) > 100.0)
        return limitedTo (ParameterLaws::panFromPercent (percent < 0.0 ? -100.0 : 100.0), index, text);
    return accepted (ParameterLaws::panFromPercent (percent));
}

// No side can reach here, because parse refuses a side for Width. A negative value is held at 0%
// and a value above 100 at 100%.
ParameterText::Reading readWidth (int index, const Parts& parts, const std::string& text)
{
    if (parts.unit != "%")
        return refused (quoted (index) + " takes no unit \"" + parts.unitAsTyped + "\" (" + ParameterText::describeUnit (index) + ")");
    if (parts.number < 0.0 || parts.number > 100.0)
        return limitedTo (ParameterLaws::widthFromPercent (parts.number < 0.0 ? 0.0 : 100.0), index, text);
    return accepted (ParameterLaws::widthFromPercent (parts.number));
}

ParameterText::Reading readGain (int index, const Parts& parts, const std::string& text)
{
    if (parts.unit != "db")
        return refused (quoted (index) + " takes no unit \"" + parts.unitAsTyped + "\" (" + ParameterText::describeUnit (index) + ")");
    // Converts decibels to a linear factor: "+10 dB" gives 10^0.5 ≈ 3.1623 and "6 dB" gives about
    // 1.995.
    const double factor = std::pow (10.0, parts.number / 20.0);
    // The result is capped at 1, so a value within the tolerance above the top still stores the
    // top.
    const double value = std::min (1.0, ParameterLaws::gainFromFactor (factor));
    // +10 dB written out is a hair above the law's exact top.
    if (factor > ParameterLaws::kMaxGain * (1.0 + 1.0e-6))
        return limitedTo (value, index, text);
    return accepted (value);
}
} // namespace

namespace ParameterText
{
std::string format (int index, float normalised)
{
    switch (kindOf (index))
    {
        case Kind::haas:
        {
            // Below 0.1 ms the text is in microseconds, so 0.064 ms shows as "64.00 us". Below 10
            // ms it has three decimals, otherwise two. The side comes from the sign of ms.
            const double ms = ParameterLaws::haasMs (normalised);
            const auto amount = (float) std::abs (ms);
            const auto number = amount < 0.1f ? fixed (amount * 1000.0f, 2) + " us"
                                              : fixed (amount, amount < 10.0f ? 3 : 2) + " ms";
            // The rounded text is compared, so any delay that shows as zero carries no side.
            if (number == "0.00 us")
                return number;
            return number + (ms > 0.0 ? " R" : " L");
        }
        case Kind::pan:
        {
            // The value is rounded to whole percent, so -0.4 becomes 0 and shows as "0%" with no
            // side.
            const int percent = (int) std::round (ParameterLaws::panPercent (normalised));
            if (percent == 0)
                return "0%";
            return std::to_string (std::abs (percent)) + (percent < 0 ? "% L" : "% R");
        }
        case Kind::width:
            return std::to_string ((int) std::round (ParameterLaws::widthPercent (normalised))) + "%";
        case Kind::gain:
        {
            // A factor at or below 1e-5 (-100 dB), or any result at or below -100 dB, shows as
            // "-inf".
            const auto gain = (float) ParameterLaws::gainFactor (normalised);
            if (gain <= 0.00001f)
                return "-inf";
            const float decibels = 20.0f * std::log10 (gain);
            if (decibels <= -100.0f)
                return "-inf";
            auto number = fixed (decibels, 1);
            // Values just below 0 dB round to "-0.0" and are shown as "0.0". Only positive values
            // that round away from zero get a "+", so 3.14 dB shows "+3.1 dB".
            if (number == "-0.0")
                number = "0.0";
            else if (decibels > 0.0f && number != "0.0")
                number = "+" + number;
            return number + " dB";
        }
        case Kind::bypass:
            // Any value from 0.5 upward reads as on.
            return normalised >= 0.5f ? "on" : "off";
    }
    return {};
}

Reading parse (int index, std::string_view text, PlainNumber plainNumber)
{
    // quoted and range index the table, so an index outside it is refused before either runs.
    if (index < 0 || index >= kNumParameters)
        return refused ("no parameter has the index " + std::to_string (index));
    const auto kind = kindOf (index);
    const auto asTyped = withPlainMicro (text);
    const auto s = lower (asTyped);

    // Words first: they are no numbers.
    if (kind == Kind::bypass && (s == "on" || s == "off"))
        return accepted (s == "on" ? 1.0 : 0.0);
    // "-inf" has to be matched here, because split would find no digits after its sign and reject
    // it as not a number.
    if (kind == Kind::pan && (s == "c" || s == "centre" || s == "center"))
        return accepted (0.5);
    if (kind == Kind::gain && (s == "-inf" || s == "-inf db" || s == "-infdb"))
        return accepted (0.0);

    Parts parts;
    std::string badSide;
    if (! split (asTyped, parts, badSide))
        return refused ("value of " + quoted (index) + " is not a number: \"" + std::string (text) + "\" (" + describeUnit (index) + ")");
    if (! badSide.empty())
        return refused ("value of " + quoted (index) + " names a side " + badSide + ": " + asTyped);

    // A plain number in normalised mode stays in 0 ... 1: "1.5" stores 1.0, marked limited, and an
    // infinite value also stores the end.
    const bool plain = parts.unit.empty() && parts.side == 0;
    if (plain && plainNumber == PlainNumber::normalised)
    {
        if (parts.number < 0.0 || parts.number > 1.0)
            return { parts.number < 0.0 ? 0.0f : 1.0f, true,
                     "value of " + quoted (index) + " is outside 0 to 1: " + asTyped
                         + " (a plain number is normalised; give a unit for " + range (index) + ")" };
        return accepted (parts.number);
    }

    if (parts.side != 0)
    {
        if (kind != Kind::haas && kind != Kind::pan)
            return refused (quoted (index) + " takes no side (" + describeUnit (index) + ")");
        // A side and a sign together are refused, so "+30 L" has no reading.
        if (parts.signedNumber)
            return refused ("value of " + quoted (index) + " gives both a sign and a side: " + asTyped);
    }

    // A number with a side but no unit, or a plain number in the window, is in the unit.
    if (parts.unit.empty())
        parts.unit = kind == Kind::haas ? "ms" : kind == Kind::gain ? "db" : "%";

    switch (kind)
    {
        case Kind::haas:   return readHaas (index, parts, asTyped);
        case Kind::pan:    return readPan (index, parts, asTyped);
        case Kind::width:  return readWidth (index, parts, asTyped);
        case Kind::gain:   return readGain (index, parts, asTyped);
        case Kind::bypass: break;
    }
    return refused ("value of " + quoted (index) + " is \"on\" or \"off\": " + asTyped);
}

std::string describeUnit (int index)
{
    switch (kindOf (index))
    {
        case Kind::haas:   return "ms or us, " + range (index);
        case Kind::pan:    return "% with L or R, " + range (index);
        case Kind::width:  return "%, " + range (index);
        case Kind::gain:   return "dB, " + range (index);
        case Kind::bypass: return range (index);
    }
    return {};
}

// The whole table is searched for an exact match before any match that ignores case, so an exact
// name wins even over an earlier row that differs only in case.
int findParameter (std::string_view name)
{
    const auto wanted = trimmed (name);
    for (const auto& spec : kParameterSpecs)
        if (wanted == spec.name)
            return spec.index;
    for (const auto& spec : kParameterSpecs)
        if (equalsIgnoringCase (wanted, spec.name))
            return spec.index;
    return -1;
}
} // namespace ParameterText
