#pragma once

// The preset file: a 16-byte header (magic 'Zuvo', plug-in code 'Byhd', format version, total
// size; all little-endian uint32) followed by the 260-byte preset body. A header-less file is
// accepted too when it can only be a body: exactly 260 bytes of 65 finite values within 0 ... 1.
// Plain C++ so the plug-in, the render tool and the fuzzers use the same rules.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace PresetFileFormat
{
constexpr std::uint32_t magic = 0x5A75766F;          // 'Zuvo'
constexpr std::uint32_t pluginCode = 0x42796864;     // 'Byhd'
constexpr std::uint32_t formatVersion = 0x01000000;
constexpr std::size_t headerSize = 16;
constexpr std::size_t rawPresetSize = 260;           // 65 float32 values
constexpr std::size_t fileSize = headerSize + rawPresetSize;
// A preset file is 276 bytes; anything larger than this is not one and is not read into memory.
constexpr std::size_t maximumFileSize = std::size_t (1) << 20;   // 1 MiB

inline std::uint32_t readLE32 (const unsigned char* p) noexcept
{
    return (std::uint32_t) p[0] | ((std::uint32_t) p[1] << 8) | ((std::uint32_t) p[2] << 16) | ((std::uint32_t) p[3] << 24);
}

inline void writeLE32 (unsigned char* p, std::uint32_t v) noexcept
{
    for (int i = 0; i < 4; ++i)
        p[i] = (unsigned char) (v >> (8 * i));
}

// Whether 260 header-less bytes hold 65 finite values within 0 ... 1: any other 260 bytes (a
// text, a picture) would otherwise land on the parameters as extremes.
inline bool isPlausibleRawBody (const unsigned char* bytes) noexcept
{
    for (std::size_t i = 0; i < rawPresetSize; i += 4)
    {
        const std::uint32_t bits = readLE32 (bytes + i);
        float value;
        std::memcpy (&value, &bits, sizeof (value));
        if (! std::isfinite (value) || value < 0.0f || value > 1.0f)
            return false;
    }
    return true;
}

// Header rules. On success `body`/`bodySize` point into `data` (no copy).
inline bool findBody (const void* data, std::size_t size, const unsigned char*& body, std::size_t& bodySize) noexcept
{
    const auto* bytes = static_cast<const unsigned char*> (data);
    if (bytes == nullptr || size < 4)
        return false;

    if (readLE32 (bytes) == magic)
    {
        if (size < headerSize + 1 || readLE32 (bytes + 12) != size)
            return false;
        body = bytes + headerSize;
        bodySize = size - headerSize;
        return true;
    }

    if (size != rawPresetSize || ! isPlausibleRawBody (bytes))
        return false;
    body = bytes;
    bodySize = size;
    return true;
}

// Why a file is not loaded.
enum class Refusal
{
    none,          // a preset
    unreadable,    // missing, a folder, or not read completely
    empty,
    tooLarge,      // more than maximumFileSize bytes
    notAPreset     // fails the header rules
};

// The check every load applies to a file's complete bytes (`readCompletely` false when reading
// stopped short). On success `body`/`bodySize` point into `data`.
inline Refusal checkFile (bool readCompletely, const void* data, std::size_t size,
                          const unsigned char*& body, std::size_t& bodySize) noexcept
{
    if (! readCompletely)
        return Refusal::unreadable;
    if (size == 0)
        return Refusal::empty;
    if (size > maximumFileSize)
        return Refusal::tooLarge;
    return findBody (data, size, body, bodySize) ? Refusal::none : Refusal::notAPreset;
}

// The reason shown to the user, as the end of a sentence ("... was not loaded: <reason>").
inline const char* describe (Refusal refusal) noexcept
{
    switch (refusal)
    {
        case Refusal::unreadable: return "the file cannot be read";
        case Refusal::empty:      return "the file is empty";
        case Refusal::tooLarge:   return "the file is larger than 1 MiB, far too large for a preset";
        case Refusal::notAPreset: return "the file is not a Brume 2 preset";
        case Refusal::none:       break;
    }
    return "";
}

// The header for a body of `bodySize` bytes.
inline void writeHeader (unsigned char (&header)[headerSize], std::size_t bodySize) noexcept
{
    writeLE32 (header, magic);
    writeLE32 (header + 4, pluginCode);
    writeLE32 (header + 8, formatVersion);
    writeLE32 (header + 12, (std::uint32_t) (bodySize + headerSize));
}
} // namespace PresetFileFormat
