// The block crossover on AVX2: eight lanes in one register. This file alone is compiled with
// -mavx2 (and no fused multiply-add, so every result is bit for bit the SSE2 kernel's); it is run
// only where cpuHasAvx2() says the CPU can, and shares no code with the rest of the plug-in.

#include "BlockCrossover.h"

#include <immintrin.h>

#if ! defined (__AVX2__) || defined (__FMA__)
 #error "this file is built with -mavx2 and without -mfma"
#endif

namespace
{
struct V
{
    __m256 v;   // [left 4 | right 4]

    static V load (const float* p) noexcept { return { _mm256_load_ps (p) }; }
    void store (float* p) const noexcept { _mm256_store_ps (p, v); }
    static V broadcastHalves (float l, float r) noexcept { return { _mm256_setr_m128 (_mm_set1_ps (l), _mm_set1_ps (r)) }; }

    friend V operator+ (V a, V b) noexcept { return { _mm256_add_ps (a.v, b.v) }; }
    friend V operator- (V a, V b) noexcept { return { _mm256_sub_ps (a.v, b.v) }; }
    friend V operator* (V a, V b) noexcept { return { _mm256_mul_ps (a.v, b.v) }; }

    template <int a, int b, int c, int d>
    static V permute (V x) noexcept { return { _mm256_permute_ps (x.v, _MM_SHUFFLE (d, c, b, a)) }; }

    template <int a, int b, int c, int d>
    static V shuffle (V x, V y) noexcept { return { _mm256_shuffle_ps (x.v, y.v, _MM_SHUFFLE (d, c, b, a)) }; }
};

#include "BlockCrossoverKernel.inl"
} // namespace

BlockCrossover::SplitFunction BlockCrossover::avx2Kernel() noexcept { return &splitBlock; }
