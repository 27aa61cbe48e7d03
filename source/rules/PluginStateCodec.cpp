/*
 * Writes PluginStateData as the little-endian block laid out in the header and reads a block of
 * any length back. encode appends in a fixed order: the values, then in host scope the editor
 * byte, the page and three zero words, then the two hashes when a preset identity is set. decode
 * walks the same order through Reader, which does not read past the end. Whether each later
 * section is read depends on bytes remaining after the one before it, and each value read is
 * sanitised before it is stored.
 */
#include "rules/PluginStateCodec.h"

#include <algorithm>
#include <cstring>

namespace
{
void putLE32 (std::vector<unsigned char>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back ((unsigned char) (v >> (8 * i)));
}

// Copies the float's bit pattern into an integer, so a NaN's bits are written exactly as they
// stand.
std::uint32_t floatBits (float value) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}

// Reads from a byte range like a stream: a read past the end yields 0 and stops at the end.
struct Reader
{
    const unsigned char* bytes;
    std::size_t size;
    std::size_t position = 0;

    bool exhausted() const noexcept { return position >= size; }

    std::uint32_t readLE32() noexcept
    {
        // position never exceeds size, so this subtraction cannot wrap. With two bytes left, the
        // call returns 0 and moves to the end, which also ends decode's loop.
        if (size - position < 4)
        {
            position = size;
            return 0;
        }
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= (std::uint32_t) bytes[position + (std::size_t) i] << (8 * i);
        position += 4;
        return v;
    }

    unsigned char readByte() noexcept { return exhausted() ? 0 : bytes[position++]; }
};
} // namespace

namespace PluginStateCodec
{
std::vector<unsigned char> encode (const PluginStateData& state, StateScope scope)
{
    std::vector<unsigned char> out;
    // Reserves room for the largest block: host scope with a preset identity.
    out.reserve (kHostBytesWithPreset);

    for (float value : state.values)
        putLE32 (out, floatBits (value));

    // In preset scope the block is the 260 bytes of values alone.
    if (scope != StateScope::Host)
        return out;

    out.push_back (state.drawModeEnabled ? 1 : 0);
    putLE32 (out, (std::uint32_t) state.editorPage);
    for (int i = 0; i < 3; ++i)
        putLE32 (out, 0);

    if (state.hasPresetIdentity)
    {
        putLE32 (out, (std::uint32_t) state.categoryHash);
        putLE32 (out, (std::uint32_t) state.presetHash);
    }
    return out;
}

PluginStateData decode (const void* data, std::size_t size, StateScope scope) noexcept
{
    // A null pointer is read as an empty block: numValues is 0, the values stay zero-initialised
    // and neither optional section is present.
    if (data == nullptr)
        size = 0;
    Reader in { static_cast<const unsigned char*> (data), size };

    PluginStateData state;
    state.numValues = 0;
    // A 10-byte block fills values 0 and 1. Value 2 finds two bytes, reads as 0 and is stored as
    // 0, so numValues is 3.
    for (std::size_t i = 0; i < state.values.size() && ! in.exhausted(); ++i)
    {
        std::uint32_t bits = in.readLE32();
        float value;
        std::memcpy (&value, &bits, sizeof (value));
        // A NaN would pass a parameter's own range limit and poison the filters.
        state.values[i] = sanitisedParameterValue ((int) i, value);
        ++state.numValues;
    }

    // Editor state is read whenever bytes remain after the values, whatever the scope, so a
    // 277-byte block yields it in preset scope too. The page is read as a signed int32, so the
    // bytes FF FF FF FF give -1, which is clamped to page 0.
    state.hasEditorState = ! in.exhausted();
    if (state.hasEditorState)
    {
        state.drawModeEnabled = in.readByte() != 0;
        // Only four pages exist; a foreign block's page number must not index past them.
        state.editorPage = std::clamp ((int) (std::int32_t) in.readLE32(), 0, kNumPages - 1);
        // The three reserved words are skipped without being checked.
        for (int i = 0; i < 3; ++i)
            in.readLE32();
    }

    // In host scope even a single byte after the editor state sets hasPresetIdentity; missing
    // bytes make the hashes 0.
    state.hasPresetIdentity = scope == StateScope::Host && ! in.exhausted();
    if (state.hasPresetIdentity)
    {
        state.categoryHash = (std::int32_t) in.readLE32();
        state.presetHash = (std::int32_t) in.readLE32();
    }
    return state;
}
} // namespace PluginStateCodec
