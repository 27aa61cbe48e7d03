#include "BandEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{

// Keeps the smaller (isMinimum) or the larger of the shared value and value.
void keepExtreme (std::atomic<float>& shared, float value, bool isMinimum) noexcept
{
    const float old = shared.load (std::memory_order_relaxed);
    const float merged = isMinimum ? std::min (old, value) : std::max (old, value);
    if (merged != old)
        shared.store (merged, std::memory_order_relaxed);
}

// +0.0 in every sample. Bits, not values: a -0.0 input takes the full path, whose output keeps
// the sign. Stops at the first 32 samples that hold anything else, so music costs next to nothing.
bool isDigitalSilence (const float* x, int n) noexcept
{
    int i = 0;
    const auto eight = [x] (int at) { return bitsOr (Vec4::loadUnaligned (x + at), Vec4::loadUnaligned (x + at + 4)); };
    for (; i + 32 <= n; i += 32)
        if (! bitsOr (bitsOr (eight (i), eight (i + 8)), bitsOr (eight (i + 16), eight (i + 24))).bitsAreZero())
            return false;
    std::uint32_t bits = 0;
    for (; i < n; ++i)
    {
        std::uint32_t b;
        std::memcpy (&b, x + i, sizeof (b));
        bits |= b;
    }
    return bits == 0;
}

constexpr int kQuietCountLimit = 1 << 30;

// The eight lanes of the band stage's output sums added up.
float sumOfLanes (const Vec4 (&halves)[2]) noexcept
{
    const Vec4 v = halves[0] + halves[1];
    return (v.lane (0) + v.lane (1)) + (v.lane (2) + v.lane (3));
}

// Below this mean power (-100 dBFS) a channel counts as silent, and its correlation as silence.
constexpr double kSilentPower = 1.0e-10;

// Correlation about the zero line, as correlation meters measure audio: sum(LR) / sqrt(sum(LL) sum(RR)).
float correlationOf (double product, double leftEnergy, double rightEnergy, double silence) noexcept
{
    if (! (leftEnergy > silence && rightEnergy > silence))
        return BandMeters::kSilence;
    const double c = product / std::sqrt (leftEnergy * rightEnergy);
    return static_cast<float> (std::clamp (c, -1.0, 1.0));
}

} // namespace

BandEngine::BandEngine()
{
    useKernel (cpuHasAvx2() ? Kernel::avx2 : Kernel::sse2);
    crossover.clear();
    setSampleRate (kMinimumWorkingRate);
    meters.clear();
}

void BandEngine::setSampleRate (float rate)
{
    controls.setSampleRate (rate);
    // The lines hold what a read can reach at this rate (about 240 KB for all four at 48 kHz
    // rather than 2.5 MB at full capacity); a new size starts them cleared.
    const int slots = reachableDelaySlots();
    for (auto& line : stage.delayLines)
        if (line.getSize() != slots)
            line.setSize (slots);
    crossover.setSampleRate (rate);
    decaySamples = -1;   // the correlations' window in samples changed
    findRestingState();
}

void BandEngine::findRestingState() noexcept
{
    // From cleared filters, a few blocks of silence reach the resting state; one more sample must
    // leave it as it is. Where it would not (a cycle instead of a fixed point) the engine never rests.
    alignas (32) static const float silence[BlockCrossover::kMaxBlock] {};
    alignas (32) float bands[BlockCrossover::kMaxBlock * 4 * BlockCrossover::kLanes];
    restingCrossover = crossover;
    restingCrossover.clear();
    for (int i = 0; i < 4; ++i)
        splitKernel (restingCrossover, silence, silence, BlockCrossover::kMaxBlock, bands);
    BlockCrossover next = restingCrossover;
    splitKernel (next, silence, silence, 1, restingBands);
    hasRestingState = next.hasStateOf (restingCrossover);
    restingStateBelowLimit = restingCrossover.stateBelow (kRestingStateLimit);
    quietSamples = 0;
}

bool BandEngine::bandsAreResting (const float* bands, int m) const noexcept
{
    constexpr size_t kStride = 4 * BlockCrossover::kLanes;
    for (int i = 0; i < m; ++i)
        if (std::memcmp (bands + (size_t) i * kStride, restingBands, sizeof (restingBands)) != 0)
            return false;
    return true;
}

bool BandEngine::canRest (bool restedBefore) const noexcept
{
    if (quietSamples < reachableDelaySlots() || controls.bypass.remaining != 0 || controls.mono.remaining != 0)
        return false;
    for (const auto& kind : controls.ramps)
        for (const auto& r : kind)
            if (! r.isSteady())
                return false;
    for (const auto& r : controls.heard)
        if (! r.isSteady())
            return false;
    for (int k = 0; k < 4; ++k)
        if (! (stage.sideMinimum[k].isZero() && stage.sideMaximum[k].isZero() && stage.peakLeft[k].isZero() && stage.peakRight[k].isZero()))
            return false;
    // After a resting block the filters hold the resting state: anything that changes them
    // since also sets quietSamples to 0.
    return restedBefore ? restingStateBelowLimit : crossover.stateBelow (kRestingStateLimit);
}

void BandEngine::updateSmoothingTargets (const float* p) noexcept
{
    controls.updateSmoothingTargets (p);
}

void BandEngine::setMonitoring (std::uint32_t soloMask, std::uint32_t muteMask, bool monoOn) noexcept
{
    controls.setMonitoring (soloMask, muteMask, monoOn);
}

void BandEngine::snapMonitoring() noexcept
{
    controls.snapMonitoring();
}

void BandEngine::snapSmoothing() noexcept
{
    controls.snapBandRamps();
    clearMeterAccumulators();
    clearDelayLines();
}

void BandEngine::snapBypass() noexcept
{
    controls.snapBypass();
}

void BandEngine::clearFilters() noexcept
{
    crossover.clear();
    quietSamples = 0;
}

void BandEngine::clearSignal() noexcept
{
    clearFilters();
    clearDelayLines();
    clearMeterAccumulators();
}

int BandEngine::reachableDelaySlots() const noexcept
{
    // A Haas ramp peaks a hair above 1 (its 0.000001 offset and rounding), so the longest delay
    // can exceed maxDelayScale by a fraction of a sample; 4 slots cover that and the older tap.
    return std::min (HaasDelayLine::capacity, static_cast<int> (controls.maxDelayScale) + 4);
}

void BandEngine::clearDelayLines() noexcept
{
    // Clearing only what a read can reach keeps a state load cheap on the audio thread, with the
    // same output as clearing whole lines.
    const int reach = reachableDelaySlots();
    for (auto& line : stage.delayLines)
        line.clear (reach);
    quietSamples = 0;
}

void BandEngine::clearMeterAccumulators() noexcept
{
    for (int k = 0; k < 4; ++k)
    {
        stage.sideMinimum[k] = stage.sideMaximum[k] = stage.peakLeft[k] = stage.peakRight[k] = Vec4();
        stage.blockProduct[k] = stage.blockLeftEnergy[k] = stage.blockRightEnergy[k] = Vec4();
        runningProduct[k] = runningLeftEnergy[k] = runningRightEnergy[k] = Vec4();
    }
    for (int h = 0; h < 2; ++h)
        stage.outputProduct[h] = stage.outputLeftEnergy[h] = stage.outputRightEnergy[h] = Vec4();
    runningOutputProduct = runningOutputLeftEnergy = runningOutputRightEnergy = 0.0;
    samplesSincePublish = 0;
    meters.clear();
    meters.clearCorrelation();
}

bool BandEngine::useKernel (Kernel k) noexcept
{
    if (k == Kernel::avx2 && ! cpuHasAvx2())
        return false;
    splitKernel = k == Kernel::avx2 ? BlockCrossover::avx2Kernel() : BlockCrossover::sse2Kernel();
    stageKernel = k == Kernel::avx2 ? BandStage::avx2Kernel() : BandStage::sse2Kernel();
    return true;
}

void BandEngine::processBlock (float* left, float* right, int n) noexcept
{
    process (left, right, n, isDigitalSilence (left, n) && isDigitalSilence (right, n));
}

void BandEngine::processInput (float* left, float* right, int n) noexcept
{
    // Digital silence, the commonest block, needs no other look at its samples.
    const bool silentInput = isDigitalSilence (left, n) && isDigitalSilence (right, n);
    if (! silentInput)
    {
        keepPlausible (left, n);
        keepPlausible (right, n);
    }
    process (left, right, n, silentInput);
}

void BandEngine::process (float* left, float* right, int n, bool silentInput) noexcept
{
    const bool restedBefore = resting;
    resting = silentInput && canRest (restedBefore);
    if (resting)
    {
        if (! restedBefore)
            crossover.copyStateFrom (restingCrossover);
        for (auto& kind : controls.ramps)
            for (auto& r : kind)
                r.skip (n);
        for (auto& r : controls.heard)
            r.skip (n);
        samplesSincePublish += n;   // the correlations forget over silence as they would
        return;
    }

    alignas (32) float bands[BlockCrossover::kMaxBlock * 4 * BlockCrossover::kLanes];
    samplesSincePublish += n;
    while (n > 0)
    {
        const int m = std::min (n, BlockCrossover::kMaxBlock);
        const bool silent = hasRestingState && isDigitalSilence (left, m) && isDigitalSilence (right, m);
        splitKernel (crossover, left, right, m, bands);
        const bool quiet = silent && bandsAreResting (bands, m);
        stageKernel (stage, controls, bands, left, right, m);
        quietSamples = quiet ? std::min (quietSamples + m, kQuietCountLimit) : 0;
        left += m;
        right += m;
        n -= m;
    }
}

// One look at the block first: real audio never has an absurd sample, and then nothing is written.
void BandEngine::keepPlausible (float* x, int n) noexcept
{
    const Vec4 largest (BandEngine::kLargestInput);
    const auto beyondLargest = [&] (int at) { return notLessOrEqual (abs (Vec4::loadUnaligned (x + at)), largest); };
    Mask4 beyond = {};   // a NaN compares "not less or equal" too
    int i = 0;
    for (; i + 8 <= n; i += 8)
        beyond = beyond | (beyondLargest (i) | beyondLargest (i + 4));
    bool any = beyond.any();
    for (; i < n; ++i)
        any = any || ! (std::abs (x[i]) <= BandEngine::kLargestInput);
    if (! any)
        return;
    for (i = 0; i < n; ++i)
        x[i] = std::abs (x[i]) <= BandEngine::kLargestInput ? x[i] : 0.0f;
}

bool BandEngine::outputSumsAreFinite() const noexcept
{
    // Bits, not float comparisons: an exponent of all ones is an infinity or a NaN.
    Mask4 any = {};
    for (const Vec4* sums : { stage.outputLeftEnergy, stage.outputRightEnergy })
        for (int h = 0; h < 2; ++h)
            any = any | nonFinite (sums[h]);
    return any.none();
}

void BandEngine::publishMeters() noexcept
{
    alignas (16) float smin[4], smax[4], pl[4], pr[4];
    // A resting block leaves the band extremes at zero, which raise no meter.
    for (int k = 0; k < 4 && ! resting; ++k)
    {
        stage.sideMinimum[k].store (smin);
        stage.sideMaximum[k].store (smax);
        stage.peakLeft[k].store (pl);
        stage.peakRight[k].store (pr);
        for (int g = 0; g < 4; ++g)
        {
            const auto e = (size_t) (k * 4 + g);
            keepExtreme (meters.sideMinimum[e], smin[g], true);
            keepExtreme (meters.sideMaximum[e], smax[g], false);
            keepExtreme (meters.peakLeft[e], pl[g], false);
            keepExtreme (meters.peakRight[e], pr[g], false);
        }
        stage.sideMinimum[k] = stage.sideMaximum[k] = stage.peakLeft[k] = stage.peakRight[k] = Vec4();
    }

    // The correlations: running sums that forget with the time constant, block by block.
    const double window = static_cast<double> (kCorrelationSeconds) * controls.workingSampleRate;
    const double silence = kSilentPower * window;
    if (samplesSincePublish != decaySamples)
    {
        decaySamples = samplesSincePublish;
        decayFactor = static_cast<float> (std::exp (-samplesSincePublish / window));
    }
    const float decay = decayFactor;
    samplesSincePublish = 0;
    const Vec4 d (decay), audibleFloor (static_cast<float> (silence)), one (1.0f), minusOne (-1.0f),
        silent (BandMeters::kSilence);
    alignas (16) float c[4];
    for (int k = 0; k < 4; ++k)
    {
        runningProduct[k] = runningProduct[k] * d + stage.blockProduct[k];
        runningLeftEnergy[k] = runningLeftEnergy[k] * d + stage.blockLeftEnergy[k];
        runningRightEnergy[k] = runningRightEnergy[k] * d + stage.blockRightEnergy[k];
        stage.blockProduct[k] = stage.blockLeftEnergy[k] = stage.blockRightEnergy[k] = Vec4();
        // correlationOf for four bands at once, in single precision: kSilence where either
        // channel is below the silence, else sum(LR) / sqrt(sum(LL) sum(RR)) within -1..1.
        const Vec4 xx = runningLeftEnergy[k], yy = runningRightEnergy[k];
        const Mask4 audible = greater (xx, audibleFloor) & greater (yy, audibleFloor);
        const Vec4 ratio = runningProduct[k] / squareRoot (xx * yy);
        const Vec4 limited = min (max (ratio, minusOne), one);
        select (audible, limited, silent).store (c);
        for (int g = 0; g < 4; ++g)
            meters.correlation[(size_t) (k * 4 + g)].store (c[g], std::memory_order_relaxed);
    }
    runningOutputProduct = runningOutputProduct * decay + sumOfLanes (stage.outputProduct);
    runningOutputLeftEnergy = runningOutputLeftEnergy * decay + sumOfLanes (stage.outputLeftEnergy);
    runningOutputRightEnergy = runningOutputRightEnergy * decay + sumOfLanes (stage.outputRightEnergy);
    for (int h = 0; h < 2; ++h)
        stage.outputProduct[h] = stage.outputLeftEnergy[h] = stage.outputRightEnergy[h] = Vec4();
    meters.outputCorrelation.store (correlationOf (runningOutputProduct, runningOutputLeftEnergy,
                                                   runningOutputRightEnergy, silence),
                                    std::memory_order_relaxed);
}
