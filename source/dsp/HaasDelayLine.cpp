#include "HaasDelayLine.h"

#include <algorithm>
#include <cstring>

void HaasDelayLine::setSize (int slots)
{
    size = std::clamp (slots, 2, capacity);
    buffer.reset (new Slot[(size_t) size]());
    clear (size);
}

void HaasDelayLine::updateTaps() noexcept
{
    // readPosition = writeIndex - whole delay, and the slot before it, both wrapped into the buffer.
    // A delay longer than the line reads its oldest slots: never outside it.
    const __m128i whole = _mm_cvttps_epi32 (delay.v);
    const __m128i longest = _mm_set1_epi32 (size - 1);
    const __m128i held = _mm_or_si128 (_mm_and_si128 (_mm_cmpgt_epi32 (whole, longest), longest),
                                       _mm_andnot_si128 (_mm_cmpgt_epi32 (whole, longest), whole));
    const __m128i cap = _mm_set1_epi32 (size);
    const __m128i zero = _mm_setzero_si128();
    auto wrap = [&] (__m128i i) { return _mm_add_epi32 (i, _mm_and_si128 (_mm_cmplt_epi32 (i, zero), cap)); };

    const __m128i read = wrap (_mm_sub_epi32 (_mm_set1_epi32 (writeIndex), held));
    const __m128i before = wrap (_mm_sub_epi32 (read, _mm_set1_epi32 (1)));
    _mm_store_si128 (reinterpret_cast<__m128i*> (readPosition), read);

    alignas (16) int b[4];
    _mm_store_si128 (reinterpret_cast<__m128i*> (b), before);
    const Slot* slots = buffer.get();
    previousTap = Vec4 (slots[b[0]].lane[0], slots[b[1]].lane[1], slots[b[2]].lane[2], slots[b[3]].lane[3]);

    fraction = delay - Vec4 (_mm_cvtepi32_ps (whole));
    oneMinusFraction = Vec4 (1.0f) - fraction;
}

void HaasDelayLine::clear (int reachableSlots) noexcept
{
    const int slots = std::clamp (reachableSlots, 0, size);
    std::memset (buffer.get() + (size - slots), 0, sizeof (Slot) * (size_t) slots);
    writeIndex = 0;
    delay = max (delay, Vec4 (1.0f));
    updateTaps();
    tapsFollow = false;
}

// The line's read and write positions while a block runs, held in registers.
struct HaasDelayLine::Cursor
{
    Slot* slots;
    int end;   // the line's size
    int write;
    int p0, p1, p2, p3;   // this sample's taps
    Vec4 previous, last, current, f, oneMinusF;
    bool follow;

    int wrapUp (int p) const noexcept { return p == end ? 0 : p; }
    int wrapDown (int p) const noexcept { return p < 0 ? p + end : p; }

    // An unchanged delay: the taps move on by one slot, the older tap is the last tap.
    void moveTapsOn() noexcept
    {
        previous = last;
        p0 = wrapUp (p0 + 1);
        p1 = wrapUp (p1 + 1);
        p2 = wrapUp (p2 + 1);
        p3 = wrapUp (p3 + 1);
    }

    // A new delay: both taps read afresh.
    void aimTaps (Vec4 d) noexcept
    {
        current = d;
        alignas (16) int whole[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (whole), _mm_cvttps_epi32 (d.v));
        p0 = wrapDown (write - std::min (whole[0], end - 1));   // never outside the line, as in updateTaps
        p1 = wrapDown (write - std::min (whole[1], end - 1));
        p2 = wrapDown (write - std::min (whole[2], end - 1));
        p3 = wrapDown (write - std::min (whole[3], end - 1));
        previous = Vec4 (slots[wrapDown (p0 - 1)].lane[0], slots[wrapDown (p1 - 1)].lane[1],
                         slots[wrapDown (p2 - 1)].lane[2], slots[wrapDown (p3 - 1)].lane[3]);
        f = d - truncate (d);
        oneMinusF = Vec4 (1.0f) - f;
        follow = true;
    }

    // Reads this sample's output at the taps, then writes the input.
    void readThenWrite (const float* input, Vec4& out) noexcept
    {
        const Vec4 tap (slots[p0].lane[0], slots[p1].lane[1], slots[p2].lane[2], slots[p3].lane[3]);
        out = f * previous + oneMinusF * tap;
        last = tap;
        _mm_store_ps (slots[write].lane, _mm_loadu_ps (input));
        write = wrapUp (write + 1);
    }

    // `stretch` samples at one delay where neither the taps nor the write position wrap: slots
    // are read and written in plain sequence. `taps(j)` reads sample j's tap.
    template <typename ReadTap>
    void runStretch (ReadTap taps, const float* in, size_t inStride, Vec4* out, int stretch) noexcept
    {
        float* const destination = slots[write].lane;
        Vec4 older = previous, tap = last;   // in registers: the stores below may alias the cursor
        const Vec4 fraction = f, oneMinusFraction = oneMinusF;
        for (int j = 0; j < stretch; ++j)
        {
            older = tap;
            tap = taps ((size_t) j * 4);
            out[j] = fraction * older + oneMinusFraction * tap;
            _mm_store_ps (destination + (size_t) j * 4, _mm_loadu_ps (in + (size_t) j * inStride));
        }
        previous = older;
        last = tap;
        p0 += stretch;
        p1 += stretch;
        p2 += stretch;
        p3 += stretch;
        write = wrapUp (write + stretch);
    }
};

HaasDelayLine::Cursor HaasDelayLine::startCursor() noexcept
{
    return { buffer.get(), size, writeIndex, readPosition[0], readPosition[1], readPosition[2], readPosition[3],
             previousTap, lastTap, delay, fraction, oneMinusFraction, tapsFollow };
}

void HaasDelayLine::keep (const Cursor& c) noexcept
{
    writeIndex = c.write;
    readPosition[0] = c.p0;
    readPosition[1] = c.p1;
    readPosition[2] = c.p2;
    readPosition[3] = c.p3;
    previousTap = c.previous;
    lastTap = c.last;
    delay = c.current;
    fraction = c.f;
    oneMinusFraction = c.oneMinusF;
    tapsFollow = c.follow;
}

void HaasDelayLine::run (const Vec4* delays, size_t delayStride, const float* in, size_t inStride, Vec4* out, int n) noexcept
{
    Cursor c = startCursor();
    // With one delay for all, every sample after the first only moves the taps on.
    const int changing = delayStride == 0 ? std::min (n, 1) : n;
    runDelayChanges (c, delays, delayStride, in, inStride, out, changing);
    runAtOneDelay (c, in, inStride, out, changing, n);
    keep (c);
}

void HaasDelayLine::runDelayChanges (Cursor& c, const Vec4* delays, size_t delayStride, const float* in, size_t inStride,
                                     Vec4* out, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const Vec4 d = delays[(size_t) i * delayStride];
        if (c.follow && _mm_movemask_ps (_mm_cmpeq_ps (d.v, c.current.v)) == 0xF)
            c.moveTapsOn();
        else
            c.aimTaps (d);
        c.readThenWrite (in + (size_t) i * inStride, out[i]);
    }
}

void HaasDelayLine::runAtOneDelay (Cursor& c, const float* in, size_t inStride, Vec4* out, int i, int n) noexcept
{
    // The taps move on by one slot a sample and the older tap is the last tap, so in a stretch
    // where neither the taps nor the write position wrap, slots are read and written in plain sequence.
    while (i < n)
    {
        const int furthest = std::max (std::max (c.p0, c.p1), std::max (c.p2, c.p3)) + 1;   // this sample's taps move on first
        const int stretch = std::min ({ n - i, c.end - furthest, c.end - c.write });
        if (stretch <= 0)
        {
            // A wrap right now: one sample the long way.
            c.moveTapsOn();
            c.readThenWrite (in + (size_t) i * inStride, out[i]);
            ++i;
            continue;
        }

        const float* const source = in + (size_t) i * inStride;
        if (c.p0 == c.p1 && c.p1 == c.p2 && c.p2 == c.p3)
        {
            // Every lane at the same whole delay (at rest every band is one sample late): the taps
            // are whole slots.
            const float* const t = c.slots[c.p0 + 1].lane;
            c.runStretch ([t] (size_t at) noexcept { return Vec4::load (t + at); }, source, inStride, out + i, stretch);
        }
        else
        {
            const float* const t0 = c.slots[c.p0 + 1].lane + 0;
            const float* const t1 = c.slots[c.p1 + 1].lane + 1;
            const float* const t2 = c.slots[c.p2 + 1].lane + 2;
            const float* const t3 = c.slots[c.p3 + 1].lane + 3;
            c.runStretch ([=] (size_t at) noexcept { return Vec4 (t0[at], t1[at], t2[at], t3[at]); },
                          source, inStride, out + i, stretch);
        }
        i += stretch;
    }
}
