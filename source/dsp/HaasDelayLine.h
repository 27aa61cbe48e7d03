#pragma once

// Fractional delay line of four lanes (one band per lane) for the Haas effect.
// The buffer is allocated by setSize (when the engine is prepared for a rate), never while audio runs.

#include "Vec4.h"
#include <cstddef>
#include <memory>

class HaasDelayLine
{
public:
    // The longest line: delays are held below it whatever the rate.
    static constexpr int capacity = 20000;
    static constexpr float capacityAsFloat = 20000.0f;

    // Allocates a cleared line of `slots` (2 ... capacity) slots, restarting at slot 0; keeps the
    // current delay. Reads at delays below `slots` give what a line of full capacity gives.
    // Not for the audio thread. A line must be given a size before it processes.
    void setSize (int slots);
    int getSize() const noexcept { return size; }

    // Runs n samples: each takes its delay from delays[i * delayStride] (stride 0: one delay for
    // all; in samples, already limited to 1 ... capacity - 1), reads the output into out[i] (the
    // input that many samples ago, fractions interpolated linearly between neighbouring slots),
    // then writes the input at in + i * inStride.
    void run (const Vec4* delays, size_t delayStride, const float* in, size_t inStride, Vec4* out, int n) noexcept;

    // Restarts writing at slot 0 with silence behind it, keeping the current delay (at least 1).
    // Only the last `reachableSlots` slots can be read before they are written again (the longest
    // delay plus the older tap), so only they are cleared; the output is the same as after
    // clearing the whole buffer.
    void clear (int reachableSlots = capacity) noexcept;

private:
    struct alignas (16) Slot { float lane[4]; };

    void updateTaps() noexcept;

    // run's parts: the samples whose delay may change, then the rest at one delay.
    struct Cursor;
    Cursor startCursor() noexcept;
    void keep (const Cursor&) noexcept;
    static void runDelayChanges (Cursor&, const Vec4* delays, size_t delayStride, const float* in, size_t inStride,
                                 Vec4* out, int n) noexcept;
    static void runAtOneDelay (Cursor&, const float* in, size_t inStride, Vec4* out, int from, int n) noexcept;

    std::unique_ptr<Slot[]> buffer; // owned; C++17 aligned new honours alignas (16)
    int size = 0;
    int writeIndex = 0;
    alignas (16) int readPosition[4] {};
    Vec4 previousTap;
    Vec4 lastTap;              // the tap read for the previous sample
    bool tapsFollow = false;   // the delay is the previous sample's: the taps just move on by one
    Vec4 delay { 1.0f };
    Vec4 fraction;
    Vec4 oneMinusFraction { 1.0f };
};
