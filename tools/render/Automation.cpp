#include "Automation.h"

#include "rules/ParameterText.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
// Where each keyframe object and each of its fields starts in the text. juce::JSON parses the
// values but keeps no positions, so this small scan finds the lines itself: it follows strings
// and nesting, and records where each element of the top-level "keyframes" array starts and,
// for an object, where each of its keys is.
struct KeyframeLines
{
    std::vector<int> elementLines;
    std::vector<std::map<juce::String, int>> fieldLines;      // the first line of each field
    std::vector<std::map<juce::String, int>> repeatedFields;  // the line where a field comes again
};

KeyframeLines scanLines (const juce::String& text)
{
    KeyframeLines result;
    // expectNext: a key next (in an object) or an element next (in an array).
    struct Level { juce::juce_wchar bracket; bool isKeyframes; bool expectNext; };
    std::vector<Level> stack;
    juce::String lastKeyAtTop;
    int line = 1;
    auto p = text.getCharPointer();
    while (! p.isEmpty())
    {
        const auto c = p.getAndAdvance();
        if (! stack.empty() && stack.back().isKeyframes && stack.back().expectNext
            && ! juce::CharacterFunctions::isWhitespace (c) && c != ',' && c != ']')
        {
            stack.back().expectNext = false;
            result.elementLines.push_back (line);
            result.fieldLines.emplace_back();
            result.repeatedFields.emplace_back();
        }

        if (c == '\n')
            ++line;
        else if (c == '"')
        {
            const int startLine = line;
            juce::String token;
            while (! p.isEmpty())
            {
                const auto d = p.getAndAdvance();
                if (d == '\\' && ! p.isEmpty())
                    token << juce::String::charToString (p.getAndAdvance());
                else if (d == '"')
                    break;
                else
                {
                    if (d == '\n')
                        ++line;
                    token << juce::String::charToString (d);
                }
            }
            if (! stack.empty() && stack.back().bracket == '{' && stack.back().expectNext)
            {
                stack.back().expectNext = false;
                if (stack.size() == 1)
                    lastKeyAtTop = token;
                // A field of a keyframe: the object's parent is the keyframes array.
                if (stack.size() >= 2 && stack[stack.size() - 2].isKeyframes && ! result.fieldLines.empty())
                {
                    // JSON keeps the last of two equal keys without a word: a typing slip to report.
                    if (! result.fieldLines.back().emplace (token, startLine).second)
                        result.repeatedFields.back().emplace (token, startLine);
                }
            }
        }
        else if (c == '{' || c == '[')
        {
            const bool isKeyframes = c == '[' && stack.size() == 1 && lastKeyAtTop == "keyframes";
            stack.push_back ({ c, isKeyframes, true });
        }
        else if (c == '}' || c == ']')
        {
            if (! stack.empty())
                stack.pop_back();
        }
        else if (c == ',' && ! stack.empty())
            stack.back().expectNext = true;
    }
    return result;
}

// The messages about one keyframe: the file, the line (the field's, or the keyframe's when the
// field is not in the text), the keyframe's number and the field.
struct KeyframeErrors
{
    const KeyframeLines& lines;
    const juce::String& fileName;
    int index;   // from 0
    juce::String& error;

    int objectLine() const
    {
        return index < (int) lines.elementLines.size() ? lines.elementLines[(size_t) index] : 1;
    }

    int lineOf (const char* field) const
    {
        if (index < (int) lines.fieldLines.size())
        {
            const auto found = lines.fieldLines[(size_t) index].find (field);
            if (found != lines.fieldLines[(size_t) index].end())
                return found->second;
        }
        return objectLine();
    }

    bool fail (const char* field, const juce::String& message, int line = 0) const
    {
        error = fileName + ", line " + juce::String (line > 0 ? line : field != nullptr ? lineOf (field) : objectLine())
              + ", keyframe " + juce::String (index + 1)
              + (field != nullptr ? juce::String (", field \"") + field + "\"" : juce::String())
              + ": " + message;
        return false;
    }
};

// A keyframe's fields are "parameter", "time" or "sample", and "value", each given once.
bool checkFieldNames (const juce::var& item, const KeyframeErrors& errors)
{
    const auto index = (size_t) errors.index;
    if (index < errors.lines.repeatedFields.size() && ! errors.lines.repeatedFields[index].empty())
    {
        const auto& [name, line] = *errors.lines.repeatedFields[index].begin();
        return errors.fail (name.toRawUTF8(), "given twice", line);
    }
    for (const auto& property : item.getDynamicObject()->getProperties())
    {
        const auto name = property.name.toString();
        if (name != "parameter" && name != "time" && name != "sample" && name != "value")
            return errors.fail (name.toRawUTF8(), "unknown field (a keyframe has \"parameter\", \"time\" or \"sample\", and \"value\")");
    }
    return true;
}

// "time" in seconds or "sample" at the input's rate, one of the two.
bool readPosition (const juce::var& item, Automation::Keyframe& keyframe, const KeyframeErrors& errors)
{
    const auto* object = item.getDynamicObject();
    const bool hasTime = object->hasProperty ("time"), hasSample = object->hasProperty ("sample");
    if (hasTime == hasSample)
        return errors.fail (hasTime ? "sample" : nullptr, "give either \"time\" (seconds) or \"sample\", not both or neither");
    const auto time = item.getProperty (hasTime ? "time" : "sample", {});
    const char* timeField = hasTime ? "time" : "sample";
    if (! (time.isInt() || time.isInt64() || time.isDouble()) || ! std::isfinite ((double) time) || (double) time < 0.0)
        return errors.fail (timeField, "must be a number of at least 0");
    if (hasTime)
    {
        keyframe.seconds = (double) time;
        return true;
    }
    // Up to 2^53: every whole number a JSON number holds exactly (and far beyond any file).
    constexpr double kLastSample = 9007199254740992.0;
    if ((double) time != std::floor ((double) time) || (double) time > kLastSample)
        return errors.fail (timeField, "must be a whole number of samples from 0 to 9007199254740992");
    keyframe.sample = (juce::int64) (double) time;
    return true;
}

// "value": normalised, or a text in the parameter's unit as --set takes it.
bool readValue (const juce::var& item, Automation::Keyframe& keyframe, const KeyframeErrors& errors)
{
    const auto value = item.getProperty ("value", {});
    if (value.isVoid())
        return errors.fail ("value", "missing");
    if (value.isBool() || value.isObject() || value.isArray())
        return errors.fail ("value", "must be a number or a text such as \"12ms\"");
    const auto valueText = value.isString() ? value.toString() : juce::String ((double) value, 17);
    const auto reading = ParameterText::parse (keyframe.parameter, valueText.toStdString(), ParameterText::PlainNumber::normalised);
    if (! reading.isInRange())
        return errors.fail ("value", reading.error);
    keyframe.value = *reading.value;
    return true;
}

bool readKeyframe (const juce::var& item, Automation::Keyframe& keyframe, const KeyframeErrors& errors)
{
    if (! item.isObject())
        return errors.fail (nullptr, "a keyframe is an object with \"parameter\", \"time\" or \"sample\", and \"value\"");
    keyframe.line = errors.objectLine();
    if (! checkFieldNames (item, errors))
        return false;

    const auto parameter = item.getProperty ("parameter", {});
    if (! parameter.isString())
        return errors.fail ("parameter", parameter.isVoid() ? "missing" : "must be a parameter's name in quotes");
    keyframe.parameter = ParameterText::findParameter (parameter.toString().toStdString());
    if (keyframe.parameter < 0)
        return errors.fail ("parameter", "unknown parameter \"" + parameter.toString() + "\"");

    return readPosition (item, keyframe, errors) && readValue (item, keyframe, errors);
}
} // namespace

bool Automation::load (const juce::File& file, juce::String& error)
{
    juce::String text;
    if (! file.existsAsFile() || (text = file.loadFileAsString()).isEmpty())
    {
        error = "cannot read the automation file " + file.getFullPathName();
        return false;
    }
    return parse (text, file.getFileName(), error);
}

bool Automation::parse (const juce::String& text, const juce::String& fileName, juce::String& error)
{
    keyframes.clear();
    juce::var root;
    const auto parsed = juce::JSON::parse (text, root);
    if (parsed.failed())
    {
        // JUCE says "LINE:COLUMN: error: MESSAGE".
        const auto description = parsed.getErrorMessage();
        error = fileName + ", line " + description.upToFirstOccurrenceOf (":", false, false) + ": "
              + description.fromFirstOccurrenceOf ("error: ", false, false);
        return false;
    }
    const auto* keyframeArray = root.getProperty ("keyframes", {}).getArray();
    if (! root.isObject() || keyframeArray == nullptr)
    {
        error = fileName + ", line 1: expected an object with a \"keyframes\" array";
        return false;
    }

    const auto lines = scanLines (text);
    for (int i = 0; i < keyframeArray->size(); ++i)
    {
        Keyframe keyframe;
        if (! readKeyframe (keyframeArray->getReference (i), keyframe, { lines, fileName, i, error }))
            return false;
        keyframes.push_back (keyframe);
    }

    setSampleRate (48000.0);
    return true;
}

void Automation::setSampleRate (double sampleRate)
{
    for (auto& k : keyframes)
        k.position = k.sample >= 0 ? (double) k.sample : k.seconds * sampleRate;
    std::stable_sort (keyframes.begin(), keyframes.end(), [] (const Keyframe& a, const Keyframe& b)
                      { return a.parameter != b.parameter ? a.parameter < b.parameter : a.position < b.position; });
}

void Automation::apply (juce::int64 position, std::array<float, kNumParameters>& values) const
{
    const double t = (double) position;
    for (size_t first = 0; first < keyframes.size();)
    {
        size_t last = first;
        while (last + 1 < keyframes.size() && keyframes[last + 1].parameter == keyframes[first].parameter)
            ++last;

        // Hold before the first and after the last keyframe, a straight line in between.
        float value = keyframes[first].value;
        for (size_t k = first; k <= last; ++k)
        {
            if (t < keyframes[k].position)
            {
                if (k > first)
                {
                    const auto& a = keyframes[k - 1];
                    const auto& b = keyframes[k];
                    const double f = (t - a.position) / (b.position - a.position);
                    value = (float) (a.value + f * (b.value - a.value));
                }
                break;
            }
            value = keyframes[k].value;
        }
        values[(size_t) keyframes[first].parameter] = value;
        first = last + 1;
    }
}
