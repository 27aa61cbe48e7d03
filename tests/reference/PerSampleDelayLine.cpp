/*
 * A four-lane delay line that reads a linearly interpolated tap before storing each input, in a
 * ring of capacity slots.
 */
#include "PerSampleDelayLine.h"

#include <algorithm>

PerSampleDelayLine::PerSampleDelayLine() : buffer (new Slot[(size_t) capacity]()) {}

Vec4 PerSampleDelayLine::process (Vec4 input) noexcept
{
    alignas (16) float d[4], tap[4], older[4];
    delay.store (d);
    for (int lane = 0; lane < 4; ++lane)
    {
        const int whole = (int) d[lane];
        const int read = (writeIndex - whole + capacity) % capacity;
        tap[lane] = buffer[(size_t) read].lane[lane];
        older[lane] = buffer[(size_t) ((read - 1 + capacity) % capacity)].lane[lane];
    }
    const Vec4 fraction = delay - truncate (delay);
    // A delay of 2.25 returns 0.75 of x[n-2] plus 0.25 of x[n-3]; a delay of 1 returns exactly the
    // previous input.
    const Vec4 out = fraction * Vec4::load (older) + (Vec4 (1.0f) - fraction) * Vec4::load (tap);

    input.store (buffer[(size_t) writeIndex].lane);
    writeIndex = (writeIndex + 1) % capacity;
    return out;
}

void PerSampleDelayLine::clear() noexcept
{
    std::fill (buffer.get(), buffer.get() + capacity, Slot {});
    writeIndex = 0;
    delay = max (delay, Vec4 (1.0f));
}
