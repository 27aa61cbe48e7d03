/*
 * Sets every section's coefficients for a sample rate and manages the filter state (w1 and w2)
 * apart from them: clearing it, comparing it bit for bit, copying it and checking its size. Each
 * lane's coefficients come from sectionCoefficients at one crossover frequency, and a Tap picks
 * which gains go in. The state functions never touch feedback or gain, so one crossover's state
 * can be cleared, matched against or taken from another's without recomputing its coefficients.
 */
#include "BlockCrossover.h"

#include "CrossoverDesign.h"
#include "Vec4.h"

#include <cmath>
#include <cstring>

namespace
{
// low and high fill a single section (tap +2 or -2 in tapOrGainHigh); dual keeps gainLow in gain
// and puts gainHigh in tapOrGainHigh, matching the header's two formulas.
enum class Tap { low, high, dual };

// Lane l of a half computes the section of crossover frequency[l] with output `taps[l]`.
void setSection (BlockCrossover::Section& s, const int (&frequencyIndex)[4], const Tap (&taps)[4], float rate) noexcept
{
    // Both halves get the same coefficients because lanes 0 to 3 are the left channel and 4 to 7
    // the right, which run the same filter: l = 2 sets lanes 2 and 6.
    for (int half = 0; half < 2; ++half)
        for (int l = 0; l < 4; ++l)
        {
            const int lane = 4 * half + l;
            const auto c = sectionCoefficients (kCrossoverFrequencies[(size_t) frequencyIndex[l]], rate);
            s.feedback1[lane] = c.feedback1;
            s.feedback2[lane] = c.feedback2;
            switch (taps[l])
            {
                case Tap::low:  s.gain[lane] = c.gainLow;  s.tapOrGainHigh[lane] = 2.0f;  break;
                case Tap::high: s.gain[lane] = c.gainHigh; s.tapOrGainHigh[lane] = -2.0f; break;
                case Tap::dual: s.gain[lane] = c.gainLow;  s.tapOrGainHigh[lane] = c.gainHigh; break;
            }
        }
}
} // namespace

void BlockCrossover::setSampleRate (float rate) noexcept
{
    constexpr Tap L = Tap::low, H = Tap::high, D = Tap::dual;
    auto& s = sections;

    // Tier 1 cuts at crossovers 3, 7 and 11; its lanes carry paths (lowpass, highpass) of one signal.
    const int c3And11[4] { 3, 3, 11, 11 }, c7[4] { 7, 7, 7, 7 }, c11[4] { 11, 11, 11, 11 };
    const Tap lowHigh[4] { L, H, L, H };
    setSection (s[t1First3And11], c3And11, lowHigh, rate);
    setSection (s[t1Second3And11], c3And11, lowHigh, rate);
    setSection (s[t1First7], c7, lowHigh, rate);
    setSection (s[t1Second7], c7, lowHigh, rate);
    setSection (s[t1First11A], c11, lowHigh, rate);
    setSection (s[t1Second11A], c11, lowHigh, rate);

    // Tier 2 lane g cuts group g at crossovers 4g, 4g + 1 and 4g + 2.
    const int f1[4] { 0, 4, 8, 12 }, f2[4] { 1, 5, 9, 13 }, f3[4] { 2, 6, 10, 14 };
    const Tap low[4] { L, L, L, L }, high[4] { H, H, H, H }, dual[4] { D, D, D, D };
    setSection (s[t2Dual1], f1, dual, rate);
    setSection (s[t2Low1], f1, low, rate);
    setSection (s[t2High1], f1, high, rate);
    setSection (s[t2DualA2], f2, dual, rate);
    setSection (s[t2DualU2], f2, dual, rate);
    setSection (s[t2LowA2], f2, low, rate);
    setSection (s[t2HighA2], f2, high, rate);
    setSection (s[t2LowU2], f2, low, rate);
    setSection (s[t2HighU2], f2, high, rate);
    for (int i : { t2DualAp3, t2DualB3, t2DualV3 })
        setSection (s[i], f3, dual, rate);
    for (int i : { t2LowAp3, t2LowB3, t2LowV3 })
        setSection (s[i], f3, low, rate);
    for (int i : { t2HighAp3, t2HighB3, t2HighV3 })
        setSection (s[i], f3, high, rate);
}

void BlockCrossover::clear() noexcept
{
    // Coefficients stay, so a cleared crossover runs at once without another setSampleRate.
    for (auto& s : sections)
    {
        std::memset (s.w1, 0, sizeof (s.w1));
        std::memset (s.w2, 0, sizeof (s.w2));
    }
}

bool BlockCrossover::hasStateOf (const BlockCrossover& other) const noexcept
{
    // memcmp compares bits, so +0.0 and -0.0 count as different, and any difference in any lane of
    // any section returns false.
    for (int i = 0; i < numSections; ++i)
        if (std::memcmp (sections[i].w1, other.sections[i].w1, sizeof (sections[i].w1)) != 0
            || std::memcmp (sections[i].w2, other.sections[i].w2, sizeof (sections[i].w2)) != 0)
            return false;
    return true;
}

void BlockCrossover::copyStateFrom (const BlockCrossover& other) noexcept
{
    for (int i = 0; i < numSections; ++i)
    {
        // Only state moves, so it matches the filters only if both crossovers were set to the same
        // rate.
        std::memcpy (sections[i].w1, other.sections[i].w1, sizeof (sections[i].w1));
        std::memcpy (sections[i].w2, other.sections[i].w2, sizeof (sections[i].w2));
    }
}

bool BlockCrossover::stateBelow (float limit) const noexcept
{
    // Every lane at once: a NaN compares false, so it is never below.
    static_assert (kLanes % 4 == 0, "whole vectors of state");
    const Vec4 bound (limit);
    Mask4 below = Mask4::allTrue();
    for (const auto& s : sections)
        for (int lane = 0; lane < kLanes; lane += 4)
            below = below & (less (abs (Vec4::loadUnaligned (s.w1 + lane)), bound) & less (abs (Vec4::loadUnaligned (s.w2 + lane)), bound));
    // True only if the mask survived every lane of every section; an infinite or NaN state fails
    // it.
    return below.all();
}
