#pragma once

// What brume2-render reports of a rendered signal: per channel the sample peak, the true peak
// (4x oversampled, libebur128) and the RMS; the integrated loudness (EBU R 128, libebur128); and
// the correlation between the first two channels.

#include <juce_audio_basics/juce_audio_basics.h>

#include <ebur128.h>

#include <optional>
#include <vector>

class SignalSummary
{
public:
    SignalSummary (int numChannels, double sampleRate, int maxBlockSize);
    ~SignalSummary();
    SignalSummary (const SignalSummary&) = delete;
    SignalSummary& operator= (const SignalSummary&) = delete;

    void add (const juce::AudioBuffer<float>& buffer, int numSamples);

    int numChannels() const { return channels; }
    double peak (int channel) const;          // linear
    double truePeak (int channel) const;      // linear
    double rms (int channel) const;           // linear
    double integratedLoudness() const;        // LUFS; -inf for silence or very short signals
    // -1 to 1; none when a channel is silent (there is nothing to correlate) or missing.
    std::optional<double> correlation() const;

private:
    int channels;
    ebur128_state* meter = nullptr;
    std::vector<float> interleaved;
    std::vector<double> peaks, sumsOfSquares;
    double sumOfProducts = 0.0;
    juce::int64 frames = 0;
};
