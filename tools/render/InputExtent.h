#pragma once

// How many sample frames an input file really holds. A WAV or AIFF header can claim more than
// the file has: a recorder that crashed, a truncated copy, or a WAV written to a pipe, whose sizes
// are left at 0xFFFFFFFF ("unknown"). JUCE's readers trust the header and read silence beyond the
// file's end, so the render measures the sample data itself from the file's own chunk headers.

#include <juce_core/juce_core.h>

struct InputExtent
{
    enum class Header
    {
        notMeasured,   // not a WAV, RF64 or AIFF file (FLAC): the reader's length stands
        whole,         // the data is all there
        unknownSize,   // the WAV data size is 0xFFFFFFFF: read to the file's end
        truncated      // the file ends inside the data its header claims
    };

    Header header = Header::notMeasured;
    juce::int64 framesHeld = 0;   // whole frames between the start of the data and its end or the file's
};

// `claimedFrames`: the length the format's reader took from the header.
InputExtent measureInputExtent (const juce::File& file, juce::int64 claimedFrames);
