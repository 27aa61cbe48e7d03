#pragma once

// brume2-render's command line, parsed without touching files or the plug-in.

#include <juce_core/juce_core.h>

#include <cstdint>

struct ParameterSetting
{
    int index = -1;      // in the parameter table
    float value = 0.0f;  // normalised, 0 to 1
};

struct RenderOptions
{
    juce::StringArray inputPaths;         // one INPUT with an OUTPUT, or any number with -o
    juce::String outputPath;              // the OUTPUT file when no -o was given
    juce::String outputFolder;            // -o DIR: each output is named after its input
    int jobs = 0;                         // -j/--jobs with -o: worker threads; 0: one per core
    juce::String outputExtension;         // --format with -o: ".wav", ".aiff" or ".flac"; empty: the input's
    juce::String automationPath;          // --automation FILE.json: keyframes
    double tailSeconds = -1.0;            // --tail; negative: the tail the plug-in reports
    bool jsonSummary = false;             // --json: one JSON object per file on standard output
    juce::String pluginPath;              // empty: the installed bundle
    juce::String presetPath;              // empty: no preset file
    juce::Array<ParameterSetting> settings;
    std::uint32_t soloMask = 0;           // --solo: bit b is band b + 1; only these bands are heard
    std::uint32_t muteMask = 0;           // --mute: these bands are silent (solo wins over mute)
    int blockSize = 512;
    int bitDepth = 0;                     // --bits 16|24; 0: 32-bit float for a float input, else 24
    bool floatOutput = false;             // --float
    bool dither = true;                   // TPDF dither for 16-bit output; --no-dither turns it off
    bool allowClipping = false;           // --allow-clipping: integers may clip (counted, reported)
    bool strict = false;                  // --strict: refuse an input that ends inside its data
    bool force = false;                   // --force: replace a read-only output
    bool monoOutput = false;
    bool showProgress = true;
    bool listParameters = false;
    bool showHelp = false;
    juce::String demoPath;                // --generate-demo: write the demo signal there and stop
    double demoSeconds = 6.0;
};

// Fills `options` from the arguments (without the program name). On failure returns false and
// says why in `error`.
bool parseRenderOptions (const juce::StringArray& arguments, RenderOptions& options, juce::String& error);

// Parses "NAME=VALUE": NAME a parameter's name, VALUE normalised or in the parameter's unit.
bool parseParameterSetting (const juce::String& text, ParameterSetting& setting, juce::String& error);

extern const char* const kRenderUsage;
