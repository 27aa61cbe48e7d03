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

void HaasDelayLine::run (const Vec4* delays, size_t delayStride, const float* in, size_t inStride, Vec4* out, int n) noexcept
{
    Slot* const slots = buffer.get();
    int write = writeIndex;
    int p0 = readPosition[0], p1 = readPosition[1], p2 = readPosition[2], p3 = readPosition[3];
    Vec4 previous = previousTap, last = lastTap, current = delay, f = fraction, oneMinusF = oneMinusFraction;
    bool follow = tapsFollow;
    const int end = size;
    auto wrapUp = [end] (int p) noexcept { return p == end ? 0 : p; };
    auto wrapDown = [end] (int p) noexcept { return p < 0 ? p + end : p; };

    int i = 0;
    for (; i < n; ++i)
    {
        // With one delay for all, every sample after the first only moves the taps on (below).
        if (delayStride == 0 && i == 1)
            break;

        const Vec4 d = delays[(size_t) i * delayStride];
        if (follow && _mm_movemask_ps (_mm_cmpeq_ps (d.v, current.v)) == 0xF)
        {
            // An unchanged delay: the taps move on by one slot, the older tap is the last tap.
            previous = last;
            p0 = wrapUp (p0 + 1);
            p1 = wrapUp (p1 + 1);
            p2 = wrapUp (p2 + 1);
            p3 = wrapUp (p3 + 1);
        }
        else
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

        const Vec4 tap (slots[p0].lane[0], slots[p1].lane[1], slots[p2].lane[2], slots[p3].lane[3]);
        out[i] = f * previous + oneMinusF * tap;
        last = tap;
        _mm_store_ps (slots[write].lane, _mm_loadu_ps (in + (size_t) i * inStride));
        write = wrapUp (write + 1);
    }

    // The rest at one delay: the taps move on by one slot a sample and the older tap is the last
    // tap, so in a stretch where neither the taps nor the write position wrap, slots are read and
    // written in plain sequence.
    while (i < n)
    {
        const int furthest = std::max (std::max (p0, p1), std::max (p2, p3)) + 1;   // this sample's taps move on first
        const int stretch = std::min ({ n - i, end - furthest, end - write });
        if (stretch <= 0)
        {
            // A wrap right now: one sample the long way.
            previous = last;
            p0 = wrapUp (p0 + 1);
            p1 = wrapUp (p1 + 1);
            p2 = wrapUp (p2 + 1);
            p3 = wrapUp (p3 + 1);
            const Vec4 tap (slots[p0].lane[0], slots[p1].lane[1], slots[p2].lane[2], slots[p3].lane[3]);
            out[i] = f * previous + oneMinusF * tap;
            last = tap;
            _mm_store_ps (slots[write].lane, _mm_loadu_ps (in + (size_t) i * inStride));
            write = wrapUp (write + 1);
            ++i;
            continue;
        }

        float* const destination = slots[write].lane;
        const float* const source = in + (size_t) i * inStride;
        Vec4* const output = out + i;
        if (p0 == p1 && p1 == p2 && p2 == p3)
        {
            // Every lane at the same whole delay (at rest every band is one sample late): the taps
            // are whole slots.
            const float* const taps = slots[p0 + 1].lane;
            for (int j = 0; j < stretch; ++j)
            {
                previous = last;
                const Vec4 tap = Vec4::load (taps + (size_t) j * 4);
                output[j] = f * previous + oneMinusF * tap;
                last = tap;
                _mm_store_ps (destination + (size_t) j * 4, _mm_loadu_ps (source + (size_t) j * inStride));
            }
        }
        else
        {
            const float* const t0 = slots[p0 + 1].lane + 0;
            const float* const t1 = slots[p1 + 1].lane + 1;
            const float* const t2 = slots[p2 + 1].lane + 2;
            const float* const t3 = slots[p3 + 1].lane + 3;
            for (int j = 0; j < stretch; ++j)
            {
                previous = last;
                const size_t at = (size_t) j * 4;
                const Vec4 tap (t0[at], t1[at], t2[at], t3[at]);
                output[j] = f * previous + oneMinusF * tap;
                last = tap;
                _mm_store_ps (destination + at, _mm_loadu_ps (source + (size_t) j * inStride));
            }
        }
        p0 += stretch;
        p1 += stretch;
        p2 += stretch;
        p3 += stretch;
        write = wrapUp (write + stretch);
        i += stretch;
    }

    writeIndex = write;
    readPosition[0] = p0;
    readPosition[1] = p1;
    readPosition[2] = p2;
    readPosition[3] = p3;
    previousTap = previous;
    lastTap = last;
    delay = current;
    fraction = f;
    oneMinusFraction = oneMinusF;
    tapsFollow = follow;
}
