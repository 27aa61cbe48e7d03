// brume2-render: renders audio files through the Brume 2 VST3 (JUCE's VST3 hosting), LV2 (lilv)
// or CLAP (the CLAP C API) plug-in, loaded as a DAW loads it.

#include "AtomicAudioFileWriter.h"
#include "Automation.h"
#include "BatchRenderer.h"
#include "CarriedMetadata.h"
#include "ChannelStats.h"
#include "DemoSignal.h"
#include "HostedPlugin.h"
#include "InputExtent.h"
#include "MessageThreadCall.h"
#include "rules/ParameterText.h"
#include "ProgressBar.h"
#include "RenderOptions.h"
#include "RenderedPlugin.h"
#include "SampleQuantiser.h"
#include "SignalSummary.h"

#include "dsp/MonitorSwitches.h"
#include "dsp/WorkingRate.h"
#include "presets/PresetFileReader.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <optional>
#include <limits>
#include <sstream>

namespace
{
// Ctrl-C or a kill ends the render between two blocks, so the unfinished temporary file is
// deleted rather than left beside the target. Atomic: every worker of a batch reads it.
std::atomic<int> interrupted { 0 };
static_assert (std::atomic<int>::is_always_lock_free, "set from a signal handler");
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
    writer.setReplaceReadOnly (options.force);
    juce::String error;
    const AtomicAudioFileWriter::SampleFormat format { options.floatOutput ? 32 : (options.bitDepth != 0 ? options.bitDepth : 24),
                                                      options.floatOutput };
    if (! writer.open (target, rate, 2, format, {}, error)
        || ! writer.write (signal, signal.getNumSamples(), error)
        || ! writer.commit (error))
        return fail (error);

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

// The engine's design floor, said wherever a rate below it could surprise.
juce::String lowRateNote()
{
    const auto lowest = juce::String (kMinimumWorkingRate / 1000.0, 1);
    return "below " + lowest + " kHz the plug-in runs as at " + lowest + " kHz: its Haas delays, crossover "
           "frequencies and tail stretch by " + juce::String ((int) kMinimumWorkingRate) + "/rate";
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

// The values a render would start from: after --preset and --set.
int listParameters (const RenderOptions& options)
{
    juce::String error;
    auto plugin = loadRenderedPlugin (chosenBundle (options), 48000.0, options.blockSize, error);
    if (plugin == nullptr)
        return fail (error);
    RenderedPlugin::Values values {};
    if (! startValues (*plugin, options, Automation(), values, error))
        return fail (error);
    std::cout << "index\tname\tnormalised\tvalue\tunit\n";
    for (size_t i = 0; i < values.size(); ++i)
        std::cout << i << '\t' << kParameterSpecs[i].name << '\t' << values[i] << '\t'
                  << ParameterText::format ((int) i, values[i]) << '\t' << ParameterText::describeUnit ((int) i) << '\n';
    std::cout << "# " << lowRateNote() << '\n';
    return 0;
}

juce::var decibels (double gain)
{
    return gain > 0.0 ? juce::var (std::round (200.0 * std::log10 (gain)) / 10.0) : juce::var();   // null: -inf
}

juce::String decibelText (double gain)
{
    if (gain <= 0.0)
        return "-inf";
    const auto text = juce::String (20.0 * std::log10 (gain), 1);
    return text.startsWithChar ('-') || text == "0.0" ? text : "+" + text;
}

// What a render measured: the input as read, the output as written to the file (after the
// conversion to the file's samples), the peak before that conversion and what it clipped.
struct RenderMeasures
{
    RenderMeasures (int inputChannels, int outputChannels, double rate, int blockSize)
        : input (inputChannels), output (outputChannels), summary (outputChannels, rate, blockSize)
    {
    }

    ChannelStats input, output;
    SignalSummary summary;
    float peakBeforeConversion = 0.0f;
    juce::int64 clippedSamples = 0;
    // --json only: each band's output alone; nothing for a band not heard, or silent.
    std::array<std::optional<double>, kNumBands> bandCorrelation {};
};

// One render's facts, for the summary line and the JSON.
struct RenderFacts
{
    juce::File input, output;
    double rate = 0.0;
    int inputChannels = 0, outputChannels = 0;
    juce::int64 inputFrames = 0, tailFrames = 0;
    AtomicAudioFileWriter::SampleFormat format;
    bool dithered = false;
};

juce::String describeSampleFormat (const RenderFacts& facts)
{
    if (facts.format.isFloat)
        return "32-bit float";
    return juce::String (facts.format.bits) + "-bit" + (facts.dithered ? " TPDF dither" : "");
}

juce::var jsonSummary (const RenderFacts& facts, const RenderedPlugin& plugin, const RenderMeasures& measures,
                       const RenderedPlugin::Values& values, const Automation& automation, const RenderOptions& options)
{
    const auto& out = measures.summary;
    auto* root = new juce::DynamicObject();
    root->setProperty ("input", facts.input.getFullPathName());
    root->setProperty ("output", facts.output.getFullPathName());
    root->setProperty ("format", plugin.formatName());
    root->setProperty ("sample_rate", facts.rate);
    if (facts.rate < kMinimumWorkingRate)
        root->setProperty ("note", lowRateNote());
    root->setProperty ("input_frames", facts.inputFrames);
    root->setProperty ("tail_frames", facts.tailFrames);
    root->setProperty ("output_frames", facts.inputFrames + facts.tailFrames);
    root->setProperty ("bits_per_sample", facts.format.bits);
    root->setProperty ("float", facts.format.isFloat);
    root->setProperty ("dither", facts.dithered ? juce::var ("TPDF") : juce::var());
    root->setProperty ("clipped_samples", measures.clippedSamples);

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
    // Silence has no correlation: null, as its levels.
    const auto correlationVar = [] (const std::optional<double>& c)
    {
        return c.has_value() ? juce::var (std::round (*c * 1000.0) / 1000.0) : juce::var();
    };
    root->setProperty ("correlation", correlationVar (out.correlation()));
    juce::Array<juce::var> bands;
    for (const auto& c : measures.bandCorrelation)
        bands.add (correlationVar (c));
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

void printSummary (const RenderFacts& facts, const RenderedPlugin& plugin, const RenderMeasures& measures,
                   const RenderedPlugin::Values& startSettings, const Automation& automation, const RenderOptions& options)
{
    // Composed first and written whole: the renders of a batch finish on several threads.
    if (options.jsonSummary)
    {
        printWholeLine (std::cout, juce::JSON::toString (jsonSummary (facts, plugin, measures, startSettings, automation, options), true)
                                       .toStdString());
        return;
    }
    std::ostringstream line;
    line << facts.input.getFileName() << " -> " << facts.output.getFileName() << ": "
              << juce::String (facts.rate, 0) << " Hz, " << juce::String ((double) facts.inputFrames / facts.rate, 2) << " s + "
              << juce::String ((double) facts.tailFrames / facts.rate, 3) << " s tail, "
              << facts.inputChannels << " -> " << facts.outputChannels << " ch, " << describeSampleFormat (facts)
              << ", " << plugin.formatName()
              << " | in: " << measures.input.describe() << " | out: " << measures.output.describe();
    if (measures.clippedSamples > 0)
        line << " | " << measures.clippedSamples << " samples clipped (peak "
                  << decibelText (measures.peakBeforeConversion) << " dBFS before conversion)";
    if (facts.rate < kMinimumWorkingRate)
        line << " | note: " << lowRateNote();
    printWholeLine (std::cout, line.str());
}

// The input, checked: a readable WAV, AIFF or FLAC file of one or two channels with a sample rate.
std::unique_ptr<juce::AudioFormatReader> openInput (const juce::File& input, const juce::File& output, juce::String& error)
{
    if (! input.existsAsFile())
    {
        error = "no input file " + input.getFullPathName();
        return nullptr;
    }
    // Through links: rendering onto a link to the input would replace the input.
    if (AtomicAudioFileWriter::resolveLinks (output) == AtomicAudioFileWriter::resolveLinks (input))
    {
        error = "the output would overwrite its input " + input.getFullPathName();
        return nullptr;
    }
    juce::AudioFormatManager readers;
    readers.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (readers.createReaderFor (input));
    if (reader == nullptr)
    {
        error = "cannot read " + input.getFullPathName() + ": not a readable WAV, AIFF or FLAC file";
        return nullptr;
    }
    if (reader->numChannels < 1 || reader->numChannels > 2)
    {
        error = input.getFileName() + " has " + juce::String ((int) reader->numChannels) + " channels; Brume 2 takes mono or stereo input";
        return nullptr;
    }
    if (reader->sampleRate <= 0.0)
    {
        error = input.getFileName() + " has no valid sample rate";
        return nullptr;
    }
    return reader;
}

juce::String describeLength (juce::int64 frames, double rate)
{
    return juce::String ((double) frames / rate, 3) + " s (" + juce::String (frames) + " frames)";
}

// The frames the render reads from the input: those the file holds, whatever its header claims.
// A header claiming more is said in one warning line, or refused with --strict where the file
// ends inside its data (an unknown size, 0xFFFFFFFF, is how a WAV written to a pipe ends, not a
// fault). A file without one sample is refused.
bool inputFramesHeld (const RenderOptions& options, const juce::File& input, const juce::AudioFormatReader& reader,
                      juce::int64& frames, juce::String& error)
{
    const auto extent = measureInputExtent (input, reader.lengthInSamples);
    frames = extent.header == InputExtent::Header::notMeasured ? reader.lengthInSamples : extent.framesHeld;
    if (frames <= 0)
    {
        error = input.getFileName() + " holds no audio samples";
        return false;
    }
    const bool unknown = extent.header == InputExtent::Header::unknownSize;
    if (! unknown && extent.header != InputExtent::Header::truncated)
        return true;

    const auto claimed = unknown ? juce::String ("an unknown length (0xFFFFFFFF)") : describeLength (reader.lengthInSamples, reader.sampleRate);
    const auto held = describeLength (frames, reader.sampleRate);
    if (! unknown && options.strict)
    {
        error = input.getFileName() + " ends inside its audio data: its header claims " + claimed + ", the file holds "
              + held + " (--strict refuses it; without --strict it is rendered to its real end)";
        return false;
    }
    printWholeLine (std::cerr, ("brume2-render: warning: " + input.getFileName() + ": the header claims " + claimed
                                + ", the file holds " + held + "; rendering what it holds").toStdString());
    return true;
}

// The output's samples: as asked; else 32-bit float for a float input where the format stores
// floats (WAV), so a signal above full scale survives; else 24-bit integers.
AtomicAudioFileWriter::SampleFormat chooseSampleFormat (const RenderOptions& options, const juce::AudioFormatReader& reader,
                                                        juce::AudioFormat& outputFormat)
{
    if (options.floatOutput)
        return { 32, true };
    if (options.bitDepth != 0)
        return { options.bitDepth, false };
    if (reader.usesFloatingPointData && outputFormat.getPossibleBitDepths().contains (32)
        && outputFormat.getFormatName().containsIgnoreCase ("wav"))
        return { 32, true };
    return { 24, false };
}

// One pass of the input and the tail through the prepared plug-in, block by block, the automation
// moving at block boundaries (a band silenced by --solo or --mute stays silent); `onBlock` gets
// every processed block with the input it came from and the position after it, and may stop the
// pass. False with `error` set when reading fails, the pass is interrupted or `onBlock` stops it.
using BlockHandler = std::function<bool (juce::AudioBuffer<float>& processed, int n,
                                         const juce::AudioBuffer<float>& input, int fromFile, juce::int64 position)>;

bool processPass (const RenderOptions& options, const RenderFacts& facts, juce::AudioFormatReader& reader,
                  RenderedPlugin& plugin, const Automation& automation, RenderedPlugin::Values values,
                  const BlockHandler& onBlock, juce::String& error)
{
    const int inputChannels = facts.inputChannels;
    const int processChannels = juce::jmax (inputChannels, facts.outputChannels);
    const auto total = facts.inputFrames + facts.tailFrames;
    juce::AudioBuffer<float> inputBlock (inputChannels, options.blockSize);
    juce::AudioBuffer<float> processBlock (processChannels, options.blockSize);

    for (juce::int64 position = 0; position < total;)
    {
        if (interrupted != 0)
        {
            error = "interrupted; " + facts.output.getFileName() + " was not written";
            return false;
        }
        const int n = (int) juce::jmin<juce::int64> (options.blockSize, total - position);

        // Automation moves at block boundaries, as a host's does.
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
        const int fromFile = (int) juce::jlimit<juce::int64> (0, n, facts.inputFrames - position);
        if (fromFile > 0)
        {
            if (! reader.read (&inputBlock, 0, fromFile, position, true, inputChannels > 1))
            {
                error = "reading " + facts.input.getFileName() + " failed at sample " + juce::String (position);
                return false;
            }
            for (int ch = 0; ch < inputChannels; ++ch)
                block.copyFrom (ch, 0, inputBlock, ch, 0, fromFile);
        }
        plugin.process (block);
        position += n;
        if (! onBlock (block, n, inputBlock, fromFile, position))
            return false;
    }
    return true;
}

// Reads, processes, converts and writes every block of the input and the tail. False with
// `error` set when reading or writing fails, the render is interrupted, or an integer output
// would clip without --allow-clipping (then the whole signal is still measured to name its peak,
// and nothing is written).
bool renderBlocks (const RenderOptions& options, const RenderFacts& facts, juce::AudioFormatReader& reader,
                   RenderedPlugin& plugin, const Automation& automation, const RenderedPlugin::Values& values,
                   AtomicAudioFileWriter& writer, RenderMeasures& measures, FileProgress* batchProgress, juce::String& error)
{
    const auto total = facts.inputFrames + facts.tailFrames;
    std::unique_ptr<SampleQuantiser> quantiser;
    if (! facts.format.isFloat)
        quantiser = std::make_unique<SampleQuantiser> (facts.outputChannels, facts.format.bits, facts.dithered, options.blockSize);
    // In a batch the batch's progress line shows this file.
    ProgressBar progress (options.showProgress && batchProgress == nullptr, facts.input.getFileName());
    if (batchProgress != nullptr)
        batchProgress->total = total;
    bool clipsRefused = false;

    const bool passed = processPass (options, facts, reader, plugin, automation, values,
        [&] (juce::AudioBuffer<float>& block, int n, const juce::AudioBuffer<float>& input, int fromFile, juce::int64 position)
        {
            if (fromFile > 0)
                measures.input.add (input, fromFile);
            juce::AudioBuffer<float> output (block.getArrayOfWritePointers(), facts.outputChannels, 0, n);
            for (int ch = 0; ch < facts.outputChannels; ++ch)
                measures.peakBeforeConversion = juce::jmax (measures.peakBeforeConversion, output.getMagnitude (ch, 0, n));
            if (quantiser != nullptr)
            {
                quantiser->quantise (output, n);
                measures.clippedSamples = quantiser->clippedSamples();
                clipsRefused = measures.clippedSamples > 0 && ! options.allowClipping;
            }
            measures.output.add (output, n);
            measures.summary.add (output, n);

            if (! clipsRefused)
            {
                const bool written = quantiser != nullptr ? writer.write (quantiser->integers(), n, error)
                                                          : writer.write (output, n, error);
                if (! written)
                    return false;
            }
            progress.update (position, total);
            if (batchProgress != nullptr)
                batchProgress->done = position;
            return true;
        }, error);
    if (! passed)
        return false;
    progress.finish();

    if (clipsRefused)
    {
        error = "the output peaks at " + decibelText (measures.peakBeforeConversion) + " dBFS and would clip as "
              + juce::String (facts.format.bits) + "-bit integers (" + juce::String (measures.clippedSamples)
              + " samples above full scale); " + facts.output.getFileName() + " was not written. Render to 32-bit float "
              + "(--float, WAV), lower the level, or pass --allow-clipping";
        return false;
    }
    return true;
}

// The correlation of each band's output: the input rendered again, by a fresh instance, with that
// band alone heard (one more pass per band heard, writing no file; a band --solo or --mute
// silences is not measured). The instances are made, prepared and deleted on the message thread,
// as for the render itself.
bool measureBandCorrelations (const RenderOptions& options, const RenderFacts& facts, juce::AudioFormatReader& reader,
                              const Automation& automation, const RenderedPlugin::Values& startSettings,
                              std::array<std::optional<double>, kNumBands>& correlations, juce::String& error)
{
    auto soloOptions = options;
    soloOptions.muteMask = 0;
    for (int b = 0; b < kNumBands; ++b)
    {
        if (! MonitorSwitches::isHeard (b, options.soloMask, options.muteMask))
            continue;
        soloOptions.soloMask = MonitorSwitches::bit (b);
        auto values = startSettings;
        silenceUnheardBands (values, soloOptions.soloMask, 0);
        MessageThreadPlugin plugin;
        bool ready = false;
        callOnMessageThread ([&]
        {
            plugin.reset (loadRenderedPlugin (chosenBundle (options), facts.rate, options.blockSize, error).release());
            if (plugin == nullptr)
                return;
            if (! plugin->setLayout (facts.inputChannels, facts.outputChannels))
            {
                error = "the plug-in refuses this layout";
                return;
            }
            ready = plugin->setValues (values, error);
            if (ready)
                plugin->prepare (facts.rate, options.blockSize);
        });
        if (! ready)
            return false;
        double lr = 0.0, ll = 0.0, rr = 0.0;
        const bool passed = processPass (soloOptions, facts, reader, *plugin, automation, values,
            [&] (juce::AudioBuffer<float>& block, int n, const juce::AudioBuffer<float>&, int, juce::int64)
            {
                const float* l = block.getReadPointer (0);
                const float* r = block.getReadPointer (1);
                for (int i = 0; i < n; ++i)
                {
                    lr += (double) l[i] * r[i];
                    ll += (double) l[i] * l[i];
                    rr += (double) r[i] * r[i];
                }
                return true;
            }, error);
        callOnMessageThread ([&] { plugin->release(); });
        if (! passed)
            return false;
        if (ll > 0.0 && rr > 0.0)
            correlations[(size_t) b] = lr / std::sqrt (ll * rr);
    }
    return true;
}

// Renders one file; false with the reason in `error`. `batchProgress`: where a batch's worker
// reports how far it is, else null.
bool renderFile (const RenderOptions& options, const juce::File& input, const juce::File& output,
                 Automation& automation, FileProgress* batchProgress, juce::String& error)
{
    auto reader = openInput (input, output, error);
    juce::int64 inputFrames = 0;
    if (reader == nullptr || ! inputFramesHeld (options, input, *reader, inputFrames, error))
        return false;

    AtomicAudioFileWriter writer;
    writer.setReplaceReadOnly (options.force);
    auto* outputFormat = writer.formatFor (output);
    if (outputFormat == nullptr)
    {
        error = "cannot tell the output format from \"" + output.getFileName() + "\": use .wav, .aif, .aiff or .flac";
        return false;
    }

    RenderFacts facts;
    facts.input = input;
    facts.output = output;
    facts.rate = reader->sampleRate;
    facts.inputChannels = (int) reader->numChannels;
    facts.outputChannels = options.monoOutput ? 1 : 2;
    facts.format = chooseSampleFormat (options, *reader, *outputFormat);
    facts.dithered = ! facts.format.isFloat && facts.format.bits == 16 && options.dither;

    // Created, set up, prepared, released and deleted on the message thread, where JUCE's VST3
    // hosting expects it; only the blocks are processed on a batch's worker thread.
    automation.setSampleRate (facts.rate);
    MessageThreadPlugin loaded;
    RenderedPlugin::Values values {}, startSettings {};
    bool ready = false;
    callOnMessageThread ([&]
    {
        loaded.reset (loadRenderedPlugin (chosenBundle (options), facts.rate, options.blockSize, error).release());
        if (loaded == nullptr)
            return;
        if (! loaded->setLayout (facts.inputChannels, facts.outputChannels))
        {
            error = juce::String ("the plug-in refuses ") + (facts.inputChannels == 1 ? "mono" : "stereo") + " in, "
                  + (facts.outputChannels == 1 ? "mono" : "stereo") + " out"
                  + (options.monoOutput ? ": it renders stereo only (mono input is rendered to stereo)" : "");
            return;
        }
        ready = startValues (*loaded, options, automation, values, error);
        startSettings = values;
        silenceUnheardBands (values, options.soloMask, options.muteMask);
        ready = ready && loaded->setValues (values, error);
    });
    if (! ready)
        return false;
    auto& plugin = *loaded;

    AtomicAudioFileWriter::removeStaleTemporaryFiles (AtomicAudioFileWriter::resolveLinks (output).getParentDirectory());
    // The metadata goes in by our own hand at the end (CarriedMetadata), none through JUCE's writer.
    if (! writer.open (output, facts.rate, facts.outputChannels, facts.format, {}, error))
        return false;

    callOnMessageThread ([&] { plugin.prepare (facts.rate, options.blockSize); });

    // The tail: what the plug-in reports unless --tail says otherwise.
    const double tailSeconds = options.tailSeconds >= 0.0 ? options.tailSeconds : plugin.tailSeconds();
    facts.inputFrames = inputFrames;
    facts.tailFrames = (juce::int64) std::llround (tailSeconds * facts.rate);

    RenderMeasures measures (facts.inputChannels, facts.outputChannels, facts.rate, options.blockSize);
    if (! renderBlocks (options, facts, *reader, plugin, automation, values, writer, measures, batchProgress, error))
        return false;
    callOnMessageThread ([&] { plugin.release(); });

    // Before the commit, so a render that reports a failure never leaves its file behind.
    if (options.jsonSummary && facts.outputChannels == 2
        && ! measureBandCorrelations (options, facts, *reader, automation, startSettings, measures.bandCorrelation, error))
        return false;
    const auto metadata = CarriedMetadata::readFrom (input);
    juce::StringArray dropped;
    if (! writer.commit (error, [&] (const juce::File& written, juce::String& why) { return metadata.writeInto (written, dropped, why); }))
        return false;
    if (! dropped.isEmpty())
        printWholeLine (std::cerr, ("brume2-render: note: " + output.getFileName() + " cannot carry the input's "
                                    + dropped.joinIntoString (", ")).toStdString());
    printSummary (facts, plugin, measures, startSettings, automation, options);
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
        if (! renderFile (options, fileFromArgument (options.inputPaths[0]), fileFromArgument (options.outputPath), automation,
                          nullptr, error))
            return fail (error, interrupted != 0 ? kInterruptedExitCode : 1);
        return 0;
    }

    // A batch: every input into the folder under its own name; a failure never stops the rest.
    const auto folder = fileFromArgument (options.outputFolder);
    if (! folder.isDirectory() && ! folder.createDirectory())
        return fail ("cannot create the output folder " + folder.getFullPathName());

    // Each output named up front: a second input of the same name is refused, whichever
    // renders first.
    juce::Array<juce::File> outputs;
    juce::StringArray taken, labels;
    for (const auto& path : options.inputPaths)
    {
        const auto input = fileFromArgument (path);
        const auto output = folder.getChildFile (options.outputExtension.isEmpty()
                                                     ? input.getFileName()
                                                     : input.getFileNameWithoutExtension() + options.outputExtension);
        taken.add (outputs.contains (output) ? "another input has the same name; its output " + output.getFullPathName() + " is taken"
                                             : juce::String());
        outputs.add (output);
        labels.add (input.getFileName());
    }

    auto renderOne = [&] (int index, FileProgress& progress, juce::String& reason)
    {
        auto own = automation;   // placed at each file's own rate
        const bool ok = taken[index].isEmpty()
                     && renderFile (options, fileFromArgument (options.inputPaths[index]), outputs[index], own, &progress, reason);
        if (! ok)
        {
            if (taken[index].isNotEmpty())
                reason = taken[index];
            printWholeLine (std::cerr, ("brume2-render: error: " + options.inputPaths[index] + ": " + reason).toStdString());
        }
        return ok;
    };
    const int workers = options.jobs > 0 ? options.jobs : juce::jmax (1, juce::SystemStats::getNumCpus());
    const auto outcomes = BatchRenderer::run (labels, workers, options.showProgress, renderOne, [] { return interrupted != 0; });

    juce::StringArray failures;
    for (size_t i = 0; i < outcomes.size(); ++i)
    {
        const auto& path = options.inputPaths[(int) i];
        if (! outcomes[i].started)
            failures.add (path + ": not rendered (interrupted)");
        else if (! outcomes[i].rendered)
            failures.add (path + ": " + outcomes[i].error);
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
    // A command-line error is one line and a pointer to the usage, not the usage itself.
    const auto badCommandLine = [] (const juce::String& error)
    {
        std::cerr << "brume2-render: error: " << error << "\nbrume2-render: --help shows the usage" << std::endl;
        return 2;
    };

    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
    {
        // Paths are handled as UTF-8 text throughout (JUCE's strings); other bytes would be
        // replaced and name a different file.
        if (! juce::CharPointer_UTF8::isValidString (argv[i], std::numeric_limits<int>::max()))
            return badCommandLine ("argument " + juce::String (i) + " is not valid UTF-8: brume2-render takes file names in UTF-8 "
                                   "(rename the file, or use a link with a UTF-8 name)");
        arguments.add (juce::CharPointer_UTF8 (argv[i]));
    }

    RenderOptions options;
    juce::String error;
    if (! parseRenderOptions (arguments, options, error))
        return badCommandLine (error);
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
