#pragma once

// The input's metadata, carried into the rendered file as far as the output's format holds it.
// Into a file of the same format the metadata chunks go whole, byte for byte, in their own text
// encoding (JUCE's WAV reader loses every INFO item after an odd-length one and keeps only the
// ASWG keys of iXML, so the chunks are copied rather than read through JUCE). Across formats the
// tags with a counterpart are mapped (title, artist, comment, copyright, date; a broadcast WAV's
// description and time reference to FLAC), and the rest is named as dropped.

#include <juce_core/juce_core.h>

#include <vector>

class CarriedMetadata
{
public:
    // What `input` holds; nothing for a file of none of our formats.
    static CarriedMetadata readFrom (const juce::File& input);

    // Adds the metadata to the finished (not yet renamed) `output`; `dropped` gets what its
    // format has no place for. False, with `error`, when writing fails.
    bool writeInto (const juce::File& output, juce::StringArray& dropped, juce::String& error) const;

private:
    enum class Kind { none, wav, aiff, flac };
    struct Chunk
    {
        juce::String id;
        juce::MemoryBlock body;
    };

    static Kind kindOf (const juce::File& file);
    bool appendChunks (const juce::File& output, Kind outputKind, juce::StringArray& dropped, juce::String& error) const;
    bool writeVorbisComments (const juce::File& output, juce::StringArray& dropped, juce::String& error) const;

    Kind kind = Kind::none;
    std::vector<Chunk> chunks;      // a WAV's or AIFF's metadata chunks, whole
    juce::StringPairArray tags;     // Vorbis comment names (TITLE, ...) to UTF-8 text
    juce::StringArray unmapped;     // what has no counterpart in another format
    juce::StringArray neverCarried; // chunks of the input's samples (peak, levl) or unknown ones
};
