#pragma once

// Parameter values as brume2-render's user writes and reads them: a plain number is the
// normalised value (0 to 1); with a unit it is what the editor shows. Haas "12ms" delays the
// left channel, "-8ms" the right one (also "us" or "\u00b5s"); Pan "30L", "C", "30R" (or "-30%" .. "30%");
// Width "50%"; Gain "+3dB", "-inf dB"; Bypass "on" / "off". The laws are ParameterLaws'.

#include <juce_core/juce_core.h>

// Index of a parameter by its name: exact first, then ignoring case; -1 when unknown.
int findParameterByName (const juce::String& name);

// `text` for the parameter at `index` to a normalised value; false with a message in `error`.
bool parseParameterValue (int index, const juce::String& text, float& normalised, juce::String& error);

// The value in the parameter's unit, e.g. "12.00ms", "30L", "50%", "+3.0dB", "off".
juce::String formatParameterValue (int index, float normalised);

// What the parameter's unit is and which values it takes, for --list-parameters.
juce::String describeParameterUnit (int index);
