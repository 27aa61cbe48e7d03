#pragma once

// The per-band stage after the crossover: the Haas delay lines, balance, width, gain, the band
// meters' accumulators, solo and mute, the sum of the sixteen bands, the mono check and the
// bypass crossfade. Its state lives here, steered by BandControls; a kernel runs it over a chunk.
//
// The kernels work on eight lanes: band vectors 0 and 1 side by side, then 2 and 3 (each vector's
// four lanes as in BandLayout.h), so the arithmetic per lane is that of the four-lane per-sample
// form, in the same order. A kernel like the crossover's (Kernels.h).

#include "BandControls.h"
#include "BlockCrossover.h"
#include "HaasDelayLine.h"
#include "Kernels.h"
#include "Vec4.h"

struct BandStage
{
    HaasDelayLine delayLines[4];   // one per band vector: [left 4 | right 4]

    // Audio-thread accumulators, merged into the shared meters by the engine.
    Vec4 sideMinimum[4], sideMaximum[4], peakLeft[4], peakRight[4];
    // This block's correlation sums per band: products of each band's left and right outputs,
    // and their squares.
    Vec4 blockProduct[4], blockLeftEnergy[4], blockRightEnergy[4];
    // This block's sums of the finished output (products of its left and right samples, and
    // their squares), eight lanes each, lanes 0 to 3 in [0] and 4 to 7 in [1]: sample i of a
    // chunk adds to lane i % 8. The engine adds the lanes up.
    Vec4 outputProduct[2], outputLeftEnergy[2], outputRightEnergy[2];

    // Runs m (1 ... BlockCrossover::kMaxBlock) sample pairs: the bands from the crossover (sample
    // i's left vector k at bands + 32i + 8k, right at + 4) in, the dry input in left and right,
    // the output written over it and added to the output sums. Advances every ramp of `controls` by m.
    using KernelFunction = void (*) (BandStage&, BandControls& controls, const float* bands, float* left, float* right, int m) noexcept;
    static KernelFunction sse2Kernel() noexcept;
    static KernelFunction avx2Kernel() noexcept;   // only where the CPU has AVX2
};
