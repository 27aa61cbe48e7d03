#pragma once

// Per-band meter accumulators, shared between the audio thread (which raises them once per
// block) and the editor's timer (which reads and resets them). Each element is a lock-free
// 32-bit atomic, read and written whole; a peak landing between the editor's read and its reset
// is lost, which only shortens a meter peak. Element index = vector * 4 + lane (BandLayout.h).

#include "BandLayout.h"

#include <array>
#include <atomic>
#include <cmath>
#include <limits>

struct BandMeters
{
    std::array<std::atomic<float>, kNumBands> sideMinimum {};
    std::array<std::atomic<float>, kNumBands> sideMaximum {};
    std::array<std::atomic<float>, kNumBands> peakLeft {};
    std::array<std::atomic<float>, kNumBands> peakRight {};

    // What a correlation reads while either channel is silent: there is nothing to correlate,
    // which is not the same as two unrelated channels (0).
    static constexpr float kSilence = std::numeric_limits<float>::quiet_NaN();
    static bool isSilence (float correlation) noexcept { return std::isnan (correlation); }

    // Correlation of each band's output after its stereo stage, and of the whole output: -1 to +1,
    // kSilence for silence. Written by the audio thread once per block; readers never reset them.
    std::array<std::atomic<float>, kNumBands> correlation {};
    std::atomic<float> outputCorrelation { kSilence };

    BandMeters() { clearCorrelation(); }

    static constexpr int elementForBand (int band) noexcept { return elementOfBand (band); }

    void clear() noexcept
    {
        for (auto* a : { &sideMinimum, &sideMaximum, &peakLeft, &peakRight })
            for (auto& e : *a)
                e.store (0.0f, std::memory_order_relaxed);
    }

    void clearCorrelation() noexcept
    {
        for (auto& e : correlation)
            e.store (kSilence, std::memory_order_relaxed);
        outputCorrelation.store (kSilence, std::memory_order_relaxed);
    }
};
