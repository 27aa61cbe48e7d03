#pragma once

// The 65 host-visible parameters. The row index is the common key of host, state, presets,
// editor and engine; the host identifier is the index followed by the display name.

#include <array>
#include <cmath>

struct ParameterSpec
{
    int index;
    float minimum;
    float maximum;
    float defaultValue;
    const char* name;

    float normalisedDefault() const noexcept { return (defaultValue - minimum) / (maximum - minimum); }
};

constexpr int kNumBands = 16;
constexpr int kNumPages = 4;            // Haas, Pan, Width, Gain: page p covers 16p ... 16p + 15
// The first index of each page; band b of a page is its first index + b.
constexpr int kHaasFirstIndex = 0;
constexpr int kPanFirstIndex = kNumBands;
constexpr int kWidthFirstIndex = 2 * kNumBands;
constexpr int kGainFirstIndex = 3 * kNumBands;
constexpr int kBypassParameterIndex = kNumPages * kNumBands;
constexpr int kNumParameters = kBypassParameterIndex + 1;

// The band layout: where a parameter sits among the pages and bands, and back.
enum BandPage : int
{
    kHaasPage = 0,
    kPanPage = 1,
    kWidthPage = 2,
    kGainPage = 3
};
constexpr int pageOf (int index) noexcept { return index / kNumBands; }   // kNumPages for Bypass
constexpr int bandOf (int index) noexcept { return index % kNumBands; }
constexpr int indexOf (int page, int band) noexcept { return page * kNumBands + band; }
constexpr bool isBandParameter (int index) noexcept { return index >= 0 && index < kBypassParameterIndex; }
// The share of a page's width each band's column takes.
constexpr float kBandColumnFraction = 1.0f / (float) kNumBands;

extern const std::array<ParameterSpec, kNumParameters> kParameterSpecs;

// Every parameter at its default, normalised, in table order.
inline std::array<float, kNumParameters> normalisedDefaults() noexcept
{
    std::array<float, kNumParameters> values {};
    for (const auto& spec : kParameterSpecs)
        values[(size_t) spec.index] = spec.normalisedDefault();
    return values;
}

// What the engine and a stored state may take from a value: within 0 ... 1, and the parameter's
// default for a NaN, which a host's text field ("nan") or a foreign state block can hand over and
// which the parameters' own range limit lets through.
inline float sanitisedParameterValue (int index, float value) noexcept
{
    if (std::isnan (value))
        return kParameterSpecs[(size_t) index].normalisedDefault();
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}
