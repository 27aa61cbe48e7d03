#pragma once

// The engine in its straightforward form, kept as the reference that BandEngine must match bit for
// bit: one sample pair at a time, through the per-sample crossover tree (PerSampleCrossover.h), the
// delay lines' setDelay/process and every ramp's next(). Settings, ramps, delay lines and meters
// are BandEngine's own; only the processing is written again, the way it was first written, and
// its delay lines keep their full capacity at every rate.

#include "PerSampleCrossover.h"
#include "dsp/BandEngine.h"

class ReferenceBandEngine : public BandEngine
{
public:
    ReferenceBandEngine();

    void setSampleRate (float rate);
    void processSample (float& left, float& right) noexcept;

private:
    void useWholeDelayLines();
    StereoCrossover perSampleCrossover;
};
