#pragma once

// The one way the tests build preset bytes: the 260-byte body and the 16-byte header written out
// by hand (little-endian), so that no test trusts the code it checks to make its input.

#include <juce_core/juce_core.h>

#include <vector>

namespace PresetBytes
{
constexpr int kNumValues = 65;
// The header's words as the file format defines them, each stored little-endian.
constexpr int kMagic = 0x5A75766F;          // 'Zuvo'
constexpr int kPluginCode = 0x42796864;     // 'Byhd'
constexpr int kFormatVersion = 0x01000000;

// A 260-byte body: 65 little-endian floats, `values` first and `fill` for the rest.
inline juce::MemoryBlock body (const std::vector<float>& values, float fill = 0.5f)
{
    juce::MemoryBlock block;
    {
        juce::MemoryOutputStream out (block, false);
        for (size_t i = 0; i < (size_t) kNumValues; ++i)
            out.writeFloat (i < values.size() ? values[i] : fill);
    }
    return block;
}

// A body whose value i is base + i * step (all distinct for a step other than 0).
inline juce::MemoryBlock ramp (float base, float step)
{
    std::vector<float> values;
    for (int i = 0; i < kNumValues; ++i)
        values.push_back (base + step * (float) i);
    return body (values);
}

// The 16-byte header followed by the bytes, with the size field as given (the true size by default).
inline juce::MemoryBlock withHeader (const juce::MemoryBlock& content, int sizeField = -1)
{
    juce::MemoryBlock block;
    {
        juce::MemoryOutputStream out (block, false);
        out.writeInt (kMagic);
        out.writeInt (kPluginCode);
        out.writeInt (kFormatVersion);
        out.writeInt (sizeField >= 0 ? sizeField : (int) content.getSize() + 16);
        out.write (content.getData(), content.getSize());
    }
    return block;
}

inline void write (const juce::File& file, const juce::MemoryBlock& bytes)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithData (bytes.getData(), bytes.getSize());
}
} // namespace PresetBytes
