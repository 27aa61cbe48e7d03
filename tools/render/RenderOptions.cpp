/*
 * Parses brume2-render's arguments into a RenderOptions in one left-to-right pass. Each argument
 * goes to parseOption, which matches it against three tables: switches that set a bool member,
 * path options whose next argument is stored as given, and checked options whose next argument
 * applyCheckedOption validates and converts. Words that are not options, and everything after
 * "--", are kept as positionals. assignFiles gives them their meaning only after all options are
 * read, so option order does not change it. The first failure stops the parse with its message in
 * error.
 */
#include "RenderOptions.h"

#include "rules/ParameterSpecs.h"
#include "rules/ParameterText.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>

const char* const kRenderUsage =
    "usage: brume2-render [options] INPUT OUTPUT\n"
    "       brume2-render [options] -o FOLDER INPUT...\n"
    "       brume2-render --generate-demo OUTPUT.wav [--seconds S]\n"
    "       brume2-render --list-parameters [--plugin PATH] [--preset FILE] [--set ...]\n"
    "\n"
    "Renders WAV, AIFF or FLAC files through the Brume 2 VST3, LV2 or CLAP plug-in. The output's\n"
    "format follows its extension (.wav, .aif/.aiff, .flac); a mono input is rendered to stereo. Levels\n"
    "in the summary are those of the samples written to the file. Below 44.1 kHz the plug-in runs\n"
    "as at 44.1 kHz: its delays and crossover stretch by 44100/rate.\n"
    "\n"
    "  --plugin PATH       a Brume 2.vst3 or Brume 2.lv2 bundle, or a Brume 2.clap file (default:\n"
    "                      the first Brume 2.vst3 of ~/.vst3, <prefix>/lib/vst3 beside this\n"
    "                      program, /usr/local/lib/vst3, /usr/lib/vst3)\n"
    "  -o FOLDER           render every INPUT into FOLDER under its own file name\n"
    "  -j, --jobs N        with -o: render N files at once, each on its own thread with its own\n"
    "                      plug-in instance (default: one per core); the outputs are the same\n"
    "  --format wav|aiff|flac  with -o: the outputs' format (default: each input's)\n"
    "  --preset FILE       apply a .brumepreset file before any --set\n"
    "  --set \"NAME=VALUE\"  set a parameter by name (repeatable); VALUE normalised 0 to 1 or in\n"
    "                      the parameter's unit, as the window shows it: \"Haas Band 3=12ms\"\n"
    "                      (12 ms R: the left channel is delayed; -8ms is 8 ms L),\n"
    "                      \"Pan Band 1=30L\", \"Width Band 5=50%\", \"Gain Band 2=+3dB\", \"-inf\"\n"
    "  --automation FILE   keyframes from a JSON file, applied at block boundaries\n"
    "  --solo N[,N...]     render only these bands (1 to 16), each through its whole stage\n"
    "  --mute N[,N...]     render without these bands (--solo wins over --mute)\n"
    "  --tail SECONDS      render this much after the input (default: the plug-in's tail)\n"
    "  --json              print a JSON summary per file (levels, loudness, correlation, each\n"
    "                      band's correlation, settings)\n"
    "  --block N           block size in samples (default 512)\n"
    "  --bits 16|24        integer output (default: 32-bit float for a float WAV input, else 24)\n"
    "  --float             32-bit float output (WAV only)\n"
    "  --no-dither         round 16-bit output without its TPDF dither\n"
    "  --allow-clipping    write integers even where the signal exceeds full scale (the clipped\n"
    "                      samples are counted); without it such a render is refused\n"
    "  --strict            refuse an input that ends before the samples its header claims\n"
    "                      (without it, it is rendered to its real end, with a warning)\n"
    "  --force             replace an output file even where it is read-only\n"
    "  --mono-out          ask for a mono output (refused: the plug-in always outputs stereo)\n"
    "  --no-progress       no progress bar even on a terminal\n"
    "  --list-parameters   print the parameters with their values (after --preset and --set) and\n"
    "                      units, then stop\n"
    "  --generate-demo F   write the project's demo signal (stereo WAV, 48 kHz) to F\n"
    "  --seconds S         length of the demo signal (default 6)\n"
    "  --                  end of the options: what follows are files, even if it starts with -\n";

namespace
{
// The whole trimmed text must be one finite number as strtod reads it: " 2.5 " passes, while "3s"
// and "inf" do not.
bool parseNumber (const juce::String& text, double& result)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return false;
    const auto utf8 = trimmed.toStdString();
    char* end = nullptr;
    errno = 0;
    result = std::strtod (utf8.c_str(), &end);
    // *end == '\0' demands that strtod used every character; errno catches an out-of-range value.
    return errno == 0 && end != nullptr && *end == '\0' && std::isfinite (result);
}

bool parseWholeNumber (const juce::String& text, int lowest, int highest, int& result)
{
    double number = 0.0;
    // The text is read as a double, so "4.0" gives 4 while "4.5" fails. Both bounds are inclusive,
    // and "--jobs 0" fails the low one.
    if (! parseNumber (text, number) || number != std::floor (number) || number < lowest || number > highest)
        return false;
    result = (int) number;
    return true;
}

// "2,6,12": band numbers from 1 to 16, as bits (band 1 is bit 0).
bool parseBandList (const juce::String& text, std::uint32_t& mask)
{
    // Only commas split the text, and there are no quote characters: "2,6,12" gives three items.
    // Text with no items is refused.
    const auto items = juce::StringArray::fromTokens (text, ",", {});
    if (items.isEmpty())
        return false;
    for (const auto& item : items)
    {
        int band = 0;
        if (! parseWholeNumber (item, 1, kNumBands, band))
            return false;
        // Bits are added to the mask, so repeated --solo options accumulate and a repeated band is
        // harmless; band 3 sets bit 2, value 4. The shift needs kNumBands to be at most 32.
        mask |= std::uint32_t { 1 } << (band - 1);
    }
    return true;
}
} // namespace

bool parseParameterSetting (const juce::String& text, ParameterSetting& setting, juce::String& error)
{
    // The text is split at the last '=', so a name may contain one but a value cannot. Both -1 (no
    // '=') and 0 ("=0.5", an empty name) are refused.
    const int equals = text.lastIndexOfChar ('=');
    if (equals <= 0)
    {
        error = "--set needs \"NAME=VALUE\", got \"" + text + "\"";
        return false;
    }
    // The name is trimmed, so "Pan Band 1 = 30L" looks up "Pan Band 1"; the value text is passed
    // on as written.
    const auto name = text.substring (0, equals).trim();
    setting.index = ParameterText::findParameter (name.toStdString());
    if (setting.index < 0)
    {
        error = "unknown parameter \"" + name + "\" (names look like \"Pan Band 3\"; --list-parameters lists them)";
        return false;
    }
    // The value is what follows the '=', and a bare number is read as normalised, as the usage
    // says.
    const auto reading = ParameterText::parse (setting.index, text.substring (equals + 1).toStdString(),
                                               ParameterText::PlainNumber::normalised);
    if (! reading.isInRange())
    {
        error = reading.error;
        return false;
    }
    setting.value = *reading.value;
    return true;
}

namespace
{
// notAnOption tells the caller to keep the word as a positional rather than fail.
enum class OptionResult { parsed, notAnOption, failed };

// The options without a value: each sets a switch.
struct SwitchOption
{
    const char* name;
    // A pointer to a bool member, so one table row can set any switch; value is false for the
    // --no-... switches.
    bool RenderOptions::* field;
    bool value;
};

const SwitchOption kSwitchOptions[] {
    { "--help", &RenderOptions::showHelp, true },
    { "-h", &RenderOptions::showHelp, true },
    { "--json", &RenderOptions::jsonSummary, true },
    { "--float", &RenderOptions::floatOutput, true },
    { "--no-dither", &RenderOptions::dither, false },
    { "--allow-clipping", &RenderOptions::allowClipping, true },
    { "--strict", &RenderOptions::strict, true },
    { "--force", &RenderOptions::force, true },
    { "--mono-out", &RenderOptions::monoOutput, true },
    { "--no-progress", &RenderOptions::showProgress, false },
    { "--list-parameters", &RenderOptions::listParameters, true },
};

// The options that name a file or folder, taken as they stand (what they name is checked when
// it is read or written).
struct PathOption
{
    const char* name;
    juce::String RenderOptions::* field;
};

const PathOption kPathOptions[] {
    { "--plugin", &RenderOptions::pluginPath },
    { "--preset", &RenderOptions::presetPath },
    { "-o", &RenderOptions::outputFolder },
    { "--automation", &RenderOptions::automationPath },
    { "--generate-demo", &RenderOptions::demoPath },
};

// The options whose value is checked here, by applyCheckedOption.
const char* const kCheckedOptions[] { "--set", "--format", "--tail", "--solo", "--mute", "--jobs", "-j", "--block", "--bits", "--seconds" };

// The value of one of kCheckedOptions; false, with the error, when the option does not take it.
bool applyCheckedOption (const juce::String& name, const juce::String& value, RenderOptions& options, juce::String& error)
{
    if (name == "--set")
    {
        // Each --set appends, so settings keep their command-line order and a later one for the
        // same parameter comes after an earlier one.
        ParameterSetting setting;
        if (! parseParameterSetting (value, setting, error))
            return false;
        options.settings.add (setting);
    }
    else if (name == "--format")
    {
        // Case and surrounding spaces are ignored: " FLAC " gives ".flac", and "aif" is kept as
        // ".aif".
        const auto format = value.trim().toLowerCase();
        if (format != "wav" && format != "aiff" && format != "aif" && format != "flac")
        {
            error = "--format takes wav, aiff or flac, got \"" + value + "\"";
            return false;
        }
        options.outputExtension = "." + format;
    }
    else if (name == "--tail")
    {
        // parseNumber writes tailSeconds before the range test. The range is 0 to 60 inclusive, so
        // a typed tail can never be the negative value that means the plug-in's own tail.
        if (! parseNumber (value, options.tailSeconds) || options.tailSeconds < 0.0 || options.tailSeconds > 60.0)
        {
            error = "--tail needs a length from 0 to 60 seconds, got \"" + value + "\"";
            return false;
        }
    }
    else if (name == "--solo" || name == "--mute")
    {
        // The option name picks which mask the band list is ORed into.
        if (! parseBandList (value, name == "--solo" ? options.soloMask : options.muteMask))
        {
            error = name + " takes band numbers from 1 to 16 separated by commas, got \"" + value + "\"";
            return false;
        }
    }
    else if (name == "--jobs" || name == "-j")
    {
        // The range is 1 to 1024: the 0 that means one job per core is only the default, not a
        // typed value.
        if (! parseWholeNumber (value, 1, 1024, options.jobs))
        {
            error = name + " needs a whole number of files to render at once, from 1 to 1024, got \"" + value + "\"";
            return false;
        }
    }
    else if (name == "--block")
    {
        if (! parseWholeNumber (value, 1, 65536, options.blockSize))
        {
            error = "--block needs a whole number of samples from 1 to 65536, got \"" + value + "\"";
            return false;
        }
    }
    else if (name == "--bits")
    {
        // Only the exact texts 16 and 24 pass after trimming, so "16.0" is refused here even
        // though parseWholeNumber would take it.
        if (value.trim() != "16" && value.trim() != "24")
        {
            error = "--bits takes 16 or 24 (use --float for 32-bit float), got \"" + value + "\"";
            return false;
        }
        options.bitDepth = value.trim().getIntValue();
    }
    else if (name == "--seconds")
    {
        // Unlike --tail, zero is refused, so the range runs from above 0 up to 600.
        if (! parseNumber (value, options.demoSeconds) || options.demoSeconds <= 0.0 || options.demoSeconds > 600.0)
        {
            error = "--seconds needs a length from 0 to 600 seconds, got \"" + value + "\"";
            return false;
        }
    }
    return true;
}

// One option at arguments[i], with its value when it takes one (i then moves past it).
OptionResult parseOption (const juce::StringArray& arguments, int& i, RenderOptions& options, juce::String& error)
{
    const auto& argument = arguments[i];
    for (const auto& option : kSwitchOptions)
        if (argument == option.name)
        {
            // A repeated switch just sets the same value again.
            options.*(option.field) = option.value;
            return OptionResult::parsed;
        }

    // "-j4" as well as "-j 4", as make takes it.
    if (argument.startsWith ("-j") && argument.length() > 2)
        return applyCheckedOption ("-j", argument.substring (2), options, error) ? OptionResult::parsed : OptionResult::failed;

    // This is also reached by "-j" alone, since the joined form needs a third character; "-j" is
    // then a checked option taking the next argument.
    const auto path = std::find_if (std::begin (kPathOptions), std::end (kPathOptions),
                                    [&] (const PathOption& option) { return argument == option.name; });
    const bool checked = std::any_of (std::begin (kCheckedOptions), std::end (kCheckedOptions),
                                      [&] (const char* name) { return argument == name; });
    if (path == std::end (kPathOptions) && ! checked)
    {
        // A single-dash word that matched nothing, or "-" itself, is kept as a file name, so
        // "-x.wav" works even without "--". Only unknown double-dash options fail.
        if (! argument.startsWith ("--"))
            return OptionResult::notAnOption;
        error = "unknown option " + argument;
        return OptionResult::failed;
    }

    // An option that takes a value cannot be the last argument.
    if (i + 1 >= arguments.size())
    {
        error = argument + " needs a value";
        return OptionResult::failed;
    }
    // The next argument is the value whatever it looks like: "--plugin --json" stores "--json" as
    // the plug-in path.
    const auto value = arguments[++i];
    if (path != std::end (kPathOptions))
    {
        options.*(path->field) = value;
        return OptionResult::parsed;
    }
    return applyCheckedOption (argument, value, options, error) ? OptionResult::parsed : OptionResult::failed;
}

// What the words that are not options mean: INPUT OUTPUT, or the INPUTs of -o FOLDER.
bool assignFiles (const juce::StringArray& positional, RenderOptions& options, juce::String& error)
{
    // --help, --list-parameters and --generate-demo take no file words. Their check comes first,
    // so -o or --format then pass unchecked.
    if (options.showHelp || options.listParameters || options.demoPath.isNotEmpty())
    {
        if (! positional.isEmpty())
        {
            error = "unexpected argument \"" + positional[0] + "\"";
            return false;
        }
        return true;
    }

    if (options.outputExtension.isNotEmpty() && options.outputFolder.isEmpty())
    {
        error = "--format needs -o FOLDER (a single OUTPUT's extension gives its format)";
        return false;
    }
    if (options.outputFolder.isNotEmpty())
    {
        if (positional.isEmpty())
        {
            error = "-o needs at least one INPUT file";
            return false;
        }
        // With -o, every positional is an input and outputPath stays empty.
        options.inputPaths = positional;
        return true;
    }
    // Without -o, only exactly INPUT OUTPUT is accepted; the message tells too few from too many.
    if (positional.size() != 2)
    {
        error = positional.size() < 2 ? "needs an INPUT and an OUTPUT file (or -o FOLDER and INPUT files)"
                                      : "too many arguments (several inputs need -o FOLDER)";
        return false;
    }
    // The path would lose its slash on the way to a file and write "adir.wav" beside it.
    if (positional[1].endsWithChar ('/'))
    {
        error = "the OUTPUT \"" + positional[1] + "\" ends in a slash: it names a folder, not a file (a folder takes -o)";
        return false;
    }
    options.inputPaths.add (positional[0]);
    options.outputPath = positional[1];
    return true;
}
} // namespace

bool parseRenderOptions (const juce::StringArray& arguments, RenderOptions& options, juce::String& error)
{
    juce::StringArray positional;
    // parseOption may advance i past an option's value, so the loop's ++i then lands on the next
    // unread argument.
    for (int i = 0; i < arguments.size(); ++i)
    {
        // "--" ends the options: a file named "-x.wav" can follow it.
        if (arguments[i] == "--")
        {
            // Everything after "--" is positional, even "--json" or a second "--".
            for (++i; i < arguments.size(); ++i)
                positional.add (arguments[i]);
            break;
        }
        switch (parseOption (arguments, i, options, error))
        {
            case OptionResult::failed:      return false;
            case OptionResult::notAnOption: positional.add (arguments[i]); break;
            case OptionResult::parsed:      break;
        }
    }
    // This is checked after the loop, so the conflict is found in either order: "--bits 16
    // --float" and "--float --bits 16" both fail. bitDepth 0 means --bits was not given.
    if (options.floatOutput && options.bitDepth != 0)
    {
        error = "--float and --bits exclude each other";
        return false;
    }
    return assignFiles (positional, options, error);
}
