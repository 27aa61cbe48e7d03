#pragma once

// Turns rendered float blocks into the integers an integer file stores, so that what is measured
// and reported is what the file holds: rounds to the nearest step of the bit depth (after TPDF
// dither when asked: the difference of two uniform values, +-1 step, which leaves no distortion
// correlated with the signal), clips at full scale and counts the samples it clipped. The dither
// is seeded the same way for every render, so a render repeated gives the same file.

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

class SampleQuantiser
{
public:
    SampleQuantiser (int numChannels, int bitsPerSample, bool dither, int maxBlockSize);

    // Rounds the first `numSamples` of each channel of `block` in place to the values the file
    // will hold (as floats, step 2^-(bits-1)), and keeps them as 32-bit left-justified integers
    // for integers().
    void quantise (juce::AudioBuffer<float>& block, int numSamples);

    // One pointer per channel, valid until the next quantise(): JUCE's integer writer format.
    const int** integers() { return pointers.data(); }

    juce::int64 clippedSamples() const { return clipped; }

private:
    int bits;
    bool dithered;
    double scale;                       // steps per unit of full scale: 2^(bits-1)
    juce::Random random { 0x42726d32 };
    std::vector<std::vector<int>> samples;
    std::vector<const int*> pointers;
    juce::int64 clipped = 0;
};
