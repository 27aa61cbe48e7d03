#pragma once

// Fractional delay line of eight lanes for the Haas effect: one band vector's left channel in
// lanes 0 to 3 and its right channel in lanes 4 to 7, as the crossover hands them over.
// The buffer is allocated by setSize (when the engine is prepared for a rate), never while audio runs.
// Its run is a kernel, like the crossover's (Kernels.h); on AVX2 its tap reads are gathers. The
// band stage's kernel of the same instruction set runs the engine's lines.

#include "Kernels.h"

#include <cstddef>
#include <memory>

class HaasDelayLine
{
public:
    static constexpr int kLanes = 8;
    // The longest line: delays are held below it whatever the rate.
    static constexpr int capacity = 20000;
    static constexpr float capacityAsFloat = 20000.0f;

    // Allocates a cleared line of `slots` (2 ... capacity) slots, restarting at slot 0; keeps the
    // current delay. Reads at delays below `slots` give what a line of full capacity gives.
    // Not for the audio thread. A line must be given a size before it processes.
    void setSize (int slots);
    int getSize() const noexcept { return state.end; }

    // Runs n samples: each takes its eight delays from delays + 8 i delayStride (stride 0: one
    // delay for all; in samples, already limited to 1 ... capacity - 1), reads the output into
    // out + 8 i (the input that many samples ago, fractions interpolated linearly between
    // neighbouring slots), then writes the eight floats at in + i * inStride.
    using KernelFunction = void (*) (HaasDelayLine&, const float* delays, size_t delayStride, const float* in,
                                     size_t inStride, float* out, int n) noexcept;
    static KernelFunction sse2Kernel() noexcept;
    static KernelFunction avx2Kernel() noexcept;   // only where the CPU has AVX2

    // Restarts writing at slot 0 with silence behind it, keeping the current delay (at least 1).
    // Only the last `reachableSlots` slots can be read before they are written again (the longest
    // delay plus the older tap), so only they are cleared; the output is the same as after
    // clearing the whole buffer.
    void clear (int reachableSlots = capacity) noexcept;

    // The line's read and write state, which a kernel reads at the start of a block and writes
    // back at its end, in place (no copy of it per block). Plain data, so that each kernel
    // compiles its own code for it.
    struct Cursor
    {
        float* slots = nullptr;   // the buffer: lane l of slot s at slots[8 s + l]
        int end = 0;              // the line's size in slots
        int write = 0;            // the slot written next
        alignas (32) int taps[kLanes] {};   // the slot each lane reads this sample
        alignas (32) float last[kLanes] {};   // the tap read for the previous sample
        alignas (32) float delay[kLanes] { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };
        alignas (32) float fraction[kLanes] {};
        bool follow = false;      // the delay is the previous sample's: the taps just move on by one
    };
    Cursor& cursor() noexcept;

private:
    // The buffer: state.end slots of kLanes floats from state.slots, which is `storage` moved on
    // to a 32-byte boundary for eight-lane loads and stores. Aligned by hand: allocations that
    // ask for 32 bytes' alignment left a hundred instances over half as much memory again resident.
    std::unique_ptr<float[]> storage;   // owned
    Cursor state;
};
