// brume2-render on inputs whose header and contents disagree, and on outputs that are links or
// read-only: the files are made here byte by byte, as recorders, pipes and crashes leave them.

#include <gtest/gtest.h>

#include "RenderCliSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>

#include <FLAC/metadata.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
using namespace RenderCliSupport;

// Sample rate written into the fmt and COMM headers and used by the tone formula. The tests' one
// second is kRate frames.
constexpr int kRate = 48000;
// The claimed sizes convert between bytes and frames with this: one second is 48000 × 4 = 192000
// bytes.
constexpr int kBytesPerFrame = 4;   // 16-bit stereo
// The all-ones 32-bit size. wavFile writes it as the RIFF and data sizes of a stream of unknown
// length, and in every 32-bit size field of an RF64 file.
constexpr std::uint32_t kUnknown = 0xffffffffu;

// Least significant byte first; bits above `bytes` × 8 are dropped. For example, 0x1234 with 2
// bytes becomes 0x34 0x12.
void appendLE (juce::MemoryOutputStream& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.writeByte ((char) ((value >> (8 * i)) & 0xff));
}

// Most significant of the low `bytes` bytes first, so 0x1234 with 2 bytes becomes 0x12 0x34.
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
        // 8192 is a quarter of 32768. Casting to int16 and then to uint16 keeps the
        // two's-complement bits, so -8192 is written as 0xE000 (0x00 0xE0 little-endian).
        const auto sample = (std::uint16_t) (std::int16_t) std::lround (8192.0 * std::sin (2.0 * M_PI * 440.0 * i / kRate));
        // Both channels get the same sample.
        for (int ch = 0; ch < 2; ++ch)
            bigEndian ? appendBE (out, sample, 2) : appendLE (out, sample, 2);
    }
}

// A chunk as RIFF (little-endian sizes) or AIFF (big-endian) lays it out, padded to an even length.
void appendChunk (juce::MemoryOutputStream& out, const char* id, const juce::MemoryBlock& body, bool bigEndian = false)
{
    // The size field counts only the body. The pad byte after an odd body keeps the next chunk on
    // an even offset, which chunksOf's `size & 1` step relies on.
    out.write (id, 4);
    bigEndian ? appendBE (out, body.getSize(), 4) : appendLE (out, body.getSize(), 4);
    out << body;
    if ((body.getSize() & 1) != 0)
        out.writeByte (0);
}

// A 16-bit stereo WAV at 48 kHz holding `framesHeld` frames, its data chunk claiming
// `claimedBytes`, after the chunks `before`. As RF64, the chunk sizes are 0xFFFFFFFF and the
// ds64 chunk claims them.
juce::MemoryBlock wavFile (int framesHeld, std::uint32_t claimedBytes, bool rf64 = false, const juce::MemoryBlock& before = {})
{
    juce::MemoryOutputStream out;
    out.write (rf64 ? "RF64" : "RIFF", 4);
    // 36 counts "WAVE" (4), the fmt chunk (8 + 16) and the data chunk header (8). With one second
    // held and claimed, this is 36 + 192000 = 192036.
    appendLE (out, rf64 || claimedBytes == kUnknown ? kUnknown : 36 + before.getSize() + claimedBytes, 4);
    out.write ("WAVE", 4);
    if (rf64)
    {
        out.write ("ds64", 4);
        // The ds64 body is 28 bytes: RIFF size (8), data size (8), frame count (8) and a table
        // length (4).
        appendLE (out, 28, 4);
        // The second 36 counts the ds64 chunk itself: an 8-byte header plus its 28-byte body.
        appendLE (out, 36 + 36 + (std::uint64_t) claimedBytes, 8);
        appendLE (out, claimedBytes, 8);
        // The claimed frame count follows from the claimed bytes, e.g. 384000 / 4 = 96000.
        appendLE (out, claimedBytes / kBytesPerFrame, 8);
        // A zero table length means no further size entries follow.
        appendLE (out, 0, 4);
    }
    out.write ("fmt ", 4);
    appendLE (out, 16, 4);
    appendLE (out, 1, 2);                           // PCM
    appendLE (out, 2, 2);
    appendLE (out, kRate, 4);
    // The byte rate is 48000 × 4 = 192000, and the block align below is one 4-byte frame.
    appendLE (out, kRate * kBytesPerFrame, 4);
    appendLE (out, kBytesPerFrame, 2);
    appendLE (out, 16, 2);
    // Extra chunks sit between fmt and data, so a reader has to skip them to reach the audio.
    out << before;
    out.write ("data", 4);
    // The claimed size and the frames actually written on the next line are independent. With
    // 48000 frames held and 384000 bytes claimed, the file ends halfway through its claimed data.
    appendLE (out, rf64 ? kUnknown : claimedBytes, 4);
    appendTone (out, framesHeld);
    return out.getMemoryBlock();
}

// The AIFF counterpart: its COMM chunk claims `claimedFrames`, its SSND holds `framesHeld`.
juce::MemoryBlock aiffFile (int framesHeld, std::uint32_t claimedFrames, const juce::MemoryBlock& before = {})
{
    juce::MemoryOutputStream out;
    out.write ("FORM", 4);
    // FORM size is "AIFF" (4), COMM (8 + 18), the extra chunks, the SSND header with its offset
    // and block size (16), and the claimed audio. The uint64 cast keeps frames × 4 from
    // overflowing before the low 4 bytes are written.
    appendBE (out, 4 + 26 + before.getSize() + 16 + (std::uint64_t) claimedFrames * kBytesPerFrame, 4);
    out.write ("AIFF", 4);
    out.write ("COMM", 4);
    // The 18-byte COMM body holds channels (2), frame count (4), bit depth (2) and the 10-byte
    // rate.
    appendBE (out, 18, 4);
    appendBE (out, 2, 2);
    // The claimed frames can disagree with the frames written into SSND below.
    appendBE (out, claimedFrames, 4);
    appendBE (out, 16, 2);
    const unsigned char rate48k[10] { 0x40, 0x0e, 0xbb, 0x80, 0, 0, 0, 0, 0, 0 };   // 48000 as an 80-bit float
    out.write (rate48k, 10);
    out << before;
    out.write ("SSND", 4);
    // The SSND size covers its 8 bytes of offset and block size plus the claimed audio, not the
    // bytes actually held.
    appendBE (out, 8 + (std::uint64_t) claimedFrames * kBytesPerFrame, 4);
    // Offset and block size are both zero, so the audio starts right after these fields.
    appendBE (out, 0, 4);
    appendBE (out, 0, 4);
    // AIFF samples are big-endian.
    appendTone (out, framesHeld, true);
    return out.getMemoryBlock();
}

// The first chunk of each kind in a WAV or AIFF file, read here on its own.
std::map<juce::String, juce::MemoryBlock> chunksOf (const juce::File& file)
{
    std::map<juce::String, juce::MemoryBlock> chunks;
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    const auto* b = static_cast<const unsigned char*> (bytes.getData());
    // Only FORM selects big-endian sizes. RIFF and RF64 are both read little-endian.
    const bool aiff = bytes.getSize() >= 4 && std::memcmp (b, "FORM", 4) == 0;
    // Starting at 12 skips the outer header (id, size, form type).
    for (size_t at = 12; at + 8 <= bytes.getSize();)
    {
        const auto size = (size_t) (aiff ? juce::ByteOrder::bigEndianInt (b + at + 4) : juce::ByteOrder::littleEndianInt (b + at + 4));
        const juce::String id ((const char*) b + at, 4);
        // Later chunks of an id already seen are ignored. A chunk whose declared size runs past
        // the end of the file is not stored, but the walk still steps over it. A LIST entry keeps
        // its "INFO" tag at the front of the body.
        if (chunks.count (id) == 0 && at + 8 + size <= bytes.getSize())
            chunks[id] = juce::MemoryBlock (b + at + 8, size);
        // Steps over the header, the body and the pad byte that follows an odd size.
        at += 8 + size + (size & 1);
    }
    return chunks;
}

// An explicit size lets a test include the terminating zero, as bytesOf ("Take", 5) does, making
// an odd 5-byte body.
juce::MemoryBlock bytesOf (const char* text, size_t size) { return juce::MemoryBlock (text, size); }
// The size comes from strlen, so no terminating zero is included.
juce::MemoryBlock bytesOf (const char* text) { return bytesOf (text, std::strlen (text)); }

// Adds nothing of its own. The tests use the inherited `folder`, `demo` and runRender.
class RenderInput : public RenderFolderFixture
{
};

int modeOf (const juce::File& file)
{
    struct stat info {};
    // Masks with 07777 to keep the permission, setuid, setgid and sticky bits, and returns -1 when
    // stat fails. stat follows symbolic links.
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
    // Strict mode changes only the cut-short outcome. Unknown-length input still renders under
    // --strict, but a file cut short then exits 1 with nothing written. Empty audio fails either
    // way.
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
        // Removing the previous case's output keeps a stale file from satisfying the exists and
        // frame-count checks below.
        output.deleteFile();
        // With --tail 0, the output length is the number of frames read, so framesOut can be
        // compared exactly.
        juce::StringArray arguments { "--no-progress", "--tail", "0", input.getFullPathName(), output.getFullPathName() };
        if (c.strict)
            arguments.insert (0, "--strict");
        const auto result = runRender (arguments);
        EXPECT_EQ (result.exitCode, c.exitCode) << result.output;
        if (c.warning == nullptr)
            EXPECT_FALSE (result.output.contains ("warning")) << result.output;
        else
            EXPECT_TRUE (result.output.contains (c.warning)) << result.output;
        // A failed render must leave no output file behind, not even a partial one.
        if (c.exitCode != 0)
        {
            EXPECT_FALSE (output.exists());
            continue;
        }
        // The claimed and the real length in one line.
        if (c.warning != nullptr)
        {
            // Every warning case that renders, including unknown length, must also state the 48000
            // frames actually held.
            EXPECT_TRUE (result.output.contains ("48000 frames")) << result.output;
        }
        AudioFile rendered;
        ASSERT_TRUE (readAudio (output, rendered));
        // getNumSamples counts frames per channel, so 48000 means one second.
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
    // A relative target is resolved from the link's own folder, so the render has to follow it
    // from there.
    ASSERT_EQ (::symlink ("store/take.wav", link.getFullPathName().toRawUTF8()), 0);   // relative, as users make them
    // A mode other than the default lets the mode check below show that the replaced file kept its
    // permissions.
    ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), 0640), 0);

    const auto result = runRender ({ "--no-progress", demo.getFullPathName(), link.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    // The link itself must still be a link, not overwritten by a regular file.
    EXPECT_TRUE (link.isSymbolicLink());
    AudioFile rendered;
    EXPECT_TRUE (readAudio (target, rendered));
    EXPECT_EQ (modeOf (target), 0640);
    // No file of the render's own beside the link or the target.
    EXPECT_EQ (store.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 3);   // demo, store, link

    // A link to the input would replace the input.
    const auto toInput = folder.getChildFile ("to-demo.wav");
    // An absolute link to the input, so the output path differs from the input only as a name.
    ASSERT_EQ (::symlink (demo.getFullPathName().toRawUTF8(), toInput.getFullPathName().toRawUTF8()), 0);
    const auto demoBytes = demo.loadFileAsString();
    const auto refused = runRender ({ "--no-progress", demo.getFullPathName(), toInput.getFullPathName() });
    EXPECT_EQ (refused.exitCode, 1) << refused.output;
    EXPECT_TRUE (refused.output.contains ("would overwrite its input")) << refused.output;
    // The input's contents are compared to show that the refused render left it untouched.
    EXPECT_EQ (demo.loadFileAsString(), demoBytes);
}

TEST_F (RenderInput, ReadOnlyOutputsNeedForceAndKeepTheirMode)
{
    const auto target = folder.getChildFile ("master.wav");
    ASSERT_TRUE (target.replaceWithText ("old"));
    // Read-only for everyone: the render must refuse unless --force is given.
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
    // After a forced render the replacement still carries the read-only mode.
    EXPECT_EQ (modeOf (target), 0444);
}

TEST_F (RenderInput, AHardLinkedOutputIsReplacedByANewFile)
{
    // Writing in place would reach the other name too, and a failed render would leave it
    // half-written: the render makes a new file, and the other name keeps the old one.
    const auto target = folder.getChildFile ("mix.wav");
    const auto other = folder.getChildFile ("mix-backup.wav");
    ASSERT_TRUE (target.replaceWithText ("old"));
    // A second name for the same file, so any write through mix.wav would also show in
    // mix-backup.wav.
    ASSERT_EQ (::link (target.getFullPathName().toRawUTF8(), other.getFullPathName().toRawUTF8()), 0);

    const auto result = runRender ({ "--no-progress", demo.getFullPathName(), target.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    AudioFile rendered;
    EXPECT_TRUE (readAudio (target, rendered));
    // The other name still reads "old", so the render replaced mix.wav with a new file instead of
    // writing through the shared one.
    EXPECT_EQ (other.loadFileAsString(), "old");
}

TEST_F (RenderInput, MetadataIsCarriedWholeOrNamedAsDropped)
{
    // A field recorder's take: a broadcast WAV description in Latin-1 ("Caf\xe9 sc\xe8ne"), three
    // INFO items of odd and even lengths, and an iXML chunk with its project, scene and take.
    juce::MemoryBlock bext (602, true);
    // sizeof − 1 drops the string's terminating zero. The block was created zero-filled, so the
    // rest of the 256-byte description stays zero.
    constexpr char description[] = "Caf\xe9 sc\xe8ne 12";
    std::memcpy (bext.getData(), description, sizeof (description) - 1);
    // Offset 256 is the 32-byte originator field of the 602-byte bext layout.
    std::memcpy (static_cast<char*> (bext.getData()) + 256, "Zuvotone Field Unit", 19);
    const std::uint64_t timeReference = 5'000'000'123ull;
    // The 64-bit time reference is stored little-endian at offset 338. 5000000123 exceeds 32 bits,
    // so the high word is nonzero and both halves have to be carried.
    for (int i = 0; i < 8; ++i)
        static_cast<unsigned char*> (bext.getData())[338 + i] = (unsigned char) (timeReference >> (8 * i));
    juce::MemoryOutputStream info;
    info.write ("INFO", 4);
    appendChunk (info, "INAM", bytesOf ("Take", 5));                  // odd: a pad byte follows
    // 14 bytes with the zero is even, so no pad byte follows. "late night" with its zero is 11
    // bytes, so a pad follows.
    appendChunk (info, "IART", bytesOf ("Zuvotone Band", 14));
    appendChunk (info, "ICMT", bytesOf ("late night", 11));
    const auto ixml = bytesOf ("<?xml version=\"1.0\"?><BWFXML><PROJECT>Harbour</PROJECT><SCENE>12A</SCENE><TAKE>3</TAKE></BWFXML>");
    // A marker at 0.5 s (cue) and a forward loop over the first 0.25 s (smpl).
    juce::MemoryOutputStream cue, smpl;
    // The cue body is one point: count 1, id 1, position 24000. It is followed by "data", chunk
    // start 0, block start 0 and sample offset 24000, which is 0.5 s at 48000.
    for (const std::uint32_t field : { 1u, 1u, 24000u })
        appendLE (cue, field, 4);
    cue.write ("data", 4);
    for (const std::uint32_t field : { 0u, 0u, 24000u })
        appendLE (cue, field, 4);
    // The smpl fields are manufacturer, product, a sample period of 20833 ns (about 1e9 / 48000),
    // unity note 60, pitch fraction, SMPTE format and offset. Then come one loop and zero sampler
    // bytes. The loop has id 7, type 0 (forward), start 0, end 12000 (0.25 s), fraction 0 and play
    // count 0.
    for (const std::uint32_t field : { 0u, 0u, 20833u, 60u, 0u, 0u, 0u, 1u, 0u, 7u, 0u, 0u, 12000u, 0u, 0u })
        appendLE (smpl, field, 4);
    juce::MemoryOutputStream wavChunks;
    appendChunk (wavChunks, "bext", bext);
    appendChunk (wavChunks, "LIST", info.getMemoryBlock());
    appendChunk (wavChunks, "iXML", ixml);
    appendChunk (wavChunks, "cue ", cue.getMemoryBlock());
    appendChunk (wavChunks, "smpl", smpl.getMemoryBlock());
    const auto take = folder.getChildFile ("take.wav");
    // One second held and claimed, with the metadata chunks between fmt and data.
    const auto wav = wavFile (kRate, kRate * kBytesPerFrame, false, wavChunks.getMemoryBlock());
    ASSERT_TRUE (take.replaceWithData (wav.getData(), wav.getSize()));

    {
        SCOPED_TRACE ("WAV to WAV: every chunk byte for byte");
        const auto out = folder.getChildFile ("take-out.wav");
        const auto result = runRender ({ "--no-progress", take.getFullPathName(), out.getFullPathName() });
        ASSERT_EQ (result.exitCode, 0) << result.output;
        // "cannot carry" only appears when some metadata is dropped, and WAV to WAV drops nothing.
        EXPECT_FALSE (result.output.contains ("cannot carry")) << result.output;
        auto chunks = chunksOf (out);
        EXPECT_EQ (chunks["bext"], bext);
        EXPECT_EQ (chunks["LIST"], info.getMemoryBlock());
        EXPECT_EQ (chunks["iXML"], ixml);
        EXPECT_EQ (chunks["cue "], cue.getMemoryBlock());
        EXPECT_EQ (chunks["smpl"], smpl.getMemoryBlock());
        AudioFile rendered;
        ASSERT_TRUE (readAudio (out, rendered));   // still a WAV that reads whole
        // No --tail 0 is given here, so the output may be longer than the one second of input.
        EXPECT_GE (rendered.samples.getNumSamples(), kRate);
    }
    {
        SCOPED_TRACE ("WAV to FLAC: the tags with a counterpart, and a line naming the rest");
        const auto out = folder.getChildFile ("take-out.flac");
        const auto result = runRender ({ "--no-progress", take.getFullPathName(), out.getFullPathName() });
        ASSERT_EQ (result.exitCode, 0) << result.output;
        // FLAC has no counterpart for iXML, so the dropped chunk must be named on that line.
        EXPECT_TRUE (result.output.contains ("cannot carry")) << result.output;
        EXPECT_TRUE (result.output.contains ("iXML")) << result.output;
        FLAC__StreamMetadata* tags = nullptr;
        // The tags block is allocated by libFLAC and released with FLAC__metadata_object_delete
        // below.
        ASSERT_TRUE (FLAC__metadata_get_tags (out.getFullPathName().toRawUTF8(), &tags));
        std::map<std::string, std::string> comments;
        for (FLAC__uint32 i = 0; i < tags->data.vorbis_comment.num_comments; ++i)
        {
            const std::string entry ((const char*) tags->data.vorbis_comment.comments[i].entry, tags->data.vorbis_comment.comments[i].length);
            // Splits at the first '=', so a value that itself contains '=' stays whole.
            comments[entry.substr (0, entry.find ('='))] = entry.substr (entry.find ('=') + 1);
        }
        FLAC__metadata_object_delete (tags);
        // The INAM body is "Take" plus a zero, and the tag holds "Take" without it.
        EXPECT_EQ (comments["TITLE"], "Take");
        EXPECT_EQ (comments["ARTIST"], "Zuvotone Band");
        EXPECT_EQ (comments["COMMENT"], "late night");
        EXPECT_EQ (comments["DESCRIPTION"], "Caf\xc3\xa9 sc\xc3\xa8ne 12");   // the same text in UTF-8
        // The 64-bit time reference becomes a decimal string.
        EXPECT_EQ (comments["TIME_REFERENCE"], "5000000123");
        AudioFile rendered;
        EXPECT_TRUE (readAudio (out, rendered));
    }
    {
        SCOPED_TRACE ("AIFF to AIFF: its text chunks byte for byte");
        // Pairs each AIFF text chunk id with the INFO item id the same text should become in WAV.
        struct TextChunk { const char* aiff; const char* info; const char* text; };
        const TextChunk texts[] {
            { "NAME", "INAM", "Take 3" }, { "AUTH", "IART", "Zuvotone" }, { "ANNO", "ICMT", "odd length" },
            { "(c) ", "ICOP", "2026 Zuvotone" },   // odd: a pad byte follows
        };
        juce::MemoryOutputStream aiffChunks;
        for (const auto& t : texts)
            appendChunk (aiffChunks, t.aiff, bytesOf (t.text), true);
        // The text chunks sit between COMM and SSND.
        const auto aiff = aiffFile (kRate, kRate, aiffChunks.getMemoryBlock());
        const auto in = folder.getChildFile ("take.aiff");
        ASSERT_TRUE (in.replaceWithData (aiff.getData(), aiff.getSize()));
        const auto out = folder.getChildFile ("take-out.aiff");
        const auto result = runRender ({ "--no-progress", in.getFullPathName(), out.getFullPathName() });
        ASSERT_EQ (result.exitCode, 0) << result.output;
        EXPECT_FALSE (result.output.contains ("cannot carry")) << result.output;
        auto chunks = chunksOf (out);
        for (const auto& t : texts)
            EXPECT_EQ (chunks[t.aiff], bytesOf (t.text)) << t.aiff;
        AudioFile rendered;
        EXPECT_TRUE (readAudio (out, rendered));

        // To WAV the same text lands in INFO items, each ending in a zero.
        const auto wavOut = folder.getChildFile ("take-from-aiff.wav");
        ASSERT_EQ (runRender ({ "--no-progress", in.getFullPathName(), wavOut.getFullPathName() }).exitCode, 0);
        // chunksOf gives the whole LIST body, "INFO" tag included, and each expected item is
        // searched for anywhere in it, so item order is not checked.
        const auto list = chunksOf (wavOut)["LIST"];
        const auto* listBegin = static_cast<const char*> (list.getData());
        const auto* listEnd = listBegin + list.getSize();
        for (const auto& t : texts)
        {
            juce::MemoryOutputStream item;
            // strlen + 1 includes the zero, and appendChunk pads odd lengths. For example, "Take
            // 3" becomes a 7-byte INAM body followed by one pad byte.
            appendChunk (item, t.info, bytesOf (t.text, std::strlen (t.text) + 1));
            const auto* wanted = static_cast<const char*> (item.getData());
            EXPECT_NE (std::search (listBegin, listEnd, wanted, wanted + item.getDataSize()), listEnd) << t.info;
        }
    }
}
