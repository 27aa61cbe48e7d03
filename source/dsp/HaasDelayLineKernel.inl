// The delay line's run, written once over eight lanes. Compiled once per instruction set, as
// Kernels.h describes, over the float and int vector types V and I (I with lanesEqual () and
// largestLane ()) and
//     TapReader (const float* slots, I slot): reads lane l of slot[l] + j as read (j).

// A line's state in registers while a block runs.
struct LineRegs
{
    float* slots;
    int end;      // the line's size in slots
    int write;    // the slot written next
    I taps;       // the slot each lane reads this sample
    V previous;   // the older tap, one slot before `taps`
    V last;       // the tap read for the previous sample
    V delay, fraction, oneMinusFraction;
    bool follow;  // the delay is the previous sample's: the taps just move on by one
};

LineRegs startRun (const HaasDelayLine::Cursor& c) noexcept
{
    const V fraction = V::load (c.fraction), last = V::load (c.last);
    return { c.slots, c.end, c.write, I::load (c.taps), last, last, V::load (c.delay), fraction,
             V::broadcast (1.0f) - fraction, c.follow };
}

void endRun (HaasDelayLine::Cursor& c, const LineRegs& r) noexcept
{
    c.write = r.write;
    r.taps.store (c.taps);
    r.last.store (c.last);
    r.delay.store (c.delay);
    r.fraction.store (c.fraction);
    c.follow = r.follow;
}

// The slots a delay reads in a line of `size` slots written next at `write`: the tap at
// write - whole delay and the older tap one slot before it, both wrapped into the line. A delay
// longer than the line reads its oldest slots: never outside it.
struct TapSlots
{
    I whole, read, before;
};

TapSlots tapSlotsFor (V delay, int write, int size) noexcept
{
    const I whole = I::truncate (delay);
    const I longest = I::broadcast (size - 1);
    const I held = I::select (I::greater (whole, longest), longest, whole);
    const I cap = I::broadcast (size), zero = I::broadcast (0);
    auto wrap = [&] (I i) noexcept { return i + (I::greater (zero, i) & cap); };
    const I read = wrap (I::broadcast (write) - held);
    return { whole, read, wrap (read - I::broadcast (1)) };
}

// The fractional read: fraction * older tap + (1 - fraction) * tap.
V interpolate (V fraction, V oneMinusFraction, V older, V tap) noexcept
{
    return fraction * older + oneMinusFraction * tap;
}

int wrapUp (const LineRegs& r, int p) noexcept { return p == r.end ? 0 : p; }

// An unchanged delay: the taps move on by one slot, the older tap is the last tap.
void moveTapsOn (LineRegs& r) noexcept
{
    r.previous = r.last;
    r.taps = I::zeroWhereEqual (r.taps + I::broadcast (1), I::broadcast (r.end));
}

// A new delay: both taps read afresh.
void aimTaps (LineRegs& r, V d) noexcept
{
    r.delay = d;
    const auto at = tapSlotsFor (d, r.write, r.end);
    r.taps = at.read;
    r.previous = TapReader (r.slots, at.before).read (0);
    r.fraction = d - at.whole.toFloat();
    r.oneMinusFraction = V::broadcast (1.0f) - r.fraction;
    r.follow = true;
}

// Reads this sample's output at the taps, then writes the input.
void readThenWrite (LineRegs& r, const float* input, float* out) noexcept
{
    const V tap = TapReader (r.slots, r.taps).read (0);
    interpolate (r.fraction, r.oneMinusFraction, r.previous, tap).storeUnaligned (out);
    r.last = tap;
    V::loadUnaligned (input).store (r.slots + HaasDelayLine::kLanes * (size_t) r.write);
    r.write = wrapUp (r, r.write + 1);
}

// Every lane at the same whole delay (at rest every band is one sample late): the taps are whole slots.
struct WholeSlotReader
{
    const float* slot;
    V read (size_t j) const noexcept { return V::load (slot + HaasDelayLine::kLanes * j); }
};

// `stretch` samples at one delay where neither the taps nor the write position wrap: slots are
// read and written in plain sequence, from `taps` (which reads this sample's taps as read (0)).
template <typename Reader>
void runStretch (LineRegs& r, const Reader taps, const float* in, size_t inStride, float* out, int stretch) noexcept
{
    constexpr size_t kLanes = HaasDelayLine::kLanes;
    float* const destination = r.slots + kLanes * (size_t) r.write;
    const V fraction = r.fraction, oneMinusFraction = r.oneMinusFraction;
    V older = r.previous, tap = r.last;
    for (int j = 0; j < stretch; ++j)
    {
        older = tap;
        tap = taps.read ((size_t) j);
        interpolate (fraction, oneMinusFraction, older, tap).storeUnaligned (out + kLanes * (size_t) j);
        V::loadUnaligned (in + (size_t) j * inStride).store (destination + kLanes * (size_t) j);
    }
    r.previous = older;
    r.last = tap;
    r.taps = r.taps + I::broadcast (stretch);
    r.write = wrapUp (r, r.write + stretch);
}

// The samples from i on, at one delay: the taps move on by one slot a sample (the first's too) and
// the older tap is the last tap, so in a stretch where neither the taps nor the write position wrap, slots are
// read and written in plain sequence.
void runAtOneDelay (LineRegs& r, const float* in, size_t inStride, float* out, int i, int n) noexcept
{
    constexpr size_t kLanes = HaasDelayLine::kLanes;
    while (i < n)
    {
        const bool sameSlot = r.taps.lanesEqual();   // every lane at the same whole delay
        const int furthest = r.taps.largestLane() + 1;   // this sample's taps move on first
        int stretch = n - i;
        stretch = r.end - furthest < stretch ? r.end - furthest : stretch;
        stretch = r.end - r.write < stretch ? r.end - r.write : stretch;
        if (stretch <= 0)
        {
            // A wrap right now: one sample the long way.
            moveTapsOn (r);
            readThenWrite (r, in + (size_t) i * inStride, out + kLanes * (size_t) i);
            ++i;
            continue;
        }
        const float* const source = in + (size_t) i * inStride;
        float* const destination = out + kLanes * (size_t) i;
        if (sameSlot)
            runStretch (r, WholeSlotReader { r.slots + kLanes * (size_t) furthest }, source, inStride, destination, stretch);
        else
            runStretch (r, TapReader (r.slots, r.taps + I::broadcast (1)), source, inStride, destination, stretch);
        i += stretch;
    }
}

// A glide: a delay for every sample. Both taps are read afresh every sample, their slots worked
// out for the eight lanes at once: the same slots and values as moving the taps on where a lane's
// delay holds (the older tap is then the slot last read, unwritten since).
void runGlide (LineRegs& r, const float* delays, size_t delayStride, const float* in, size_t inStride, float* out, int n) noexcept
{
    constexpr size_t kLanes = HaasDelayLine::kLanes;
    float* const slots = r.slots;
    const int end = r.end;
    int write = r.write;
    V d = r.delay, tap = r.last, older = r.previous, fraction = r.fraction, oneMinusFraction = r.oneMinusFraction;
    I read = r.taps;
    const V one = V::broadcast (1.0f);
    for (int i = 0; i < n; ++i)
    {
        d = V::loadUnaligned (delays + kLanes * (size_t) i * delayStride);
        const auto at = tapSlotsFor (d, write, end);
        read = at.read;
        older = TapReader (slots, at.before).read (0);
        tap = TapReader (slots, read).read (0);
        fraction = d - at.whole.toFloat();
        oneMinusFraction = one - fraction;
        interpolate (fraction, oneMinusFraction, older, tap).storeUnaligned (out + kLanes * (size_t) i);
        V::loadUnaligned (in + (size_t) i * inStride).store (slots + kLanes * (size_t) write);
        write = write + 1 == end ? 0 : write + 1;
    }
    r.write = write;
    r.taps = read;
    r.previous = older;
    r.last = tap;
    r.delay = d;
    r.fraction = fraction;
    r.oneMinusFraction = oneMinusFraction;
    r.follow = r.follow || n > 0;
}

void runLine (HaasDelayLine& line, const float* delays, size_t delayStride, const float* in, size_t inStride, float* out, int n) noexcept
{
    HaasDelayLine::Cursor& c = line.cursor();
    LineRegs r = startRun (c);
    if (delayStride != 0)
    {
        runGlide (r, delays, delayStride, in, inStride, out, n);
    }
    else if (n > 0)
    {
        // One delay for all. Where it is the last sample's, every sample only moves the taps on;
        // else the first reads them afresh.
        const V d = V::loadUnaligned (delays);
        int i = 0;
        if (! (r.follow && V::allEqual (d, r.delay)))
        {
            aimTaps (r, d);
            readThenWrite (r, in, out);
            i = 1;
        }
        runAtOneDelay (r, in, inStride, out, i, n);
    }
    endRun (c, r);
}
