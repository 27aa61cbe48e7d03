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

    // Sets this sample's delay (in samples, already limited to 1 ... capacity - 1) and the taps.
    // Called before every process().
    void setDelay (Vec4 delaySamples) noexcept;

    // Reads the delayed value at the taps set by setDelay, then writes the new input.
    Vec4 process (Vec4 input) noexcept;

    // Runs n samples: each takes its delay from delays[i * delayStride] (stride 0: one delay for
    // all), reads the output into out[i], then writes the input at in + i * inStride. The same as
    // setDelay and process for each sample, with the line's state held in registers meanwhile.
    void run (const Vec4* delays, size_t delayStride, const float* in, size_t inStride, Vec4* out, int n) noexcept;

    // Restarts writing at slot 0 with silence behind it, keeping the current delay (at least 1).
    // Only the last `reachableSlots` slots can be read before they are written again (the longest
    // delay plus the older tap), so only they are cleared; the output is the same as after
    // clearing the whole buffer.
    void clear (int reachableSlots = capacity) noexcept;

    Vec4 getDelay() const noexcept { return delay; }

private:
    struct alignas (16) Slot { float lane[4]; };

    void updateTaps() noexcept;

    std::unique_ptr<Slot[]> buffer; // owned; C++17 aligned new honours alignas (16)
    int size = 0;
    int writeIndex = 0;
    alignas (16) int readPosition[4] {};
    Vec4 previousTap;
    Vec4 lastTap;              // the tap read by the previous process()
    bool tapsFollow = false;   // the delay is the previous sample's: the taps just move on by one
    Vec4 delay { 1.0f };
    Vec4 fraction;
    Vec4 oneMinusFraction { 1.0f };
};

// Per-sample work, inline: the engine calls these eight times a sample.
inline void HaasDelayLine::setDelay (Vec4 delaySamples) noexcept
{
    // With an unchanged delay this sample's older tap is the previous sample's tap, and the read
    // positions advance with the write index: the same values, without four gathered loads.
    if (tapsFollow && _mm_movemask_ps (_mm_cmpeq_ps (delaySamples.v, delay.v)) == 0xF)
    {
        previousTap = lastTap;
        auto* positions = reinterpret_cast<__m128i*> (readPosition);
        const __m128i next = _mm_add_epi32 (_mm_load_si128 (positions), _mm_set1_epi32 (1));
        _mm_store_si128 (positions, _mm_andnot_si128 (_mm_cmpeq_epi32 (next, _mm_set1_epi32 (size)), next));
        return;
    }

    delay = delaySamples;
    updateTaps();
    tapsFollow = true;
}

inline Vec4 HaasDelayLine::process (Vec4 input) noexcept
{
    const Slot* b = buffer.get();
    const Vec4 tap (b[readPosition[0]].lane[0], b[readPosition[1]].lane[1],
                    b[readPosition[2]].lane[2], b[readPosition[3]].lane[3]);
    const Vec4 out = fraction * previousTap + oneMinusFraction * tap;
    lastTap = tap;

    input.store (buffer[(size_t) writeIndex].lane);
    if (++writeIndex == size)
        writeIndex = 0;
    return out;
}
