#pragma once

// Files that must never load as a preset, each with the reason the user is to be told, and one
// genuine header-less preset that must. Built by hand (PresetBytes), not by the code under test.

#include "support/PresetBytes.h"

#include <cmath>
#include <limits>
#include <vector>

namespace NotPresets
{
struct Case
{
    const char* what;
    juce::MemoryBlock bytes;
    const char* reason;   // a part of the message that says why
};

// The bytes as a vector: comparing two empty juce::MemoryBlocks passes null pointers to memcmp,
// which UndefinedBehaviorSanitizer rightly reports.
inline std::vector<char> bytesOf (const juce::MemoryBlock& block)
{
    const auto* data = static_cast<const char*> (block.getData());
    return { data, data + block.getSize() };
}

inline juce::MemoryBlock truncated (juce::MemoryBlock block, size_t size)
{
    block.setSize (size, true);
    return block;
}

inline std::vector<Case> cases()
{
    const char* notAPreset = "not a Brume 2 preset";

    // The start of a README: letters make most of its 65 "values" huge.
    juce::String text = "# Brume 2\n\nBrume 2 by Zuvotone is a stereo-image effect for producers and mixing "
                        "engineers. It splits a stereo signal into 16 frequency bands and gives every band "
                        "its own Haas delay, pan, width and gain, so the low end can be made mono while the "
                        "cymbals get wider.";
    juce::MemoryBlock textBytes (text.toRawUTF8(), 260);

    juce::MemoryBlock randomBytes (260);
    juce::Random random (20260);
    for (size_t i = 0; i < randomBytes.getSize(); ++i)
        randomBytes[i] = (char) random.nextInt (256);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();

    // Passes the header rules (the size field is the file's size) but is far larger than a preset.
    const size_t tooLarge = (1u << 20) + 1;
    auto huge = PresetBytes::withHeader (juce::MemoryBlock (tooLarge - 16, true));

    std::vector<float> lastAbove (PresetBytes::kNumValues, 0.5f);
    lastAbove.back() = 2.0f;
    const auto bypassAbove = PresetBytes::body (lastAbove);

    return {
        { "text", textBytes, notAPreset },
        { "random bytes", randomBytes, notAPreset },
        { "a NaN among the values", PresetBytes::body ({ 0.5f, 0.5f, nan }), notAPreset },
        { "an infinite value", PresetBytes::body ({ infinity }), notAPreset },
        { "a value above 1", PresetBytes::body ({ 0.2f, 1.5f }), notAPreset },
        { "a value below 0", PresetBytes::body ({ -0.1f }), notAPreset },
        { "the last value above 1", bypassAbove, notAPreset },
        { "259 bytes", truncated (PresetBytes::body ({}, 0.5f), 259), notAPreset },
        { "261 bytes", truncated (PresetBytes::body ({}, 0.5f), 261), notAPreset },
        { "empty", juce::MemoryBlock(), "empty" },
        { "1 MiB + 1 bytes", huge, "larger than 1 MiB" },
    };
}

// Writes exactly these bytes, an empty file included (JUCE's replaceWithData deletes the file then).
inline bool write (const juce::File& file, const juce::MemoryBlock& bytes)
{
    file.deleteFile();
    if (bytes.isEmpty())
        return file.create().wasOk();
    return file.replaceWithData (bytes.getData(), bytes.getSize());
}

// A header-less preset as older versions wrote it: 65 values within 0 ... 1, the ends included.
inline juce::MemoryBlock genuineHeaderless()
{
    std::vector<float> values;
    for (int i = 0; i < PresetBytes::kNumValues; ++i)
        values.push_back ((float) (i % 5) * 0.25f);
    return PresetBytes::body (values);
}
} // namespace NotPresets
