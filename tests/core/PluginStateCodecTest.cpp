// The state block's byte layout on its own: bytes built by hand from the layout (little-endian
// float32 values at 4i, the pencil byte at 260, the page at 261, three zero words, the two name
// hashes at 277 and 281) against the codec, both ways.

#include "rules/PluginStateCodec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
using Bytes = std::vector<unsigned char>;

// Writes v as four little-endian bytes at offset, growing the vector with zeros first when it is
// too short; for example 0x89abcdef at 277 becomes ef cd ab 89 in bytes 277 to 280.
void putWord (Bytes& b, std::size_t offset, std::uint32_t v)
{
    if (b.size() < offset + 4)
        b.resize (offset + 4, 0);
    for (int i = 0; i < 4; ++i)
        b[offset + (std::size_t) i] = (unsigned char) (v >> (8 * i));
}

void putFloat (Bytes& b, std::size_t offset, float value)
{
    std::uint32_t bits;
    // memcpy carries the float's bit pattern unchanged, so the stored word is exactly the IEEE
    // bits the decoder must read back.
    std::memcpy (&bits, &value, 4);
    putWord (b, offset, bits);
}

// 65 distinct values, the pencil on, page 2 and, if asked, two name hashes.
Bytes handMadeBlock (bool withHashes)
{
    Bytes b;
    // Sixty-five floats at 4i fill bytes 0 to 259, so the push_back below puts the pencil byte at
    // 260.
    for (int i = 0; i < 65; ++i)
        putFloat (b, 4 * (std::size_t) i, (float) i / 100.0f);
    b.push_back (1);
    // The page word sits at 261, one byte past the pencil, so it is not aligned to four.
    putWord (b, 261, 2);
    // These zero words fill 265 to 276, leaving 277 bytes before any hashes.
    for (std::size_t offset : { 265u, 269u, 273u })
        putWord (b, offset, 0);
    if (withHashes)
    {
        putWord (b, 277, 0x89abcdefu);
        putWord (b, 281, 12345u);
    }
    return b;
}
} // namespace

TEST (PluginStateCodec, HandMadeBlocksDecodeAndEncodeToTheSameBytes)
{
    for (bool withHashes : { false, true })
    {
        SCOPED_TRACE (withHashes ? "with preset identity" : "without");
        const auto bytes = handMadeBlock (withHashes);
        // 65 x 4 + 1 + 4 + 3 x 4 = 277 bytes; the two hashes add 8, giving 285.
        ASSERT_EQ (bytes.size(), withHashes ? 285u : 277u);

        const auto state = PluginStateCodec::decode (bytes.data(), bytes.size(), StateScope::Host);
        EXPECT_EQ (state.numValues, 65);
        for (int i = 0; i < 65; ++i)
            EXPECT_EQ (state.values[(std::size_t) i], (float) i / 100.0f) << i;
        EXPECT_TRUE (state.hasEditorState);
        EXPECT_TRUE (state.drawModeEnabled);
        EXPECT_EQ (state.editorPage, 2);
        EXPECT_EQ (state.hasPresetIdentity, withHashes);
        if (withHashes)
        {
            EXPECT_EQ ((std::uint32_t) state.categoryHash, 0x89abcdefu);
            EXPECT_EQ (state.presetHash, 12345);
        }

        // Host scope must give back the hand-made bytes exactly, while preset scope keeps only the
        // 260 bytes of values.
        EXPECT_EQ (PluginStateCodec::encode (state, StateScope::Host), bytes);
        const auto preset = PluginStateCodec::encode (state, StateScope::Preset);
        EXPECT_EQ (preset, Bytes (bytes.begin(), bytes.begin() + 260));
    }
}

TEST (PluginStateCodec, ForeignBlocks)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* what;
        Bytes bytes;
        StateScope scope;
        int numValues;
        float value0;           // what the first value reads as
        bool hasEditorState;
        int editorPage;
        bool hasPresetIdentity;
    };

    // Each case starts from the full 285-byte block and is cut to the given size, so a size
    // decides which fields exist before edit changes any bytes.
    auto block = [] (std::size_t size, auto edit) { auto b = handMadeBlock (true); b.resize (size); edit (b); return b; };
    auto none = [] (Bytes&) {};

    // Values outside 0 to 1 are clamped, a NaN becomes the parameter's default, and a page outside
    // the four pages is clamped to the first or last. A word cut short, like the two-byte value or
    // the 263-byte page, reads as 0.
    const Case cases[] = {
        { "empty", {}, StateScope::Host, 0, 0.0f, false, 0, false },
        { "two bytes: one partial value, read as 0", block (2, none), StateScope::Host, 1, 0.0f, false, 0, false },
        { "a preset body", block (260, none), StateScope::Preset, 65, 0.0f, false, 0, false },
        { "NaN: the parameter's default (Haas 0.5)", block (260, [&] (Bytes& b) { putFloat (b, 0, nan); }), StateScope::Preset, 65, 0.5f, false, 0, false },
        { "above the range: 1", block (260, [] (Bytes& b) { putFloat (b, 0, 7.0f); }), StateScope::Preset, 65, 1.0f, false, 0, false },
        { "below the range: 0", block (260, [] (Bytes& b) { putFloat (b, 0, -3.0f); }), StateScope::Preset, 65, 0.0f, false, 0, false },
        { "page 9: the last page", block (277, [] (Bytes& b) { putWord (b, 261, 9); }), StateScope::Host, 65, 0.0f, true, 3, false },
        { "page -1: the first page", block (277, [] (Bytes& b) { putWord (b, 261, 0xffffffffu); }), StateScope::Host, 65, 0.0f, true, 0, false },
        { "a partial page word reads as 0", block (263, none), StateScope::Host, 65, 0.0f, true, 0, false },
        { "editor state is read in preset scope too", block (277, none), StateScope::Preset, 65, 0.0f, true, 2, false },
        { "the identity only in host scope", block (285, none), StateScope::Preset, 65, 0.0f, true, 2, false },
        { "one byte past the reserved words", block (278, none), StateScope::Host, 65, 0.0f, true, 2, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto state = PluginStateCodec::decode (c.bytes.data(), c.bytes.size(), c.scope);
        EXPECT_EQ (state.numValues, c.numValues);
        // With no values there is no first value to compare.
        if (c.numValues > 0)
            EXPECT_EQ (state.values[0], c.value0);
        EXPECT_EQ (state.hasEditorState, c.hasEditorState);
        EXPECT_EQ (state.editorPage, c.editorPage);
        EXPECT_EQ (state.hasPresetIdentity, c.hasPresetIdentity);
    }

    // A null pointer gives no values, whatever size comes with it.
    EXPECT_EQ (PluginStateCodec::decode (nullptr, 100, StateScope::Host).numValues, 0);
}
