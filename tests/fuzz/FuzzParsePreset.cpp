// libFuzzer target: any bytes as a preset file, through the load path a preset takes:
// the header rules, then the body read in preset scope.

#include "FuzzEnvironment.h"
#include "rules/PresetFileFormat.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    const unsigned char* body = nullptr;
    size_t bodySize = 0;
    if (! PresetFileFormat::findBody (data, size, body, bodySize))
        return 0;

    // The body is the tail of the input: all of it (260 raw bytes) or all but the 16-byte header.
    const bool raw = bodySize == size;
    if (raw ? size != PresetFileFormat::rawPresetSize : bodySize + PresetFileFormat::headerSize != size)
        std::abort();
    if (body != data + (size - bodySize))
        std::abort();

    fuzzEnvironment().check (PluginStateCodec::decode (body, std::min<size_t> (bodySize, 4096), StateScope::Preset),
                             StateScope::Preset);
    return 0;
}
