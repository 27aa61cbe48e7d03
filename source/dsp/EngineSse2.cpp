// The engine's kernels on SSE2, which every x86-64 CPU has: the crossover, the delay lines and
// the band stage, eight lanes as two 4-lane registers. Kernels.h says what they keep.

#include "BandStage.h"
#include "BlockCrossover.h"
#include "HaasDelayLine.h"

#include <emmintrin.h>

namespace
{
struct V
{
    __m128 lo_, hi_;   // [left 4 | right 4] in the crossover, [vector k | vector k + 1] in the band stage

    static V load (const float* p) noexcept { return { _mm_load_ps (p), _mm_load_ps (p + 4) }; }
    void store (float* p) const noexcept { _mm_store_ps (p, lo_); _mm_store_ps (p + 4, hi_); }
    static V loadUnaligned (const float* p) noexcept { return { _mm_loadu_ps (p), _mm_loadu_ps (p + 4) }; }
    void storeUnaligned (float* p) const noexcept { _mm_storeu_ps (p, lo_); _mm_storeu_ps (p + 4, hi_); }
    static V broadcastHalves (float l, float r) noexcept { return { _mm_set1_ps (l), _mm_set1_ps (r) }; }
    static V broadcast (float x) noexcept { return { _mm_set1_ps (x), _mm_set1_ps (x) }; }
    static V fromHalves (__m128 lo, __m128 hi) noexcept { return { lo, hi }; }
    __m128 lo() const noexcept { return lo_; }
    __m128 hi() const noexcept { return hi_; }
    static V lowHalves (V a, V b) noexcept { return { a.lo_, b.lo_ }; }
    static V highHalves (V a, V b) noexcept { return { a.hi_, b.hi_ }; }

    friend V operator+ (V a, V b) noexcept { return { _mm_add_ps (a.lo_, b.lo_), _mm_add_ps (a.hi_, b.hi_) }; }
    friend V operator- (V a, V b) noexcept { return { _mm_sub_ps (a.lo_, b.lo_), _mm_sub_ps (a.hi_, b.hi_) }; }
    friend V operator* (V a, V b) noexcept { return { _mm_mul_ps (a.lo_, b.lo_), _mm_mul_ps (a.hi_, b.hi_) }; }
    static V min (V a, V b) noexcept { return { _mm_min_ps (a.lo_, b.lo_), _mm_min_ps (a.hi_, b.hi_) }; }
    static V max (V a, V b) noexcept { return { _mm_max_ps (a.lo_, b.lo_), _mm_max_ps (a.hi_, b.hi_) }; }
    static V abs (V a) noexcept
    {
        const __m128 sign = _mm_set1_ps (-0.0f);
        return { _mm_andnot_ps (sign, a.lo_), _mm_andnot_ps (sign, a.hi_) };
    }
    bool isZero() const noexcept
    {
        const __m128 zero = _mm_setzero_ps();
        return _mm_movemask_ps (_mm_or_ps (_mm_cmpneq_ps (lo_, zero), _mm_cmpneq_ps (hi_, zero))) == 0;
    }
    bool equalsOne() const noexcept
    {
        const __m128 one = _mm_set1_ps (1.0f);
        return _mm_movemask_ps (_mm_or_ps (_mm_cmpneq_ps (lo_, one), _mm_cmpneq_ps (hi_, one))) == 0;
    }
    static bool allEqual (V a, V b) noexcept
    {
        return _mm_movemask_ps (_mm_and_ps (_mm_cmpeq_ps (a.lo_, b.lo_), _mm_cmpeq_ps (a.hi_, b.hi_))) == 0xF;
    }

    template <int a, int b, int c, int d>
    static V permute (V x) noexcept
    {
        return { _mm_shuffle_ps (x.lo_, x.lo_, _MM_SHUFFLE (d, c, b, a)), _mm_shuffle_ps (x.hi_, x.hi_, _MM_SHUFFLE (d, c, b, a)) };
    }

    template <int a, int b, int c, int d>
    static V shuffle (V x, V y) noexcept
    {
        return { _mm_shuffle_ps (x.lo_, y.lo_, _MM_SHUFFLE (d, c, b, a)), _mm_shuffle_ps (x.hi_, y.hi_, _MM_SHUFFLE (d, c, b, a)) };
    }

    // Both channels' sums of sixteen bands (vectors 0 | 1 and 2 | 3 of each), each vector as
    // (lane 0 + lane 1) + (lane 2 + lane 3), then ((vector 0 + vector 1) + vector 2) + vector 3.
    static void sumBands (V left01, V left23, V right01, V right23, float& left, float& right) noexcept
    {
        // [a0 + a1, a2 + a3, b0 + b1, b2 + b3], as SSE3's horizontal add.
        auto pairs = [] (__m128 a, __m128 b) noexcept
        {
            return _mm_add_ps (_mm_shuffle_ps (a, b, _MM_SHUFFLE (2, 0, 2, 0)), _mm_shuffle_ps (a, b, _MM_SHUFFLE (3, 1, 3, 1)));
        };
        auto oddTwice = [] (__m128 a) noexcept { return _mm_shuffle_ps (a, a, _MM_SHUFFLE (3, 3, 1, 1)); };
        // [L0, L2, R0, R2] and [L1, L3, R1, R3]: each vector's lanes summed in pairs and then the pairs.
        const __m128 even = pairs (pairs (left01.lo_, left23.lo_), pairs (right01.lo_, right23.lo_));
        const __m128 odd = pairs (pairs (left01.hi_, left23.hi_), pairs (right01.hi_, right23.hi_));
        const __m128 sum = _mm_add_ps (_mm_add_ps (_mm_add_ps (even, odd), oddTwice (even)), oddTwice (odd));
        left = _mm_cvtss_f32 (sum);
        right = _mm_cvtss_f32 (_mm_movehl_ps (sum, sum));
    }

    // sumBands for eight samples, sample j's sums in lane j: each channel's samples from `left`
    // and `right`, sample j's [vector 0 | vector 1] at + 16 j and [vector 2 | vector 3] at + 16 j + 8.
    static void sumBandsOfEight (const float* left, const float* right, V& leftSums, V& rightSums) noexcept
    {
        alignas (16) float l[8], r[8];
        for (int j = 0; j < 8; ++j)
        {
            const float* a = left + 16 * j;
            const float* b = right + 16 * j;
            sumBands (load (a), load (a + 8), load (b), load (b + 8), l[j], r[j]);
        }
        leftSums = load (l);
        rightSums = load (r);
    }
};

// Eight int lanes as two 4-lane registers, for the delay lines' slot numbers.
struct I
{
    __m128i lo, hi;

    static I load (const int* p) noexcept
    {
        return { _mm_load_si128 (reinterpret_cast<const __m128i*> (p)), _mm_load_si128 (reinterpret_cast<const __m128i*> (p + 4)) };
    }
    void store (int* p) const noexcept
    {
        _mm_store_si128 (reinterpret_cast<__m128i*> (p), lo);
        _mm_store_si128 (reinterpret_cast<__m128i*> (p + 4), hi);
    }
    static I broadcast (int x) noexcept { return { _mm_set1_epi32 (x), _mm_set1_epi32 (x) }; }
    static I truncate (V x) noexcept { return { _mm_cvttps_epi32 (x.lo_), _mm_cvttps_epi32 (x.hi_) }; }
    V toFloat() const noexcept { return { _mm_cvtepi32_ps (lo), _mm_cvtepi32_ps (hi) }; }

    friend I operator+ (I a, I b) noexcept { return { _mm_add_epi32 (a.lo, b.lo), _mm_add_epi32 (a.hi, b.hi) }; }
    friend I operator- (I a, I b) noexcept { return { _mm_sub_epi32 (a.lo, b.lo), _mm_sub_epi32 (a.hi, b.hi) }; }
    friend I operator& (I a, I b) noexcept { return { _mm_and_si128 (a.lo, b.lo), _mm_and_si128 (a.hi, b.hi) }; }
    static I greater (I a, I b) noexcept { return { _mm_cmpgt_epi32 (a.lo, b.lo), _mm_cmpgt_epi32 (a.hi, b.hi) }; }
    // a where mask is set, else b.
    static I select (I mask, I a, I b) noexcept
    {
        return { _mm_or_si128 (_mm_and_si128 (mask.lo, a.lo), _mm_andnot_si128 (mask.lo, b.lo)),
                 _mm_or_si128 (_mm_and_si128 (mask.hi, a.hi), _mm_andnot_si128 (mask.hi, b.hi)) };
    }
    static I zeroWhereEqual (I a, I b) noexcept
    {
        return { _mm_andnot_si128 (_mm_cmpeq_epi32 (a.lo, b.lo), a.lo), _mm_andnot_si128 (_mm_cmpeq_epi32 (a.hi, b.hi), a.hi) };
    }
    bool lanesEqual() const noexcept
    {
        const __m128i first = _mm_shuffle_epi32 (lo, 0);
        return _mm_movemask_epi8 (_mm_and_si128 (_mm_cmpeq_epi32 (lo, first), _mm_cmpeq_epi32 (hi, first))) == 0xffff;
    }
    int largestLane() const noexcept
    {
        // SSE2 has no 32-bit integer max: a comparison and a select per step.
        auto larger = [] (__m128i a, __m128i b) noexcept
        {
            const __m128i aIsLarger = _mm_cmpgt_epi32 (a, b);
            return _mm_or_si128 (_mm_and_si128 (aIsLarger, a), _mm_andnot_si128 (aIsLarger, b));
        };
        __m128i m = larger (lo, hi);
        m = larger (m, _mm_shuffle_epi32 (m, _MM_SHUFFLE (1, 0, 3, 2)));
        m = larger (m, _mm_shuffle_epi32 (m, _MM_SHUFFLE (2, 3, 0, 1)));
        return _mm_cvtsi128_si32 (m);
    }
};

// Lane l of slot[l] + j for each lane: eight lane loads.
struct TapReader
{
    const float* lane[8];

    TapReader (const float* slots, I slot) noexcept
    {
        alignas (16) int s[8];
        slot.store (s);
        for (int l = 0; l < 8; ++l)
            lane[l] = slots + 8 * (size_t) s[l] + (size_t) l;
    }

    V read (size_t j) const noexcept
    {
        const size_t at = 8 * j;
        return { _mm_setr_ps (lane[0][at], lane[1][at], lane[2][at], lane[3][at]),
                 _mm_setr_ps (lane[4][at], lane[5][at], lane[6][at], lane[7][at]) };
    }
};

#include "BlockCrossoverKernel.inl"
#include "HaasDelayLineKernel.inl"
#include "BandStageKernel.inl"
} // namespace

BlockCrossover::KernelFunction BlockCrossover::sse2Kernel() noexcept { return &splitBlock; }
HaasDelayLine::KernelFunction HaasDelayLine::sse2Kernel() noexcept { return &runLine; }
BandStage::KernelFunction BandStage::sse2Kernel() noexcept { return &runBandStage; }
