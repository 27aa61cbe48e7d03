#pragma once

// The 16-band stereo engine: crossover split of both channels, per-band Haas delay, balance,
// width and gain with meter and correlation accumulation, solo and mute, sum, mono check and
// bypass crossfade. Knows nothing but plain normalised parameter values; the processor feeds it
// whole blocks (processBlock).

#include "BandControls.h"
#include "BandMeters.h"
#include "BandStage.h"
#include "BlockCrossover.h"
#include "HaasDelayLine.h"
#include "LinearRamp.h"
#include "WorkingRate.h"
#include "MonitorSwitches.h"
#include "rules/ParameterLaws.h"
#include "rules/ParameterSpecs.h"

#include <array>
#include <cstdint>

class BandEngine
{
public:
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

    BandEngine();

    // Sets the rate-dependent fields and sizes the delay lines for the rate, allocating when the
    // size changes: call it where the engine may allocate (prepareToPlay), never while audio runs.
    void setSampleRate (float rate);

    // Reads all kNumParameters normalised values (in parameter-table order) and re-aims every ramp.
    void updateSmoothingTargets (const float* parameterValues) noexcept;

    // Aims the monitoring crossfades at the switches (MonitorSwitches masks: bit b is band b);
    // a change fades over BandControls::kBandRampLength samples. Called once per block; cheap when unchanged.
    void setMonitoring (std::uint32_t soloMask, std::uint32_t muteMask, bool mono) noexcept;

    // Puts solo, mute and the mono check at their targets at once (after a full reset).
    void snapMonitoring() noexcept;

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

    // Processes n stereo sample pairs in place (any n, 1 included).
    void processBlock (float* left, float* right, int n) noexcept;

    // As processBlock, taking first an absurd input sample (beyond kLargestInput, infinite or
    // NaN) as silence: it would stay in the filters' state and silence the engine until cleared.
    // The plug-in's path; one look at a silent block serves both.
    void processInput (float* left, float* right, int n) noexcept;

    // True when the last block (processBlock or processInput) rested: digital silence came in while the engine held
    // nothing but silence, so the block was left as it came without running the filters and bands.
    bool isResting() const noexcept { return resting; }

    // The crossover kernels: AVX2 where the CPU has it (chosen at construction), else SSE2. Both
    // give the same output bit for bit; tests and benchmarks pick one. False if the CPU lacks it.
    enum class Kernel { sse2, avx2 };
    bool useKernel (Kernel) noexcept;

    // Raises the shared meters by what processBlock has accumulated since the last call, and
    // updates the correlations. The processor calls it once at the end of every block.
    void publishMeters() noexcept;

    // True when the output correlation sums show every output sample since the last
    // publishMeters (or clear) to be finite: a non-finite sample makes its channel's sum of
    // squares infinite or NaN, and squares have no sign to cancel it. False does not mean that a
    // sample is non-finite (the sums also overflow for outputs above about 1e19); the caller
    // then looks at the samples. Saves the processor a pass over every block's output.
    bool outputSumsAreFinite() const noexcept;

    // The correlation meters' time constant: long enough to read, short enough to follow a mix.
    static constexpr float kCorrelationSeconds = 0.3f;

    BandMeters& getMeters() noexcept { return meters; }

private:
    BandControls controls;

    void clearDelayLines() noexcept;
    void clearMeterAccumulators() noexcept;

    // Resting. Digital silence drives the filters towards a state that it holds still (zeros,
    // some negative by the coefficients' signs), found once per rate with the band values it
    // gives. Under flush-to-zero a few sections never quite get there after sound: they hover
    // at the smallest normal floats, which no longer reach the band values. So the engine rests
    // once silence has come in and the band values have been the resting ones for every slot a
    // delay read can reach, every ramp has settled and every filter state is below
    // kRestingStateLimit; it then puts the filters in the resting state. The full engine would
    // have output exactly the +0.0 that came in, and the states left behind differ from its own
    // by less than 1e-30, which the first sample of any input above about -240 dBFS rounds away.
    static constexpr float kRestingStateLimit = 1.0e-30f;
    void findRestingState() noexcept;
    void process (float* left, float* right, int n, bool silentInput) noexcept;
    static void keepPlausible (float* x, int n) noexcept;
    bool canRest (bool restedBefore) const noexcept;   // given a block of digital silence
    bool bandsAreResting (const float* bands, int m) const noexcept;
    BlockCrossover restingCrossover;
    alignas (32) float restingBands[4 * BlockCrossover::kLanes] {};   // one sample's band values at rest
    bool hasRestingState = false;
    bool restingStateBelowLimit = false;
    int quietSamples = 0;   // the latest slots of every delay line, written with the resting band values
    bool resting = false;

    BlockCrossover crossover;   // both channels' filter banks
    BlockCrossover::KernelFunction splitKernel = nullptr;

    // The band stage, the sum and the bypass for m sample pairs (the dry input in left and
    // right) from their band vectors: sample i's left vector k at bands + 32i + 8k, right at + 4.
    BandStage stage;
    BandStage::KernelFunction stageKernel = nullptr;

    // Correlation sums: the running ones that publishMeters decays and adds each block's to.
    Vec4 runningProduct[4], runningLeftEnergy[4], runningRightEnergy[4];
    double runningOutputProduct = 0.0, runningOutputLeftEnergy = 0.0, runningOutputRightEnergy = 0.0;
    int samplesSincePublish = 0;
    // The sums' decay over the last block length published (blocks mostly keep their length).
    int decaySamples = -1;
    float decayFactor = 1.0f;
    BandMeters meters;
};
