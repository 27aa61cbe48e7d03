// libFuzzer target: any bytes as a host state block, then read again as a preset body.

#include "FuzzEnvironment.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    auto& env = fuzzEnvironment();
    const size_t n = std::min<size_t> (size, 4096);
    env.check (PluginStateCodec::decode (data, n, StateScope::Host), StateScope::Host);
    env.check (PluginStateCodec::decode (data, n, StateScope::Preset), StateScope::Preset);
    return 0;
}
