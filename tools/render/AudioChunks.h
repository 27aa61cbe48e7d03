#pragma once

// The chunks of a WAV (RIFF or RF64) or AIFF file as its own headers lay them out, read without
// JUCE's readers: to measure the sample data a file really holds, and to carry the metadata
// chunks JUCE's readers only partly understand.

#include <juce_core/juce_core.h>

#include <vector>

struct AudioChunk
{
    juce::String id;               // four characters: "data", "LIST", "(c) "
    juce::int64 body = 0;          // where the chunk's contents start
    juce::uint32 size = 0;         // as its header says (0xFFFFFFFF: unknown, to the file's end)
};

struct AudioChunkLayout
{
    enum class Form { none, riff, rf64, aiff };

    Form form = Form::none;
    std::vector<AudioChunk> chunks;   // in file order; the last may run past the file's end
    juce::int64 ds64DataSize = -1;    // an RF64's data size, from its ds64 chunk

    bool bigEndian() const { return form == Form::aiff; }
    const AudioChunk* find (const char* id) const;
};

constexpr juce::uint32 kUnknownChunkSize = 0xffffffffu;

AudioChunkLayout readChunkLayout (juce::InputStream& in);

// The chunk's contents, cut at the file's end.
juce::MemoryBlock readChunkBody (juce::InputStream& in, const AudioChunk& chunk);
