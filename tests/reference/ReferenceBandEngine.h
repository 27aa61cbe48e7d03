#pragma once

// The engine in its straightforward form, kept as the reference that BandEngine must match bit for
// bit: one sample pair at a time, through the per-sample crossover tree (PerSampleCrossover.h), the
// per-sample delay lines (PerSampleDelayLine.h, full capacity at every rate) and every ramp's
// next(). Settings, ramps and meters are BandEngine's own; the processing is written again, the
// way it was first written.

#include "PerSampleCrossover.h"
#include "PerSampleDelayLine.h"
#include "dsp/BandEngine.h"

class ReferenceBandEngine : public BandEngine
{
public:
    ReferenceBandEngine();

    // These hide BandEngine's own so that the reference's filters and delay lines follow suit.
    void setSampleRate (float rate);
    void snapSmoothing() noexcept;
    void clearFilters() noexcept;
    void clearSignal() noexcept;

    void processSample (float& left, float& right) noexcept;

private:
    void clearPerSampleDelayLines() noexcept;
    StereoCrossover perSampleCrossover;
    PerSampleDelayLine perSampleDelayLines[2][4];   // [channel][vector]
};
