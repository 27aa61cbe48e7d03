#include "HaasDelayLine.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

void HaasDelayLine::setSize (int slots)
{
    size = std::clamp (slots, 2, capacity);
    constexpr size_t kAlignFloats = 32 / sizeof (float);
    storage.reset (new float[(size_t) size * kLanes + kAlignFloats]());
    const auto address = reinterpret_cast<std::uintptr_t> (storage.get());
    alignedSlots = storage.get() + ((32 - address % 32) % 32) / sizeof (float);
    clear (size);
}

void HaasDelayLine::clear (int reachableSlots) noexcept
{
    const int slots = std::clamp (reachableSlots, 0, size);
    std::memset (alignedSlots + (size_t) (size - slots) * kLanes, 0, sizeof (float) * kLanes * (size_t) slots);
    state.write = 0;
    for (auto& d : state.delay)
        d = std::max (d, 1.0f);
    // The next sample reads both taps afresh at its delay.
    state.follow = false;
}

HaasDelayLine::Cursor HaasDelayLine::startBlock() noexcept
{
    Cursor c = state;
    c.slots = alignedSlots;
    c.end = size;
    return c;
}

void HaasDelayLine::endBlock (const Cursor& c) noexcept
{
    state = c;
}
