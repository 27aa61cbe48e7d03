/*
 * Accumulates the peak and sum of squares for each channel, plus the sum of products of the first
 * two channels. It also feeds interleaved frames to a libebur128 meter for true peak and
 * integrated loudness. `add` needs `numSamples` no larger than the constructor's maximum block
 * size and a buffer with at least `channels` channels. Results reflect every frame added so far.
 * When the meter could not be created, the true peak falls back to the sample peak and the
 * loudness stays at minus infinity.
 */
#include "SignalSummary.h"

#include <cmath>
#include <limits>

SignalSummary::SignalSummary (int numChannels, double sampleRate, int maxBlockSize)
    : channels (numChannels),
      meter (ebur128_init ((unsigned int) numChannels, (unsigned long) std::lround (sampleRate),
                           EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK)),
      interleaved ((size_t) (numChannels * maxBlockSize)),
      peaks ((size_t) numChannels),
      sumsOfSquares ((size_t) numChannels)
{
}

SignalSummary::~SignalSummary()
{
    if (meter != nullptr)
        ebur128_destroy (&meter);
}

void SignalSummary::add (const juce::AudioBuffer<float>& buffer, int numSamples)
{
    for (int ch = 0; ch < channels; ++ch)
    {
        const float* samples = buffer.getReadPointer (ch);
        for (int i = 0; i < numSamples; ++i)
        {
            peaks[(size_t) ch] = std::max (peaks[(size_t) ch], (double) std::abs (samples[i]));
            sumsOfSquares[(size_t) ch] += (double) samples[i] * samples[i];
            // Frame i of channel ch goes to index i × channels + ch; for example, frame 3 of
            // channel 1 in stereo lands at 7.
            interleaved[(size_t) (i * channels + ch)] = samples[i];
        }
    }
    if (channels >= 2)
        for (int i = 0; i < numSamples; ++i)
            sumOfProducts += (double) buffer.getSample (0, i) * buffer.getSample (1, i);
    if (meter != nullptr && numSamples > 0)
        ebur128_add_frames_float (meter, interleaved.data(), (size_t) numSamples);
    frames += numSamples;
}

double SignalSummary::peak (int channel) const { return peaks[(size_t) channel]; }

double SignalSummary::truePeak (int channel) const
{
    double value = peak (channel);
    if (meter != nullptr)
        ebur128_true_peak (meter, (unsigned int) channel, &value);
    // The oversampled estimate is kept only when it exceeds the sample peak.
    return std::max (value, peak (channel));   // never below the sample peak
}

double SignalSummary::rms (int channel) const
{
    // The mean square is taken over all frames added; for example, a constant 0.5 gives 0.5.
    return frames > 0 ? std::sqrt (sumsOfSquares[(size_t) channel] / (double) frames) : 0.0;
}

double SignalSummary::integratedLoudness() const
{
    double loudness = -std::numeric_limits<double>::infinity();
    if (meter != nullptr)
        ebur128_loudness_global (meter, &loudness);
    return loudness;
}

std::optional<double> SignalSummary::correlation() const
{
    if (channels < 2 || ! (sumsOfSquares[0] > 0.0 && sumsOfSquares[1] > 0.0))
        return std::nullopt;
    // Identical channels give 1 and one channel inverted gives -1.
    return sumOfProducts / std::sqrt (sumsOfSquares[0] * sumsOfSquares[1]);
}
