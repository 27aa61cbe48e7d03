// The delay line's run, written once. Included by EngineSse2.cpp and EngineAvx2.cpp
// inside an anonymous namespace, after each defines for its instruction set
//     TapReader (const float* slots, __m128i slot): reads lane l of slot[l] + j as read (j);
// so that the two compilations never share a symbol. Plain intrinsics on purpose: no inline
// function of a shared header is compiled here with the other kernel's instruction set.

using Cursor = HaasDelayLine::Cursor;

// The slots a delay reads in a line of `size` slots written next at `write`: the tap at
// write - whole delay and the older tap one slot before it, both wrapped into the line. A delay
// longer than the line reads its oldest slots: never outside it.
struct TapSlots
{
    __m128i whole, read, before;
};

TapSlots tapSlotsFor (__m128 delay, int write, int size) noexcept
{
    const __m128i whole = _mm_cvttps_epi32 (delay);
    const __m128i longest = _mm_set1_epi32 (size - 1);
    const __m128i tooLong = _mm_cmpgt_epi32 (whole, longest);
    const __m128i held = _mm_or_si128 (_mm_and_si128 (tooLong, longest), _mm_andnot_si128 (tooLong, whole));
    const __m128i cap = _mm_set1_epi32 (size);
    const __m128i zero = _mm_setzero_si128();
    auto wrap = [&] (__m128i i) noexcept { return _mm_add_epi32 (i, _mm_and_si128 (_mm_cmplt_epi32 (i, zero), cap)); };
    const __m128i read = wrap (_mm_sub_epi32 (_mm_set1_epi32 (write), held));
    return { whole, read, wrap (_mm_sub_epi32 (read, _mm_set1_epi32 (1))) };
}

// The fractional read: fraction * older tap + (1 - fraction) * tap.
__m128 interpolate (const Cursor& c, __m128 older, __m128 tap) noexcept
{
    return _mm_add_ps (_mm_mul_ps (c.fraction, older), _mm_mul_ps (c.oneMinusFraction, tap));
}

int wrapUp (const Cursor& c, int p) noexcept { return p == c.end ? 0 : p; }

// An unchanged delay: the taps move on by one slot, the older tap is the last tap.
void moveTapsOn (Cursor& c) noexcept
{
    c.previous = c.last;
    const __m128i next = _mm_add_epi32 (c.taps, _mm_set1_epi32 (1));
    c.taps = _mm_andnot_si128 (_mm_cmpeq_epi32 (next, _mm_set1_epi32 (c.end)), next);
}

// A new delay: both taps read afresh.
void aimTaps (Cursor& c, __m128 d) noexcept
{
    c.delay = d;
    const auto slots = tapSlotsFor (d, c.write, c.end);
    c.taps = slots.read;
    c.previous = TapReader (c.slots, slots.before).read (0);
    c.fraction = _mm_sub_ps (d, _mm_cvtepi32_ps (slots.whole));
    c.oneMinusFraction = _mm_sub_ps (_mm_set1_ps (1.0f), c.fraction);
    c.follow = true;
}

// Reads this sample's output at the taps, then writes the input.
void readThenWrite (Cursor& c, const float* input, Vec4& out) noexcept
{
    const __m128 tap = TapReader (c.slots, c.taps).read (0);
    out.v = interpolate (c, c.previous, tap);
    c.last = tap;
    _mm_store_ps (c.slots + 4 * (size_t) c.write, _mm_loadu_ps (input));
    c.write = wrapUp (c, c.write + 1);
}

// The first sample at a delay held for the block: where it is the last sample's delay the taps
// move on, else they are read afresh.
void runFirstSample (Cursor& c, __m128 d, const float* in, Vec4& out) noexcept
{
    if (c.follow && _mm_movemask_ps (_mm_cmpeq_ps (d, c.delay)) == 0xF)
        moveTapsOn (c);
    else
        aimTaps (c, d);
    readThenWrite (c, in, out);
}

// Every lane at the same whole delay (at rest every band is one sample late): the taps are whole slots.
struct WholeSlotReader
{
    const float* slot;
    __m128 read (size_t j) const noexcept { return _mm_load_ps (slot + 4 * j); }
};

// `stretch` samples at one delay where neither the taps nor the write position wrap: slots are
// read and written in plain sequence, from `taps` (which reads this sample's taps as read (0)).
template <typename Reader>
void runStretch (Cursor& c, const Reader taps, const float* in, size_t inStride, Vec4* out, int stretch) noexcept
{
    float* const destination = c.slots + 4 * (size_t) c.write;
    __m128 older = c.previous, tap = c.last;
    for (int j = 0; j < stretch; ++j)
    {
        older = tap;
        tap = taps.read ((size_t) j);
        out[j].v = interpolate (c, older, tap);
        _mm_store_ps (destination + (size_t) j * 4, _mm_loadu_ps (in + (size_t) j * inStride));
    }
    c.previous = older;
    c.last = tap;
    c.taps = _mm_add_epi32 (c.taps, _mm_set1_epi32 (stretch));
    c.write = wrapUp (c, c.write + stretch);
}

// The samples from i on, at one delay: the taps move on by one slot a sample and the older tap is
// the last tap, so in a stretch where neither the taps nor the write position wrap, slots are
// read and written in plain sequence.
void runAtOneDelay (Cursor& c, const float* in, size_t inStride, Vec4* out, int i, int n) noexcept
{
    while (i < n)
    {
        alignas (16) int p[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (p), c.taps);
        const int furthest = std::max (std::max (p[0], p[1]), std::max (p[2], p[3])) + 1;   // this sample's taps move on first
        const int stretch = std::min ({ n - i, c.end - furthest, c.end - c.write });
        if (stretch <= 0)
        {
            // A wrap right now: one sample the long way.
            moveTapsOn (c);
            readThenWrite (c, in + (size_t) i * inStride, out[i]);
            ++i;
            continue;
        }
        const __m128i next = _mm_add_epi32 (c.taps, _mm_set1_epi32 (1));
        if (p[0] == p[1] && p[1] == p[2] && p[2] == p[3])
            runStretch (c, WholeSlotReader { c.slots + 4 * (size_t) (p[0] + 1) }, in + (size_t) i * inStride, inStride, out + i, stretch);
        else
            runStretch (c, TapReader (c.slots, next), in + (size_t) i * inStride, inStride, out + i, stretch);
        i += stretch;
    }
}

// A glide: a delay for every sample. Both taps are read afresh every sample, their slots worked
// out for the four lanes at once: the same slots and values as moving the taps on where a lane's
// delay holds (the older tap is then the slot last read, unwritten since).
void runGlide (Cursor& c, const Vec4* delays, size_t delayStride, const float* in, size_t inStride, Vec4* out, int n) noexcept
{
    float* const slots = c.slots;
    const int end = c.end;
    int write = c.write;
    __m128 d = c.delay, tap = c.last, fraction = c.fraction, oneMinusFraction = c.oneMinusFraction;
    __m128i read = c.taps;
    const __m128 one = _mm_set1_ps (1.0f);
    for (int i = 0; i < n; ++i)
    {
        d = delays[(size_t) i * delayStride].v;
        const auto at = tapSlotsFor (d, write, end);
        read = at.read;
        const __m128 older = TapReader (slots, at.before).read (0);
        tap = TapReader (slots, read).read (0);
        fraction = _mm_sub_ps (d, _mm_cvtepi32_ps (at.whole));
        oneMinusFraction = _mm_sub_ps (one, fraction);
        out[i].v = _mm_add_ps (_mm_mul_ps (fraction, older), _mm_mul_ps (oneMinusFraction, tap));
        _mm_store_ps (slots + 4 * (size_t) write, _mm_loadu_ps (in + (size_t) i * inStride));
        write = write + 1 == end ? 0 : write + 1;
    }
    c.write = write;
    c.taps = read;
    c.last = tap;
    c.delay = d;
    c.fraction = fraction;
    c.oneMinusFraction = oneMinusFraction;
    c.follow = n > 0 || c.follow;
}

void runLine (HaasDelayLine& line, const Vec4* delays, size_t delayStride, const float* in, size_t inStride, Vec4* out, int n) noexcept
{
    Cursor c = line.startBlock();
    if (delayStride != 0)
    {
        runGlide (c, delays, delayStride, in, inStride, out, n);
    }
    else
    {
        // One delay for all: every sample after the first only moves the taps on.
        if (n > 0)
            runFirstSample (c, delays[0].v, in, out[0]);
        runAtOneDelay (c, in, inStride, out, 1, n);
    }
    line.endBlock (c);
}
