#pragma once

// The 16-band stereo engine: crossover split of both channels, per-band Haas delay, balance,
// width and gain with meter accumulation, sum and bypass crossfade. Knows nothing but plain
// normalised parameter values; the processor feeds it whole blocks (processBlock).

#include "BandMeters.h"
#include "BlockCrossover.h"
#include "Crossover.h"
#include "HaasDelayLine.h"
#include "LinearRamp.h"
#include "WorkingRate.h"
#include "rules/ParameterLaws.h"
#include "rules/ParameterSpecs.h"

#include <array>

class BandEngine
{
public:
    static constexpr int kBandRampLength = 256;
    static constexpr float kMaxHaasDelaySeconds = static_cast<float> (ParameterLaws::kMaxHaasMs / 1000.0);
    // How long the output can go on after the input stops. After full-scale noise the crossover
    // filters ring for about 50 ms before the output falls below -120 dBFS, about 95 ms with every
    // band delayed by the full 40 ms (measured at 44.1 to 192 kHz); 0.12 s leaves a margin.
    static constexpr double kTailSeconds = 0.12;
    // Below kMinimumWorkingRate the engine runs as if at that rate, so its delays, crossover
    // frequencies and ring-out stretch by kMinimumWorkingRate / rate.
    static constexpr double slowdownAt (double sampleRate) noexcept
    {
        return sampleRate > 0.0 && sampleRate < kMinimumWorkingRate ? kMinimumWorkingRate / sampleRate : 1.0;
    }
    static constexpr double tailSecondsAt (double sampleRate) noexcept { return kTailSeconds * slowdownAt (sampleRate); }
    // The largest input sample the engine takes: +200 dBFS, far above any real signal and far below
    // where the filters' states would overflow into infinities (and then NaN) for good.
    static constexpr float kLargestInput = 1.0e10f;

    enum RampKind { haasLeftRamp, haasRightRamp, panLeftRamp, panRightRamp, widthRamp, gainRamp, numRampKinds };

    BandEngine();

    void setSampleRate (float rate) noexcept;

    // Reads all kNumParameters normalised values (in parameter-table order) and re-aims every ramp.
    void updateSmoothingTargets (const float* parameterValues) noexcept;

    // Ends all band ramps at once and clears meters and delay lines (the bypass ramp is left alone).
    void snapSmoothing() noexcept;   // ramps at their targets, and delay lines and meters cleared: a fresh start

    // Puts the bypass crossfade at its target at once: after a full reset there is no earlier
    // output to fade from, so a plug-in prepared while bypassed starts bypassed.
    void snapBypass() noexcept;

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

    // Processes n stereo sample pairs in place: the same as n processSample calls, faster.
    void processBlock (float* left, float* right, int n) noexcept;

    // The crossover kernels: AVX2 where the CPU has it (chosen at construction), else SSE2. Both
    // give the same output bit for bit; tests and benchmarks pick one. False if the CPU lacks it.
    enum class Kernel { sse2, avx2 };
    bool useKernel (Kernel) noexcept;
    Kernel getKernel() const noexcept { return kernel; }

    // Raises the shared meters by what processSample has accumulated since the last call.
    // The processor calls it once at the end of every block.
    void publishMeters() noexcept;

    BandMeters& getMeters() noexcept { return meters; }

    // Display values computed from the meters by the editor; the engine never reads them.
    std::array<float, kNumBands> upperSpread {}, lowerSpread {}, bandPeak {};

    const LinearRamp& getRamp (RampKind kind, int vector) const noexcept { return ramps[kind][vector]; }
    const ScalarRamp& getBypassRamp() const noexcept { return bypass; }
    Vec4 getDelay (int channel, int vector) const noexcept { return delayLines[channel][vector].getDelay(); }

protected:   // the tests' per-sample reference engine shares the state
    float workingSampleRate = kMinimumWorkingRate;
    int haasRampLength = 4410;
    float maxDelayScale = kMaxHaasDelaySeconds * kMinimumWorkingRate;

    void clearDelayLines() noexcept;
    void clearMeterAccumulators() noexcept;

    BlockCrossover crossover;   // both channels' filter banks
    BlockCrossover::SplitFunction splitKernel = nullptr;
    Kernel kernel = Kernel::sse2;

    // The per-band stage, the sum and the bypass for m sample pairs (the dry input in left and
    // right) from their band vectors: sample i's left vector k at bands + 32i + 8k, right at + 4.
    void processBands (const float* bands, float* left, float* right, int m) noexcept;
    LinearRamp ramps[numRampKinds][4];
    ScalarRamp bypass;
    HaasDelayLine delayLines[2][4];   // [channel][vector]

    // Audio-thread accumulators, merged into `meters` by publishMeters.
    Vec4 sideMinimum[4], sideMaximum[4], peakLeft[4], peakRight[4];
    BandMeters meters;
};
