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
    state.write = 0;
    for (auto& d : state.delay)
        d = std::max (d, 1.0f);
    // The next sample reads both taps afresh at its delay.
    state.follow = false;
}

HaasDelayLine::Cursor HaasDelayLine::startBlock() noexcept
{
    Cursor c = state;
    c.slots = reinterpret_cast<float*> (buffer.get());
    c.end = size;
    return c;
}

void HaasDelayLine::endBlock (const Cursor& c) noexcept
{
    state = c;
}
