#pragma once

// Four single-precision lanes on SSE, and a mask of four lanes. A thin wrapper of our own rather
// than juce::dsp::SIMDRegister: the engine needs lane gathers from the delay lines and a fixed
// summation order, both plain here, and it keeps the DSP folder free of any JUCE dependency (so
// fuzzers and unit tests build it alone). With the kernels' eight-lane types these are the only
// place in the engine that names an intrinsic (Kernels.h).

#if ! defined (__x86_64__)
 #error "Brume 2 builds for x86-64 only: the engine is SSE2 and AVX2 code"
#endif

#include <xmmintrin.h>
#include <emmintrin.h>

// Four lanes each all ones (true) or all zeros (false), as SSE comparisons give them.
struct Mask4
{
    __m128 m;

    static Mask4 allTrue() noexcept { return { _mm_castsi128_ps (_mm_set1_epi32 (-1)) }; }

    friend Mask4 operator& (Mask4 a, Mask4 b) noexcept { return { _mm_and_ps (a.m, b.m) }; }
    friend Mask4 operator| (Mask4 a, Mask4 b) noexcept { return { _mm_or_ps (a.m, b.m) }; }
    // True where this is and `other` is not.
    Mask4 unless (Mask4 other) const noexcept { return { _mm_andnot_ps (other.m, m) }; }

    bool all() const noexcept { return _mm_movemask_ps (m) == 0xf; }
    bool any() const noexcept { return _mm_movemask_ps (m) != 0; }
    bool none() const noexcept { return _mm_movemask_ps (m) == 0; }
};

struct Vec4
{
    __m128 v;

    Vec4() noexcept : v (_mm_setzero_ps()) {}
    Vec4 (__m128 x) noexcept : v (x) {}
    explicit Vec4 (float x) noexcept : v (_mm_set1_ps (x)) {}
    Vec4 (float a, float b, float c, float d) noexcept : v (_mm_setr_ps (a, b, c, d)) {}

    static Vec4 load (const float* p) noexcept { return _mm_load_ps (p); }
    static Vec4 loadUnaligned (const float* p) noexcept { return _mm_loadu_ps (p); }
    void store (float* p) const noexcept { _mm_store_ps (p, v); }

    float lane (int i) const noexcept
    {
        alignas (16) float t[4];
        _mm_store_ps (t, v);
        return t[i];
    }

    friend Vec4 operator+ (Vec4 a, Vec4 b) noexcept { return _mm_add_ps (a.v, b.v); }
    friend Vec4 operator- (Vec4 a, Vec4 b) noexcept { return _mm_sub_ps (a.v, b.v); }
    friend Vec4 operator* (Vec4 a, Vec4 b) noexcept { return _mm_mul_ps (a.v, b.v); }
    friend Vec4 operator/ (Vec4 a, Vec4 b) noexcept { return _mm_div_ps (a.v, b.v); }
    Vec4& operator+= (Vec4 b) noexcept { v = _mm_add_ps (v, b.v); return *this; }

    friend Vec4 min (Vec4 a, Vec4 b) noexcept { return _mm_min_ps (a.v, b.v); }
    friend Vec4 max (Vec4 a, Vec4 b) noexcept { return _mm_max_ps (a.v, b.v); }
    friend Vec4 abs (Vec4 a) noexcept { return _mm_and_ps (a.v, _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff))); }
    friend Vec4 squareRoot (Vec4 a) noexcept { return _mm_sqrt_ps (a.v); }

    // Truncation toward zero, as whole numbers in float lanes (inputs are positive delays).
    friend Vec4 truncate (Vec4 a) noexcept { return _mm_cvtepi32_ps (_mm_cvttps_epi32 (a.v)); }

    // Comparisons lane by lane; a NaN lane is equal to nothing, not equal to anything, and
    // "not less or equal" to everything.
    friend Mask4 equal (Vec4 a, Vec4 b) noexcept { return { _mm_cmpeq_ps (a.v, b.v) }; }
    friend Mask4 less (Vec4 a, Vec4 b) noexcept { return { _mm_cmplt_ps (a.v, b.v) }; }
    friend Mask4 greater (Vec4 a, Vec4 b) noexcept { return { _mm_cmpgt_ps (a.v, b.v) }; }
    friend Mask4 notLessOrEqual (Vec4 a, Vec4 b) noexcept { return { _mm_cmpnle_ps (a.v, b.v) }; }
    // Infinities and NaNs: an exponent of all ones, read from the bits.
    friend Mask4 nonFinite (Vec4 a) noexcept
    {
        const __m128i exponent = _mm_set1_epi32 (0x7f800000);
        return { _mm_castsi128_ps (_mm_cmpeq_epi32 (_mm_and_si128 (_mm_castps_si128 (a.v), exponent), exponent)) };
    }

    // a where mask is set, else b.
    friend Vec4 select (Mask4 mask, Vec4 a, Vec4 b) noexcept
    {
        return _mm_or_ps (_mm_and_ps (mask.m, a.v), _mm_andnot_ps (mask.m, b.v));
    }
    // Zero where mask is set, else this.
    Vec4 zeroWhere (Mask4 mask) const noexcept { return _mm_andnot_ps (mask.m, v); }

    // Every lane equal to zero (-0.0 too; a NaN is not).
    bool isZero() const noexcept { return _mm_movemask_ps (_mm_cmpneq_ps (v, _mm_setzero_ps())) == 0; }

    // Bits, not values: the bitwise or of two vectors, and whether every bit is clear (+0.0 in
    // every lane, where -0.0 has its sign bit set).
    friend Vec4 bitsOr (Vec4 a, Vec4 b) noexcept { return _mm_or_ps (a.v, b.v); }
    bool bitsAreZero() const noexcept
    {
        return _mm_movemask_epi8 (_mm_cmpeq_epi32 (_mm_castps_si128 (v), _mm_setzero_si128())) == 0xffff;
    }
};
