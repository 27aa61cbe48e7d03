#pragma once

// What both fuzz targets share: the invariants any decoded state block must hold, whatever its
// bytes, and an engine that must stay finite at the decoded values. Plain C++: the fuzzers link
// the state codec and the engine, no JUCE.

#include "dsp/BandEngine.h"
#include "rules/PluginStateCodec.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

struct FuzzEnvironment
{
    FuzzEnvironment() { engine.setSampleRate (48000.0f); }

    void check (const PluginStateData& state, StateScope scope)
    {
        if (state.numValues < 0 || state.numValues > kNumParameters)
            std::abort();
        for (float v : state.values)
            if (! (v >= 0.0f && v <= 1.0f))
                std::abort();
        if (state.editorPage < 0 || state.editorPage >= kNumPages)
            std::abort();
        if (state.hasPresetIdentity && scope != StateScope::Host)
            std::abort();

        // Written again, the block has one of the host sizes and reads back as the same state.
        const auto bytes = PluginStateCodec::encode (state, StateScope::Host);
        if (bytes.size() != (state.hasPresetIdentity ? PluginStateCodec::kHostBytesWithPreset : PluginStateCodec::kHostBytes))
            std::abort();
        const auto again = PluginStateCodec::decode (bytes.data(), bytes.size(), StateScope::Host);
        if (std::memcmp (again.values.data(), state.values.data(), sizeof (state.values)) != 0
            || again.numValues != kNumParameters || again.drawModeEnabled != state.drawModeEnabled
            || again.editorPage != state.editorPage || again.hasPresetIdentity != state.hasPresetIdentity
            || again.categoryHash != state.categoryHash || again.presetHash != state.presetHash)
            std::abort();

        // The engine, aimed at the values and snapped there, puts out finite samples.
        engine.updateSmoothingTargets (state.values.data());
        engine.snapSmoothing();
        for (int i = 0; i < 64; ++i)
        {
            float left = (float) (i % 7) * 0.1f - 0.3f;
            float right = (float) (i % 5) * 0.1f - 0.2f;
            engine.processBlock (&left, &right, 1);
            if (! std::isfinite (left) || ! std::isfinite (right))
                std::abort();
        }
    }

    BandEngine engine;
};

inline FuzzEnvironment& fuzzEnvironment()
{
    static FuzzEnvironment environment;
    return environment;
}
