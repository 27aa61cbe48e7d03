// brume2-make-presets TABLE OUTPUT-FOLDER
//
// Turns the readable factory-preset table into preset files:
//   OUTPUT-FOLDER/01_<category>/01_<preset>.brumepreset ...
// numbered in table order, which is the order the plug-in lists them in. Table syntax:
//
//   # comment
//   category Stereo Width
//   preset Mono Bass
//   width 1-3 = 0%
//
// A setting line is `<kind> <bands> = <values>`: kind haas, pan, width or gain; bands "all", "7",
// "1-4" or "1,3,5"; values one value for all the bands, one value per band, or "a .. b" for a
// straight line from the first band to the last (in the ends' unit). A value reads as
// brume2-render's --set reads it, by the plug-in's own rules (ParameterText), written without
// spaces: a plain number is the normalised value (0 to 1), or a value in the unit: haas "+2ms"
// (R: delays the left channel) or "-2ms", pan "30L", width "40%" (0 mono, 100 unchanged), gain
// "-6dB". `bypass = <0 or 1>` needs no bands. `trim = <dB>` (after the gain lines) moves every
// band's gain by that much. Anything not set keeps its table default. Two presets with the same
// values, or two of one name in a category, are refused.
//
// Plain C++: it shares the parameter table and the file header with the plug-in.

#include "rules/PresetFileFormat.h"
#include "rules/ParameterLaws.h"
#include "rules/ParameterSpecs.h"
#include "rules/ParameterText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
constexpr int kBands = kNumBands;

struct Preset
{
    std::string name;
    float values[kNumParameters];
    bool trimmed = false;   // a trim line was applied; gain lines must come before it
};

struct Category
{
    std::string name;
    std::vector<Preset> presets;
};

struct Table
{
    std::vector<Category> categories;
};

std::string trim (const std::string& s)
{
    const auto first = s.find_first_not_of (" \t\r");
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of (" \t\r");
    return s.substr (first, last - first + 1);
}

bool fail (int line, const std::string& message)
{
    std::cerr << "factory preset table, line " << line << ": " << message << "\n";
    return false;
}

// The gain law in dB, for a trim: how loud a band's gain is now, and the value that is that
// loud. False when the level is beyond the gain's range.
bool gainFromDb (double db, double& normalised)
{
    normalised = ParameterLaws::gainFromFactor (std::pow (10.0, db / 20.0));
    return normalised <= 1.0 + 1e-9;
}

double dbFromGain (double normalised)
{
    return 20.0 * std::log10 (ParameterLaws::gainFactor (normalised));
}

// A ramp's end or a trim: a number and the unit after it, as written.
bool splitNumber (const std::string& text, double& number, std::string& unit)
{
    char* end = nullptr;
    number = std::strtod (text.c_str(), &end);
    if (end == text.c_str())
        return false;
    unit = trim (end);
    return true;
}

// A value as the window and brume2-render read it, a plain number being the normalised value.
bool parseValue (int index, const std::string& text, double& value, std::string& error)
{
    const auto reading = ParameterText::parse (index, text, ParameterText::PlainNumber::normalised);
    error = reading.error;
    if (! reading.isInRange())
        return false;
    value = *reading.value;
    return true;
}

// A point on a ramp, written so that reading it back gives the same double: fixed notation
// (the value texts take no exponent) with digits to spare.
std::string numberInUnit (double number, const std::string& unit)
{
    char text[128];
    std::snprintf (text, sizeof (text), "%.40f", number);
    return text + unit;
}

bool parseBands (const std::string& text, std::vector<int>& bands)
{
    if (text == "all")
    {
        for (int b = 1; b <= kBands; ++b)
            bands.push_back (b);
        return true;
    }

    std::stringstream list (text);
    std::string item;
    while (std::getline (list, item, ','))
    {
        int first = 0, last = 0;
        char dash = 0;
        std::stringstream range (item);
        if (! (range >> first))
            return false;
        last = first;
        if (range >> dash && (dash != '-' || ! (range >> last)))
            return false;
        if (first < 1 || last > kBands || first > last)
            return false;
        for (int b = first; b <= last; ++b)
            bands.push_back (b);
    }
    return ! bands.empty();
}

// `bypass = 0` or `bypass = 1`.
bool applyBypass (const std::string& bandText, const std::string& rhs, int lineNumber, Preset& preset)
{
    double v = 0;
    std::string error;
    if (! bandText.empty() || ! parseValue (kBypassParameterIndex, rhs, v, error) || (v != 0.0 && v != 1.0))
        return fail (lineNumber, "bypass takes no bands and the value 0 or 1");
    preset.values[kBypassParameterIndex] = (float) v;
    return true;
}

// `trim = <dB>` moves every band's gain by the same number of dB: evens out a preset's loudness
// without changing its tone.
bool applyTrim (const std::string& bandText, const std::string& rhs, int lineNumber, Preset& preset)
{
    double db = 0;
    std::string unit;
    if (! bandText.empty() || ! splitNumber (rhs, db, unit) || unit != "dB")
        return fail (lineNumber, "trim takes no bands and a value in dB");
    for (int b = 0; b < kBands; ++b)
    {
        auto& value = preset.values[indexOf (kGainPage, b)];
        double normalised = 0;
        if (value <= 0.0f || ! gainFromDb (dbFromGain (value) + db, normalised))
            return fail (lineNumber, "trim takes a band outside the gain range");
        value = (float) std::min (normalised, 1.0);
    }
    preset.trimmed = true;
    return true;
}

// `a .. b` for `count` bands: the line is drawn in the ends' unit (a dB tilt is straight in dB),
// then each point is read as the parameter's value.
bool readRamp (int parameter, const std::string& rhs, size_t ramp, size_t count, int lineNumber, std::vector<double>& values)
{
    double from = 0, to = 0;
    std::string fromUnit, toUnit;
    if (! splitNumber (trim (rhs.substr (0, ramp)), from, fromUnit) || ! splitNumber (trim (rhs.substr (ramp + 2)), to, toUnit)
        || fromUnit != toUnit)
        return fail (lineNumber, "bad ramp `" + rhs + "` (both ends in the same unit)");
    for (size_t i = 0; i < count; ++i)
    {
        const double t = count > 1 ? (double) i / (double) (count - 1) : 0.0;
        double v = 0;
        std::string error;
        if (! parseValue (parameter, numberInUnit (from + (to - from) * t, fromUnit), v, error))
            return fail (lineNumber, "bad ramp `" + rhs + "`: " + error);
        values.push_back (v);
    }
    return true;
}

// One value for all `count` bands, or one per band.
bool readList (int parameter, const std::string& rhs, size_t count, int lineNumber, std::vector<double>& values)
{
    std::stringstream items (rhs);
    std::string item;
    while (items >> item)
    {
        double v = 0;
        std::string error;
        if (! parseValue (parameter, item, v, error))
            return fail (lineNumber, "bad value `" + item + "`: " + error);
        values.push_back (v);
    }
    if (values.size() == 1)
        values.resize (count, values.front());
    if (values.size() != count)
        return fail (lineNumber, "give one value, one per band, or a ramp `a .. b`");
    return true;
}

bool applySetting (const std::string& line, int lineNumber, Preset& preset)
{
    const auto equals = line.find ('=');
    if (equals == std::string::npos)
        return fail (lineNumber, "expected `<kind> <bands> = <values>`");

    std::stringstream left (line.substr (0, equals));
    std::string kind, bandText;
    left >> kind >> bandText;
    const std::string rhs = trim (line.substr (equals + 1));

    if (kind == "bypass")
        return applyBypass (bandText, rhs, lineNumber, preset);
    if (kind == "trim")
        return applyTrim (bandText, rhs, lineNumber, preset);

    const int page = kind == "haas" ? kHaasPage : kind == "pan" ? kPanPage : kind == "width" ? kWidthPage
                   : kind == "gain" ? kGainPage : -1;
    if (page == kGainPage && preset.trimmed)
        return fail (lineNumber, "gain lines come before the trim");
    if (page < 0)
        return fail (lineNumber, "unknown kind `" + kind + "` (haas, pan, width, gain, bypass)");

    std::vector<int> bands;
    if (! parseBands (bandText, bands))
        return fail (lineNumber, "bad bands `" + bandText + "` (all, 7, 1-4 or 1,3,5 within 1 to 16)");

    // Every band of a page reads its values by the same rules; the first band's name goes into
    // the messages.
    const int pageParameter = indexOf (page, bands.front() - 1);
    std::vector<double> values;
    const auto ramp = rhs.find ("..");
    if (! (ramp != std::string::npos ? readRamp (pageParameter, rhs, ramp, bands.size(), lineNumber, values)
                                     : readList (pageParameter, rhs, bands.size(), lineNumber, values)))
        return false;

    for (size_t i = 0; i < bands.size(); ++i)
    {
        if (! (values[i] >= 0.0 && values[i] <= 1.0 + 1e-9))
            return fail (lineNumber, "value outside 0 to 1 after conversion");
        preset.values[indexOf (page, bands[i] - 1)] = (float) std::min (values[i], 1.0);
    }
    return true;
}

bool isSafeName (const std::string& name)
{
    if (name.empty() || name.find_first_of ("/\\") != std::string::npos || name.find ("..") != std::string::npos)
        return false;
    return std::none_of (name.begin(), name.end(), [] (unsigned char c) { return c < 0x20 || c == 0x7f; });
}

bool readTable (const char* path, Table& table)
{
    std::ifstream in (path);
    if (! in)
    {
        std::cerr << "cannot read " << path << "\n";
        return false;
    }

    std::string raw;
    int lineNumber = 0;
    while (std::getline (in, raw))
    {
        ++lineNumber;
        const std::string line = trim (raw.substr (0, raw.find ('#')));
        if (line.empty())
            continue;

        const auto space = line.find (' ');
        const std::string keyword = line.substr (0, space);
        const std::string rest = space == std::string::npos ? std::string() : trim (line.substr (space));

        if (keyword == "category")
        {
            if (! isSafeName (rest))
                return fail (lineNumber, "bad category name");
            table.categories.push_back ({ rest, {} });
        }
        else if (keyword == "preset")
        {
            if (table.categories.empty())
                return fail (lineNumber, "preset before any category");
            if (! isSafeName (rest) || rest.find ('.') != std::string::npos)
                return fail (lineNumber, "bad preset name (no path characters or dots)");
            Preset preset { rest, {} };
            for (const auto& spec : kParameterSpecs)
                preset.values[spec.index] = spec.normalisedDefault();
            table.categories.back().presets.push_back (preset);
        }
        else
        {
            if (table.categories.empty() || table.categories.back().presets.empty())
                return fail (lineNumber, "setting before any preset");
            if (! applySetting (line, lineNumber, table.categories.back().presets.back()))
                return false;
        }
    }

    for (const auto& category : table.categories)
        if (category.presets.empty() || category.presets.size() > 99)
        {
            std::cerr << "category " << category.name << " must hold 1 to 99 presets\n";
            return false;
        }

    // A library with two presets of the same values, or two of one name, is a mistake.
    std::vector<const Preset*> all;
    for (const auto& category : table.categories)
        for (const auto& preset : category.presets)
        {
            for (const auto* other : all)
                if (std::memcmp (other->values, preset.values, sizeof (preset.values)) == 0)
                {
                    std::cerr << "presets " << other->name << " and " << preset.name << " hold the same values\n";
                    return false;
                }
            all.push_back (&preset);
        }
    for (const auto& category : table.categories)
        for (size_t i = 0; i < category.presets.size(); ++i)
            for (size_t j = 0; j < i; ++j)
                if (category.presets[i].name == category.presets[j].name)
                {
                    std::cerr << "category " << category.name << " holds two presets named " << category.presets[i].name << "\n";
                    return false;
                }
    return ! table.categories.empty() && table.categories.size() <= 99;
}

std::string numbered (size_t index, const std::string& name)
{
    char prefix[8];
    std::snprintf (prefix, sizeof (prefix), "%02zu_", index + 1);
    return prefix + name;
}

bool writePreset (const fs::path& file, const Preset& preset)
{
    unsigned char bytes[PresetFileFormat::fileSize];
    unsigned char header[PresetFileFormat::headerSize];
    PresetFileFormat::writeHeader (header, PresetFileFormat::rawPresetSize);
    std::memcpy (bytes, header, sizeof (header));
    for (int i = 0; i < kNumParameters; ++i)
    {
        std::uint32_t bits = 0;
        std::memcpy (&bits, &preset.values[i], 4);
        PresetFileFormat::writeLE32 (bytes + PresetFileFormat::headerSize + 4 * i, bits);
    }

    std::ofstream out (file, std::ios::binary | std::ios::trunc);
    out.write (reinterpret_cast<const char*> (bytes), sizeof (bytes));
    return (bool) out;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: brume2-make-presets TABLE OUTPUT-FOLDER\n";
        return 2;
    }

    Table table;
    if (! readTable (argv[1], table))
        return 1;

    const fs::path root (argv[2]);
    std::error_code error;
    fs::remove_all (root, error);   // no stale presets from an earlier table

    size_t count = 0;
    for (size_t c = 0; c < table.categories.size(); ++c)
    {
        const auto& category = table.categories[c];
        const auto folder = root / numbered (c, category.name);
        fs::create_directories (folder, error);
        if (error)
        {
            std::cerr << "cannot create " << folder << ": " << error.message() << "\n";
            return 1;
        }
        for (size_t p = 0; p < category.presets.size(); ++p)
        {
            const auto file = folder / (numbered (p, category.presets[p].name) + "." + "brumepreset");
            if (! writePreset (file, category.presets[p]))
            {
                std::cerr << "cannot write " << file << "\n";
                return 1;
            }
            ++count;
        }
    }

    std::cout << "brume2-make-presets: " << count << " presets in " << table.categories.size() << " categories\n";
    return 0;
}
