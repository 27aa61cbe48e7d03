// The delay line's run on AVX2: a tap is one gather. This file alone is compiled with -mavx2 (and
// no fused multiply-add, so every result is bit for bit the SSE2 kernel's); it is run only where
// cpuHasAvx2() says the CPU can.

#include "HaasDelayLine.h"

#include <algorithm>
#include <immintrin.h>

#if ! defined (__AVX2__) || defined (__FMA__)
 #error "this file is built with -mavx2 and without -mfma"
#endif

namespace
{
struct TapReader
{
    const float* slots;
    __m128i index;   // of lane l of slot[l], in floats

    TapReader (const float* s, __m128i slot) noexcept
        : slots (s), index (_mm_add_epi32 (_mm_slli_epi32 (slot, 2), _mm_setr_epi32 (0, 1, 2, 3))) {}

    // Lane l of slot[l] + j.
    __m128 read (size_t j) const noexcept { return _mm_i32gather_ps (slots + 4 * j, index, 4); }
};

#include "HaasDelayLineKernel.inl"
} // namespace

HaasDelayLine::RunFunction HaasDelayLine::avx2Kernel() noexcept { return &runLine; }
