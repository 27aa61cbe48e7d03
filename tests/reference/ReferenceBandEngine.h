#pragma once

// The engine in its straightforward form, one sample pair at a time through the per-sample
// crossover tree, kept as the reference that BandEngine must match bit for bit.

#include "dsp/BandMeters.h"
#include "dsp/Crossover.h"
#include "dsp/HaasDelayLine.h"
#include "dsp/LinearRamp.h"

#include <array>

class ReferenceBandEngine
{
public:
    static constexpr int kNumParameters = 65;   // 16 Haas, 16 Pan, 16 Width, 16 Gain, Bypass
    static constexpr int kBypassIndex = 64;
    static constexpr int kBandRampLength = 256;
    static constexpr float kMaxHaasDelaySeconds = 0.04f;
    // How long the output can go on after the input stops. After full-scale noise the crossover
    // filters ring for about 50 ms before the output falls below -120 dBFS, about 95 ms with every
    // band delayed by the full 40 ms (measured at 44.1 to 192 kHz); 0.12 s leaves a margin.
    static constexpr double kTailSeconds = 0.12;
    // The largest input sample the engine takes: +200 dBFS, far above any real signal and far below
    // where the filters' states would overflow into infinities (and then NaN) for good.
    static constexpr float kLargestInput = 1.0e10f;

    enum RampKind { haasLeftRamp, haasRightRamp, panLeftRamp, panRightRamp, widthRamp, gainRamp, numRampKinds };

    ReferenceBandEngine();

    void setSampleRate (float rate) noexcept;

    // Reads all 65 normalised values (in parameter-table order) and re-aims every ramp.
    void updateSmoothingTargets (const float* parameterValues) noexcept;

    // Ends all band ramps at once and clears meters and delay lines (the bypass ramp is left alone).
    void snapSmoothing() noexcept;

    // Clears the crossover filters' states.
    void clearFilters() noexcept;

    // Clears everything the signal has left in the engine (filters, delay lines, meter
    // accumulators) and keeps the ramps: the way back from a non-finite output.
    void clearSignal() noexcept;

    // Delay-line slots that a read can reach before they are written again after a clear: the
    // longest delay at this rate, plus the older tap, plus the ramps' rounding.
    int reachableDelaySlots() const noexcept;

    // Processes one stereo sample pair in place.
    void processSample (float& left, float& right) noexcept;

    // Raises the shared meters by what processSample has accumulated since the last call.
    // The processor calls it once at the end of every block.
    void publishMeters() noexcept;

    BandMeters& getMeters() noexcept { return meters; }

    // Display values computed from the meters by the editor; the engine never reads them.
    std::array<float, kNumBands> upperSpread {}, lowerSpread {}, bandPeak {};

    float getWorkingSampleRate() const noexcept { return workingSampleRate; }
    int getHaasRampLength() const noexcept { return haasRampLength; }
    const LinearRamp& getRamp (RampKind kind, int vector) const noexcept { return ramps[kind][vector]; }
    const ScalarRamp& getBypassRamp() const noexcept { return bypass; }
    Vec4 getDelay (int channel, int vector) const noexcept { return delayLines[channel][vector].getDelay(); }

private:
    float workingSampleRate = 44100.0f;
    int haasRampLength = 4410;
    float maxDelayScale = kMaxHaasDelaySeconds * 44100.0f;

    void clearDelayLines() noexcept;
    void clearMeterAccumulators() noexcept;

    StereoCrossover crossover;   // both channels' filter banks
    LinearRamp ramps[numRampKinds][4];
    ScalarRamp bypass;
    HaasDelayLine delayLines[2][4];   // [channel][vector]

    // Audio-thread accumulators, merged into `meters` by publishMeters.
    Vec4 sideMinimum[4], sideMaximum[4], peakLeft[4], peakRight[4];
    BandMeters meters;
};
