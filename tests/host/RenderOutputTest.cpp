// The files brume2-render writes: whole or not at all (a full disk in the middle of a render keeps
// the old file and says why), samples converted as the format needs with the numbers reported
// those of the file, the input's metadata carried over, and its own leftovers cleaned up.

#include <gtest/gtest.h>

#include "RenderCliSupport.h"

#include <cmath>
#include <map>
#include <sys/statvfs.h>
#include <unistd.h>

namespace
{
using namespace RenderCliSupport;

juce::AudioBuffer<float> sine (double amplitude, double frequency, int numSamples, double rate = 48000.0)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    for (int i = 0; i < numSamples; ++i)
        for (int ch = 0; ch < 2; ++ch)
            buffer.setSample (ch, i, (float) (amplitude * std::sin (juce::MathConstants<double>::twoPi * frequency * i / rate)));
    return buffer;
}

float peakOf (const juce::AudioBuffer<float>& buffer)
{
    float peak = 0.0f;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        peak = std::max (peak, buffer.getMagnitude (ch, 0, buffer.getNumSamples()));
    return peak;
}

juce::var jsonOf (const juce::String& output)
{
    return juce::JSON::parse (output.fromFirstOccurrenceOf ("{", true, false).upToLastOccurrenceOf ("}", true, false));
}

juce::StringArray ownTemporaryFiles (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, ".brume-write-*"))
        names.add (file.getFileName());
    return names;
}

// A folder with little room left. As root (as CI runs) a small tmpfs of its own, filled up to the
// free space asked for: the render meets a real full disk ("No space left on device"). Elsewhere
// the render runs under a file size limit (ulimit -f), whose write fails the same way short of
// the disk ("File too large").
class NearlyFullFolder
{
public:
    explicit NearlyFullFolder (const juce::File& folderToUse) : folder (folderToUse)
    {
        folder.createDirectory();
        if (geteuid() != 0)
            return;
        juce::ChildProcess mount;
        mounted = mount.start (juce::StringArray { "mount", "-t", "tmpfs", "-o", "size=4m,mode=0700", "tmpfs", folder.getFullPathName() })
               && mount.waitForProcessToFinish (30000) && mount.getExitCode() == 0;
    }

    ~NearlyFullFolder()
    {
        if (mounted)
        {
            juce::ChildProcess unmount;
            if (unmount.start (juce::StringArray { "umount", folder.getFullPathName() }))
                unmount.waitForProcessToFinish (30000);
        }
    }

    bool isRealDisk() const { return mounted; }
    juce::String reason() const { return mounted ? "No space left on device" : "File too large"; }

    // Renders with `room` bytes left for the output: the tmpfs filled up to that, or the limit.
    RunResult render (juce::int64 room, const juce::StringArray& arguments)
    {
        if (mounted)
        {
            filler().deleteFile();
            struct statvfs info {};
            if (statvfs (folder.getFullPathName().toRawUTF8(), &info) != 0)
                return {};
            const auto free = (juce::int64) info.f_bavail * (juce::int64) info.f_frsize;
            juce::FileOutputStream out (filler());
            const juce::HeapBlock<char> zeros (65536, true);
            for (auto left = free - room; left > 0; left -= 65536)
                out.write (zeros, (size_t) std::min<juce::int64> (left, 65536));
            out.flush();
            return runRender (arguments);
        }
        // bash's ulimit counts 1024-byte blocks; an ignored SIGXFSZ turns the excess into EFBIG.
        juce::StringArray command { "bash", "-c", "trap '' XFSZ; ulimit -f " + juce::String (room / 1024) + "; exec \"$@\"", "bash" };
        command.addArray (renderCommand());
        command.addArray (arguments);
        return runCommand (command);
    }

    juce::File filler() const { return folder.getChildFile ("filler"); }

private:
    juce::File folder;
    bool mounted = false;
};

class RenderOutput : public RenderFolderFixture
{
};
} // namespace

// Out of room early (the first buffer), in the middle, or in the last buffer (the encoder's
// last frames, the header rewrite, the flush): the render fails with the system's reason, the
// file that was there before is untouched and no temporary file is left behind.
TEST_F (RenderOutput, AFullDiskFailsTheRenderAndKeepsTheOldFile)
{
    NearlyFullFolder target (folder.getChildFile ("small-disk"));
    const juce::File tmpfsFolder = target.filler().getParentDirectory();
    if (! target.isRealDisk())
        std::cout << "not root: a file size limit stands in for the full disk\n";

    for (const auto* extension : { "wav", "aiff", "flac" })
    {
        // The size of the whole file, from a render with room enough.
        const auto name = juce::String ("out.") + extension;
        const auto whole = folder.getChildFile ("whole-" + name);
        ASSERT_EQ (runRender ({ "--no-progress", demo.getFullPathName(), whole.getFullPathName() }).exitCode, 0);
        const auto size = whole.getSize();
        ASSERT_GT (size, 100000);
        constexpr juce::int64 page = 4096;

        struct Case { const char* where; juce::int64 room; };
        const Case cases[] = {
            { "early", page },
            { "in the middle", size / 2 / page * page },
            { "in the last buffer", (size + page - 1) / page * page - page },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (name + ", full " + c.where);
            const auto output = tmpfsFolder.getChildFile (name);
            const juce::String before ("the earlier render, still wanted");
            ASSERT_TRUE (output.replaceWithText (before));

            const auto result = target.render (c.room + before.length(), { "--no-progress", demo.getFullPathName(), output.getFullPathName() });
            EXPECT_EQ (result.exitCode, 1) << result.output;
            EXPECT_TRUE (result.output.contains (target.reason())) << result.output;
            EXPECT_FALSE (result.output.contains (" -> ")) << "a summary was printed: " << result.output;
            EXPECT_EQ (output.loadFileAsString(), before);
            EXPECT_TRUE (ownTemporaryFiles (tmpfsFolder).isEmpty()) << ownTemporaryFiles (tmpfsFolder).joinIntoString (", ");
            output.deleteFile();
        }
        // ...and with room enough it succeeds there too.
        target.filler().deleteFile();
        const auto output = tmpfsFolder.getChildFile (name);
        const auto result = runRender ({ "--no-progress", demo.getFullPathName(), output.getFullPathName() });
        EXPECT_EQ (result.exitCode, 0) << result.output;
        EXPECT_EQ (output.getSize(), size);
        output.deleteFile();
    }
}

// A float file that goes 2.5 dB over full scale, rendered bypassed (so the output is the input):
// by default to 32-bit float, nothing lost; as 24-bit integers refused with the peak named; with
// --allow-clipping written, and then the summary measures the clipped file, not the float signal.
TEST_F (RenderOutput, NumbersDescribeTheFileWrittenAndIntegersNeverClipSilently)
{
    const double amplitude = std::pow (10.0, 2.5 / 20.0);
    const auto signal = sine (amplitude, 997.0, 48000);
    writeWav (folder.getChildFile ("hot.wav"), signal, 48000.0, 32);
    // Samples outside what 24-bit integers hold, counted here from the signal itself.
    juce::int64 outside = 0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < signal.getNumSamples(); ++i)
            outside += std::abs (std::round ((double) signal.getSample (ch, i) * 8388608.0)) > 8388607.0 ? 1 : 0;
    ASSERT_GT (outside, 1000);

    const juce::StringArray bypassed { "--set", "Bypass=on", "--tail", "0", "--json", "--no-progress", path ("hot.wav"), path ("out.wav") };

    {
        SCOPED_TRACE ("default: float in, float out");
        const auto result = runRender (bypassed);
        ASSERT_EQ (result.exitCode, 0) << result.output;
        AudioFile out;
        ASSERT_TRUE (readAudio (folder.getChildFile ("out.wav"), out));
        EXPECT_TRUE (out.usesFloat);
        EXPECT_EQ (out.bitsPerSample, 32u);
        EXPECT_NEAR (peakOf (out.samples), amplitude, 1.0e-6);
        const auto json = jsonOf (result.output);
        EXPECT_NEAR ((double) json["channels"][0]["peak_dbfs"], 2.5, 0.05);
        EXPECT_EQ ((int) json["clipped_samples"], 0);
        folder.getChildFile ("out.wav").deleteFile();
    }
    {
        SCOPED_TRACE ("--bits 24: refused");
        juce::StringArray arguments { "--bits", "24" };
        arguments.addArray (bypassed);
        const auto result = runRender (arguments);
        EXPECT_EQ (result.exitCode, 1) << result.output;
        EXPECT_TRUE (result.output.contains ("+2.5 dBFS")) << result.output;
        EXPECT_TRUE (result.output.contains ("--allow-clipping")) << result.output;
        EXPECT_FALSE (folder.getChildFile ("out.wav").exists());
        EXPECT_TRUE (ownTemporaryFiles (folder).isEmpty());
    }
    {
        SCOPED_TRACE ("--bits 24 --allow-clipping");
        juce::StringArray arguments { "--bits", "24", "--allow-clipping" };
        arguments.addArray (bypassed);
        const auto result = runRender (arguments);
        ASSERT_EQ (result.exitCode, 0) << result.output;
        AudioFile out;
        ASSERT_TRUE (readAudio (folder.getChildFile ("out.wav"), out));
        EXPECT_FALSE (out.usesFloat);
        EXPECT_EQ (out.bitsPerSample, 24u);
        const auto json = jsonOf (result.output);
        const double filePeak = 20.0 * std::log10 ((double) peakOf (out.samples));
        EXPECT_NEAR ((double) json["channels"][0]["peak_dbfs"], filePeak, 0.05);
        EXPECT_NEAR ((double) json["channels"][0]["peak_dbfs"], 0.0, 0.05);
        EXPECT_EQ ((juce::int64) json["clipped_samples"], outside);

        arguments.removeString ("--json");
        const auto text = runRender (arguments);
        ASSERT_EQ (text.exitCode, 0) << text.output;
        EXPECT_TRUE (text.output.contains (juce::String (outside) + " samples clipped")) << text.output;
    }
}

// 16-bit output is dithered (TPDF: +-1 step) unless --no-dither: a level of 0.3 of a step, which
// plain rounding turns into silence, survives as the average of the codes -1, 0 and 1.
TEST_F (RenderOutput, SixteenBitOutputIsDitheredUnlessAskedNotTo)
{
    constexpr double level = 0.3 / 32768.0;
    juce::AudioBuffer<float> dc (2, 96000);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (dc.getWritePointer (ch), (float) level, dc.getNumSamples());
    writeWav (folder.getChildFile ("dc.wav"), dc, 48000.0, 32);

    for (const bool dither : { true, false })
    {
        SCOPED_TRACE (dither ? "dithered" : "--no-dither");
        juce::StringArray arguments { "--set", "Bypass=on", "--tail", "0", "--bits", "16", path ("dc.wav"), path ("out.wav") };
        if (! dither)
            arguments.insert (0, "--no-dither");
        const auto result = runRender (arguments);
        ASSERT_EQ (result.exitCode, 0) << result.output;
        AudioFile out;
        ASSERT_TRUE (readAudio (folder.getChildFile ("out.wav"), out));
        ASSERT_EQ (out.bitsPerSample, 16u);

        double sum = 0.0;
        std::map<int, int> codes;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < out.samples.getNumSamples(); ++i)
            {
                const double step = out.samples.getSample (ch, i) * 32768.0;
                sum += step;
                ++codes[(int) std::lround (step)];
            }
        const double mean = sum / (2.0 * out.samples.getNumSamples());
        if (dither)
        {
            EXPECT_NEAR (mean, 0.3, 0.02);   // the standard error of the mean is about 0.002 steps
            EXPECT_EQ (codes.size(), 3u);    // -1, 0 and 1: a triangular dither two steps wide
            EXPECT_TRUE (codes.count (-1) == 1 && codes.count (1) == 1);
        }
        else
        {
            EXPECT_EQ (codes.size(), 1u);
            EXPECT_EQ (codes.begin()->first, 0);
        }
    }
}

// A broadcast WAV's time stamp (bext) keeps the stem in its place on a host's timeline; the
// render carries it and the originator into the output.
TEST_F (RenderOutput, BroadcastWaveTimeStampReachesTheOutput)
{
    const auto metadata = juce::WavAudioFormat::createBWAVMetadata ("drum stem", "Zuvotone Test Studio", "ref-42",
                                                                    juce::Time (2026, 0, 2, 12, 0), 123456789, "A=PCM,F=48000");
    writeWav (folder.getChildFile ("stem.wav"), sine (0.25, 440.0, 48000), 48000.0, 24, metadata);
    const auto result = runRender ({ "--tail", "0", path ("stem.wav"), path ("out.wav") });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    AudioFile out;
    ASSERT_TRUE (readAudio (folder.getChildFile ("out.wav"), out));
    EXPECT_EQ (out.metadata[juce::WavAudioFormat::bwavTimeReference], "123456789");
    EXPECT_EQ (out.metadata[juce::WavAudioFormat::bwavOriginator], "Zuvotone Test Studio");
    EXPECT_EQ (out.metadata[juce::WavAudioFormat::bwavDescription], "drum stem");
}

// A render that was killed outright leaves its hidden temporary file; the next render into that
// folder removes ours once they are a day old, and nothing else.
TEST_F (RenderOutput, StaleTemporaryFilesOfKilledRendersAreRemoved)
{
    const auto old = folder.getChildFile (".brume-write-0badf00d.tmp");
    const auto recent = folder.getChildFile (".brume-write-1234abcd.tmp");
    const auto someoneElses = folder.getChildFile ("notes.tmp");
    for (const auto& file : { old, recent, someoneElses })
        ASSERT_TRUE (file.replaceWithText ("x"));
    const auto twoDaysAgo = juce::Time::getCurrentTime() - juce::RelativeTime::days (2.0);
    ASSERT_TRUE (old.setLastModificationTime (twoDaysAgo));
    ASSERT_TRUE (someoneElses.setLastModificationTime (twoDaysAgo));

    const auto result = runRender ({ "--tail", "0", demo.getFullPathName(), path ("out.wav") });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_FALSE (old.exists());
    EXPECT_TRUE (recent.exists());   // perhaps a render running now
    EXPECT_TRUE (someoneElses.exists());
}

// Below 44.1 kHz the engine works as at 44.1 kHz (its delays and tail stretch): the summary says
// so, and the tail rendered by default is stretched with it.
TEST_F (RenderOutput, BelowItsLowestRateTheSummarySaysTheEngineRunsAsAt44k1)
{
    writeWav (folder.getChildFile ("low.wav"), sine (0.25, 440.0, 22050, 22050.0), 22050.0);
    for (const auto* bundle : { BRUME2_TEST_BUNDLE, BRUME2_TEST_LV2_BUNDLE })
    {
        SCOPED_TRACE (bundle);
        const auto result = runRender ({ "--plugin", bundle, path ("low.wav"), path ("out.wav") });
        ASSERT_EQ (result.exitCode, 0) << result.output;
        EXPECT_TRUE (result.output.contains ("below 44.1 kHz the plug-in runs as at 44.1 kHz")) << result.output;
        AudioFile out;
        ASSERT_TRUE (readAudio (folder.getChildFile ("out.wav"), out));
        // The tail: 0.12 s at 44.1 kHz is 5292 frames, which last 0.24 s at 22.05 kHz.
        EXPECT_EQ (out.samples.getNumSamples(), 22050 + 5292);
    }
    const auto normal = runRender ({ demo.getFullPathName(), path ("out.wav") });
    ASSERT_EQ (normal.exitCode, 0) << normal.output;
    EXPECT_FALSE (normal.output.contains ("below 44.1 kHz")) << normal.output;
}
