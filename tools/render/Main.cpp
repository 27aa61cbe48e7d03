// brume2-render: renders audio files through the Brume 2 VST3 (JUCE's VST3 hosting) or LV2
// (lilv) bundle, loaded as a DAW loads it.

#include "AtomicAudioFileWriter.h"
#include "Automation.h"
#include "ChannelStats.h"
#include "DemoSignal.h"
#include "HostedPlugin.h"
#include "rules/ParameterText.h"
#include "ProgressBar.h"
#include "RenderOptions.h"
#include "RenderedPlugin.h"
#include "SignalSummary.h"

#include "presets/PresetFileReader.h"
#include "dsp/MonitorSwitches.h"
#include "rules/PresetFileFormat.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <csignal>
#include <cstdio>
#include <iostream>

namespace
{
// Ctrl-C or a kill ends the render between two blocks, so the unfinished temporary file is
// deleted rather than left beside the target.
volatile std::sig_atomic_t interrupted = 0;
constexpr int kInterruptedExitCode = 130;

void onInterrupt (int) { interrupted = 1; }

int fail (const juce::String& message, int code = 1)
{
    std::cerr << "brume2-render: error: " << message << std::endl;
    return code;
}

juce::File fileFromArgument (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

int generateDemo (const RenderOptions& options)
{
    constexpr double rate = 48000.0;
    const auto target = fileFromArgument (options.demoPath);
    const auto signal = makeDemoSignal (rate, options.demoSeconds);

    AtomicAudioFileWriter writer;
    juce::String error;
    if (! writer.open (target, rate, 2, options.bitDepth, options.floatOutput, error)
        || ! writer.write (signal, signal.getNumSamples())
        || ! writer.commit (error))
        return fail (error.isEmpty() ? "cannot write " + target.getFullPathName() : error);

    ChannelStats stats (2);
    stats.add (signal, signal.getNumSamples());
    std::cout << "demo signal " << target.getFullPathName() << ": " << rate << " Hz, "
              << options.demoSeconds << " s, " << stats.describe() << std::endl;
    return 0;
}

juce::File chosenBundle (const RenderOptions& options)
{
    return options.pluginPath.isNotEmpty() ? fileFromArgument (options.pluginPath) : HostedPlugin::defaultBundle();
}

int listParameters (const RenderOptions& options)
{
    juce::String error;
    auto plugin = loadRenderedPlugin (chosenBundle (options), 48000.0, options.blockSize, error);
    if (plugin == nullptr)
        return fail (error);
    const auto values = plugin->getValues();
    std::cout << "index\tname\tnormalised\tvalue\tunit\n";
    for (size_t i = 0; i < values.size(); ++i)
        std::cout << i << '\t' << kParameterSpecs[i].name << '\t' << values[i] << '\t'
                  << ParameterText::format ((int) i, values[i]) << '\t' << ParameterText::describeUnit ((int) i) << '\n';
    return 0;
}

// The preset file, then the --set overrides, then the automation's values at the start.
bool startValues (RenderedPlugin& plugin, const RenderOptions& options, const Automation& automation,
                  RenderedPlugin::Values& values, juce::String& error)
{
    if (options.presetPath.isNotEmpty())
    {
        const auto file = fileFromArgument (options.presetPath);
        juce::MemoryBlock body;
        const auto refusal = readPresetBody (file, body);
        if (refusal != PresetFileFormat::Refusal::none)
        {
            error = "the preset " + file.getFullPathName() + " was not loaded: " + PresetFileFormat::describe (refusal);
            return false;
        }
        if (! plugin.setStateBlock (body.getData(), body.getSize(), error))
            return false;
    }

    values = plugin.getValues();
    for (const auto& setting : options.settings)
        values[(size_t) setting.index] = setting.value;
    automation.apply (0, values);
    return plugin.setValues (values, error);
}

// Solo and mute through the band gains: a band that is not heard gets gain 0. The plug-in's own
// solo and mute (in its editor) give the same output bit for bit, and this reaches the LV2 too.
void silenceUnheardBands (RenderedPlugin::Values& values, std::uint32_t soloMask, std::uint32_t muteMask)
{
    if (soloMask == 0 && muteMask == 0)
        return;
    for (int b = 0; b < kNumBands; ++b)
        if (! MonitorSwitches::isHeard (b, soloMask, muteMask))
            values[(size_t) (kGainFirstIndex + b)] = 0.0f;
}

juce::Array<juce::var> bandNumbers (std::uint32_t mask)
{
    juce::Array<juce::var> bands;
    for (int b = 0; b < kNumBands; ++b)
        if ((mask & MonitorSwitches::bit (b)) != 0)
            bands.add (b + 1);
    return bands;
}

// One pass of the input (and tail) through the prepared plug-in, block by block, the automation
// moving at block boundaries; `onBlock` sees every processed block and may stop the pass.
bool processPass (RenderedPlugin& plugin, juce::AudioFormatReader& reader, const RenderOptions& options,
                  Automation& automation, RenderedPlugin::Values values, juce::int64 total, int processChannels,
                  const std::function<bool (const juce::AudioBuffer<float>&, int, int, const juce::AudioBuffer<float>&)>& onBlock,
                  const juce::String& inputName, juce::String& error)
{
    const int inputChannels = (int) reader.numChannels;
    const auto inputFrames = reader.lengthInSamples;
    juce::AudioBuffer<float> inputBlock (inputChannels, options.blockSize);
    juce::AudioBuffer<float> processBlock (processChannels, options.blockSize);
    for (juce::int64 position = 0; position < total;)
    {
        if (interrupted != 0)
        {
            error = "interrupted";
            return false;
        }
        const int n = (int) juce::jmin<juce::int64> (options.blockSize, total - position);

        // Automation moves at block boundaries, as a host's does; a silenced band stays silent.
        if (! automation.isEmpty())
        {
            auto next = values;
            automation.apply (position, next);
            silenceUnheardBands (next, options.soloMask, options.muteMask);
            for (size_t i = 0; i < next.size(); ++i)
                if (next[i] != values[i])
                    plugin.setParameter ((int) i, next[i]);
            values = next;
        }

        juce::AudioBuffer<float> block (processBlock.getArrayOfWritePointers(), processChannels, 0, n);
        block.clear();
        const int fromFile = (int) juce::jlimit<juce::int64> (0, n, inputFrames - position);
        if (fromFile > 0)
        {
            if (! reader.read (&inputBlock, 0, fromFile, position, true, inputChannels > 1))
            {
                error = "reading " + inputName + " failed at sample " + juce::String (position);
                return false;
            }
            for (int ch = 0; ch < inputChannels; ++ch)
                block.copyFrom (ch, 0, inputBlock, ch, 0, fromFile);
        }
        plugin.process (block);
        if (! onBlock (block, n, fromFile, inputBlock))
            return false;
        position += n;
    }
    return true;
}

// The correlation of each band's output: the input rendered again, by a fresh instance, with that
// band alone heard (so sixteen more passes, without writing a file).
bool bandCorrelations (juce::AudioFormatReader& reader, const RenderOptions& options, Automation& automation,
                       const RenderedPlugin::Values& startSettings, double rate, int outputChannels,
                       juce::int64 total, int processChannels, const juce::String& inputName,
                       std::array<double, kNumBands>& correlations, juce::String& error)
{
    auto soloOptions = options;
    for (int b = 0; b < kNumBands; ++b)
    {
        soloOptions.soloMask = MonitorSwitches::bit (b);
        soloOptions.muteMask = 0;
        auto loaded = loadRenderedPlugin (chosenBundle (options), rate, options.blockSize, error);
        if (loaded == nullptr)
            return false;
        auto& plugin = *loaded;
        if (! plugin.setLayout ((int) reader.numChannels, outputChannels))
        {
            error = "the plug-in refuses this layout";
            return false;
        }
        auto values = startSettings;
        silenceUnheardBands (values, soloOptions.soloMask, 0);
        if (! plugin.setValues (values, error))
            return false;
        plugin.prepare (rate, options.blockSize);
        double lr = 0.0, ll = 0.0, rr = 0.0;
        const bool ok = processPass (plugin, reader, soloOptions, automation, values, total, processChannels,
                                     [&] (const juce::AudioBuffer<float>& block, int n, int, const juce::AudioBuffer<float>&) {
                                         const float* l = block.getReadPointer (0);
                                         const float* r = block.getReadPointer (1);
                                         for (int i = 0; i < n; ++i)
                                         {
                                             lr += (double) l[i] * r[i];
                                             ll += (double) l[i] * l[i];
                                             rr += (double) r[i] * r[i];
                                         }
                                         return true;
                                     },
                                     inputName, error);
        plugin.release();
        if (! ok)
            return false;
        correlations[(size_t) b] = ll > 0.0 && rr > 0.0 ? lr / std::sqrt (ll * rr) : 0.0;
    }
    return true;
}

juce::var decibels (double gain)
{
    return gain > 0.0 ? juce::var (std::round (200.0 * std::log10 (gain)) / 10.0) : juce::var();   // null: -inf
}

juce::var jsonSummary (const juce::File& input, const juce::File& output, const RenderedPlugin& plugin,
                       double rate, juce::int64 inputFrames, juce::int64 tailFrames, const SignalSummary& out,
                       const RenderedPlugin::Values& values, const Automation& automation,
                       const RenderOptions& options, const std::array<double, kNumBands>& bandCorrelation)
{
    auto* root = new juce::DynamicObject();
    root->setProperty ("input", input.getFullPathName());
    root->setProperty ("output", output.getFullPathName());
    root->setProperty ("format", plugin.formatName());
    root->setProperty ("sample_rate", rate);
    root->setProperty ("input_frames", inputFrames);
    root->setProperty ("tail_frames", tailFrames);
    root->setProperty ("output_frames", inputFrames + tailFrames);

    juce::Array<juce::var> channels;
    for (int ch = 0; ch < out.numChannels(); ++ch)
    {
        auto* channel = new juce::DynamicObject();
        channel->setProperty ("peak_dbfs", decibels (out.peak (ch)));
        channel->setProperty ("true_peak_dbtp", decibels (out.truePeak (ch)));
        channel->setProperty ("rms_dbfs", decibels (out.rms (ch)));
        channels.add (juce::var (channel));
    }
    root->setProperty ("channels", channels);
    const double loudness = out.integratedLoudness();
    root->setProperty ("integrated_lufs", std::isfinite (loudness) ? juce::var (std::round (loudness * 10.0) / 10.0) : juce::var());
    root->setProperty ("correlation", std::round (out.correlation() * 1000.0) / 1000.0);
    juce::Array<juce::var> bands;
    for (const double c : bandCorrelation)
        bands.add (std::round (c * 1000.0) / 1000.0);
    root->setProperty ("band_correlation", bands);
    root->setProperty ("solo", bandNumbers (options.soloMask));
    root->setProperty ("mute", bandNumbers (options.muteMask));

    auto* settings = new juce::DynamicObject();
    for (size_t i = 0; i < values.size(); ++i)
    {
        auto* setting = new juce::DynamicObject();
        setting->setProperty ("normalised", values[i]);
        setting->setProperty ("value", juce::String (ParameterText::format ((int) i, values[i])));
        settings->setProperty (kParameterSpecs[i].name, juce::var (setting));
    }
    root->setProperty ("settings", juce::var (settings));
    juce::Array<juce::var> automated;
    for (const auto& keyframe : automation.getKeyframes())
        if (! automated.contains (kParameterSpecs[(size_t) keyframe.parameter].name))
            automated.add (kParameterSpecs[(size_t) keyframe.parameter].name);
    root->setProperty ("automated", automated);
    root->setProperty ("automation_file", options.automationPath.isEmpty() ? juce::var()
                                                                            : juce::var (fileFromArgument (options.automationPath).getFullPathName()));
    if (options.presetPath.isNotEmpty())
        root->setProperty ("preset", fileFromArgument (options.presetPath).getFullPathName());
    return juce::var (root);
}

// Renders one file; false with the reason in `error`.
bool renderFile (const RenderOptions& options, const juce::File& input, const juce::File& output,
                 Automation& automation, juce::String& error)
{
    if (! input.existsAsFile())
    {
        error = "no input file " + input.getFullPathName();
        return false;
    }
    if (output == input)
    {
        error = "the output would overwrite its input " + input.getFullPathName();
        return false;
    }

    juce::AudioFormatManager readers;
    readers.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (readers.createReaderFor (input));
    if (reader == nullptr)
    {
        error = "cannot read " + input.getFullPathName() + ": not a readable WAV, AIFF or FLAC file";
        return false;
    }

    const int inputChannels = (int) reader->numChannels;
    const int outputChannels = options.monoOutput ? 1 : 2;
    const double rate = reader->sampleRate;
    if (inputChannels < 1 || inputChannels > 2)
    {
        error = input.getFileName() + " has " + juce::String (inputChannels) + " channels; Brume 2 takes mono or stereo input";
        return false;
    }
    if (rate <= 0.0)
    {
        error = input.getFileName() + " has no valid sample rate";
        return false;
    }

    AtomicAudioFileWriter writer;
    if (writer.formatFor (output) == nullptr)
    {
        error = "cannot tell the output format from \"" + output.getFileName() + "\": use .wav, .aif, .aiff or .flac";
        return false;
    }

    auto loaded = loadRenderedPlugin (chosenBundle (options), rate, options.blockSize, error);
    if (loaded == nullptr)
        return false;
    auto& plugin = *loaded;

    if (! plugin.setLayout (inputChannels, outputChannels))
    {
        error = juce::String ("the plug-in refuses ") + (inputChannels == 1 ? "mono" : "stereo") + " in, "
              + (outputChannels == 1 ? "mono" : "stereo") + " out"
              + (options.monoOutput ? ": it renders stereo only (mono input is rendered to stereo)" : "");
        return false;
    }

    automation.setSampleRate (rate);
    RenderedPlugin::Values values {};
    if (! startValues (plugin, options, automation, values, error))
        return false;
    const auto startSettings = values;
    silenceUnheardBands (values, options.soloMask, options.muteMask);
    if (! plugin.setValues (values, error))
        return false;

    if (! writer.open (output, rate, outputChannels, options.bitDepth, options.floatOutput, error))
        return false;

    plugin.prepare (rate, options.blockSize);

    // The tail: what the plug-in reports unless --tail says otherwise.
    const double tailSeconds = options.tailSeconds >= 0.0 ? options.tailSeconds : plugin.tailSeconds();
    const auto inputFrames = reader->lengthInSamples;
    const auto tailFrames = (juce::int64) std::llround (tailSeconds * rate);
    const auto total = inputFrames + tailFrames;

    const int processChannels = juce::jmax (inputChannels, outputChannels);
    ChannelStats inputStats (inputChannels), outputStats (outputChannels);
    SignalSummary summary (outputChannels, rate, options.blockSize);
    ProgressBar progress (options.showProgress, input.getFileName());
    juce::int64 written = 0;

    const bool ok = processPass (plugin, *reader, options, automation, values, total, processChannels,
                                 [&] (const juce::AudioBuffer<float>& block, int n, int fromFile, const juce::AudioBuffer<float>& inputBlock) {
                                     if (fromFile > 0)
                                         inputStats.add (inputBlock, fromFile);
                                     outputStats.add (block, n);
                                     summary.add (block, n);
                                     if (! writer.write (block, n))
                                     {
                                         error = "writing " + output.getFullPathName() + " failed";
                                         return false;
                                     }
                                     written += n;
                                     progress.update (written, total);
                                     return true;
                                 },
                                 input.getFileName(), error);
    if (! ok)
    {
        if (interrupted != 0)
            error = "interrupted; " + output.getFileName() + " was not written";
        return false;
    }
    progress.finish();
    plugin.release();

    if (! writer.commit (error))
        return false;

    if (options.jsonSummary)
    {
        std::array<double, kNumBands> bandCorrelation {};
        if (outputChannels == 2
            && ! bandCorrelations (*reader, options, automation, startSettings, rate, outputChannels, total,
                                   processChannels, input.getFileName(), bandCorrelation, error))
            return false;
        std::cout << juce::JSON::toString (jsonSummary (input, output, plugin, rate, inputFrames, tailFrames, summary,
                                                        startSettings, automation, options, bandCorrelation), true)
                  << std::endl;
    }
    else
        std::cout << input.getFileName() << " -> " << output.getFileName() << ": "
                  << juce::String (rate, 0) << " Hz, " << juce::String ((double) inputFrames / rate, 2) << " s + "
                  << juce::String ((double) tailFrames / rate, 3) << " s tail, "
                  << inputChannels << " -> " << outputChannels << " ch, "
                  << (options.floatOutput ? juce::String ("32-bit float") : juce::String (options.bitDepth) + "-bit")
                  << ", " << plugin.formatName()
                  << " | in: " << inputStats.describe() << " | out: " << outputStats.describe() << std::endl;
    return true;
}

int render (const RenderOptions& options)
{
    Automation automation;
    juce::String error;
    if (options.automationPath.isNotEmpty() && ! automation.load (fileFromArgument (options.automationPath), error))
        return fail (error);

    if (options.outputFolder.isEmpty())
    {
        if (! renderFile (options, fileFromArgument (options.inputPaths[0]), fileFromArgument (options.outputPath), automation, error))
            return fail (error, interrupted != 0 ? kInterruptedExitCode : 1);
        return 0;
    }

    // A batch: every input into the folder under its own name; a failure never stops the rest.
    const auto folder = fileFromArgument (options.outputFolder);
    if (! folder.isDirectory() && ! folder.createDirectory())
        return fail ("cannot create the output folder " + folder.getFullPathName());

    juce::StringArray failures;
    juce::Array<juce::File> written;
    for (const auto& path : options.inputPaths)
    {
        if (interrupted != 0)
        {
            failures.add (path + ": not rendered (interrupted)");
            continue;
        }
        const auto input = fileFromArgument (path);
        const auto output = folder.getChildFile (options.outputExtension.isEmpty()
                                                     ? input.getFileName()
                                                     : input.getFileNameWithoutExtension() + options.outputExtension);
        bool ok = false;
        if (written.contains (output))
            error = "another input has the same name; its output " + output.getFullPathName() + " is taken";
        else
            ok = renderFile (options, input, output, automation, error);
        if (ok)
            written.add (output);
        else
        {
            std::cerr << "brume2-render: error: " << path << ": " << error << std::endl;
            failures.add (path + ": " + error);
        }
    }
    if (failures.isEmpty())
        return 0;
    std::cerr << "brume2-render: error: " << failures.size() << " of " << options.inputPaths.size()
              << " files failed:\n";
    for (const auto& failure : failures)
        std::cerr << "  " << failure << '\n';
    return interrupted != 0 ? kInterruptedExitCode : 1;
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::CharPointer_UTF8 (argv[i]));

    RenderOptions options;
    juce::String error;
    if (! parseRenderOptions (arguments, options, error))
    {
        std::cerr << "brume2-render: error: " << error << "\n\n" << kRenderUsage;
        return 2;
    }
    if (options.showHelp)
    {
        std::cout << kRenderUsage;
        return 0;
    }
    if (options.demoPath.isNotEmpty())
        return generateDemo (options);

    std::signal (SIGINT, onInterrupt);
    std::signal (SIGTERM, onInterrupt);

    // VST3 hosting needs JUCE's message manager on this thread.
    juce::ScopedJuceInitialiser_GUI juce;
    return options.listParameters ? listParameters (options) : render (options);
}
