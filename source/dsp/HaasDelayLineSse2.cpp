// The delay line's run on SSE2, which every x86-64 CPU has: a tap is four lane loads.

#include "HaasDelayLine.h"

#include <algorithm>
#include <emmintrin.h>

namespace
{
struct TapReader
{
    const float* lane[4];

    TapReader (const float* slots, __m128i slot) noexcept
    {
        alignas (16) int s[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (s), slot);
        for (int l = 0; l < 4; ++l)
            lane[l] = slots + 4 * (size_t) s[l] + (size_t) l;
    }

    // Lane l of slot[l] + j.
    __m128 read (size_t j) const noexcept
    {
        const size_t at = 4 * j;
        return _mm_setr_ps (lane[0][at], lane[1][at], lane[2][at], lane[3][at]);
    }
};

#include "HaasDelayLineKernel.inl"
} // namespace

HaasDelayLine::RunFunction HaasDelayLine::sse2Kernel() noexcept { return &runLine; }
