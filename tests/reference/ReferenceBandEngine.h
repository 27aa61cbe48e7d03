#pragma once

// The engine in its straightforward form, kept as the reference that BandEngine must match bit for
// bit: one sample pair at a time, through the per-sample crossover tree (PerSampleCrossover.h), the
// per-sample delay lines (PerSampleDelayLine.h, full capacity at every rate) and every ramp's
// next(). It is steered by its own BandControls, the type the engine is steered by, so settings
// and monitoring reach both the same way; the processing is written again, the way it was first
// written. It keeps no meters.

#include "PerSampleCrossover.h"
#include "PerSampleDelayLine.h"
#include "dsp/BandControls.h"

#include <cstdint>

class ReferenceBandEngine
{
public:
    ReferenceBandEngine();

    // As BandEngine's namesakes.
    void setSampleRate (float rate);
    void updateSmoothingTargets (const float* parameterValues) noexcept { controls.updateSmoothingTargets (parameterValues); }
    void setMonitoring (std::uint32_t soloMask, std::uint32_t muteMask, bool mono) noexcept { controls.setMonitoring (soloMask, muteMask, mono); }
    void snapMonitoring() noexcept { controls.snapMonitoring(); }
    void snapBypass() noexcept { controls.snapBypass(); }
    void snapSmoothing() noexcept;
    void clearFilters() noexcept { perSampleCrossover.clear(); }
    void clearSignal() noexcept;

    void processSample (float& left, float& right) noexcept;

private:
    void clearDelayLines() noexcept;

    BandControls controls;
    StereoCrossover perSampleCrossover;
    PerSampleDelayLine delayLines[2][4];   // [channel][vector]
};
