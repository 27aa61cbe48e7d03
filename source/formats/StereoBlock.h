#pragma once

// One block of a plug-in format's stereo buffers through the processor, in place on the host's
// output buffers: what the LV2 and the CLAP wrappers both do with the buffers a host hands them.

#include "processor/PluginProcessor.h"

#include <algorithm>
#include <cstring>

namespace StereoBlock
{
// A host may run in place; an input left unconnected is silence, a right one missing a mono
// signal on the left. `buffer` only refers to the outputs (no allocation). Nothing happens
// without both outputs.
inline void run (Brume2AudioProcessor& processor, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& noMidi,
                 const float* inLeft, const float* inRight, float* outLeft, float* outRight, uint32_t numFrames,
                 bool hostBypassed) noexcept
{
    if (outLeft == nullptr || outRight == nullptr)
        return;
    if (inRight == nullptr)
        inRight = inLeft;
    const auto frames = (size_t) numFrames;
    if (inLeft == nullptr)
    {
        std::fill (outLeft, outLeft + frames, 0.0f);
        std::fill (outRight, outRight + frames, 0.0f);
    }
    else
    {
        if (inRight != outRight)
            std::memmove (outRight, inRight, frames * sizeof (float));
        if (inLeft != outLeft)
            std::memmove (outLeft, inLeft, frames * sizeof (float));
    }

    float* channels[] = { outLeft, outRight };
    buffer.setDataToReferTo (channels, 2, (int) numFrames);
    if (hostBypassed)
        processor.processBlockBypassed (buffer, noMidi);
    else
        processor.processBlock (buffer, noMidi);
}
} // namespace StereoBlock
