// brume2-render as a user runs it: a child process on files made here, its exit code, its
// message and the files it leaves behind.

#include <gtest/gtest.h>

#include <limits>

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "rules/PresetFileFormat.h"
#include "support/NotPresets.h"
#include "support/PresetBytes.h"
#include "support/TemporaryFolder.h"
#include "RenderCliSupport.h"

#include <cmath>
#include <random>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using namespace RenderCliSupport;

// Fixed seed: every call with the same shape gives the same samples, within ±0.25.
juce::AudioBuffer<float> noise (int channels, int numSamples)
{
    juce::AudioBuffer<float> buffer (channels, numSamples);
    std::mt19937 generator (99);
    std::uniform_real_distribution<float> uniform (-0.25f, 0.25f);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, uniform (generator));
    return buffer;
}

// A preset file: header and 65 values, table defaults with every band gain at `gain`.
juce::MemoryBlock presetWithGains (float gain, bool withHeader = true)
{
    std::vector<float> values;
    // Parameters by index: 0-15 (Haas) and 16-31 (Pan) at 0.5, 32-47 (Width) at 1, 48-63 (Gain) at
    // `gain`, and 64 (Bypass) at 0, in the order --list-parameters lists them.
    for (int i = 0; i < 65; ++i)
        values.push_back (i >= 48 && i < 64 ? gain : (i >= 32 && i < 48 ? 1.0f : (i == 64 ? 0.0f : 0.5f)));
    const auto body = PresetBytes::body (values);
    // With withHeader false only the body is returned, for the header-less preset case.
    return withHeader ? PresetBytes::withHeader (body) : body;
}

// Sum of squares of one channel from `from` to the end, added up in double.
double energy (const juce::AudioBuffer<float>& buffer, int channel, int from = 0)
{
    double sum = 0.0;
    for (int i = from; i < buffer.getNumSamples(); ++i)
        sum += juce::square ((double) buffer.getSample (channel, i));
    return sum;
}

class RenderCli : public RenderFolderFixture
{
};
} // namespace

// The demo the fixture made with --seconds 1: two channels of 48000 frames at 48 kHz, with a peak
// between 0.1 and 1.
TEST_F (RenderCli, DemoSignalIsAStereoMixAt48k)
{
    AudioFile file;
    ASSERT_TRUE (readAudio (demo, file));
    EXPECT_EQ (file.sampleRate, 48000.0);
    EXPECT_EQ (file.samples.getNumChannels(), 2);
    EXPECT_EQ (file.samples.getNumSamples(), 48000);
    EXPECT_GT (file.samples.getMagnitude (0, file.samples.getNumSamples()), 0.1f);
    EXPECT_LT (file.samples.getMagnitude (0, file.samples.getNumSamples()), 1.0f);
    // The channels differ, so width and balance have something to work on.
    double difference = 0.0;
    for (int i = 0; i < file.samples.getNumSamples(); ++i)
        difference += juce::square ((double) file.samples.getSample (0, i) - file.samples.getSample (1, i));
    // The squared difference of the channels must exceed 1% of the left channel's energy.
    EXPECT_GT (difference, 0.01 * energy (file.samples, 0));
}

// Each case is a request the tool must refuse. It must exit nonzero, print "error: " and the
// case's message, and leave no new file in the folder, neither the target nor anything beside it.
TEST_F (RenderCli, BadRequestsFailClearlyAndLeaveNoOutput)
{
    folder.getChildFile ("not-audio.wav").replaceWithText ("this is not a wave file");
    writeWav (folder.getChildFile ("mono.wav"), noise (1, 4800));
    writeWav (folder.getChildFile ("three.wav"), noise (3, 4800));
    // Only the first 100 bytes of a valid preset.
    folder.getChildFile ("short.brumepreset").replaceWithData (presetWithGains (0.0f).getData(), 100);
    auto wrongSize = presetWithGains (0.0f);
    // A full-size preset with 300 written as a little-endian 32-bit number at byte 12, which the
    // case below names the size field.
    PresetFileFormat::writeLE32 (static_cast<unsigned char*> (wrongSize.getData()) + 12, 300);
    folder.getChildFile ("wrong-size.brumepreset").replaceWithData (wrongSize.getData(), wrongSize.getSize());
    // A plain file, so "a-file/out.wav" names an output under a file rather than under a folder.
    folder.getChildFile ("a-file").replaceWithText ("x");
    // Automation files with one fault each, laid out over several lines so the line counts.
    folder.getChildFile ("broken.json").replaceWithText ("{ \"keyframes\": [\n"
                                                         "  { \"parameter\": \"Pan Band 1\", \"time\": 0, \"value\": 0.2 }\n"
                                                         "  { \"parameter\": \"Pan Band 1\", \"time\": 1, \"value\": 0.8 } ] }\n");
    // Valid JSON, but with no "keyframes" array.
    folder.getChildFile ("no-keyframes.json").replaceWithText ("{ \"frames\": [] }\n");
    folder.getChildFile ("bad-parameter.json").replaceWithText ("{ \"keyframes\": [\n"
                                                                "  { \"parameter\": \"Gain Band 16\", \"time\": 0, \"value\": \"0dB\" },\n"
                                                                "  { \"time\": 1, \"value\": \"0dB\",\n"
                                                                "    \"parameter\": \"Gain Band 17\" } ] }\n");
    folder.getChildFile ("bad-value.json").replaceWithText ("{\n"
                                                            "  \"keyframes\": [\n"
                                                            "    {\n"
                                                            "      \"parameter\": \"Haas Band 2\",\n"
                                                            "      \"time\": 0,\n"
                                                            "      \"value\": \"50ms\"\n"
                                                            "    }\n"
                                                            "  ]\n"
                                                            "}\n");
    // Neither "time" nor "sample": the error names the keyframe's line but no field.
    folder.getChildFile ("no-time.json").replaceWithText ("{ \"keyframes\": [\n"
                                                          "  { \"parameter\": \"Pan Band 1\", \"value\": 0.2 } ] }\n");
    folder.getChildFile ("negative-time.json").replaceWithText ("{ \"keyframes\": [\n"
                                                                "  { \"parameter\": \"Pan Band 1\",\n"
                                                                "    \"time\": -1, \"value\": 0.2 } ] }\n");
    // A sample position that is not a whole number.
    folder.getChildFile ("half-sample.json").replaceWithText ("{ \"keyframes\": [\n"
                                                              "  { \"parameter\": \"Pan Band 1\", \"sample\": 10.5, \"value\": 0.2 } ] }\n");

    // target is the path, relative to the folder, that must not exist after the run.
    struct Case { const char* what; juce::StringArray arguments; const char* message; const char* target; };
    const juce::String d = demo.getFullPathName();
    // Messages are matched as parts of the output, so a case may check only the start of a longer
    // message. After "--", "--json" counts as a third positional argument, and 1e308 is read as a
    // number before its range is checked.
    const Case cases[] = {
        { "missing input", { path ("nothing.wav"), path ("out.wav") }, "no input file", "out.wav" },
        { "unreadable input", { path ("not-audio.wav"), path ("out.wav") }, "cannot read", "out.wav" },
        { "unknown parameter", { "--set", "Pan Band 17=0.5", d, path ("out.wav") }, "unknown parameter \"Pan Band 17\"", "out.wav" },
        { "value above 1", { "--set", "Pan Band 3=1.5", d, path ("out.wav") }, "outside 0 to 1", "out.wav" },
        { "value below 0", { "--set", "Pan Band 3=-0.1", d, path ("out.wav") }, "outside 0 to 1", "out.wav" },
        { "value not a number", { "--set", "Pan Band 3=wide", d, path ("out.wav") }, "not a number", "out.wav" },
        { "value missing", { "--set", "Pan Band 3", d, path ("out.wav") }, "NAME=VALUE", "out.wav" },
        { "mono to mono", { "--mono-out", path ("mono.wav"), path ("out.wav") }, "refuses mono in, mono out", "out.wav" },
        { "stereo to mono", { "--mono-out", d, path ("out.wav") }, "refuses stereo in, mono out", "out.wav" },
        { "three input channels", { path ("three.wav"), path ("out.wav") }, "has 3 channels", "out.wav" },
        { "output folder missing", { d, path ("no-such-folder/out.wav") }, "does not exist", "no-such-folder/out.wav" },
        { "output under a file", { d, path ("a-file/out.wav") }, "does not exist", "a-file/out.wav" },
        { "unknown output format", { d, path ("out.mp3") }, "cannot tell the output format", "out.mp3" },
        { "float FLAC", { "--float", d, path ("out.flac") }, "--float needs a WAV output", "out.flac" },
        { "float and bits", { "--float", "--bits", "16", d, path ("out.wav") }, "--float and --bits exclude each other", "out.wav" },
        { "preset missing", { "--preset", path ("none.brumepreset"), d, path ("out.wav") }, "the file cannot be read", "out.wav" },
        { "preset too short", { "--preset", path ("short.brumepreset"), d, path ("out.wav") }, "is not a Brume 2 preset", "out.wav" },
        { "preset size field wrong", { "--preset", path ("wrong-size.brumepreset"), d, path ("out.wav") }, "is not a Brume 2 preset", "out.wav" },
        { "missing plug-in", { "--plugin", path ("none.vst3"), d, path ("out.wav") }, "no plug-in at", "out.wav" },
        { "bad block size", { "--block", "0", d, path ("out.wav") }, "--block", "out.wav" },
        { "solo band 17", { "--solo", "17", d, path ("out.wav") }, "--solo takes band numbers from 1 to 16", "out.wav" },
        { "solo not a band", { "--solo", "3,x", d, path ("out.wav") }, "--solo takes band numbers", "out.wav" },
        { "mute band 0", { "--mute", "0", d, path ("out.wav") }, "--mute takes band numbers from 1 to 16", "out.wav" },
        { "one file only", { d }, "needs an INPUT and an OUTPUT", "out.wav" },
        { "several inputs without -o", { d, d, path ("out.wav") }, "several inputs need -o", "out.wav" },
        { "-o without inputs", { "-o", path ("batch") }, "-o needs at least one INPUT", "batch" },
        { "--format without -o", { "--format", "flac", d, path ("out.flac") }, "--format needs -o FOLDER", "out.flac" },
        { "unknown --format", { "--format", "mp3", "-o", path ("batch"), d }, "--format takes wav, aiff or flac", "batch" },
        { "unit of another parameter", { "--set", "Pan Band 3=12ms", d, path ("out.wav") }, "\"Pan Band 3\" takes no unit \"ms\"", "out.wav" },
        { "Haas beyond 40 ms", { "--set", "Haas Band 3=41ms", d, path ("out.wav") }, "outside -40ms", "out.wav" },
        { "Haas beyond 40 ms to the right", { "--set", "Haas Band 3=-40.5ms", d, path ("out.wav") }, "outside -40ms", "out.wav" },
        { "pan beyond 100", { "--set", "Pan Band 1=101L", d, path ("out.wav") }, "outside 100L", "out.wav" },
        { "pan with a sign and a side", { "--set", "Pan Band 1=-30R", d, path ("out.wav") }, "gives both a sign and a side", "out.wav" },
        { "width above 100 %", { "--set", "Width Band 5=150%", d, path ("out.wav") }, "outside 0% (mono)", "out.wav" },
        { "gain above +10 dB", { "--set", "Gain Band 2=+10.5dB", d, path ("out.wav") }, "outside -inf dB to +10dB", "out.wav" },
        { "a number with an exponent", { "--set", "Gain Band 1=1e308", d, path ("out.wav") }, "outside 0 to 1", "out.wav" },
        { "output ending in a slash", { d, path ("adir.wav") + "/" }, "names a folder", "adir.wav" },
        { "option after --", { d, "--", path ("out.wav"), "--json" }, "too many arguments", "out.wav" },
        { "unit without number", { "--set", "Gain Band 2=dB", d, path ("out.wav") }, "not a number", "out.wav" },
        { "bypass word", { "--set", "Bypass=maybe", d, path ("out.wav") }, "not a number", "out.wav" },
        { "option without its value", { d, path ("out.wav"), "--tail" }, "--tail needs a value", "out.wav" },
        { "path option without its value", { d, path ("out.wav"), "--preset" }, "--preset needs a value", "out.wav" },
        { "misspelt option", { "--sett", "Pan Band 3=0.5", d, path ("out.wav") }, "unknown option --sett", "out.wav" },
        { "20 bits", { "--bits", "20", d, path ("out.wav") }, "--bits takes 16 or 24", "out.wav" },
        { "demo of no length", { "--generate-demo", path ("demo0.wav"), "--seconds", "0" }, "--seconds needs a length", "demo0.wav" },
        { "negative tail", { "--tail", "-1", d, path ("out.wav") }, "--tail needs a length", "out.wav" },
        { "tail not a number", { "--tail", "long", d, path ("out.wav") }, "--tail needs a length", "out.wav" },
        { "automation file missing", { "--automation", path ("none.json"), d, path ("out.wav") }, "cannot read the automation file", "out.wav" },
        { "automation not JSON", { "--automation", path ("broken.json"), d, path ("out.wav") }, "broken.json, line 3: ", "out.wav" },
        { "automation without keyframes", { "--automation", path ("no-keyframes.json"), d, path ("out.wav") }, "\"keyframes\" array", "out.wav" },
        { "keyframe unknown parameter", { "--automation", path ("bad-parameter.json"), d, path ("out.wav") },
          "bad-parameter.json, line 4, keyframe 2, field \"parameter\": unknown parameter \"Gain Band 17\"", "out.wav" },
        { "keyframe value out of range", { "--automation", path ("bad-value.json"), d, path ("out.wav") },
          "bad-value.json, line 6, keyframe 1, field \"value\": value of \"Haas Band 2\" is outside", "out.wav" },
        { "keyframe without time", { "--automation", path ("no-time.json"), d, path ("out.wav") },
          "no-time.json, line 2, keyframe 1: give either \"time\" (seconds) or \"sample\"", "out.wav" },
        { "keyframe with negative time", { "--automation", path ("negative-time.json"), d, path ("out.wav") },
          "negative-time.json, line 3, keyframe 1, field \"time\": must be a number of at least 0", "out.wav" },
        { "keyframe with fractional sample", { "--automation", path ("half-sample.json"), d, path ("out.wav") },
          "half-sample.json, line 2, keyframe 1, field \"sample\": must be a whole number", "out.wav" },
    };

    // The folder's contents before any case, so each case can be checked for anything it left
    // behind.
    const auto before = folder.findChildFiles (juce::File::findFilesAndDirectories, true);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto result = runRender (c.arguments);
        // Any nonzero code passes here; code 2, for a command line the tool cannot take, is
        // checked further below.
        EXPECT_NE (result.exitCode, 0) << result.output;
        EXPECT_TRUE (result.output.contains ("error: ")) << result.output;
        EXPECT_TRUE (result.output.contains (c.message)) << result.output;
        EXPECT_FALSE (folder.getChildFile (c.target).exists());
        // Nothing else appeared either: no temporary file beside the target.
        EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, true).size(), before.size());
        // A command line it cannot take: its one line and where the usage is, not the usage.
        if (result.exitCode == 2)
        {
            // Exactly two lines: the error and the line that points to --help.
            EXPECT_EQ (juce::StringArray::fromLines (result.output.trimEnd()).size(), 2) << result.output;
            EXPECT_TRUE (result.output.contains ("--help")) << result.output;
        }
    }
}

TEST_F (RenderCli, DoubleDashEndsTheOptions)
{
    // A file whose name starts with a dash is a file after "--".
    const auto dashed = folder.getChildFile ("-dashed.wav");
    ASSERT_TRUE (demo.copyFileTo (dashed));
    auto command = renderCommand();
    // After "--" both names are positional although they start with a dash; both are relative to
    // the folder.
    command.addArray ({ "--no-progress", "--", dashed.getFileName(), "-out.wav" });
    juce::ChildProcess child;
    const auto previous = juce::File::getCurrentWorkingDirectory();
    folder.setAsCurrentWorkingDirectory();   // the child starts here, so the names stay relative
    ASSERT_TRUE (child.start (command));
    // Restored right after start: the child keeps the folder as its working directory, and the
    // test process gets its own back.
    previous.setAsCurrentWorkingDirectory();
    const auto output = child.readAllProcessOutput();
    child.waitForProcessToFinish (60000);
    // getExitCode returns an unsigned value, hence 0u.
    EXPECT_EQ (child.getExitCode(), 0u) << output;
    EXPECT_TRUE (folder.getChildFile ("-out.wav").existsAsFile()) << output;
}

TEST_F (RenderCli, OutputNameThatIsNotUtf8IsRefusedForThatReason)
{
    // The shell makes the byte 0xFF, which no JUCE string can carry to the child.
    const auto result = runCommand ({ "/bin/sh", "-c", "exec \"$0\" --plugin \"$1\" \"$2\" \"$3/out$(printf '\\377').wav\"",
                                      BRUME2_RENDER_TOOL, BRUME2_TEST_BUNDLE, demo.getFullPathName(), folder.getFullPathName() });
    // Code 2: refused as a command-line fault, before any render.
    EXPECT_EQ (result.exitCode, 2) << result.output;
    EXPECT_TRUE (result.output.contains ("not valid UTF-8")) << result.output;
    // The name is refused for its bytes, not for its extension.
    EXPECT_FALSE (result.output.contains ("cannot tell the output format")) << result.output;
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);   // the demo alone
}

// A render that fails leaves the file already at the target as it was.
TEST_F (RenderCli, FailedRenderKeepsAnExistingOutputFile)
{
    const auto target = folder.getChildFile ("out.wav");
    target.replaceWithText ("previous render");
    // Gain Band 99 is unknown, so the run fails.
    const auto result = runRender ({ "--set", "Gain Band 99=0", demo.getFullPathName(), target.getFullPathName() });
    EXPECT_NE (result.exitCode, 0);
    EXPECT_EQ (target.loadFileAsString(), "previous render");
}

TEST_F (RenderCli, BypassedRoundTripsKeepEverySample)
{
    // With "Bypass" on, once the 256-sample crossfade is done the plug-in passes its input, so
    // the file formats' own round trip shows sample for sample.
    const auto flacInput = folder.getChildFile ("demo.flac");
    // A FLAC input made by the tool, so the FLAC round trip starts from a FLAC file.
    ASSERT_EQ (runRender ({ "--generate-demo", flacInput.getFullPathName(), "--seconds", "1" }).exitCode, 0);

    // Each case gives an input, an output name whose extension picks the format, and the format
    // name, bit depth and float flag the written file must have.
    struct Case { juce::File input; const char* output; const char* format; unsigned int bits; bool isFloat; juce::StringArray extra; };
    const Case cases[] = {
        { demo, "out.wav", "WAV", 24, false, {} },
        { demo, "out-float.wav", "WAV", 32, true, { "--float" } },
        { flacInput, "out.flac", "FLAC", 24, false, {} },
        { demo, "out.aiff", "AIFF", 24, false, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.output);
        // Bypass on, blocks of 300 and no tail, so output and input have the same length and can
        // be compared sample for sample.
        juce::StringArray arguments { "--set", "Bypass=1", "--block", "300", "--tail", "0" };
        arguments.addArray (c.extra);
        arguments.add (c.input.getFullPathName());
        arguments.add (path (c.output));
        const auto result = runRender (arguments);
        ASSERT_EQ (result.exitCode, 0) << result.output;
        // The summary gives peak levels for both the input and the output.
        EXPECT_TRUE (result.output.contains ("| in: L peak") && result.output.contains ("| out: L peak")) << result.output;

        AudioFile in, out;
        ASSERT_TRUE (readAudio (c.input, in));
        ASSERT_TRUE (readAudio (folder.getChildFile (c.output), out));
        EXPECT_TRUE (out.formatName.containsIgnoreCase (c.format)) << out.formatName;
        EXPECT_EQ (out.bitsPerSample, c.bits);
        EXPECT_EQ (out.usesFloat, c.isFloat);
        EXPECT_EQ (out.sampleRate, in.sampleRate);
        ASSERT_EQ (out.samples.getNumChannels(), 2);
        ASSERT_EQ (out.samples.getNumSamples(), in.samples.getNumSamples());
        // Every sample from 256 on, past the crossfade, must be exactly equal. ASSERT_EQ stops at
        // the first mismatch instead of reporting every sample after it.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 256; i < in.samples.getNumSamples(); ++i)
                ASSERT_EQ (out.samples.getSample (ch, i), in.samples.getSample (ch, i)) << "channel " << ch << " sample " << i;
    }
}

// With default settings and no tail, the left channel changes but keeps its length, and its energy
// stays within 20% of the input's.
TEST_F (RenderCli, ProcessedRenderChangesTheSignalButNotItsLength)
{
    const auto result = runRender ({ "--tail", "0", demo.getFullPathName(), path ("out.wav") });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    AudioFile in, out;
    ASSERT_TRUE (readAudio (demo, in));
    ASSERT_TRUE (readAudio (folder.getChildFile ("out.wav"), out));
    ASSERT_EQ (out.samples.getNumSamples(), in.samples.getNumSamples());
    double difference = 0.0;
    for (int i = 0; i < in.samples.getNumSamples(); ++i)
        difference += juce::square ((double) out.samples.getSample (0, i) - in.samples.getSample (0, i));
    EXPECT_GT (difference, 0.0);
    EXPECT_NEAR (energy (out.samples, 0) / energy (in.samples, 0), 1.0, 0.2);
}

TEST_F (RenderCli, MonoInputIsRenderedToStereo)
{
    // 9600 frames of mono noise: 0.2 s at 48 kHz.
    writeWav (folder.getChildFile ("mono.wav"), noise (1, 9600));
    const auto result = runRender ({ path ("mono.wav"), path ("out.wav") });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    // The summary shows the channel count going from 1 to 2.
    EXPECT_TRUE (result.output.contains ("1 -> 2 ch")) << result.output;
    AudioFile out;
    ASSERT_TRUE (readAudio (folder.getChildFile ("out.wav"), out));
    ASSERT_EQ (out.samples.getNumChannels(), 2);
    EXPECT_GT (energy (out.samples, 0), 1.0);
    // Both output channels carry the same energy to within a millionth.
    EXPECT_NEAR (energy (out.samples, 1) / energy (out.samples, 0), 1.0, 1e-6);
}

// Each case silences every band by settings or by a preset, or brings one band back. Silence must
// be exact from the first sample.
TEST_F (RenderCli, PresetAndSetDecideTheParameters)
{
    // Two presets with every gain at 0: one with a header (raw == 0) and one without.
    for (int raw = 0; raw < 2; ++raw)
    {
        const auto preset = presetWithGains (0.0f, raw == 0);
        folder.getChildFile (raw == 0 ? "silent.brumepreset" : "silent-raw.brumepreset").replaceWithData (preset.getData(), preset.getSize());
    }

    juce::StringArray allGainsZero;
    // Sixteen --set options, one per band gain.
    for (int band = 1; band <= 16; ++band)
        allGainsZero.addArray ({ "--set", "Gain Band " + juce::String (band) + "=0" });

    struct Case { const char* what; juce::StringArray arguments; bool silent; };
    // The name in lower case still names Gain Band 5. This --set comes after the preset and
    // overrides it, putting band 5 back at 0.5.
    juce::StringArray presetThenOneBandBack { "--preset", path ("silent.brumepreset"), "--set", "gain band 5=0.5" };
    const Case cases[] = {
        { "every Gain set to 0", allGainsZero, true },
        { "preset with every Gain 0", { "--preset", path ("silent.brumepreset") }, true },
        { "header-less preset with every Gain 0", { "--preset", path ("silent-raw.brumepreset") }, true },
        { "--set overrides the preset", presetThenOneBandBack, false },
    };

    AudioFile in;
    ASSERT_TRUE (readAudio (demo, in));
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto arguments = c.arguments;
        arguments.addArray ({ demo.getFullPathName(), path ("out.wav") });
        const auto result = runRender (arguments);
        ASSERT_EQ (result.exitCode, 0) << result.output;

        AudioFile out;
        ASSERT_TRUE (readAudio (folder.getChildFile ("out.wav"), out));
        const double outEnergy = energy (out.samples, 0) + energy (out.samples, 1);
        if (c.silent)
        {
            // The values are in place before the first sample: no glide from the old gains.
            EXPECT_EQ (out.samples.getMagnitude (0, out.samples.getNumSamples()), 0.0f);
            // The summary prints silence as -inf dBFS for both peak and RMS.
            EXPECT_TRUE (result.output.contains ("| out: L peak -inf dBFS rms -inf dBFS")) << result.output;
        }
        else
        {
            // One band (1000-1927 Hz) back at unity: some signal, far less than the whole mix.
            EXPECT_GT (outEnergy, 0.0);
            // Less than half the input's energy, summed over both channels.
            EXPECT_LT (outEnergy, 0.5 * (energy (in.samples, 0) + energy (in.samples, 1)));
        }
    }
}

// Every file NotPresets offers must be refused with exit code 1 and a message naming the file and
// the reason, with no output written and the preset file left as it was.
TEST_F (RenderCli, FilesThatAreNotPresetsAreRefusedAndSayWhy)
{
    for (const auto& c : NotPresets::cases())
    {
        SCOPED_TRACE (c.what);
        const auto file = folder.getChildFile ("refused.brumepreset");
        NotPresets::write (file, c.bytes);
        const auto result = runRender ({ "--preset", file.getFullPathName(), demo.getFullPathName(), path ("out.wav") });

        EXPECT_EQ (result.exitCode, 1) << result.output;
        EXPECT_TRUE (result.output.contains ("error: the preset " + file.getFullPathName() + " was not loaded")) << result.output;
        EXPECT_TRUE (result.output.contains (c.reason)) << result.output;
        EXPECT_FALSE (folder.getChildFile ("out.wav").exists());
        juce::MemoryBlock after;
        ASSERT_TRUE (file.loadFileAsData (after));
        // The file's bytes after the run equal the bytes written, so the tool does not write to a
        // preset it refuses.
        EXPECT_EQ (NotPresets::bytesOf (after), NotPresets::bytesOf (c.bytes));
    }
}

namespace
{
// The laws written out here on their own, so the tool's conversions are checked, not repeated.
double haasNormalisedFor (double ms) { return 0.5 + (ms >= 0 ? 0.5 : -0.5) * std::pow (std::abs (ms) / 40.0, 0.25); }
// g is the linear gain. Up to 0 dB the value is half the square root of g, so 0 dB gives 0.5 and
// -6 dB about 0.354; above that it rises on a straight line from 0.5 at g = 1 to 1 at g =
// 3.16227766, which is +10 dB. The Haas law above is 0.5 plus or minus half the fourth root of ms
// / 40, so 12 ms gives about 0.870 and 40 ms gives 1.
double gainNormalisedFor (double decibels)
{
    const double g = std::pow (10.0, decibels / 20.0);
    return g <= 1.0 ? std::sqrt (g) / 2.0 : ((g - 1.0) / 2.16227766 + 1.0) / 2.0;
}

// Nine decimal places, far finer than a float parameter can tell apart.
juce::String normalisedText (double value) { return juce::String (value, 9); }

// The largest difference between two files of the same shape (infinity when the shapes differ).
float largestDifference (const AudioFile& a, const AudioFile& b)
{
    // Infinity makes any EXPECT_LE against it fail when the files differ in shape.
    if (a.samples.getNumChannels() != b.samples.getNumChannels() || a.samples.getNumSamples() != b.samples.getNumSamples())
        return std::numeric_limits<float>::infinity();
    float largest = 0.0f;
    for (int ch = 0; ch < a.samples.getNumChannels(); ++ch)
        for (int i = 0; i < a.samples.getNumSamples(); ++i)
            largest = std::max (largest, std::abs (a.samples.getSample (ch, i) - b.samples.getSample (ch, i)));
    return largest;
}

// Exact equality of every sample; false when the shapes differ.
bool sameSamples (const AudioFile& a, const AudioFile& b)
{
    if (a.samples.getNumChannels() != b.samples.getNumChannels() || a.samples.getNumSamples() != b.samples.getNumSamples())
        return false;
    for (int ch = 0; ch < a.samples.getNumChannels(); ++ch)
        for (int i = 0; i < a.samples.getNumSamples(); ++i)
            if (a.samples.getSample (ch, i) != b.samples.getSample (ch, i))
                return false;
    return true;
}
} // namespace

// Each case renders the demo twice, once with a value in units and once with the normalised value
// worked out here, and the two files must match exactly. Pan maps 100L to 0 and 100R to 1, so 30L
// is 0.5 - 0.15 = 0.35. Units may be spaced from the number, us and µs both mean microseconds
// (500us is 0.5 ms), and names match in any case.
TEST_F (RenderCli, ValuesInUnitsEqualTheirNormalisedValues)
{
    struct Case { juce::String inUnits; juce::String normalised; };
    const Case cases[] = {
        { "Haas Band 3=12ms", "Haas Band 3=" + normalisedText (haasNormalisedFor (12.0)) },
        { "Haas Band 3=-8ms", "Haas Band 3=" + normalisedText (haasNormalisedFor (-8.0)) },
        { "haas band 3=500us", "Haas Band 3=" + normalisedText (haasNormalisedFor (0.5)) },
        { juce::CharPointer_UTF8 ("Haas Band 3=-250\xc2\xb5s"), "Haas Band 3=" + normalisedText (haasNormalisedFor (-0.25)) },
        { "Pan Band 1=30L", "Pan Band 1=0.35" },
        { "Pan Band 1=30R", "Pan Band 1=0.65" },
        { "Pan Band 1=-30%", "Pan Band 1=0.35" },
        { "Pan Band 1=C", "Pan Band 1=0.5" },
        { "Width Band 5=50%", "Width Band 5=0.5" },
        { "Gain Band 2=+3dB", "Gain Band 2=" + normalisedText (gainNormalisedFor (3.0)) },
        { "Gain Band 2=-6dB", "Gain Band 2=" + normalisedText (gainNormalisedFor (-6.0)) },
        { "Gain Band 2=+10dB", "Gain Band 2=1" },
        { "Gain Band 2=-inf dB", "Gain Band 2=0" },
        { "Gain Band 2=-inf", "Gain Band 2=0" },
        { "Haas Band 3=12.00 ms R", "Haas Band 3=" + normalisedText (haasNormalisedFor (12.0)) },
        { "Haas Band 3=8 ms L", "Haas Band 3=" + normalisedText (haasNormalisedFor (-8.0)) },
        { "Pan Band 1=30% L", "Pan Band 1=0.35" },
        { "Bypass=on", "Bypass=1" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.inUnits);
        // --float keeps the samples unrounded, so the smallest change of a parameter shows. Both
        // runs of every case overwrite the same two file names.
        const auto a = runRender ({ "--float", "--tail", "0", "--set", c.inUnits, demo.getFullPathName(), path ("units.wav") });
        ASSERT_EQ (a.exitCode, 0) << a.output;
        const auto b = runRender ({ "--float", "--tail", "0", "--set", c.normalised, demo.getFullPathName(), path ("normalised.wav") });
        ASSERT_EQ (b.exitCode, 0) << b.output;
        AudioFile inUnits, normalised, input;
        ASSERT_TRUE (readAudio (folder.getChildFile ("units.wav"), inUnits));
        ASSERT_TRUE (readAudio (folder.getChildFile ("normalised.wav"), normalised));
        EXPECT_TRUE (sameSamples (inUnits, normalised));
    }

    // ...and they do change the sound: a 12 ms Haas delay on band 3 differs from the defaults.
    ASSERT_EQ (runRender ({ "--float", "--tail", "0", demo.getFullPathName(), path ("defaults.wav") }).exitCode, 0);
    // Haas Band 3 at 12 ms against the default of 0.
    ASSERT_EQ (runRender ({ "--float", "--tail", "0", "--set", "Haas Band 3=12ms", demo.getFullPathName(), path ("units.wav") }).exitCode, 0);
    AudioFile defaults, delayed;
    ASSERT_TRUE (readAudio (folder.getChildFile ("defaults.wav"), defaults));
    ASSERT_TRUE (readAudio (folder.getChildFile ("units.wav"), delayed));
    // The files must differ, so the comparisons above would catch a value that had no effect.
    EXPECT_FALSE (sameSamples (defaults, delayed));
}

TEST_F (RenderCli, ListParametersShowsValuesInUnits)
{
    const auto result = runRender ({ "--list-parameters" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    const auto lines = juce::StringArray::fromLines (result.output.trim());
    ASSERT_EQ (lines.size(), 67) << result.output;   // a header, the 65 parameters and the rate note
    EXPECT_TRUE (lines[66].startsWith ("# below 44.1 kHz the plug-in runs as at 44.1 kHz")) << lines[66];
    struct Case { int line; const char* starts; const char* unit; };
    const Case cases[] = {
        { 1, "0\tHaas Band 1\t0.5\t0.00 us\t", "ms or us" },
        { 17, "16\tPan Band 1\t0.5\t0%\t", "100L to C to 100R" },
        { 33, "32\tWidth Band 1\t1\t100%\t", "0% (mono)" },
        { 49, "48\tGain Band 1\t0.5\t0.0 dB\t", "-inf dB to +10dB" },
        { 65, "64\tBypass\t0\toff\t", "off or on" },
    };
    for (const auto& c : cases)
    {
        EXPECT_TRUE (lines[c.line].startsWith (c.starts)) << lines[c.line];
        EXPECT_TRUE (lines[c.line].contains (c.unit)) << lines[c.line];
    }
}

// --list-parameters shows the values a render would start from: the preset's, then --set's.
TEST_F (RenderCli, ListParametersFollowsPresetAndSet)
{
    // Every band gain is at 0.25 in the preset.
    ASSERT_TRUE (folder.getChildFile ("quiet.brumepreset").replaceWithData (presetWithGains (0.25f).getData(), presetWithGains (0.25f).getSize()));
    const auto result = runRender ({ "--list-parameters", "--preset", path ("quiet.brumepreset"), "--set", "Gain Band 2=0.75",
                                     "--set", "Bypass=on" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    const auto lines = juce::StringArray::fromLines (result.output.trim());
    ASSERT_GE (lines.size(), 66) << result.output;
    // After the header, lines[49] is parameter 48.
    EXPECT_TRUE (lines[49].startsWith ("48\tGain Band 1\t0.25\t")) << lines[49];   // the preset's
    EXPECT_TRUE (lines[50].startsWith ("49\tGain Band 2\t0.75\t")) << lines[50];   // --set over the preset
    // Bypass=on shows as normalised 1 and as "on".
    EXPECT_TRUE (lines[65].startsWith ("64\tBypass\t1\ton\t")) << lines[65];
}

// The output's length follows the plug-in's reported tail unless --tail sets one, and the tail
// holds what a 40 ms delay pushes past the end of the input.
TEST_F (RenderCli, TailFollowsThePluginOrTheRequest)
{
    // The tail the plug-in reports, read from the built bundle as a host reads it.
    juce::AudioPluginFormatManager formats;
    // JUCE's VST3 hosting, loading the same bundle the tool renders with.
    formats.addFormat (new juce::VST3PluginFormat());
    juce::OwnedArray<juce::PluginDescription> found;
    formats.getFormat (0)->findAllTypesForFile (found, BRUME2_TEST_BUNDLE);
    // The bundle must hold exactly one plug-in.
    ASSERT_EQ (found.size(), 1);
    juce::String error;
    auto instance = formats.createPluginInstance (*found[0], 48000.0, 512, error);
    ASSERT_NE (instance, nullptr) << error;
    const double reportedTail = instance->getTailLengthSeconds();
    // The instance is released before any render.
    instance.reset();

    // A burst of noise ending at the end of the file, every band's left channel 40 ms late.
    constexpr int inputFrames = 9600;
    // 9600 frames: 0.2 s at 48 kHz.
    writeWav (folder.getChildFile ("burst.wav"), noise (2, inputFrames));
    juce::StringArray allDelayed;
    // Every band's Haas at +40ms, the top of its range.
    for (int band = 1; band <= 16; ++band)
        allDelayed.addArray ({ "--set", "Haas Band " + juce::String (band) + "=40ms" });

    struct Case { const char* what; juce::StringArray tail; double seconds; };
    // The default tails of the LV2 and CLAP builds must match the VST3's.
    const Case cases[] = {
        { "the plug-in's tail by default", {}, reportedTail },
        { "the LV2: the same tail by default", { "--plugin", BRUME2_TEST_LV2_BUNDLE }, reportedTail },
        { "the CLAP: the same tail by default", { "--plugin", BRUME2_TEST_CLAP_FILE }, reportedTail },
        { "no tail", { "--tail", "0" }, 0.0 },
        { "a tail of 0.05 s", { "--tail", "0.05" }, 0.05 },
        { "a tail of 0.1 s", { "--tail", "0.1" }, 0.1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto arguments = allDelayed;
        arguments.addArray (c.tail);
        arguments.addArray ({ "--float", path ("burst.wav"), path ("out.wav") });
        const auto result = runRender (arguments);
        ASSERT_EQ (result.exitCode, 0) << result.output;
        AudioFile out;
        ASSERT_TRUE (readAudio (folder.getChildFile ("out.wav"), out));
        // Tail in frames at 48 kHz: 0.05 s gives 2400 and 0.1 s gives 4800.
        const int tailFrames = (int) std::lround (c.seconds * 48000.0);
        ASSERT_EQ (out.samples.getNumSamples(), inputFrames + tailFrames);

        // The left channel comes 40 ms (1920 frames) late: what the tail holds of it is the
        // last part of the burst, as loud as the rest; the right channel ends with the input
        // but for the crossover filters' decay.
        if (tailFrames >= 1920)
        {
            // Mean energy per frame of the left channel over the whole output.
            const double perFrameBefore = energy (out.samples, 0) / (double) out.samples.getNumSamples();
            // The first 1920 frames after the input's end, from both channels.
            juce::AudioBuffer<float> tail (2, 1920);
            for (int ch = 0; ch < 2; ++ch)
                tail.copyFrom (ch, 0, out.samples, ch, inputFrames, 1920);
            // The left tail's mean must be at least half the whole file's, and the right tail's
            // energy below 5% of the left's. Cases whose tail is shorter than 1920 frames check
            // only the length.
            EXPECT_GT (energy (tail, 0) / 1920.0, 0.5 * perFrameBefore);
            EXPECT_LT (energy (tail, 1), 0.05 * energy (tail, 0));
        }
    }
}

TEST_F (RenderCli, AutomationMovesAtBlockBoundaries)
{
    // Bypass on until sample 24064, off from 24065: once the plug-in's 256-sample crossfade
    // into the first setting is done, it passes its input untouched until the first block that
    // starts after the switch, then crossfades to the processed signal.
    writeWav (folder.getChildFile ("noise.wav"), noise (2, 48000));
    // In samples: on at 24064 and off from 24065. Every block start up to 24064 (exactly 47 × 512)
    // sees on, and every later one sees off.
    folder.getChildFile ("bypass-samples.json").replaceWithText (
        R"({ "keyframes": [ { "parameter": "Bypass", "sample": 0, "value": "on" },
                            { "parameter": "Bypass", "sample": 24064, "value": "on" },
                            { "parameter": "Bypass", "sample": 24065, "value": "off" } ] })");
    // The same switch in seconds, as numbers: on (1) at 0 and at 0.25 s, then a straight line down
    // to off (0) at 0.5 s.
    folder.getChildFile ("bypass-seconds.json").replaceWithText (
        R"({ "keyframes": [ { "parameter": "Bypass", "time": 0, "value": 1 },
                            { "parameter": "Bypass", "time": 0.25, "value": 1 },
                            { "parameter": "Bypass", "time": 0.5, "value": 0 } ] })");

    // firstProcessed is the first sample at which the output's left channel differs from the
    // input.
    struct Case { const char* file; const char* block; int firstProcessed; };
    const Case cases[] = {
        { "bypass-samples.json", "512", 24576 },    // 48 * 512: the first block start after 24065
        { "bypass-samples.json", "1000", 25000 },
        { "bypass-seconds.json", "512", 18432 },    // the line crosses 0.5 at 0.375 s = 18000: 36 * 512
        { "bypass-seconds.json", "1000", 19000 },
    };
    AudioFile in;
    ASSERT_TRUE (readAudio (folder.getChildFile ("noise.wav"), in));
    // With blocks of 1000 a block starts at 18000 itself, where the line is at exactly 0.5, and
    // the case expects the processed signal only from the next block, 19000.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.file) + " with blocks of " + c.block);
        // No tail and --float, so the output has the input's length and untouched samples compare
        // exactly.
        const auto result = runRender ({ "--automation", path (c.file), "--block", c.block, "--tail", "0", "--float",
                                         path ("noise.wav"), path ("out.wav") });
        ASSERT_EQ (result.exitCode, 0) << result.output;
        AudioFile out;
        ASSERT_TRUE (readAudio (folder.getChildFile ("out.wav"), out));
        ASSERT_EQ (out.samples.getNumSamples(), in.samples.getNumSamples());
        int firstDifference = -1;
        // The search starts at 256, after the crossfade into the first setting, and stops at the
        // first differing sample.
        for (int i = 256; i < in.samples.getNumSamples() && firstDifference < 0; ++i)
            if (out.samples.getSample (0, i) != in.samples.getSample (0, i))
                firstDifference = i;
        EXPECT_EQ (firstDifference, c.firstProcessed);
    }
}

// A single keyframe holds its value over the whole file, so 30L by automation must sound exactly
// like Pan Band 3 set to 0.35.
TEST_F (RenderCli, AutomationAtOneValueEqualsASetting)
{
    folder.getChildFile ("pan.json").replaceWithText (
        R"({ "keyframes": [ { "parameter": "Pan Band 3", "time": 0, "value": "30L" } ] })");
    ASSERT_EQ (runRender ({ "--automation", path ("pan.json"), "--float", demo.getFullPathName(), path ("automated.wav") }).exitCode, 0);
    ASSERT_EQ (runRender ({ "--set", "Pan Band 3=0.35", "--float", demo.getFullPathName(), path ("set.wav") }).exitCode, 0);
    AudioFile automated, set;
    ASSERT_TRUE (readAudio (folder.getChildFile ("automated.wav"), automated));
    ASSERT_TRUE (readAudio (folder.getChildFile ("set.wav"), set));
    EXPECT_TRUE (sameSamples (automated, set));
}

// Five inputs for -o: two good ones, one that is not audio, one that does not exist, and
// sub/a.wav, whose name clashes with the first a.wav in the output folder.
TEST_F (RenderCli, BatchRendersEveryFileAndListsTheFailures)
{
    writeWav (folder.getChildFile ("a.wav"), noise (2, 4800));
    writeWav (folder.getChildFile ("b.wav"), noise (1, 4800));
    folder.getChildFile ("broken.wav").replaceWithText ("not audio");
    const auto sub = folder.getChildFile ("sub");
    ASSERT_TRUE (sub.createDirectory());
    writeWav (sub.getChildFile ("a.wav"), noise (2, 2400));   // same name as a.wav
    const auto out = folder.getChildFile ("rendered");

    const auto result = runRender ({ "-o", out.getFullPathName(), path ("a.wav"), path ("broken.wav"), path ("missing.wav"),
                                     path ("b.wav"), sub.getChildFile ("a.wav").getFullPathName() });
    EXPECT_EQ (result.exitCode, 1) << result.output;
    // Three fail: the unreadable file, the missing file and the clashing second a.wav.
    EXPECT_TRUE (result.output.contains ("3 of 5 files failed")) << result.output;
    EXPECT_TRUE (result.output.contains ("broken.wav: cannot read")) << result.output;
    EXPECT_TRUE (result.output.contains ("missing.wav: no input file")) << result.output;
    EXPECT_TRUE (result.output.contains ("another input has the same name")) << result.output;

    // The good files are all there, rendered in full; the failed ones left nothing.
    AudioFile a, b;
    ASSERT_TRUE (readAudio (out.getChildFile ("a.wav"), a));
    ASSERT_TRUE (readAudio (out.getChildFile ("b.wav"), b));
    // The mono b.wav is written in stereo.
    EXPECT_EQ (b.samples.getNumChannels(), 2);
    // The output a.wav comes from the first a.wav (4800 frames plus any tail), not from the
    // 2400-frame one in sub.
    EXPECT_GE (a.samples.getNumSamples(), 4800);
    // Two entries only: nothing from the failed files.
    EXPECT_EQ (out.findChildFiles (juce::File::findFilesAndDirectories, true).size(), 2);

    // All good: exit 0; --format chooses the outputs' format.
    const auto again = runRender ({ "-o", out.getFullPathName(), "--format", "flac", path ("a.wav"), path ("b.wav") });
    // With no failures the exit code is 0, and --format flac gives the outputs in the -o folder
    // .flac names.
    EXPECT_EQ (again.exitCode, 0) << again.output;
    AudioFile flac;
    ASSERT_TRUE (readAudio (out.getChildFile ("b.flac"), flac));
    EXPECT_TRUE (flac.formatName.containsIgnoreCase ("FLAC")) << flac.formatName;
    EXPECT_TRUE (out.getChildFile ("a.flac").existsAsFile());
}

TEST_F (RenderCli, JsonSummaryMeasuresTheOutput)
{
    // Bypassed, so the output is the input: a 997 Hz sine at half scale, the right channel
    // inverted. Expected: peak and true peak -6.02 dBFS, RMS -9.03 dBFS, correlation -1, and
    // an integrated loudness of -6.02 LUFS: EBU R 128 defines a full-scale 1 kHz sine in one
    // channel as -3.01 LUFS; two channels add 3.01 dB, half scale takes 6.02 dB.
    constexpr int frames = 48000 * 3;
    juce::AudioBuffer<float> sine (2, frames);
    for (int i = 0; i < frames; ++i)
    {
        const float x = 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 997.0 * i / 48000.0);
        sine.setSample (0, i, x);
        sine.setSample (1, i, -x);
    }
    writeWav (folder.getChildFile ("sine.wav"), sine);

    // Pan Band 3 is set while bypassed: it leaves the sound alone but shows in the summary's
    // settings.
    const auto result = runRender ({ "--json", "--tail", "0", "--set", "Bypass=on", "--set", "Pan Band 3=30L",
                                     path ("sine.wav"), path ("out.wav") });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    const auto json = juce::JSON::parse (result.output.trim());
    ASSERT_TRUE (json.isObject()) << result.output;

    // The default plug-in is the VST3 bundle that runRender names.
    EXPECT_EQ (json["format"].toString(), "VST3");
    // No tail, so as many frames out as in: 3 s at 48 kHz.
    EXPECT_EQ ((int) json["input_frames"], frames);
    EXPECT_EQ ((int) json["output_frames"], frames);
    const auto* channels = json["channels"].getArray();
    ASSERT_NE (channels, nullptr);
    ASSERT_EQ (channels->size(), 2);
    for (const auto& channel : *channels)
    {
        EXPECT_NEAR ((double) channel["peak_dbfs"], -6.02, 0.05);
        EXPECT_NEAR ((double) channel["true_peak_dbtp"], -6.02, 0.1);
        // The true peak, which counts the signal between samples, is never below the sample peak.
        EXPECT_GE ((double) channel["true_peak_dbtp"], (double) channel["peak_dbfs"]);
        EXPECT_NEAR ((double) channel["rms_dbfs"], -9.03, 0.05);
    }
    EXPECT_NEAR ((double) json["integrated_lufs"], -6.02, 0.1);
    EXPECT_NEAR ((double) json["correlation"], -1.0, 0.001);
    // Each setting appears both as text in units and as its normalised value.
    EXPECT_EQ (json["settings"]["Pan Band 3"]["value"].toString(), "30% L");
    EXPECT_NEAR ((double) json["settings"]["Pan Band 3"]["normalised"], 0.35, 1e-6);
    EXPECT_EQ (json["settings"]["Bypass"]["value"].toString(), "on");

    // Silence has no loudness and no level: null, not a made-up number.
    juce::AudioBuffer<float> silence (2, 4800);
    silence.clear();
    writeWav (folder.getChildFile ("silence.wav"), silence);
    // A JSON null reads back as a void var.
    const auto silent = runRender ({ "--json", path ("silence.wav"), path ("out.wav") });
    ASSERT_EQ (silent.exitCode, 0) << silent.output;
    const auto silentJson = juce::JSON::parse (silent.output.trim());
    EXPECT_TRUE (silentJson["integrated_lufs"].isVoid());
    EXPECT_TRUE (silentJson["channels"][0]["peak_dbfs"].isVoid());
    // Nor a correlation, which 0 (unrelated channels) would claim; neither has one channel alone.
    EXPECT_TRUE (silentJson["correlation"].isVoid()) << silent.output;
    // The sine in the left channel only, with the right channel cleared to zero.
    juce::AudioBuffer<float> leftOnly (sine);
    leftOnly.clear (1, 0, frames);
    writeWav (folder.getChildFile ("left-only.wav"), leftOnly);
    const auto oneSided = runRender ({ "--json", "--tail", "0", "--set", "Bypass=on", path ("left-only.wav"), path ("out.wav") });
    ASSERT_EQ (oneSided.exitCode, 0) << oneSided.output;
    const auto oneSidedJson = juce::JSON::parse (oneSided.output.trim());
    EXPECT_TRUE (oneSidedJson["channels"][1]["peak_dbfs"].isVoid()) << oneSided.output;
    EXPECT_TRUE (oneSidedJson["correlation"].isVoid()) << oneSided.output;
}

TEST_F (RenderCli, JsonLoudnessIsIntegratedOverTheWholeFile)
{
    // Three seconds of the half-scale 997 Hz sine of the test above (-6.02 LUFS), then three
    // seconds 20 dB lower. EBU R 128's relative gate (10 LU below the ungated mean, here -9.0)
    // leaves the quiet part out, so the integrated loudness stays at the loud part's, less a
    // little for the 400 ms blocks that straddle the step (about -6.2 LUFS). A momentary or
    // short-term reading at the end would say about -26; a mean without the gate about -9.
    constexpr int frames = 48000 * 6;
    juce::AudioBuffer<float> step (2, frames);
    for (int i = 0; i < frames; ++i)
    {
        // The first half at 0.5 and the second at 0.05, 20 dB lower.
        const float level = i < frames / 2 ? 0.5f : 0.05f;
        const float x = level * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 997.0 * i / 48000.0);
        step.setSample (0, i, x);
        step.setSample (1, i, -x);
    }
    writeWav (folder.getChildFile ("step.wav"), step);

    const auto result = runRender ({ "--json", "--tail", "0", "--set", "Bypass=on", path ("step.wav"), path ("out.wav") });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    const auto json = juce::JSON::parse (result.output.trim());
    ASSERT_TRUE (json.isObject()) << result.output;
    // Between -6.6 and -5.9: near the loud part's -6.02 and far from -9 or -26.
    EXPECT_LT ((double) json["integrated_lufs"], -5.9);
    EXPECT_GT ((double) json["integrated_lufs"], -6.6);
}

TEST_F (RenderCli, LV2AndCLAPRenderTheVST3sFile)
{
    // Settings given as text: the LV2's controls and the CLAP's parameters in their units carry
    // exactly the values the VST3 gets. Automation that keeps moving (Haas glides, pan and gain
    // ramps) across blocks glides through normalised values between its keyframes, which a value
    // in ms, % or dB carries to within a float's rounding (and Gain below -90 dB is silence): the
    // formats agree far below anything audible.
    folder.getChildFile ("sweep.json").replaceWithText (
        R"({ "keyframes": [ { "parameter": "Pan Band 5", "time": 0, "value": "100L" },
                            { "parameter": "Pan Band 5", "time": 1, "value": "100R" },
                            { "parameter": "Haas Band 10", "time": 0.2, "value": "0ms" },
                            { "parameter": "Haas Band 10", "time": 0.7, "value": "-20ms" },
                            { "parameter": "Gain Band 12", "sample": 10000, "value": "+6dB" },
                            { "parameter": "Gain Band 12", "sample": 30000, "value": "-inf dB" } ] })");
    // The same settings for every format: values in units, a tail of 0.05 s, float output and
    // blocks of 333 frames.
    const juce::StringArray settings { "--set", "Haas Band 14=6ms", "--set", "Pan Band 3=30L", "--set", "Width Band 1=0%",
                                       "--set", "Gain Band 8=+3dB", "--tail", "0.05", "--float", "--block", "333" };
    struct Format { const char* name; const char* plugin; };
    const Format formats[] = { { "LV2", BRUME2_TEST_LV2_BUNDLE }, { "CLAP", BRUME2_TEST_CLAP_FILE } };
    struct Case { const char* what; bool automated; float within; };
    // A within of 0 means the files must be identical; the automated case allows differences up to
    // 1e-6.
    const Case cases[] = { { "settings", false, 0.0f }, { "settings and automation", true, 1.0e-6f } };
    for (const auto& format : formats)
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (format.name) + ": " + c.what);
            // The VST3 run and the other format's run start from copies of the same settings.
            auto vst3 = settings, other = settings;
            if (c.automated)
                for (auto* arguments : { &vst3, &other })
                    arguments->addArray ({ "--automation", path ("sweep.json") });
            vst3.addArray ({ "--plugin", BRUME2_TEST_BUNDLE, demo.getFullPathName(), path ("vst3.wav") });
            other.addArray ({ "--plugin", format.plugin, demo.getFullPathName(), path ("other.wav") });
            const auto a = runRender (vst3), b = runRender (other);
            ASSERT_EQ (a.exitCode, 0) << a.output;
            ASSERT_EQ (b.exitCode, 0) << b.output;
            // The other format's summary names it, as ", LV2 |" or ", CLAP |".
            EXPECT_TRUE (b.output.contains (juce::String (", ") + format.name + " |")) << b.output;
            AudioFile fromVst3, fromOther;
            ASSERT_TRUE (readAudio (folder.getChildFile ("vst3.wav"), fromVst3));
            ASSERT_TRUE (readAudio (folder.getChildFile ("other.wav"), fromOther));
            // The 1-second demo plus 0.05 s of tail: 48000 + 2400 frames.
            EXPECT_EQ (fromOther.samples.getNumSamples(), 48000 + 2400);
            if (c.within == 0.0f)
                EXPECT_TRUE (sameSamples (fromVst3, fromOther));
            else
                EXPECT_LE (largestDifference (fromVst3, fromOther), c.within);
        }
}

TEST_F (RenderCli, ProgressBarOnlyOnATerminal)
{
    // script(1) gives the tool a terminal; through a pipe (runRender) it draws nothing.
    const auto command = juce::String (BRUME2_RENDER_TOOL).quoted() + " --plugin " + juce::String (BRUME2_TEST_BUNDLE).quoted()
                       + " --tail 0 " + demo.getFullPathName().quoted()
                       + " " + path ("out.wav").quoted();
    struct Case { const char* what; juce::StringArray arguments; bool bar; };
    const Case cases[] = {
        { "a terminal", { "script", "-qec", command, "/dev/null" }, true },
        { "a terminal, --no-progress", { "script", "-qec", command + " --no-progress", "/dev/null" }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::ChildProcess child;
        ASSERT_TRUE (child.start (c.arguments));
        const auto output = child.readAllProcessOutput();
        child.waitForProcessToFinish (60000);
        ASSERT_EQ (child.getExitCode(), 0u) << output;
        // A bar is a redraw that starts with a carriage return and the file name and ends with "]
        // 100%"; it must appear on the terminal only without --no-progress.
        EXPECT_EQ (output.contains ("\rdemo.wav [") && output.contains ("] 100%"), c.bar) << output;
        // The summary line appears in both cases.
        EXPECT_TRUE (output.contains ("demo.wav -> out.wav")) << output;
    }
    // Through a pipe there is no bar, even without --no-progress.
    const auto piped = runRender ({ "--tail", "0", demo.getFullPathName(), path ("out.wav") });
    ASSERT_EQ (piped.exitCode, 0) << piped.output;
    EXPECT_FALSE (piped.output.contains ("] 100%")) << piped.output;
}

// A file name longer than the terminal is wide is cut from the front, so each redraw stays on
// its line instead of wrapping into a new one (a terminal of 80 columns here).
TEST_F (RenderCli, ProgressBarFitsOnOneLineWhateverTheFileName)
{
    // 22 × 10 + 7 = 227 characters, far wider than 80 columns.
    const auto longName = juce::String::repeatedString ("a-very-long-stem-name-", 10) + "end.wav";
    ASSERT_TRUE (demo.copyFileTo (folder.getChildFile (longName)));
    const auto command = juce::String (BRUME2_RENDER_TOOL).quoted() + " --plugin " + juce::String (BRUME2_TEST_BUNDLE).quoted()
                       + " --tail 0 --block 64 " + path (longName.toRawUTF8()).quoted() + " " + path ("out.wav").quoted();
    juce::ChildProcess child;
    ASSERT_TRUE (child.start (juce::StringArray { "script", "-qec", "stty cols 80; " + command, "/dev/null" }));
    const auto output = child.readAllProcessOutput();
    child.waitForProcessToFinish (60000);
    ASSERT_EQ (child.getExitCode(), 0u) << output;
    // Everything up to the end of the last bar, split at carriage returns: one piece per redraw,
    // with the summary after it left out.
    const auto redraws = juce::StringArray::fromTokens (output.upToLastOccurrenceOf ("] 100%", true, false), "\r", "");
    ASSERT_GT (redraws.size(), 2) << output;
    for (const auto& redraw : redraws)
        EXPECT_LE (redraw.trimEnd().length(), 80) << redraw;
    // The name is cut from the front, so its end still shows before the bar.
    EXPECT_TRUE (output.contains ("end.wav [")) << output;
}

TEST_F (RenderCli, InterruptedRenderLeavesNoFileBehind)
{
    // A long render (tiny blocks), interrupted once its temporary file exists: it stops with exit
    // code 130, the target never appears and the temporary file is gone.
    const auto longInput = folder.getChildFile ("long.wav");
    ASSERT_EQ (runRender ({ "--generate-demo", longInput.getFullPathName(), "--seconds", "60" }).exitCode, 0);
    // The folder's files before the render, at the top level only, where the temporary file
    // appears.
    const auto before = folder.findChildFiles (juce::File::findFiles, false);

    // The strings are ready before the fork, so the child only has to call execl.
    const std::string tool = BRUME2_RENDER_TOOL, bundle = BRUME2_TEST_BUNDLE, input = longInput.getFullPathName().toStdString(),
                      target = path ("out.wav").toStdString();
    const pid_t child = fork();
    ASSERT_GE (child, 0);
    if (child == 0)
    {
        execl (tool.c_str(), tool.c_str(), "--plugin", bundle.c_str(), "--block", "2", "--no-progress", input.c_str(),
               target.c_str(), (char*) nullptr);
        // Reached only if execl fails.
        _exit (127);
    }
    // Wait for the render to be under way: its temporary file shows beside the target.
    bool started = false;
    int status = 0;
    // Polls every 5 ms until a new file shows beside the target or the child has ended.
    while (! started && waitpid (child, &status, WNOHANG) == 0)
    {
        started = folder.findChildFiles (juce::File::findFiles, false).size() > before.size();
        if (! started)
            juce::Thread::sleep (5);
    }
    ASSERT_TRUE (started) << "the render ended before it could be interrupted";
    // SIGINT, as Ctrl-C sends; the child must exit normally with code 130.
    kill (child, SIGINT);
    ASSERT_EQ (waitpid (child, &status, 0), child);
    ASSERT_TRUE (WIFEXITED (status));
    EXPECT_EQ (WEXITSTATUS (status), 130);
    EXPECT_FALSE (folder.getChildFile ("out.wav").exists());
    // As many files as before: the temporary file is gone.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false).size(), before.size());
}

// --solo and --mute render exactly what silencing the other bands' (or the band's) gains renders,
// and --json gives each band's correlation.
TEST_F (RenderCli, SoloAndMuteRenderBandsAloneAndJsonGivesEachBandsCorrelation)
{
    const auto d = demo.getFullPathName();
    // Builds --set options that put the given bands' gains at 0.
    auto gainsOff = [] (std::initializer_list<int> bands) {
        juce::StringArray args;
        for (const int b : bands)
            args.addArray ({ "--set", "Gain Band " + juce::String (b) + "=0" });
        return args;
    };
    struct Case { const char* what; juce::StringArray monitoring; juce::StringArray bySettings; };
    // In "solo wins", band 4 is both soloed and muted and stays heard, so it matches every other
    // band at gain 0.
    const Case cases[] = {
        { "solo 3", { "--solo", "3" }, gainsOff ({ 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 }) },
        { "solo 2,16", { "--solo", "2,16" }, gainsOff ({ 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 }) },
        { "mute 5,9", { "--mute", "5,9" }, gainsOff ({ 5, 9 }) },
        { "solo wins", { "--solo", "4", "--mute", "4,6" }, gainsOff ({ 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 }) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Settings shared by both renders, so the bands carry more than the defaults.
        juce::StringArray a { "--float", "--set", "Haas Band 3=5ms", "--set", "Width Band 16=30%" };
        auto b = a;
        a.addArray (c.monitoring);
        a.addArray ({ d, path ("monitored.wav") });
        b.addArray (c.bySettings);
        b.addArray ({ d, path ("settings.wav") });
        ASSERT_EQ (runRender (a).exitCode, 0);
        ASSERT_EQ (runRender (b).exitCode, 0);
        AudioFile monitored, bySettings;
        ASSERT_TRUE (readAudio (folder.getChildFile ("monitored.wav"), monitored));
        ASSERT_TRUE (readAudio (folder.getChildFile ("settings.wav"), bySettings));
        ASSERT_EQ (monitored.samples.getNumSamples(), bySettings.samples.getNumSamples());
        int differing = 0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < monitored.samples.getNumSamples(); ++i)
                differing += monitored.samples.getSample (ch, i) != bySettings.samples.getSample (ch, i) ? 1 : 0;
        // Every sample of both channels must be equal.
        EXPECT_EQ (differing, 0);
        // The bands still heard must make sound.
        EXPECT_GT (energy (monitored.samples, 0), 0.0);
    }

    // Automation never brings a silenced band back: --mute 5 with band 5's gain automated up sounds
    // like band 5 at gain 0 with only the other band's automation.
    {
        SCOPED_TRACE ("mute against automation");
        // Band 7's gain ramps from 0 dB to +4 dB over the first second; with withBand5, band 5's
        // gain ramps from 0 dB to +6 dB as well.
        const auto keyframes = [] (bool withBand5) {
            juce::String text = "{ \"keyframes\": [ "
                                "{ \"parameter\": \"Gain Band 7\", \"time\": 0, \"value\": \"0 dB\" }, "
                                "{ \"parameter\": \"Gain Band 7\", \"time\": 1, \"value\": \"+4 dB\" }";
            if (withBand5)
                text << ", { \"parameter\": \"Gain Band 5\", \"time\": 0, \"value\": \"0 dB\" }, "
                        "{ \"parameter\": \"Gain Band 5\", \"time\": 1, \"value\": \"+6 dB\" }";
            return text + " ] }";
        };
        ASSERT_TRUE (folder.getChildFile ("both.json").replaceWithText (keyframes (true)));
        ASSERT_TRUE (folder.getChildFile ("other.json").replaceWithText (keyframes (false)));
        // Muting band 5 with its ramp must equal band 5 at gain 0 with only band 7's ramp.
        ASSERT_EQ (runRender ({ "--float", "--mute", "5", "--automation", path ("both.json"), d, path ("monitored.wav") }).exitCode, 0);
        ASSERT_EQ (runRender ({ "--float", "--set", "Gain Band 5=0", "--automation", path ("other.json"), d, path ("settings.wav") }).exitCode, 0);
        AudioFile monitored, bySettings;
        ASSERT_TRUE (readAudio (folder.getChildFile ("monitored.wav"), monitored));
        ASSERT_TRUE (readAudio (folder.getChildFile ("settings.wav"), bySettings));
        ASSERT_EQ (monitored.samples.getNumSamples(), bySettings.samples.getNumSamples());
        int differing = 0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < monitored.samples.getNumSamples(); ++i)
                differing += monitored.samples.getSample (ch, i) != bySettings.samples.getSample (ch, i) ? 1 : 0;
        EXPECT_EQ (differing, 0);
    }

    // Opposite channels: every band and the whole output at -1.
    auto inverted = noise (1, 24000);
    juce::AudioBuffer<float> stereo (2, 24000);
    stereo.copyFrom (0, 0, inverted, 0, 0, 24000);
    stereo.copyFrom (1, 0, inverted, 0, 0, 24000);
    stereo.applyGain (1, 0, 24000, -1.0f);
    writeWav (folder.getChildFile ("inverted.wav"), stereo);
    const auto result = runRender ({ "--json", "--no-progress", path ("inverted.wav"), path ("out.wav") });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    const auto json = juce::JSON::parse (result.output);
    ASSERT_TRUE (json.isObject()) << result.output;
    // The correlation of the whole output and of each of the 16 bands must be -1.
    EXPECT_NEAR ((double) json["correlation"], -1.0, 0.001);
    const auto* bands = json["band_correlation"].getArray();
    ASSERT_NE (bands, nullptr);
    ASSERT_EQ (bands->size(), 16);
    for (int b = 0; b < 16; ++b)
        EXPECT_NEAR ((double) (*bands)[b], -1.0, 0.001) << "band " << b + 1;
    // Without --solo the summary's "solo" array is empty.
    EXPECT_EQ (json["solo"].getArray()->size(), 0);

    // Only what is heard: bands --solo leaves out, and a heard band with no signal (gain -inf),
    // have no correlation (null, as the levels of silence).
    const auto soloed = runRender ({ "--json", "--no-progress", "--solo", "3,5", "--set", "Gain Band 5=-inf",
                                     path ("inverted.wav"), path ("out.wav") });
    ASSERT_EQ (soloed.exitCode, 0) << soloed.output;
    const auto soloJson = juce::JSON::parse (soloed.output);
    const auto* soloBands = soloJson["band_correlation"].getArray();
    ASSERT_NE (soloBands, nullptr) << soloed.output;
    ASSERT_EQ (soloBands->size(), 16);
    for (int b = 0; b < 16; ++b)
    {
        // Index 2 is band 3, heard and with signal. Band 5 is soloed but at -inf, and the other
        // fourteen bands are left out by --solo, so all of them are null.
        if (b == 2)
            EXPECT_NEAR ((double) (*soloBands)[b], -1.0, 0.001);
        else
            EXPECT_TRUE ((*soloBands)[b].isVoid()) << "band " << b + 1 << ": " << soloed.output;
    }
}
