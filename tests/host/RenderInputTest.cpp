// brume2-render on inputs whose header and contents disagree, and on outputs that are links or
// read-only: the files are made here byte by byte, as recorders, pipes and crashes leave them.

#include <gtest/gtest.h>

#include "RenderCliSupport.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
using namespace RenderCliSupport;

constexpr int kRate = 48000;
constexpr int kBytesPerFrame = 4;   // 16-bit stereo
constexpr std::uint32_t kUnknown = 0xffffffffu;

void appendLE (juce::MemoryOutputStream& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.writeByte ((char) ((value >> (8 * i)) & 0xff));
}

void appendBE (juce::MemoryOutputStream& out, std::uint64_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.writeByte ((char) ((value >> (8 * i)) & 0xff));
}

// A 440 Hz tone at a quarter of full scale, as 16-bit little-endian stereo frames.
void appendTone (juce::MemoryOutputStream& out, int frames, bool bigEndian = false)
{
    for (int i = 0; i < frames; ++i)
    {
        const auto sample = (std::uint16_t) (std::int16_t) std::lround (8192.0 * std::sin (2.0 * M_PI * 440.0 * i / kRate));
        for (int ch = 0; ch < 2; ++ch)
            bigEndian ? appendBE (out, sample, 2) : appendLE (out, sample, 2);
    }
}

// A 16-bit stereo WAV at 48 kHz holding `framesHeld` frames, its data chunk claiming
// `claimedBytes`, after the chunks `before`. As RF64, the chunk sizes are 0xFFFFFFFF and the
// ds64 chunk claims them.
juce::MemoryBlock wavFile (int framesHeld, std::uint32_t claimedBytes, bool rf64 = false, const juce::MemoryBlock& before = {})
{
    juce::MemoryOutputStream out;
    out.write (rf64 ? "RF64" : "RIFF", 4);
    appendLE (out, rf64 || claimedBytes == kUnknown ? kUnknown : 36 + before.getSize() + claimedBytes, 4);
    out.write ("WAVE", 4);
    if (rf64)
    {
        out.write ("ds64", 4);
        appendLE (out, 28, 4);
        appendLE (out, 36 + 36 + (std::uint64_t) claimedBytes, 8);
        appendLE (out, claimedBytes, 8);
        appendLE (out, claimedBytes / kBytesPerFrame, 8);
        appendLE (out, 0, 4);
    }
    out.write ("fmt ", 4);
    appendLE (out, 16, 4);
    appendLE (out, 1, 2);                           // PCM
    appendLE (out, 2, 2);
    appendLE (out, kRate, 4);
    appendLE (out, kRate * kBytesPerFrame, 4);
    appendLE (out, kBytesPerFrame, 2);
    appendLE (out, 16, 2);
    out << before;
    out.write ("data", 4);
    appendLE (out, rf64 ? kUnknown : claimedBytes, 4);
    appendTone (out, framesHeld);
    return out.getMemoryBlock();
}

// The AIFF counterpart: its COMM chunk claims `claimedFrames`, its SSND holds `framesHeld`.
juce::MemoryBlock aiffFile (int framesHeld, std::uint32_t claimedFrames, const juce::MemoryBlock& before = {})
{
    juce::MemoryOutputStream out;
    out.write ("FORM", 4);
    appendBE (out, 4 + 26 + before.getSize() + 16 + (std::uint64_t) claimedFrames * kBytesPerFrame, 4);
    out.write ("AIFF", 4);
    out.write ("COMM", 4);
    appendBE (out, 18, 4);
    appendBE (out, 2, 2);
    appendBE (out, claimedFrames, 4);
    appendBE (out, 16, 2);
    const unsigned char rate48k[10] { 0x40, 0x0e, 0xbb, 0x80, 0, 0, 0, 0, 0, 0 };   // 48000 as an 80-bit float
    out.write (rate48k, 10);
    out << before;
    out.write ("SSND", 4);
    appendBE (out, 8 + (std::uint64_t) claimedFrames * kBytesPerFrame, 4);
    appendBE (out, 0, 4);
    appendBE (out, 0, 4);
    appendTone (out, framesHeld, true);
    return out.getMemoryBlock();
}

class RenderInput : public RenderFolderFixture
{
};

int modeOf (const juce::File& file)
{
    struct stat info {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 07777) : -1;
}
} // namespace

TEST_F (RenderInput, FilesAreReadForWhatTheyHold)
{
    constexpr int second = kRate;
    struct Case
    {
        const char* what;
        const char* name;
        juce::MemoryBlock bytes;
        bool strict;
        int exitCode;
        int framesOut;             // with --tail 0: the frames read from the input
        const char* warning;       // nullptr: none at all
    };
    const Case cases[] = {
        { "whole WAV", "whole.wav", wavFile (second, second * kBytesPerFrame), false, 0, second, nullptr },
        { "whole RF64", "whole64.wav", wavFile (second, second * kBytesPerFrame, true), false, 0, second, nullptr },
        { "whole AIFF", "whole.aiff", aiffFile (second, second), false, 0, second, nullptr },
        { "WAV of unknown size", "pipe.wav", wavFile (second, kUnknown), false, 0, second, "unknown length" },
        { "WAV of unknown size, strict", "pipe.wav", wavFile (second, kUnknown), true, 0, second, "unknown length" },
        { "WAV cut short", "cut.wav", wavFile (second, 2 * second * kBytesPerFrame), false, 0, second, "96000 frames" },
        { "RF64 cut short", "cut64.wav", wavFile (second, 2 * second * kBytesPerFrame, true), false, 0, second, "96000 frames" },
        { "AIFF cut short", "cut.aiff", aiffFile (second, 2 * second), false, 0, second, "96000 frames" },
        { "WAV cut short, strict", "cut.wav", wavFile (second, 2 * second * kBytesPerFrame), true, 1, 0, "ends inside its audio data" },
        { "AIFF cut short, strict", "cut.aiff", aiffFile (second, 2 * second), true, 1, 0, "ends inside its audio data" },
        { "WAV header alone", "header.wav", wavFile (0, 2 * second * kBytesPerFrame), false, 1, 0, "holds no audio samples" },
        { "WAV of no data", "empty.wav", wavFile (0, 0), false, 1, 0, "holds no audio samples" },
        { "AIFF header alone", "header.aiff", aiffFile (0, 2 * second), false, 1, 0, "holds no audio samples" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto input = folder.getChildFile (c.name);
        ASSERT_TRUE (input.replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        const auto output = folder.getChildFile ("out.wav");
        output.deleteFile();
        juce::StringArray arguments { "--no-progress", "--tail", "0", input.getFullPathName(), output.getFullPathName() };
        if (c.strict)
            arguments.insert (0, "--strict");
        const auto result = runRender (arguments);
        EXPECT_EQ (result.exitCode, c.exitCode) << result.output;
        if (c.warning == nullptr)
            EXPECT_FALSE (result.output.contains ("warning")) << result.output;
        else
            EXPECT_TRUE (result.output.contains (c.warning)) << result.output;
        if (c.exitCode != 0)
        {
            EXPECT_FALSE (output.exists());
            continue;
        }
        // The claimed and the real length in one line.
        if (c.warning != nullptr)
        {
            EXPECT_TRUE (result.output.contains ("48000 frames")) << result.output;
        }
        AudioFile rendered;
        ASSERT_TRUE (readAudio (output, rendered));
        EXPECT_EQ (rendered.samples.getNumSamples(), c.framesOut);
    }
}

TEST_F (RenderInput, ALinkedOutputReplacesTheFileItPointsTo)
{
    const auto store = folder.getChildFile ("store");
    ASSERT_TRUE (store.createDirectory());
    const auto target = store.getChildFile ("take.wav");
    ASSERT_TRUE (target.replaceWithText ("old"));
    const auto link = folder.getChildFile ("take-link.wav");
    ASSERT_EQ (::symlink ("store/take.wav", link.getFullPathName().toRawUTF8()), 0);   // relative, as users make them
    ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), 0640), 0);

    const auto result = runRender ({ "--no-progress", demo.getFullPathName(), link.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (link.isSymbolicLink());
    AudioFile rendered;
    EXPECT_TRUE (readAudio (target, rendered));
    EXPECT_EQ (modeOf (target), 0640);
    // No file of the render's own beside the link or the target.
    EXPECT_EQ (store.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 3);   // demo, store, link

    // A link to the input would replace the input.
    const auto toInput = folder.getChildFile ("to-demo.wav");
    ASSERT_EQ (::symlink (demo.getFullPathName().toRawUTF8(), toInput.getFullPathName().toRawUTF8()), 0);
    const auto demoBytes = demo.loadFileAsString();
    const auto refused = runRender ({ "--no-progress", demo.getFullPathName(), toInput.getFullPathName() });
    EXPECT_EQ (refused.exitCode, 1) << refused.output;
    EXPECT_TRUE (refused.output.contains ("would overwrite its input")) << refused.output;
    EXPECT_EQ (demo.loadFileAsString(), demoBytes);
}

TEST_F (RenderInput, ReadOnlyOutputsNeedForceAndKeepTheirMode)
{
    const auto target = folder.getChildFile ("master.wav");
    ASSERT_TRUE (target.replaceWithText ("old"));
    ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), 0444), 0);

    const auto refused = runRender ({ "--no-progress", demo.getFullPathName(), target.getFullPathName() });
    EXPECT_EQ (refused.exitCode, 1) << refused.output;
    EXPECT_TRUE (refused.output.contains ("read-only")) << refused.output;
    EXPECT_TRUE (refused.output.contains ("--force")) << refused.output;
    EXPECT_EQ (target.loadFileAsString(), "old");

    const auto forced = runRender ({ "--no-progress", "--force", demo.getFullPathName(), target.getFullPathName() });
    EXPECT_EQ (forced.exitCode, 0) << forced.output;
    AudioFile rendered;
    EXPECT_TRUE (readAudio (target, rendered));
    EXPECT_EQ (modeOf (target), 0444);
}

TEST_F (RenderInput, AHardLinkedOutputIsReplacedByANewFile)
{
    // Writing in place would reach the other name too, and a failed render would leave it
    // half-written: the render makes a new file, and the other name keeps the old one.
    const auto target = folder.getChildFile ("mix.wav");
    const auto other = folder.getChildFile ("mix-backup.wav");
    ASSERT_TRUE (target.replaceWithText ("old"));
    ASSERT_EQ (::link (target.getFullPathName().toRawUTF8(), other.getFullPathName().toRawUTF8()), 0);

    const auto result = runRender ({ "--no-progress", demo.getFullPathName(), target.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    AudioFile rendered;
    EXPECT_TRUE (readAudio (target, rendered));
    EXPECT_EQ (other.loadFileAsString(), "old");
}

