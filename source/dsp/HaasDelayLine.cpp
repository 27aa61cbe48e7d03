#include "HaasDelayLine.h"

#include <algorithm>
#include <cstring>

void HaasDelayLine::setSize (int slots)
{
    size = std::clamp (slots, 2, capacity);
    buffer.reset (new Slot[(size_t) size]());
    clear (size);
}

void HaasDelayLine::clear (int reachableSlots) noexcept
{
    const int slots = std::clamp (reachableSlots, 0, size);
    std::memset (buffer.get() + (size - slots), 0, sizeof (Slot) * (size_t) slots);
    writeIndex = 0;
    delay = _mm_max_ps (delay, _mm_set1_ps (1.0f));
    // The next sample reads both taps afresh at its delay.
    tapsFollow = false;
}

HaasDelayLine::Cursor HaasDelayLine::startBlock() noexcept
{
    return { reinterpret_cast<float*> (buffer.get()), size, writeIndex, readPosition, previousTap, lastTap,
             delay, fraction, oneMinusFraction, tapsFollow };
}

void HaasDelayLine::endBlock (const Cursor& c) noexcept
{
    writeIndex = c.write;
    readPosition = c.taps;
    previousTap = c.previous;
    lastTap = c.last;
    delay = c.delay;
    fraction = c.fraction;
    oneMinusFraction = c.oneMinusFraction;
    tapsFollow = c.follow;
}
