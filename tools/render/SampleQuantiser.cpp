/*
 * Rounds float blocks in place to the steps of the bit depth and counts clipped samples. It keeps
 * left-justified 32-bit copies of the results, with per-channel pointers fixed once in the
 * constructor.
 */
#include "SampleQuantiser.h"

#include <cmath>

SampleQuantiser::SampleQuantiser (int numChannels, int bitsPerSample, bool dither, int maxBlockSize)
    : bits (bitsPerSample), dithered (dither), scale (std::ldexp (1.0, bitsPerSample - 1)),
      samples ((size_t) numChannels, std::vector<int> ((size_t) maxBlockSize)), pointers ((size_t) numChannels)
{
    jassert (bits >= 8 && bits <= 24);
    for (size_t ch = 0; ch < samples.size(); ++ch)
        pointers[ch] = samples[ch].data();
}

void SampleQuantiser::quantise (juce::AudioBuffer<float>& block, int numSamples)
{
    // At 16 bits the range is -32768 to 32767, so a 1.0 sample rounds to 32768 and is counted as
    // clipped.
    const double lowest = -scale, highest = scale - 1.0;
    const int shift = 32 - bits;
    for (size_t ch = 0; ch < samples.size(); ++ch)
    {
        float* values = block.getWritePointer ((int) ch);
        int* out = samples[ch].data();
        for (int i = 0; i < numSamples; ++i)
        {
            const double exact = (double) values[i] * scale;
            const double nearest = std::floor (exact + 0.5);
            // The signal clips, not the dither: a full-scale sample nudged one step over is kept.
            if (nearest < lowest || nearest > highest)
                ++clipped;
            double step = nearest;
            if (dithered)
                step = std::floor (exact + (double) random.nextFloat() - (double) random.nextFloat() + 0.5);
            step = juce::jlimit (lowest, highest, step);
            values[i] = (float) (step / scale);
            // At 16 bits the shift is 16, so step 32767 becomes 32767 × 65536.
            out[i] = (int) step * (1 << shift);   // left-justified, as JUCE's writers take integers
        }
    }
}
