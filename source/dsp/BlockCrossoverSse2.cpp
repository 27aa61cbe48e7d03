// The block crossover on SSE2, which every x86-64 CPU has: eight lanes as two 4-lane registers.

#include "BlockCrossover.h"

#include <emmintrin.h>

namespace
{
// Two SSE registers stand in for one eight-lane register, lo the left channel's four lanes and hi
// the right's, so the shared kernel source builds unchanged.
struct V
{
    __m128 lo, hi;   // left half, right half

    // _mm_load_ps needs 16-byte alignment; the 32-aligned Section's eight-float arrays give it at
    // p and p + 4.
    static V load (const float* p) noexcept { return { _mm_load_ps (p), _mm_load_ps (p + 4) }; }
    void store (float* p) const noexcept { _mm_store_ps (p, lo); _mm_store_ps (p + 4, hi); }
    static V broadcastHalves (float l, float r) noexcept { return { _mm_set1_ps (l), _mm_set1_ps (r) }; }

    friend V operator+ (V a, V b) noexcept { return { _mm_add_ps (a.lo, b.lo), _mm_add_ps (a.hi, b.hi) }; }
    friend V operator- (V a, V b) noexcept { return { _mm_sub_ps (a.lo, b.lo), _mm_sub_ps (a.hi, b.hi) }; }
    friend V operator* (V a, V b) noexcept { return { _mm_mul_ps (a.lo, b.lo), _mm_mul_ps (a.hi, b.hi) }; }

    // Each half is shuffled alone, as AVX2 shuffles within 128-bit lanes; element 0 takes x[a].
    template <int a, int b, int c, int d>
    static V permute (V x) noexcept
    {
        return { _mm_shuffle_ps (x.lo, x.lo, _MM_SHUFFLE (d, c, b, a)), _mm_shuffle_ps (x.hi, x.hi, _MM_SHUFFLE (d, c, b, a)) };
    }

    template <int a, int b, int c, int d>
    static V shuffle (V x, V y) noexcept
    {
        return { _mm_shuffle_ps (x.lo, y.lo, _MM_SHUFFLE (d, c, b, a)), _mm_shuffle_ps (x.hi, y.hi, _MM_SHUFFLE (d, c, b, a)) };
    }
};

#include "BlockCrossoverKernel.inl"
} // namespace

BlockCrossover::SplitFunction BlockCrossover::sse2Kernel() noexcept { return &splitBlock; }
