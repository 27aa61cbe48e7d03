#pragma once

// Fractional delay line of four lanes (one band per lane) for the Haas effect.
// The buffer is allocated by setSize (when the engine is prepared for a rate), never while audio runs.
// Its run is a kernel, like the crossover's: SSE2 for any x86-64 CPU, AVX2 where the CPU has it
// (its tap reads are gathers); both give the same output bit for bit. The band stage's kernel of
// the same instruction set runs the engine's lines.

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
    using RunFunction = void (*) (HaasDelayLine&, const Vec4* delays, size_t delayStride, const float* in,
                                  size_t inStride, Vec4* out, int n) noexcept;
    static RunFunction sse2Kernel() noexcept;
    static RunFunction avx2Kernel() noexcept;   // only where the CPU has AVX2

    // Restarts writing at slot 0 with silence behind it, keeping the current delay (at least 1).
    // Only the last `reachableSlots` slots can be read before they are written again (the longest
    // delay plus the older tap), so only they are cleared; the output is the same as after
    // clearing the whole buffer.
    void clear (int reachableSlots = capacity) noexcept;

    // The line's read and write state, which a kernel takes for a block (startBlock) and hands
    // back (endBlock). Plain intrinsic types, so that each kernel compiles its own code for them.
    struct Cursor
    {
        float* slots;       // the buffer: lane l of slot s at slots[4 s + l]
        int end;            // the line's size in slots
        int write;          // the slot written next
        __m128i taps;       // the slot each lane reads this sample
        __m128 previous;    // the older tap, one slot before `taps`
        __m128 last;        // the tap read for the previous sample
        __m128 delay, fraction, oneMinusFraction;
        bool follow;        // the delay is the previous sample's: the taps just move on by one
    };
    Cursor startBlock() noexcept;
    void endBlock (const Cursor&) noexcept;

private:
    struct alignas (16) Slot { float lane[4]; };

    std::unique_ptr<Slot[]> buffer; // owned; C++17 aligned new honours alignas (16)
    int size = 0;
    int writeIndex = 0;
    __m128i readPosition = _mm_setzero_si128();
    __m128 previousTap = _mm_setzero_ps();
    __m128 lastTap = _mm_setzero_ps();
    bool tapsFollow = false;
    __m128 delay = _mm_set1_ps (1.0f);
    __m128 fraction = _mm_setzero_ps();
    __m128 oneMinusFraction = _mm_set1_ps (1.0f);
};
