#pragma once

// A parameter's value as text in its unit, and back: one set of rules for the window's readout,
// hover and typed entry and for brume2-render's --set, --list-parameters, automation files and
// --json. The laws behind the numbers are ParameterLaws'.
//
// Units: Haas in "us" (also the micro sign), "ms" or "s"; Pan and Width in "%"; Gain in "dB",
// with "-inf" (or "-inf dB") for silence; Bypass "on" or "off".
//
// Sides: Haas and Pan name the side the sound moves to, "L" or "R", written before or after the
// number ("30% L", "L 30", "30L"), or as the number's sign: negative is L, positive is R. A Haas
// delay to the R delays the left channel, so the right one is heard first and the image moves
// right; on the Haas page those bars lie in the lower half, labelled "R". A Pan value is
// centred at "0%" (also "C"); the text shows no side where the value is centred.

#include <optional>
#include <string>
#include <string_view>

namespace ParameterText
{
// What a number without a unit or side means. In the window it is in the page's unit (typing
// "10" on the Haas page asks for 10 ms R); on the command line and in automation files it is the
// normalised value from 0 to 1, as a host sends it.
enum class PlainNumber
{
    inUnit,
    normalised
};

struct Reading
{
    // The normalised value the text asks for, limited to the parameter's range; nothing when the
    // text is no value of this parameter.
    std::optional<float> value;
    // The text asked for more than the range holds ("55 ms", "150%"): value is the nearest end.
    bool limited = false;
    // Why there is no value, or what was limited, naming the parameter.
    std::string error;

    // A value within the range, as the command line takes it; the window takes a limited one too.
    bool isInRange() const noexcept { return value.has_value() && ! limited; }
};

// The text for a parameter index and normalised value: "2.402 ms R", "64.00 us L", "0.00 us",
// "30% L", "0%", "100%", "+3.1 dB", "0.0 dB", "-inf", "off".
std::string format (int index, float normalised);

Reading parse (int index, std::string_view text, PlainNumber plainNumber);

// The unit and the range a parameter takes, for a listing or an error message.
std::string describeUnit (int index);

// The index of a parameter by its name: exact first, then ignoring case; -1 when unknown.
int findParameter (std::string_view name);
} // namespace ParameterText
