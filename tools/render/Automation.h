#pragma once

// Parameter automation for brume2-render from a JSON file of keyframes:
//
//   { "keyframes": [
//       { "parameter": "Width Band 1", "time": 0,   "value": "100%" },
//       { "parameter": "Width Band 1", "time": 2.5, "value": "0%" },
//       { "parameter": "Haas Band 3", "sample": 96000, "value": "-8ms" } ] }
//
// "time" is in seconds, "sample" in samples at the input's rate (one of the two); "value" is a
// normalised number or a text in the parameter's unit, as for --set. Between two keyframes of a
// parameter its normalised value moves in a straight line; before the first and after the last
// it holds. Errors name the file, the line and the field.

#include "rules/ParameterSpecs.h"

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

class Automation
{
public:
    struct Keyframe
    {
        int parameter = -1;
        double seconds = -1.0;        // one of seconds and sample is set (>= 0)
        juce::int64 sample = -1;
        float value = 0.0f;           // normalised
        int line = 0;                 // of the keyframe in the file
        double position = 0.0;        // in samples, once a sample rate is set
    };

    bool load (const juce::File& file, juce::String& error);
    bool parse (const juce::String& text, const juce::String& fileName, juce::String& error);

    bool isEmpty() const { return keyframes.empty(); }
    const std::vector<Keyframe>& getKeyframes() const { return keyframes; }

    // Places the keyframes for an input at `sampleRate` (a file's own rate).
    void setSampleRate (double sampleRate);

    // Overwrites the automated parameters in `values` with their values at sample `position`.
    void apply (juce::int64 position, std::array<float, kNumParameters>& values) const;

private:
    std::vector<Keyframe> keyframes;   // by parameter, then by position
};
