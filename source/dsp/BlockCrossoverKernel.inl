// The block crossover's kernel, written once over an eight-lane vector type V: [left 4 | right 4].
// Compiled once per instruction set, as Kernels.h describes.
//
// V provides: load/store of 8 floats, +, -, *, V::broadcastHalves (l, r), and in-half lane moves
// permute<a, b, c, d> (x) and shuffle<a, b, c, d> (x, y) (lanes a, b from x, c, d from y) applied
// to both halves alike.

// A section's coefficients and state, held in registers for the length of a block.
struct SectionRegs
{
    V feedback1, feedback2, gain, tap, w1, w2;

    explicit SectionRegs (const BlockCrossover::Section& s) noexcept
        : feedback1 (V::load (s.feedback1)), feedback2 (V::load (s.feedback2)), gain (V::load (s.gain)),
          tap (V::load (s.tapOrGainHigh)), w1 (V::load (s.w1)), w2 (V::load (s.w2)) {}

    void save (BlockCrossover::Section& s) const noexcept
    {
        w1.store (s.w1);
        w2.store (s.w2);
    }

    // Single output: gain * ((w + tap * w1) + w2).
    V single (V x) noexcept
    {
        const V w = (x + feedback1 * w1) + feedback2 * w2;
        const V y = gain * ((w + tap * w1) + w2);
        w2 = w1;
        w1 = w;
        return y;
    }

    // Both outputs of one recursion: low = gain * ((w + 2 w1) + w2), high = gainHigh * ((w - 2 w1) + w2).
    void dual (V x, V& low, V& high) noexcept
    {
        const V w = (x + feedback1 * w1) + feedback2 * w2;
        const V twoW1 = w1 + w1;
        low = gain * ((w + twoW1) + w2);
        high = tap * ((w - twoW1) + w2);
        w2 = w1;
        w1 = w;
    }
};

using C = BlockCrossover;
using Lanes = float[C::kMaxBlock][8];   // one 8-lane vector per sample of a block

// Tier 1, per channel half. The 3rd crossover splits x into a (lowpass) and u (highpass); the 7th
// gives [allpass low half of a, allpass high half of a, lowpass of u (b), highpass of u (v)]; the
// 11th takes the allpasses of (allpass of a) and of b, and splits v into its lowpass and
// highpass. Out come the four groups of the channel: [g0, g1, g2, g3] per half.
//
// The 3rd crossover needs two lanes and the split of v two: they share one pair of sections, the
// split of v kSplitLag samples behind (far enough that the path from the pair through the 7th
// crossover back into the pair does not hold up every sample), so sample i's x and sample
// i - kSplitLag's v go in together. Near the ends of the block one half of the pair has nothing
// to take; its state is put back after the step.
constexpr int kSplitLag = 8;

void tier1 (C::Section* s, const float* left, const float* right, int n, Lanes& groups) noexcept
{
    SectionRegs first (s[C::t1First3And11]), second (s[C::t1Second3And11]);
    SectionRegs first7 (s[C::t1First7]), second7 (s[C::t1Second7]);
    SectionRegs firstA (s[C::t1First11A]), secondA (s[C::t1Second11A]);
    alignas (32) Lanes y4, pSums;   // per sample: the 7th crossover's outputs, the 11th's allpasses
    const V zero = V::broadcastHalves (0.0f, 0.0f);

    // Step i: x of sample i (while i < n) and v of sample i - kSplitLag (while that is a sample).
    auto step = [&] (int i, bool takesX, bool takesV) noexcept
    {
        const int j = i - kSplitLag;
        const V x = takesX ? V::broadcastHalves (left[i], right[i]) : zero;
        const V v = takesV ? V::load (y4[j]) : zero;   // v in lane 3
        const SectionRegs firstBefore = first, secondBefore = second;
        const V au = second.single (first.single (V::template shuffle<0, 0, 3, 3> (x, v)));   // [a, u, low v, high v]
        // Lanes 0 and 1 (the 3rd crossover) of `lanes01`, 2 and 3 (the split of v) of `lanes23`.
        auto join = [] (SectionRegs& r, const SectionRegs& lanes01, const SectionRegs& lanes23) noexcept
        {
            r.w1 = V::template shuffle<0, 1, 2, 3> (lanes01.w1, lanes23.w1);
            r.w2 = V::template shuffle<0, 1, 2, 3> (lanes01.w2, lanes23.w2);
        };
        if (! takesV)
        {
            join (first, first, firstBefore);
            join (second, second, secondBefore);
        }
        if (! takesX)
        {
            join (first, firstBefore, first);
            join (second, secondBefore, second);
        }
        if (takesV)
            V::template shuffle<0, 2, 2, 3> (V::load (pSums[j]), au).store (groups[j]);   // [g0, g1, g2, g3]
        if (takesX)
        {
            const V y = second7.single (first7.single (V::template permute<0, 0, 1, 1> (au)));   // [a, a, u, u] in
            const V sums = y + V::template permute<1, 0, 3, 2> (y);                            // [ap, ap, b + v, v + b]
            const V apb = V::template shuffle<0, 0, 2, 2> (sums, y);                           // [ap, ap, b, b]
            const V p = secondA.single (firstA.single (apb));                                  // [low ap, high ap, low b, high b]
            y.store (y4[i]);
            (p + V::template permute<1, 0, 3, 2> (p)).store (pSums[i]);                       // allpass outputs
        }
    };

    const int headEnd = n < kSplitLag ? n : kSplitLag;
    for (int i = 0; i < headEnd; ++i)
        step (i, true, false);
    for (int i = kSplitLag; i < n; ++i)
        step (i, true, true);
    for (int i = n > kSplitLag ? n : kSplitLag; i < n + kSplitLag; ++i)
        step (i, false, true);

    first.save (s[C::t1First3And11]);
    second.save (s[C::t1Second3And11]);
    first7.save (s[C::t1First7]);
    second7.save (s[C::t1Second7]);
    firstA.save (s[C::t1First11A]);
    secondA.save (s[C::t1Second11A]);
}

// Tier 2, first crossover of every group: a = its lowpass, u = its highpass.
void tier2Crossover1 (C::Section* s, const Lanes& groups, int n, Lanes& a, Lanes& u) noexcept
{
    SectionRegs dual (s[C::t2Dual1]), low (s[C::t2Low1]), high (s[C::t2High1]);
    for (int i = 0; i < n; ++i)
    {
        V lo, hi;
        dual.dual (V::load (groups[i]), lo, hi);
        low.single (lo).store (a[i]);
        high.single (hi).store (u[i]);
    }
    dual.save (s[C::t2Dual1]);
    low.save (s[C::t2Low1]);
    high.save (s[C::t2High1]);
}

// Tier 2, second crossover: the allpass of a, and u split into b (lowpass) and v (highpass).
void tier2Crossover2 (C::Section* s, const Lanes& a, const Lanes& u, int n, Lanes& ap, Lanes& b, Lanes& v) noexcept
{
    SectionRegs dualA (s[C::t2DualA2]), dualU (s[C::t2DualU2]), lowA (s[C::t2LowA2]), highA (s[C::t2HighA2]),
                lowU (s[C::t2LowU2]), highU (s[C::t2HighU2]);
    for (int i = 0; i < n; ++i)
    {
        V aLo, aHi, uLo, uHi;
        dualA.dual (V::load (a[i]), aLo, aHi);
        dualU.dual (V::load (u[i]), uLo, uHi);
        (lowA.single (aLo) + highA.single (aHi)).store (ap[i]);
        lowU.single (uLo).store (b[i]);
        highU.single (uHi).store (v[i]);
    }
    dualA.save (s[C::t2DualA2]);
    dualU.save (s[C::t2DualU2]);
    lowA.save (s[C::t2LowA2]);
    highA.save (s[C::t2HighA2]);
    lowU.save (s[C::t2LowU2]);
    highU.save (s[C::t2HighU2]);
}

// Sample i's band vector k in the output (left 4 lanes, then right 4).
float* bandVector (float* bands, int i, int k) noexcept { return bands + (i * 4 + k) * 8; }

// Tier 2, third crossover as an allpass (its dual, lowpass and highpass sections): band vector k.
void tier2Allpass3 (C::Section* s, int dualSection, int lowSection, int highSection, const Lanes& in, int n,
                    float* bands, int k) noexcept
{
    SectionRegs dual (s[dualSection]), low (s[lowSection]), high (s[highSection]);
    for (int i = 0; i < n; ++i)
    {
        V lo, hi;
        dual.dual (V::load (in[i]), lo, hi);
        (low.single (lo) + high.single (hi)).store (bandVector (bands, i, k));
    }
    dual.save (s[dualSection]);
    low.save (s[lowSection]);
    high.save (s[highSection]);
}

// Tier 2, third crossover as a split of v: band vectors 2 (lowpass) and 3 (highpass).
void tier2Split3 (C::Section* s, const Lanes& v, int n, float* bands) noexcept
{
    SectionRegs dual (s[C::t2DualV3]), low (s[C::t2LowV3]), high (s[C::t2HighV3]);
    for (int i = 0; i < n; ++i)
    {
        V lo, hi;
        dual.dual (V::load (v[i]), lo, hi);
        low.single (lo).store (bandVector (bands, i, 2));
        high.single (hi).store (bandVector (bands, i, 3));
    }
    dual.save (s[C::t2DualV3]);
    low.save (s[C::t2LowV3]);
    high.save (s[C::t2HighV3]);
}

void splitBlock (BlockCrossover& xo, const float* left, const float* right, int n, float* bands) noexcept
{
    auto* s = xo.sections;
    alignas (32) Lanes groups, a, u, ap, b, v;
    tier1 (s, left, right, n, groups);
    tier2Crossover1 (s, groups, n, a, u);
    tier2Crossover2 (s, a, u, n, ap, b, v);
    // Band vectors 0 and 1 are the allpasses of ap and b, 2 and 3 the split of v.
    tier2Allpass3 (s, C::t2DualAp3, C::t2LowAp3, C::t2HighAp3, ap, n, bands, 0);
    tier2Allpass3 (s, C::t2DualB3, C::t2LowB3, C::t2HighB3, b, n, bands, 1);
    tier2Split3 (s, v, n, bands);
}
