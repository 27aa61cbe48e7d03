#pragma once

// The crossover tree of both channels, run over a block, filter stage by filter stage.
//
// It computes exactly what the per-sample tree (tests/reference/PerSampleCrossover.h) computes:
// every filter is fed the same inputs in the same order, with the same single-precision
// operations, and takes its coefficients from the same design (CrossoverDesign.h). What changes
// is the arrangement. Eight lanes hold the left channel's four and the right channel's four. Lowpass and
// highpass sections at one frequency share their recursive coefficients, so a pair fed the same
// input holds the same state: its recursion is computed once and both outputs are taken from it.
// Tier 1 packs different paths of the tree into the lanes instead of repeating one signal, the
// first and the last of its three crossovers side by side, one sample apart.
//
// Its split is a kernel, compiled for SSE2 and for AVX2 with the same output bit for bit: see
// Kernels.h for what that takes.

#include "Kernels.h"

#include <cstddef>

struct BlockCrossover
{
    static constexpr int kLanes = 8;        // [left 4 | right 4]
    static constexpr int kMaxBlock = 64;    // samples per call

    // One 2nd-order section across the eight lanes. A single section outputs
    //     gain * ((w + tap * w1) + w2)   (tap +2 lowpass, -2 highpass: exact doublings),
    // a dual section both the lowpass and the highpass output of one recursion
    //     low = gain * ((w + 2 w1) + w2), high = gainHigh * ((w - 2 w1) + w2),
    // with w = (x + feedback1 * w1) + feedback2 * w2 in both.
    struct alignas (32) Section
    {
        float feedback1[kLanes], feedback2[kLanes];
        float gain[kLanes];
        float tapOrGainHigh[kLanes];
        float w1[kLanes], w2[kLanes];
    };

    enum : int
    {
        // tier 1, per channel half: lanes hold different paths of one signal; the 3/11 pair holds
        // the 3rd crossover's [lowpass, highpass] of this sample beside the 11th's split of v one
        // sample behind, so that no lane repeats another
        t1First3And11, t1Second3And11, t1First7, t1Second7, t1First11A, t1Second11A,
        // tier 2, lanes are the four groups
        t2Dual1, t2Low1, t2High1,
        t2DualA2, t2DualU2, t2LowA2, t2HighA2, t2LowU2, t2HighU2,
        t2DualAp3, t2DualB3, t2DualV3, t2LowAp3, t2HighAp3, t2LowB3, t2HighB3, t2LowV3, t2HighV3,
        numSections
    };

    Section sections[numSections];

    void setSampleRate (float rate) noexcept;
    void clear() noexcept;

    // True when every filter's state holds the same bits as `other`'s (coefficients aside).
    bool hasStateOf (const BlockCrossover& other) const noexcept;

    // Takes every filter's state from `other`, keeping the coefficients.
    void copyStateFrom (const BlockCrossover& other) noexcept;

    // True when every filter's state is smaller than `limit` in magnitude.
    bool stateBelow (float limit) const noexcept;

    // Splits n (1 ... kMaxBlock) samples of both channels; bands receives n x 4 x 8 floats: for
    // sample i and band vector k, the left vector k then the right vector k (band b = 4 lane + k).
    using KernelFunction = void (*) (BlockCrossover&, const float* left, const float* right, int n, float* bands) noexcept;
    static KernelFunction sse2Kernel() noexcept;
    static KernelFunction avx2Kernel() noexcept;   // only where the CPU has AVX2
};
