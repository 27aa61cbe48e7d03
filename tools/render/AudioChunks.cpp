/*
 * Walks the chunk headers of a WAV, RF64 or AIFF file into an AudioChunkLayout, and reads a
 * chunk's body back later. readChunkLayout checks the 12-byte form header, then hops from header
 * to header by each declared size, taking an RF64 data chunk's real size from a ds64 chunk read
 * earlier. readChunkBody reuses the recorded body offset.
 */
#include "AudioChunks.h"

const AudioChunk* AudioChunkLayout::find (const char* id) const
{
    for (const auto& chunk : chunks)
        if (chunk.id == id)
            return &chunk;
    return nullptr;
}

AudioChunkLayout readChunkLayout (juce::InputStream& in)
{
    AudioChunkLayout layout;
    char form[4] {}, kind[4] {};
    if (in.read (form, 4) != 4)
        return layout;
    // Skips the form's own size; the walk goes by the stream's real length instead.
    in.skipNextBytes (4);
    if (in.read (kind, 4) != 4)
        return layout;
    const auto formName = juce::String (form, 4), kindName = juce::String (kind, 4);
    if ((formName == "RIFF" || formName == "RF64") && kindName == "WAVE")
        layout.form = formName == "RIFF" ? AudioChunkLayout::Form::riff : AudioChunkLayout::Form::rf64;
    else if (formName == "FORM" && (kindName == "AIFF" || kindName == "AIFC"))
        layout.form = AudioChunkLayout::Form::aiff;
    else
        return layout;

    const auto length = in.getTotalLength();
    while (in.getPosition() + 8 <= length)
    {
        char id[4] {};
        in.read (id, 4);
        AudioChunk chunk;
        chunk.id = juce::String (id, 4);
        chunk.size = (juce::uint32) (layout.bigEndian() ? in.readIntBigEndian() : in.readInt());
        chunk.body = in.getPosition();
        layout.chunks.push_back (chunk);
        if (chunk.id == "ds64" && layout.form == AudioChunkLayout::Form::rf64)
        {
            // Skips the first 64-bit field of the ds64 body to reach the data size.
            in.skipNextBytes (8);
            layout.ds64DataSize = in.readInt64();
        }
        // An RF64's data chunk has its size in the ds64 chunk.
        const bool sizedByDs64 = chunk.id == "data" && chunk.size == kUnknownChunkSize && layout.ds64DataSize >= 0;
        const auto size = sizedByDs64 ? layout.ds64DataSize : (juce::int64) chunk.size;
        // For example, a 5-byte body at offset 44 puts the next header at 50, not 49.
        const auto next = chunk.body + size + (size & 1);   // chunks are padded to even lengths
        // The chunk that ends the walk stays in the list, so its size may reach past the file.
        if ((chunk.size == kUnknownChunkSize && ! sizedByDs64) || next > length)
            break;
        in.setPosition (next);
    }
    return layout;
}

juce::MemoryBlock readChunkBody (juce::InputStream& in, const AudioChunk& chunk)
{
    juce::MemoryBlock body;
    if (in.setPosition (chunk.body))
        in.readIntoMemoryBlock (body, (ssize_t) juce::jmin<juce::int64> (chunk.size, in.getTotalLength() - chunk.body));
    return body;
}
