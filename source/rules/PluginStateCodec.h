#pragma once

// The host state block and the preset body as bytes, and back:
//
//   offset  size  content                                     scope
//   0       260   65 x float32, normalised parameter values   both
//   260     1     drawModeEnabled (1 or 0)                    Host
//   261     4     editorPage (int32)                          Host
//   265     12    3 x int32 reserved, zero                    Host
//   277     4     name hash of the current preset's category  Host, only with a current preset
//   281     4     name hash of the current preset             as above
//
// All values little-endian; no magic, version or length field. Plain C++: the processor applies
// a decoded block to its parameters and preset store; the fuzzers and tools use it alone.

#include "rules/ParameterSpecs.h"
#include "rules/StateScope.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

struct PluginStateData
{
    std::array<float, kNumParameters> values {};
    // How many leading values the block carried (a short block sets only those).
    int numValues = kNumParameters;

    bool hasEditorState = true;      // written in host scope; read whenever a block carries it
    bool drawModeEnabled = false;
    int editorPage = 0;              // 0 ... kNumPages - 1

    bool hasPresetIdentity = false;  // host scope with a current preset
    std::int32_t categoryHash = 0;
    std::int32_t presetHash = 0;
};

namespace PluginStateCodec
{
constexpr std::size_t kParameterBytes = 4 * (std::size_t) kNumParameters;   // 260: a preset body
constexpr std::size_t kHostBytes = kParameterBytes + 1 + 4 + 12;             // 277
constexpr std::size_t kHostBytesWithPreset = kHostBytes + 8;                 // 285

// The block for `state` in `scope`: the parameter values, then in host scope the editor state and,
// when hasPresetIdentity, the two name hashes. Values are written as they stand.
std::vector<unsigned char> encode (const PluginStateData& state, StateScope scope);

// What a block of any length says. Reads past the end yield 0, so a partial value counts as 0;
// every value comes back within 0 ... 1 (a NaN as the parameter's default) and the page within
// the four pages, whatever the bytes. The preset identity is read in host scope only.
PluginStateData decode (const void* data, std::size_t size, StateScope scope) noexcept;
} // namespace PluginStateCodec
