/*
 * Measures how many whole sample frames a WAV, RF64 or AIFF file really holds. findDataChunk reads
 * the chunk layout to find where the sample data starts and how many bytes each frame takes.
 * measureInputExtent then divides the bytes up to the file's end by that frame size and compares
 * the result with the length the reader took from the header.
 */
#include "InputExtent.h"

#include "AudioChunks.h"

namespace
{
struct DataChunk
{
    // Stays -1 when no usable data chunk is found; measureInputExtent reads a negative start as
    // "not measured".
    juce::int64 start = -1;   // byte offset of the first sample
    int bytesPerFrame = 0;
    bool unknownSize = false;
};

DataChunk findDataChunk (juce::InputStream& in)
{
    DataChunk found;
    const auto layout = readChunkLayout (in);
    if (layout.form == AudioChunkLayout::Form::aiff)
    {
        const auto* comm = layout.find ("COMM");
        const auto* ssnd = layout.find ("SSND");
        if (comm == nullptr || ssnd == nullptr || ! in.setPosition (comm->body))
            return found;
        const int channels = in.readShortBigEndian();
        in.skipNextBytes (4);
        const int bits = in.readShortBigEndian();
        // Bits round up to whole bytes: 2 channels of 24 bits give 2 × 3 = 6 bytes per frame.
        found.bytesPerFrame = channels * ((bits + 7) / 8);
        in.setPosition (ssnd->body);
        found.start = ssnd->body + 8 + (juce::uint32) in.readIntBigEndian();   // after its offset and block size
        return found;
    }
    const auto* fmt = layout.find ("fmt ");
    const auto* data = layout.find ("data");
    // The block alignment sits 12 bytes into the fmt body, after the format tag, the channel
    // count, the sample rate and the byte rate.
    if (fmt == nullptr || data == nullptr || ! in.setPosition (fmt->body + 12))
        return found;
    found.bytesPerFrame = (juce::uint16) in.readShort();   // the block alignment
    found.start = data->body;
    // An RF64's data size is in its ds64 chunk; a plain WAV's 0xFFFFFFFF means "unknown".
    found.unknownSize = data->size == kUnknownChunkSize && ! (layout.form == AudioChunkLayout::Form::rf64 && layout.ds64DataSize >= 0);
    return found;
}
} // namespace

InputExtent measureInputExtent (const juce::File& file, juce::int64 claimedFrames)
{
    InputExtent extent;
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return extent;
    const auto data = findDataChunk (in);
    // A missing chunk or a zero frame size leaves the header notMeasured, so the reader's own
    // length stands.
    if (data.start < 0 || data.bytesPerFrame <= 0)
        return extent;

    // Bytes from the data's start to the file's end, in whole frames: a 1000-byte file with data
    // at 44 and 4-byte frames holds (1000 − 44) / 4 = 239. When 300 frames are claimed, the file
    // is truncated; when 200 are claimed, it is whole.
    extent.framesHeld = juce::jmax<juce::int64> (0, in.getTotalLength() - data.start) / data.bytesPerFrame;
    if (data.unknownSize)
        extent.header = InputExtent::Header::unknownSize;
    else if (extent.framesHeld < claimedFrames)
        extent.header = InputExtent::Header::truncated;
    else
    {
        extent.header = InputExtent::Header::whole;
        extent.framesHeld = claimedFrames;   // chunks after the data are not samples
    }
    return extent;
}
