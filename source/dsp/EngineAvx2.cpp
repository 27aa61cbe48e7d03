// The engine's kernels on AVX2: the crossover, the delay lines and the band stage, eight lanes in
// one register. This file alone is compiled with -mavx2 and without fused multiply-add, and it
// shares no function with the rest of the plug-in (Kernels.h).

#include "BandStage.h"
#include "BlockCrossover.h"
#include "HaasDelayLine.h"

#include <immintrin.h>

#if ! defined (__AVX2__) || defined (__FMA__)
 #error "this file is built with -mavx2 and without -mfma"
#endif

namespace
{
struct V
{
    __m256 v;   // [left 4 | right 4] in the crossover, [vector k | vector k + 1] in the band stage

    static V load (const float* p) noexcept { return { _mm256_load_ps (p) }; }
    void store (float* p) const noexcept { _mm256_store_ps (p, v); }
    static V loadUnaligned (const float* p) noexcept { return { _mm256_loadu_ps (p) }; }
    void storeUnaligned (float* p) const noexcept { _mm256_storeu_ps (p, v); }
    static V broadcastHalves (float l, float r) noexcept { return { _mm256_setr_m128 (_mm_set1_ps (l), _mm_set1_ps (r)) }; }
    static V broadcast (float x) noexcept { return { _mm256_set1_ps (x) }; }
    static V fromHalves (__m128 lo, __m128 hi) noexcept { return { _mm256_setr_m128 (lo, hi) }; }
    __m128 lo() const noexcept { return _mm256_castps256_ps128 (v); }
    __m128 hi() const noexcept { return _mm256_extractf128_ps (v, 1); }
    static V lowHalves (V a, V b) noexcept { return { _mm256_permute2f128_ps (a.v, b.v, 0x20) }; }
    static V highHalves (V a, V b) noexcept { return { _mm256_permute2f128_ps (a.v, b.v, 0x31) }; }

    friend V operator+ (V a, V b) noexcept { return { _mm256_add_ps (a.v, b.v) }; }
    friend V operator- (V a, V b) noexcept { return { _mm256_sub_ps (a.v, b.v) }; }
    friend V operator* (V a, V b) noexcept { return { _mm256_mul_ps (a.v, b.v) }; }
    static V min (V a, V b) noexcept { return { _mm256_min_ps (a.v, b.v) }; }
    static V max (V a, V b) noexcept { return { _mm256_max_ps (a.v, b.v) }; }
    static V abs (V a) noexcept { return { _mm256_andnot_ps (_mm256_set1_ps (-0.0f), a.v) }; }
    bool isZero() const noexcept { return _mm256_movemask_ps (_mm256_cmp_ps (v, _mm256_setzero_ps(), _CMP_NEQ_UQ)) == 0; }
    bool equalsOne() const noexcept { return _mm256_movemask_ps (_mm256_cmp_ps (v, _mm256_set1_ps (1.0f), _CMP_NEQ_UQ)) == 0; }
    static bool allEqual (V a, V b) noexcept { return _mm256_movemask_ps (_mm256_cmp_ps (a.v, b.v, _CMP_EQ_OQ)) == 0xFF; }

    template <int a, int b, int c, int d>
    static V permute (V x) noexcept { return { _mm256_permute_ps (x.v, _MM_SHUFFLE (d, c, b, a)) }; }

    template <int a, int b, int c, int d>
    static V shuffle (V x, V y) noexcept { return { _mm256_shuffle_ps (x.v, y.v, _MM_SHUFFLE (d, c, b, a)) }; }

    // Both channels' sums of sixteen bands (vectors 0 | 1 and 2 | 3 of each), each vector as
    // (lane 0 + lane 1) + (lane 2 + lane 3), then ((vector 0 + vector 1) + vector 2) + vector 3.
    static void sumBands (V left01, V left23, V right01, V right23, float& left, float& right) noexcept
    {
        // [L0, L2, R0, R2 | L1, L3, R1, R3], each vector's lanes summed in pairs and then the pairs.
        const __m256 perVector = _mm256_hadd_ps (_mm256_hadd_ps (left01.v, left23.v), _mm256_hadd_ps (right01.v, right23.v));
        const __m128 even = _mm256_castps256_ps128 (perVector), odd = _mm256_extractf128_ps (perVector, 1);
        const __m128 sum = _mm_add_ps (_mm_add_ps (_mm_add_ps (even, odd), _mm_movehdup_ps (even)), _mm_movehdup_ps (odd));
        left = _mm_cvtss_f32 (sum);
        right = _mm_cvtss_f32 (_mm_movehl_ps (sum, sum));
    }

    // sumBands for eight samples, sample j's sums in lane j: each channel's samples from `left`
    // and `right`, sample j's [vector 0 | vector 1] at + 16 j and [vector 2 | vector 3] at + 16 j + 8.
    // The same additions in the same order as sumBands; two samples share each step.
    static void sumBandsOfEight (const float* left, const float* right, V& leftSums, V& rightSums) noexcept
    {
        auto channel = [] (const float* x) noexcept
        {
            // Samples 2p and 2p + 1: [S0, S2 of 2p, S0, S2 of 2p + 1 | S1, S3 of 2p, S1, S3 of 2p + 1],
            // S k being vector k's lanes summed in pairs and then the pairs.
            __m256 q[4];
            for (int p = 0; p < 4; ++p)
            {
                const float* a = x + 32 * p;
                q[p] = _mm256_hadd_ps (_mm256_hadd_ps (_mm256_load_ps (a), _mm256_load_ps (a + 8)),
                                       _mm256_hadd_ps (_mm256_load_ps (a + 16), _mm256_load_ps (a + 24)));
            }
            // ((S0 + S1) + S2) + S3 of samples 4h ... 4h + 3 in lanes 0, 2, 4, 6.
            auto four = [] (__m256 first, __m256 second) noexcept
            {
                const __m256 even = _mm256_permute2f128_ps (first, second, 0x20), odd = _mm256_permute2f128_ps (first, second, 0x31);
                return _mm256_add_ps (_mm256_add_ps (_mm256_add_ps (even, odd), _mm256_movehdup_ps (even)), _mm256_movehdup_ps (odd));
            };
            // [0, 1, 4, 5 | 2, 3, 6, 7], then in order.
            const __m256 mixed = _mm256_shuffle_ps (four (q[0], q[1]), four (q[2], q[3]), _MM_SHUFFLE (2, 0, 2, 0));
            return _mm256_castpd_ps (_mm256_permute4x64_pd (_mm256_castps_pd (mixed), _MM_SHUFFLE (3, 1, 2, 0)));
        };
        leftSums.v = channel (left);
        rightSums.v = channel (right);
    }
};

// Eight int lanes, for the delay lines' slot numbers.
struct I
{
    __m256i v;

    static I load (const int* p) noexcept { return { _mm256_load_si256 (reinterpret_cast<const __m256i*> (p)) }; }
    void store (int* p) const noexcept { _mm256_store_si256 (reinterpret_cast<__m256i*> (p), v); }
    static I broadcast (int x) noexcept { return { _mm256_set1_epi32 (x) }; }
    static I truncate (V x) noexcept { return { _mm256_cvttps_epi32 (x.v) }; }
    V toFloat() const noexcept { return { _mm256_cvtepi32_ps (v) }; }

    friend I operator+ (I a, I b) noexcept { return { _mm256_add_epi32 (a.v, b.v) }; }
    friend I operator- (I a, I b) noexcept { return { _mm256_sub_epi32 (a.v, b.v) }; }
    friend I operator& (I a, I b) noexcept { return { _mm256_and_si256 (a.v, b.v) }; }
    static I greater (I a, I b) noexcept { return { _mm256_cmpgt_epi32 (a.v, b.v) }; }
    // a where mask is set, else b.
    static I select (I mask, I a, I b) noexcept { return { _mm256_or_si256 (_mm256_and_si256 (mask.v, a.v), _mm256_andnot_si256 (mask.v, b.v)) }; }
    static I zeroWhereEqual (I a, I b) noexcept { return { _mm256_andnot_si256 (_mm256_cmpeq_epi32 (a.v, b.v), a.v) }; }
    bool lanesEqual() const noexcept
    {
        const __m256i first = _mm256_permutevar8x32_epi32 (v, _mm256_setzero_si256());
        return _mm256_movemask_epi8 (_mm256_cmpeq_epi32 (v, first)) == -1;
    }
    int largestLane() const noexcept
    {
        __m256i m = _mm256_max_epi32 (v, _mm256_permute2x128_si256 (v, v, 1));
        m = _mm256_max_epi32 (m, _mm256_shuffle_epi32 (m, _MM_SHUFFLE (1, 0, 3, 2)));
        m = _mm256_max_epi32 (m, _mm256_shuffle_epi32 (m, _MM_SHUFFLE (2, 3, 0, 1)));
        return _mm256_cvtsi256_si32 (m);
    }
};

// Lane l of slot[l] + j for each lane: one gather.
struct TapReader
{
    const float* slots;
    __m256i index;   // of lane l of slot[l], in floats

    TapReader (const float* s, I slot) noexcept
        : slots (s), index (_mm256_add_epi32 (_mm256_slli_epi32 (slot.v, 3), _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7))) {}

    V read (size_t j) const noexcept { return { _mm256_i32gather_ps (slots + 8 * j, index, 4) }; }
};

#include "BlockCrossoverKernel.inl"
#include "HaasDelayLineKernel.inl"
#include "BandStageKernel.inl"
} // namespace

BlockCrossover::KernelFunction BlockCrossover::avx2Kernel() noexcept { return &splitBlock; }
HaasDelayLine::KernelFunction HaasDelayLine::avx2Kernel() noexcept { return &runLine; }
BandStage::KernelFunction BandStage::avx2Kernel() noexcept { return &runBandStage; }
