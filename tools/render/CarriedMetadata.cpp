/*
 * Reads the metadata of a FLAC, WAV or AIFF input and writes what it can into a rendered output.
 * readFrom sorts the input's chunks into carried, structural and never-carried ones, and maps text
 * tags onto Vorbis comment names. writeInto then either appends chunks to a WAV or AIFF output and
 * patches its size field, or adds Vorbis comments to a FLAC output through libFLAC. Chunks go
 * across unchanged only between files of the same kind; otherwise only the mapped tags travel and
 * the rest is reported in dropped. writeInto reads the output back, so it runs on a finished file.
 */
#include "CarriedMetadata.h"

#include "AudioChunks.h"
#include "CheckedFileOutputStream.h"

#include <FLAC/metadata.h>

#include <memory>

namespace
{
// The metadata chunks carried whole into a file of the same format. Not carried: chunks that
// describe the input's samples (a WAV's peak or levl), which the render changes.
const char* const kWavChunks[] { "bext", "iXML", "axml", "_PMX", "LIST", "cue ", "smpl", "inst", "acid", "cart" };
// NAME, AUTH, ANNO and (c) also become tags through kTagNames; the rest are listed as unmapped.
const char* const kAiffChunks[] { "NAME", "AUTH", "ANNO", "(c) ", "COMT", "MARK", "INST", "APPL" };
// The chunks of the layout itself, never metadata.
const char* const kStructuralChunks[] { "fmt ", "data", "fact", "JUNK", "junk", "PAD ", "FLLR", "ds64", "COMM", "SSND", "FVER" };

// The tags with a counterpart in each format (a Vorbis comment, a RIFF INFO item, an AIFF chunk).
struct TagName
{
    // The comment name, also the key in tags whatever the input's format.
    const char* vorbis;
    const char* info;
    const char* aiff;   // nullptr: none
};
// DATE has no AIFF chunk, so an AIFF output from another kind reports it as dropped.
const TagName kTagNames[] {
    { "TITLE", "INAM", "NAME" }, { "ARTIST", "IART", "AUTH" }, { "COMMENT", "ICMT", "ANNO" },
    { "COPYRIGHT", "ICOP", "(c) " }, { "DATE", "ICRD", nullptr },
};

// Compares whole ids, trailing space included, so "cue " and "cue" differ.
bool isOneOf (const juce::String& id, const char* const* names, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (id == names[i])
            return true;
    return false;
}

// Lets a fixed array be passed with its length taken from its type.
template <size_t n>
bool isOneOf (const juce::String& id, const char* const (&names)[n]) { return isOneOf (id, names, n); }

// Text whose encoding is not declared: UTF-8 where it is valid UTF-8, else Latin-1 (as a broadcast
// WAV's description, or an older recorder's INFO).
juce::String textFrom (const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*> (data);
    // Removes every trailing zero, so a fixed-width field holding a short text gives just the
    // text.
    while (size > 0 && bytes[size - 1] == 0)
        --size;   // the terminating and padding zeros
    if (juce::CharPointer_UTF8::isValidString (bytes, (int) size))
        return juce::String::fromUTF8 (bytes, (int) size);
    juce::String text;
    // Each byte becomes the code point of the same value, which is the Latin-1 reading.
    for (size_t i = 0; i < size; ++i)
        text += (juce::juce_wchar) (unsigned char) bytes[i];
    return text;
}

juce::String describeChunk (const juce::String& id)
{
    // trim drops the trailing space of ids such as "cue " in the report.
    if (id == "cue " || id == "MARK")
        return "markers (" + id.trim() + ")";
    if (id == "smpl" || id == "INST")
        return "loops (" + id + ")";
    return id.trim();
}

void appendChunk (juce::MemoryOutputStream& out, const juce::String& id, const void* data, size_t size, bool bigEndian)
{
    // Writes exactly four bytes of the id, so every id passed here must be four characters.
    out.write (id.toRawUTF8(), 4);
    // The size counts only the data; the pad byte below is left out of it.
    bigEndian ? out.writeIntBigEndian ((int) size) : out.writeInt ((int) size);
    out.write (data, size);
    if ((size & 1) != 0)
        out.writeByte (0);
}
} // namespace

CarriedMetadata::Kind CarriedMetadata::kindOf (const juce::File& file)
{
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return Kind::none;
    char magic[4] {};
    in.read (magic, 4);
    // FLAC is known by its first four bytes alone; anything else goes to the chunk walk.
    if (juce::String (magic, 4) == "fLaC")
        return Kind::flac;
    in.setPosition (0);
    const auto form = readChunkLayout (in).form;
    // RIFF and RF64 both count as wav.
    return form == AudioChunkLayout::Form::aiff ? Kind::aiff : form == AudioChunkLayout::Form::none ? Kind::none : Kind::wav;
}

CarriedMetadata CarriedMetadata::readFrom (const juce::File& input)
{
    CarriedMetadata metadata;
    metadata.kind = kindOf (input);
    if (metadata.kind == Kind::flac)
    {
        FLAC__StreamMetadata* comments = nullptr;
        // A file without a comment block, or one libFLAC cannot read, leaves tags empty.
        if (FLAC__metadata_get_tags (input.getFullPathName().toRawUTF8(), &comments) && comments != nullptr)
        {
            const auto& block = comments->data.vorbis_comment;
            for (FLAC__uint32 i = 0; i < block.num_comments; ++i)
            {
                const auto text = juce::String::fromUTF8 ((const char*) block.comments[i].entry, (int) block.comments[i].length);
                // Upper-cased to match kTagNames; a later comment of the same name replaces an
                // earlier one, so two ARTIST entries keep the second.
                const auto name = text.upToFirstOccurrenceOf ("=", false, false).toUpperCase();
                metadata.tags.set (name, text.fromFirstOccurrenceOf ("=", false, false));
            }
            FLAC__metadata_object_delete (comments);
        }
        // Names outside kTagNames are listed so that a WAV or AIFF output can report them as
        // dropped.
        for (const auto& name : metadata.tags.getAllKeys())
        {
            bool mapped = false;
            for (const auto& tag : kTagNames)
                mapped = mapped || name == tag.vorbis;
            if (! mapped)
                metadata.unmapped.add (name);
        }
        return metadata;
    }
    if (metadata.kind == Kind::none)
        return metadata;

    // A fresh stream, so the walk starts at the form header.
    juce::FileInputStream in (input);
    const auto layout = readChunkLayout (in);
    const bool aiff = metadata.kind == Kind::aiff;
    for (const auto& chunk : layout.chunks)
    {
        // A chunk not on the carried list is either structural or recorded for writeInto to
        // report.
        if (aiff ? ! isOneOf (chunk.id, kAiffChunks) : ! isOneOf (chunk.id, kWavChunks))
        {
            if (! isOneOf (chunk.id, kStructuralChunks))
                metadata.neverCarried.add (chunk.id.trim());
            continue;
        }
        const auto body = readChunkBody (in, chunk);
        metadata.chunks.push_back ({ chunk.id, body });
        const auto* bytes = static_cast<const unsigned char*> (body.getData());

        if (aiff)
        {
            bool mapped = false;
            for (const auto& tag : kTagNames)
                if (tag.aiff != nullptr && chunk.id == tag.aiff && ! metadata.tags.containsKey (tag.vorbis))
                {
                    metadata.tags.set (tag.vorbis, textFrom (body.getData(), body.getSize()));
                    mapped = true;
                }
            if (! mapped)
                metadata.unmapped.add (describeChunk (chunk.id));
        }
        else if (chunk.id == "LIST" && body.getSize() >= 4 && juce::String ((const char*) bytes, 4) == "INFO")
        {
            // INFO items, each padded to an even length.
            for (size_t at = 4; at + 8 <= body.getSize();)
            {
                const auto id = juce::String ((const char*) bytes + at, 4);
                const auto size = (size_t) juce::ByteOrder::littleEndianInt (bytes + at + 4);
                // The text is cut at the body's end when an item's size claims more.
                const auto text = textFrom (bytes + at + 8, juce::jmin (size, body.getSize() - at - 8));
                bool mapped = false;
                for (const auto& tag : kTagNames)
                    if (id == tag.info)
                    {
                        metadata.tags.set (tag.vorbis, text);
                        mapped = true;
                    }
                if (! mapped)
                    metadata.unmapped.add ("INFO " + id);
                // A 5-byte item moves on 8 + 5 + 1 = 14 bytes; a size running past the body ends
                // the loop.
                at += 8 + size + (size & 1);
            }
        }
        else if (chunk.id == "bext" && body.getSize() >= 346)
        {
            // Description: the first 256 bytes; time reference: 64 bits at 338, little-endian.
            metadata.tags.set ("DESCRIPTION", textFrom (bytes, 256));
            // The low half first, then the high half shifted up, forming the 64-bit count.
            const auto timeReference = (juce::uint64) juce::ByteOrder::littleEndianInt (bytes + 338)
                                     | ((juce::uint64) juce::ByteOrder::littleEndianInt (bytes + 342) << 32);
            metadata.tags.set ("TIME_REFERENCE", juce::String ((juce::int64) timeReference));
            // The whole bext still goes to a WAV output; this entry reports the loss to other
            // kinds.
            metadata.unmapped.add ("bext");
        }
        else
            metadata.unmapped.add (describeChunk (chunk.id));
    }
    return metadata;
}

bool CarriedMetadata::writeInto (const juce::File& output, juce::StringArray& dropped, juce::String& error) const
{
    // The output's kind comes from the file itself, so a different kind from the input takes the
    // mapping path.
    const auto outputKind = kindOf (output);
    // Either side unrecognised: nothing is written and nothing reported.
    if (kind == Kind::none || outputKind == Kind::none)
        return true;
    if (! neverCarried.isEmpty())
        dropped.add (neverCarried.joinIntoString (", ") + " (of the input's samples, or unknown)");
    if (outputKind == Kind::flac)
        return writeVorbisComments (output, dropped, error);
    return appendChunks (output, outputKind, dropped, error);
}

bool CarriedMetadata::appendChunks (const juce::File& output, Kind outputKind, juce::StringArray& dropped, juce::String& error) const
{
    const bool aiff = outputKind == Kind::aiff;
    juce::MemoryOutputStream added;
    // Same kind: the carried chunks go across byte for byte.
    if (outputKind == kind)
    {
        for (const auto& chunk : chunks)
            appendChunk (added, chunk.id, chunk.body.getData(), chunk.body.getSize(), aiff);
    }
    else
    {
        // The mapped tags in the output's own form: AIFF text chunks, or a RIFF LIST/INFO.
        juce::MemoryOutputStream info;
        info.write ("INFO", 4);
        for (const auto& tag : kTagNames)
        {
            const auto value = tags[tag.vorbis];
            const char* const id = aiff ? tag.aiff : tag.info;
            if (value.isEmpty())
                continue;
            if (id == nullptr)
            {
                dropped.add (tag.vorbis);
                continue;
            }
            const auto text = value.toStdString();
            // INFO text is stored with a terminating zero (size + 1); an AIFF text chunk without
            // one.
            appendChunk (aiff ? added : info, id, text.c_str(), text.size() + (aiff ? 0 : 1), aiff);   // INFO text ends in a zero
        }
        // Only a LIST holding at least one item is added; 4 bytes is just the INFO mark.
        if (! aiff && info.getDataSize() > 4)
            appendChunk (added, "LIST", info.getData(), info.getDataSize(), false);
        dropped.addArray (unmapped);
    }
    if (added.getDataSize() == 0)
        return true;

    juce::FileInputStream in (output);
    const auto layout = readChunkLayout (in);
    const auto end = in.getTotalLength();
    const auto* ds64 = layout.find ("ds64");
    // The form size counts everything after the first 8 bytes: a 1001-byte file gaining 100 bytes
    // gives 1001 + 1 + 100 - 8 = 1094.
    const auto newSize = end + (end & 1) + (juce::int64) added.getDataSize() - 8;
    // A plain RIFF's 32-bit size caps the file; past it nothing is appended and the loss is
    // reported, not failed.
    if (layout.form == AudioChunkLayout::Form::riff && newSize > (juce::int64) 0xfffffffe)
    {
        dropped.add ("all metadata (the file would pass 4 GiB)");
        return true;
    }

    CheckedFileOutputStream::Status status;
    {
        CheckedFileOutputStream out (output, status, CheckedFileOutputStream::Mode::extend);
        // An odd-length file first gets its last chunk's missing pad byte, so the new chunks start
        // at an even offset.
        if ((end & 1) != 0)
            out.writeByte (0);   // the last chunk's pad byte
        out.write (added.getData(), added.getDataSize());
        // RF64 keeps its real size in ds64, whose first 64-bit field sits at the start of its
        // body.
        if (layout.form == AudioChunkLayout::Form::rf64 && ds64 != nullptr)
        {
            out.setPosition (ds64->body);
            out.writeInt64 (newSize);
        }
        else
        {
            // Offset 4 holds the form's 32-bit size, big-endian for AIFF.
            out.setPosition (4);
            aiff ? out.writeIntBigEndian ((int) newSize) : out.writeInt ((int) newSize);
        }
    }
    // status is read only after out has gone out of scope above.
    if (status.ok())
        return true;
    error = "cannot write the metadata into " + output.getFullPathName() + ": " + status.error;
    return false;
}

bool CarriedMetadata::writeVorbisComments (const juce::File& output, juce::StringArray& dropped, juce::String& error) const
{
    // Unmapped items are reported only for a WAV or AIFF input; a FLAC input's unmapped names
    // still travel, since every tag is written.
    if (kind != Kind::flac)
        for (const auto& item : unmapped)
            dropped.add (item == "bext" ? "bext (all but its description and time reference)" : item);
    if (tags.size() == 0)
        return true;

    const std::unique_ptr<FLAC__Metadata_Chain, decltype (&FLAC__metadata_chain_delete)> chain (FLAC__metadata_chain_new(),
                                                                                               &FLAC__metadata_chain_delete);
    const auto path = output.getFullPathName();
    if (chain == nullptr || ! FLAC__metadata_chain_read (chain.get(), path.toRawUTF8()))
    {
        error = "cannot read back " + path + " to add its tags";
        return false;
    }
    // Into the encoder's comment block (a FLAC file has one at most), else a new one after the
    // stream info, which the chain then owns.
    const std::unique_ptr<FLAC__Metadata_Iterator, decltype (&FLAC__metadata_iterator_delete)> at (FLAC__metadata_iterator_new(),
                                                                                                   &FLAC__metadata_iterator_delete);
    if (at == nullptr)
    {
        error = "out of memory adding the tags to " + path;
        return false;
    }
    FLAC__metadata_iterator_init (at.get(), chain.get());
    FLAC__StreamMetadata* block = nullptr;
    // Stops at the first comment block, leaving the iterator on it.
    do
        if (FLAC__metadata_iterator_get_block_type (at.get()) == FLAC__METADATA_TYPE_VORBIS_COMMENT)
            block = FLAC__metadata_iterator_get_block (at.get());
    while (block == nullptr && FLAC__metadata_iterator_next (at.get()));
    bool ok = true;
    if (block == nullptr)
    {
        // Back to the first block, the stream info, so the new block goes right after it.
        FLAC__metadata_iterator_init (at.get(), chain.get());
        block = FLAC__metadata_object_new (FLAC__METADATA_TYPE_VORBIS_COMMENT);
        // Once inserted, the chain owns the block; only a failed insert deletes it here.
        ok = block != nullptr && FLAC__metadata_iterator_insert_block_after (at.get(), block);
        if (! ok && block != nullptr)
            FLAC__metadata_object_delete (block);
    }
    for (const auto& name : tags.getAllKeys())
    {
        FLAC__StreamMetadata_VorbisComment_Entry entry {};
        // ok short-circuits, so after one failure no further entries are made.
        ok = ok && FLAC__metadata_object_vorbiscomment_entry_from_name_value_pair (&entry, name.toRawUTF8(), tags[name].toRawUTF8())
                && FLAC__metadata_object_vorbiscomment_append_comment (block, entry, false);   // the block takes the entry
    }
    // The true lets libFLAC use existing padding; the false leaves the file's dates to change.
    ok = ok && FLAC__metadata_chain_write (chain.get(), true, false);
    if (! ok)
    {
        error = "cannot write the tags into " + path;
        return false;
    }
    // libFLAC may write the file anew; it must be on the disk before the rename.
    CheckedFileOutputStream::Status status;
    {
        // Constructed and destroyed without writing a byte, so the contents stay as libFLAC left
        // them.
        CheckedFileOutputStream sync (output, status, CheckedFileOutputStream::Mode::extend);
    }
    if (status.ok())
        return true;
    error = "cannot write the tags into " + path + ": " + status.error;
    return false;
}
