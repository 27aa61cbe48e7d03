/*
 * Allocates the delay line's buffer, aligned by hand, and resets its cursor; the kernels then run
 * the line through cursor().
 */
#include "HaasDelayLine.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

void HaasDelayLine::setSize (int slots)
{
    const int size = std::clamp (slots, 2, capacity);
    constexpr size_t kAlignFloats = 32 / sizeof (float);
    storage.reset (new float[(size_t) size * kLanes + kAlignFloats]());
    const auto address = reinterpret_cast<std::uintptr_t> (storage.get());
    // Moves on to the next 32-byte boundary: an address 8 bytes past one skips 24 bytes (six
    // floats), which the kAlignFloats spare floats cover.
    state.slots = storage.get() + ((32 - address % 32) % 32) / sizeof (float);
    state.end = size;
    clear (size);
}

void HaasDelayLine::clear (int reachableSlots) noexcept
{
    const int slots = std::clamp (reachableSlots, 0, state.end);
    if (slots > 0)
        std::memset (state.slots + (size_t) (state.end - slots) * kLanes, 0, sizeof (float) * kLanes * (size_t) slots);
    state.write = 0;
    for (auto& d : state.delay)
        d = std::max (d, 1.0f);
    // The next sample reads both taps afresh at its delay.
    state.follow = false;
}

HaasDelayLine::Cursor& HaasDelayLine::cursor() noexcept
{
    return state;
}
