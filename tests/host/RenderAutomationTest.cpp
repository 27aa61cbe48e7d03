// brume2-render's keyframe automation on its own: where between keyframes a value lies, and
// which line and field an error names.

#include "render/Automation.h"

#include <gtest/gtest.h>

namespace
{
// Indices into the parameter array, in the order --list-parameters prints them: Width Band 1 at
// 32, Pan Band 3 at 16 + 2 = 18, Gain Band 16 at 48 + 15 = 63. Gain Band 16 has no keyframe, so it
// shows whether apply leaves alone what no keyframe names.
constexpr int kWidth1 = 32, kPan3 = 18, kGain16 = 63;

// A full parameter array with every slot at -1, a value no normalised parameter takes, so after
// apply any slot still at -1 was not written.
std::array<float, kNumParameters> untouched()
{
    std::array<float, kNumParameters> values {};
    values.fill (-1.0f);   // no parameter value: shows which ones the automation wrote
    return values;
}
} // namespace

// Width has three keyframes out of order and in both units: sample 200 at 100% (1), 0.5 s at 1 and
// 1 s at 0.2. Pan has two in samples: 100L (0) at 1000 and 100R (1) at 3000. Values given as text
// with a unit arrive normalised.
TEST (RenderAutomation, ValuesMoveInStraightLinesBetweenKeyframesAndHoldOutside)
{
    Automation automation;
    juce::String error;
    // parse takes the text, a file name for its messages and an error string it fills; when it
    // fails, that message is printed after the assertion.
    ASSERT_TRUE (automation.parse (R"({ "keyframes": [
        { "parameter": "Width Band 1", "time": 1, "value": 0.2 },
        { "parameter": "Width Band 1", "time": 0.5, "value": 1 },
        { "parameter": "Width Band 1", "sample": 200, "value": "100%" },
        { "parameter": "Pan Band 3", "sample": 1000, "value": "100L" },
        { "parameter": "Pan Band 3", "sample": 3000, "value": "100R" } ] })", "test.json", error)) << error;
    // The rate comes after parse: seconds become samples at the rate in force when apply runs, as
    // the change of rate below shows.
    automation.setSampleRate (1000.0);   // time 1 s = sample 1000; keyframes need not be in order

    struct Case { juce::int64 position; float width, pan; };
    const Case cases[] = {
        { 0, 1.0f, 0.0f },        // before the first keyframes: their values
        { 200, 1.0f, 0.0f },
        { 500, 1.0f, 0.0f },      // Width: 1 from 200 to 500, then down to 0.2 at 1000
        { 750, 0.6f, 0.0f },
        { 1000, 0.2f, 0.0f },
        { 2000, 0.2f, 0.5f },     // Pan halfway from full left to full right
        { 2500, 0.2f, 0.75f },
        { 3000, 0.2f, 1.0f },
        { 100000, 0.2f, 1.0f },   // after the last: held
    };
    // Each position lies on a straight line between its neighbouring keyframes. At 750, Width is
    // halfway from 1 at 500 to 0.2 at 1000, so 1 + 0.5 × (0.2 - 1) = 0.6. At 2500, Pan is three
    // quarters of the way from 0 at 1000 to 1 at 3000.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.position);
        // A fresh array for each position, so a value written for one case cannot let the next one
        // pass.
        auto values = untouched();
        automation.apply (c.position, values);
        EXPECT_NEAR (values[kWidth1], c.width, 1e-6f);
        EXPECT_NEAR (values[kPan3], c.pan, 1e-6f);
        EXPECT_EQ (values[kGain16], -1.0f);   // not automated, not touched
    }

    // The same keyframes in seconds land elsewhere at another rate; samples stay put.
    automation.setSampleRate (2000.0);
    auto values = untouched();
    // At 2000 Hz the keyframes at 0.5 s and 1 s move to samples 1000 and 2000, so 1500 is halfway
    // and Width is 0.6 again. Pan's keyframes are in samples and do not move: (1500 - 1000) / 2000
    // = 0.25 of the way from 0 to 1.
    automation.apply (1500, values);   // Width: 1 until 1000 (0.5 s), 0.2 at 2000 (1 s)
    EXPECT_NEAR (values[kWidth1], 0.6f, 1e-6f);
    EXPECT_NEAR (values[kPan3], 0.25f, 1e-6f);
}

// Each case is a text with one fault. The file name "a.json" given to parse leads the message,
// followed by the 1-based line, the keyframe number and, where one field is at fault, its name.
TEST (RenderAutomation, ErrorsNameTheLineTheKeyframeAndTheField)
{
    struct Case { const char* what; const char* text; const char* message; };
    const Case cases[] = {
        { "not JSON", "{ \"keyframes\": [\n  { \"parameter\": 1 }\n  oops ] }", "a.json, line 3: " },
        { "top level not an object", "[ 1, 2 ]", "a.json, line 1: expected an object with a \"keyframes\" array" },
        { "keyframe not an object", "{ \"keyframes\": [\n 3 ] }", "a.json, line 2, keyframe 1: a keyframe is an object" },
        { "second keyframe not an object", "{ \"keyframes\": [ { \"parameter\": \"Bypass\", \"time\": 0, \"value\": 1 },\n\n"
                                          "  \"Bypass\" ] }", "a.json, line 3, keyframe 2: a keyframe is an object" },
        { "parameter missing", "{ \"keyframes\": [\n  { \"time\": 0, \"value\": 1 } ] }", "line 2, keyframe 1, field \"parameter\": missing" },
        { "parameter not text", "{ \"keyframes\": [ { \"parameter\": \"Bypass\", \"time\": 0, \"value\": 1 },\n"
                                "  { \"time\": 0, \"value\": 1,\n \"parameter\": 4 } ] }",
          "line 3, keyframe 2, field \"parameter\": must be a parameter's name in quotes" },
        { "both time and sample", "{ \"keyframes\": [\n{ \"parameter\": \"Bypass\",\n\"time\": 0,\n\"sample\": 0, \"value\": 1 } ] }",
          "line 4, keyframe 1, field \"sample\": give either" },
        { "time as text", "{ \"keyframes\": [\n{ \"parameter\": \"Bypass\", \"value\": 1,\n\"time\": \"soon\" } ] }",
          "line 3, keyframe 1, field \"time\": must be a number" },
        { "value missing", "{ \"keyframes\": [\n{ \"parameter\": \"Bypass\", \"time\": 0 } ] }",
          "line 2, keyframe 1, field \"value\": missing" },
        { "value a list", "{ \"keyframes\": [\n{ \"parameter\": \"Bypass\", \"time\": 0,\n\n \"value\": [1] } ] }",
          "line 4, keyframe 1, field \"value\": must be a number or a text" },
        { "value with a wrong unit", "{ \"keyframes\": [ { \"parameter\": \"Bypass\", \"time\": 0, \"value\": 1 },\n"
                                     "{ \"parameter\": \"Width Band 2\", \"time\": 0,\n \"value\": \"3dB\" } ] }",
          "line 3, keyframe 2, field \"value\": \"Width Band 2\" takes no unit \"dB\"" },
        { "keys inside strings do not count", "{ \"keyframes\": [\n{ \"parameter\": \"Bypass\", \"time\": 0,\n"
                                              "\"value\": \"{ \\\"time\\\": [\" } ] }",
          "line 3, keyframe 1, field \"value\":" },
        { "a field given twice", "{ \"keyframes\": [\n{ \"parameter\": \"Bypass\", \"time\": 0, \"value\": 1,\n\"time\": 2 } ] }",
          "line 3, keyframe 1, field \"time\": given twice" },
        { "a misspelt field", "{ \"keyframes\": [\n{ \"parameter\": \"Bypass\",\n\"tiem\": 0, \"value\": 1 } ] }",
          "line 3, keyframe 1, field \"tiem\": unknown field" },
        { "a sample beyond any file", "{ \"keyframes\": [\n{ \"parameter\": \"Bypass\", \"sample\": 1e30, \"value\": 1 } ] }",
          "line 2, keyframe 1, field \"sample\": must be a whole number of samples from 0 to 9007199254740992" },
    };
    // A new Automation for each case, so nothing parsed before can affect the message.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Automation automation;
        juce::String error;
        EXPECT_FALSE (automation.parse (c.text, "a.json", error));
        // contains rather than equality: each message is checked only as far as it is written
        // here, so the "not JSON" case checks just the name and the line, and the reader's own
        // wording may follow.
        EXPECT_TRUE (error.contains (c.message)) << error;
    }
}
