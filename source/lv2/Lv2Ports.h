#pragma once

// The LV2 plug-in's ports, by index: stereo audio in and out, one control input per parameter in
// the product's order (Haas 1-16, Pan 1-16, Width 1-16, Gain 1-16, Bypass), and the host's own
// bypass (lv2:enabled). Hosts store a session's values by port symbol; the indices only order them.

#include "rules/ParameterSpecs.h"

#include <cstdint>

namespace Lv2Ports
{
constexpr uint32_t kAudioInLeft = 0;
constexpr uint32_t kAudioInRight = 1;
constexpr uint32_t kAudioOutLeft = 2;
constexpr uint32_t kAudioOutRight = 3;
constexpr uint32_t kFirstParameter = 4;
constexpr uint32_t kEnabled = kFirstParameter + (uint32_t) kNumParameters;
constexpr uint32_t kNumPorts = kEnabled + 1;

constexpr uint32_t portOf (int parameterIndex) noexcept { return kFirstParameter + (uint32_t) parameterIndex; }
constexpr bool isParameterPort (uint32_t port) noexcept { return port >= kFirstParameter && port < kEnabled; }
constexpr int parameterOf (uint32_t port) noexcept { return (int) (port - kFirstParameter); }

// The key of the plug-in's own state (its state block in Base64) under the plug-in's URI, as
// sessions saved by earlier versions hold it.
constexpr const char* kStateKeySuffix = ":StateString";
constexpr const char* kUiSuffix = ":UI";
} // namespace Lv2Ports
