#pragma once

// The Haas delay line in its straightforward form, four lanes, one sample at a time: every sample
// works out both taps from its own delay. The engine's line (dsp/HaasDelayLine.h), which is
// sized for the rate and carries its taps from sample to sample, must match it bit for bit.
// It always has the engine line's full capacity.

#include "dsp/HaasDelayLine.h"
#include "dsp/Vec4.h"

#include <memory>

class PerSampleDelayLine
{
public:
    static constexpr int capacity = HaasDelayLine::capacity;

    PerSampleDelayLine();

    // This sample's delay in samples (1 ... capacity - 1): the output is the input that came in
    // that many samples ago, fractions interpolated linearly between the two neighbouring slots.
    void setDelay (Vec4 delaySamples) noexcept { delay = delaySamples; }

    // Reads the delayed value, then writes the new input.
    Vec4 process (Vec4 input) noexcept;

    // Silence behind the next input; the delay is kept (at least 1).
    void clear() noexcept;

private:
    struct Slot { float lane[4]; };

    std::unique_ptr<Slot[]> buffer;   // owned, capacity slots
    int writeIndex = 0;
    Vec4 delay { 1.0f };
};
