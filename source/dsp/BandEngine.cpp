#include "BandEngine.h"

#include <algorithm>

namespace
{
constexpr float kWidthFactor = 0.707f;   // deliberately 0.707, not 1/sqrt(2): unity width gives 0.999698
constexpr float kOneOver256 = 0.00390625f;

// Keeps the smaller (isMinimum) or the larger of the shared value and value.
void keepExtreme (std::atomic<float>& shared, float value, bool isMinimum) noexcept
{
    const float old = shared.load (std::memory_order_relaxed);
    const float merged = isMinimum ? std::min (old, value) : std::max (old, value);
    if (merged != old)
        shared.store (merged, std::memory_order_relaxed);
}
} // namespace

BandEngine::BandEngine()
{
    useKernel (cpuHasAvx2() ? Kernel::avx2 : Kernel::sse2);
    crossover.clear();
    workingSampleRate = 0.0f;   // forces the rate-dependent fields to be set below
    setSampleRate (kMinimumWorkingRate);
    meters.clear();
}

void BandEngine::setSampleRate (float rate) noexcept
{
    if (rate != workingSampleRate)
    {
        workingSampleRate = rate;
        haasRampLength = static_cast<int> (0.1f * rate);
        maxDelayScale = kMaxHaasDelaySeconds * rate;
    }
    crossover.setSampleRate (rate);
}

void BandEngine::updateSmoothingTargets (const float* p) noexcept
{
    alignas (16) float target[numRampKinds][4][4];

    for (int b = 0; b < kNumBands; ++b)
    {
        const int k = vectorOfBand (b), g = laneOfBand (b);

        const auto haas = ParameterLaws::haasDelayShares (p[kHaasFirstIndex + b]);
        target[haasLeftRamp][k][g] = haas.left;
        target[haasRightRamp][k][g] = haas.right;

        const auto pan = ParameterLaws::panGains (p[kPanFirstIndex + b]);
        target[panLeftRamp][k][g] = pan.left;
        target[panRightRamp][k][g] = pan.right;

        target[widthRamp][k][g] = p[kWidthFirstIndex + b];
        target[gainRamp][k][g] = ParameterLaws::gainTarget (p[kGainFirstIndex + b]);
    }

    const Vec4 haasSteps (static_cast<float> (haasRampLength));
    for (int kind = 0; kind < numRampKinds; ++kind)
        for (int k = 0; k < 4; ++k)
        {
            auto& r = ramps[kind][k];
            r.target = Vec4::load (target[kind][k]);
            if (kind == haasLeftRamp || kind == haasRightRamp)
                r.aim (haasRampLength, (r.target - r.current) / haasSteps);
            else
                r.aim (kBandRampLength, (r.target - r.current) * Vec4 (kOneOver256));
        }

    const float t = p[kBypassParameterIndex] < 0.5f ? 0.0f : 1.0f;
    if (t != bypass.target)
    {
        bypass.target = t;
        bypass.remaining = kBandRampLength;
        bypass.step = (t - bypass.current) * kOneOver256;
    }
}

void BandEngine::snapSmoothing() noexcept
{
    for (auto& kind : ramps)
        for (auto& r : kind)
            r.snap();

    clearMeterAccumulators();
    clearDelayLines();
}

void BandEngine::snapBypass() noexcept
{
    bypass.current = bypass.target;
    bypass.step = 0.0f;
    bypass.remaining = 0;
}

void BandEngine::clearFilters() noexcept
{
    crossover.clear();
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
    return std::min (HaasDelayLine::capacity, static_cast<int> (maxDelayScale) + 4);
}

void BandEngine::clearDelayLines() noexcept
{
    // Clearing only what a read can reach keeps a state load cheap on the audio thread, with the
    // same output as clearing whole lines.
    const int reach = reachableDelaySlots();
    for (auto& channel : delayLines)
        for (auto& line : channel)
            line.clear (reach);
}

void BandEngine::clearMeterAccumulators() noexcept
{
    for (int k = 0; k < 4; ++k)
        sideMinimum[k] = sideMaximum[k] = peakLeft[k] = peakRight[k] = Vec4();
    meters.clear();
}

bool BandEngine::useKernel (Kernel k) noexcept
{
    if (k == Kernel::avx2 && ! cpuHasAvx2())
        return false;
    kernel = k;
    splitKernel = k == Kernel::avx2 ? BlockCrossover::avx2Kernel() : BlockCrossover::sse2Kernel();
    return true;
}

void BandEngine::processSample (float& left, float& right) noexcept
{
    processBlock (&left, &right, 1);
}

void BandEngine::processBlock (float* left, float* right, int n) noexcept
{
    alignas (32) float bands[BlockCrossover::kMaxBlock * 4 * BlockCrossover::kLanes];
    while (n > 0)
    {
        const int m = std::min (n, BlockCrossover::kMaxBlock);
        splitKernel (crossover, left, right, m, bands);
        processBands (bands, left, right, m);
        left += m;
        right += m;
        n -= m;
    }
}

// Band vector by band vector over the chunk, so that each vector's ramps, delay lines and meters
// stay in registers; the arithmetic per sample and lane is exactly that of the per-sample form.
void BandEngine::processBands (const float* bands, float* left, float* right, int m) noexcept
{
    constexpr int kMax = BlockCrossover::kMaxBlock;
    constexpr size_t kStride = 4 * BlockCrossover::kLanes;   // floats from one sample's bands to the next
    alignas (16) Vec4 delays[2][kMax];
    alignas (16) Vec4 delayed[2][kMax];
    alignas (16) Vec4 outLeft[kMax][4], outRight[kMax][4];

    const Vec4 minDelay (1.0f), maxDelay (HaasDelayLine::capacityAsFloat - 1.0f), scale (maxDelayScale);
    auto delayFor = [&] (Vec4 a) noexcept { const Vec4 a2 = a * a; return min (max (scale * (a2 * a2), minDelay), maxDelay); };
    const Vec4 w (kWidthFactor);

    for (int k = 0; k < 4; ++k)
    {
        // Haas: one delay for the whole chunk while the ramps hold their targets.
        LinearRamp haasLeft = ramps[haasLeftRamp][k], haasRight = ramps[haasRightRamp][k];
        size_t delayStride = 0;
        if (! haasLeft.isSteady() || ! haasRight.isSteady())
        {
            for (int i = 0; i < m; ++i)
            {
                delays[0][i] = delayFor (haasLeft.next());
                delays[1][i] = delayFor (haasRight.next());
            }
            delayStride = 1;
        }
        else
        {
            delays[0][0] = delayFor (haasLeft.target);
            delays[1][0] = delayFor (haasRight.target);
            haasLeft.skip (m);
            haasRight.skip (m);
        }
        ramps[haasLeftRamp][k] = haasLeft;
        ramps[haasRightRamp][k] = haasRight;

        delayLines[0][k].run (delays[0], delayStride, bands + 8 * k, kStride, delayed[0], m);
        delayLines[1][k].run (delays[1], delayStride, bands + 8 * k + 4, kStride, delayed[1], m);

        LinearRamp panLeft = ramps[panLeftRamp][k], panRight = ramps[panRightRamp][k];
        LinearRamp width = ramps[widthRamp][k], gain = ramps[gainRamp][k];
        Vec4 sideMax = sideMaximum[k], sideMin = sideMinimum[k], peakL = peakLeft[k], peakR = peakRight[k];

        // Balance, width, gain and meters; `next` gives the four ramps' values for one sample.
        auto stage = [&] (auto next) noexcept
        {
            for (int i = 0; i < m; ++i)
            {
                Vec4 panL, panR, wid, g;
                next (panL, panR, wid, g);
                const Vec4 l1 = delayed[0][i] * panL;
                const Vec4 r1 = delayed[1][i] * panR;

                const Vec4 mid = (l1 + r1) * w;
                const Vec4 side = (l1 - r1) * w;
                const Vec4 side2 = side * wid;
                const Vec4 l2 = (mid + side2) * w;
                const Vec4 r2 = (mid - side2) * w;

                const Vec4 l3 = l2 * g;
                const Vec4 r3 = r2 * g;

                const Vec4 difference = l3 - r3;
                sideMax = max (sideMax, difference);
                sideMin = min (sideMin, difference);
                peakL = max (peakL, abs (l3));
                peakR = max (peakR, abs (r3));

                outLeft[i][k] = l3;
                outRight[i][k] = r3;
            }
        };
        if (panLeft.isSteady() && panRight.isSteady() && width.isSteady() && gain.isSteady())
        {
            // Steady ramps give their targets: no per-sample bookkeeping.
            const Vec4 panL = panLeft.target, panR = panRight.target, wid = width.target, g = gain.target;
            stage ([&] (Vec4& a, Vec4& b, Vec4& c, Vec4& d) noexcept { a = panL; b = panR; c = wid; d = g; });
            for (auto* ramp : { &panLeft, &panRight, &width, &gain })
                ramp->skip (m);
        }
        else
        {
            stage ([&] (Vec4& a, Vec4& b, Vec4& c, Vec4& d) noexcept
                   { a = panLeft.next(); b = panRight.next(); c = width.next(); d = gain.next(); });
        }
        ramps[panLeftRamp][k] = panLeft;
        ramps[panRightRamp][k] = panRight;
        ramps[widthRamp][k] = width;
        ramps[gainRamp][k] = gain;
        sideMaximum[k] = sideMax;
        sideMinimum[k] = sideMin;
        peakLeft[k] = peakL;
        peakRight[k] = peakR;
    }

    // Sum of the sixteen bands in a fixed order: each vector as (lane 0 + lane 1) + (lane 2 + lane 3),
    // then ((vector 0 + vector 1) + vector 2) + vector 3. The transpose lets one add do four vectors.
    auto sumBands = [] (const Vec4 (&bandVectors)[4]) noexcept
    {
        __m128 v0 = bandVectors[0].v, v1 = bandVectors[1].v, v2 = bandVectors[2].v, v3 = bandVectors[3].v;
        _MM_TRANSPOSE4_PS (v0, v1, v2, v3);
        const Vec4 perVector = (Vec4 (v0) + Vec4 (v1)) + (Vec4 (v2) + Vec4 (v3));
        alignas (16) float t[4];
        perVector.store (t);
        return ((t[0] + t[1]) + t[2]) + t[3];
    };
    ScalarRamp bypassRamp = bypass;
    for (int i = 0; i < m; ++i)
    {
        const float wetLeft = sumBands (outLeft[i]);
        const float wetRight = sumBands (outRight[i]);
        const float b = bypassRamp.next();
        left[i] = left[i] * b + wetLeft * (1.0f - b);
        right[i] = right[i] * b + wetRight * (1.0f - b);
    }
    bypass = bypassRamp;
}

void BandEngine::publishMeters() noexcept
{
    alignas (16) float smin[4], smax[4], pl[4], pr[4];
    for (int k = 0; k < 4; ++k)
    {
        sideMinimum[k].store (smin);
        sideMaximum[k].store (smax);
        peakLeft[k].store (pl);
        peakRight[k].store (pr);
        for (int g = 0; g < 4; ++g)
        {
            const auto e = (size_t) (k * 4 + g);
            keepExtreme (meters.sideMinimum[e], smin[g], true);
            keepExtreme (meters.sideMaximum[e], smax[g], false);
            keepExtreme (meters.peakLeft[e], pl[g], false);
            keepExtreme (meters.peakRight[e], pr[g], false);
        }
        sideMinimum[k] = sideMaximum[k] = peakLeft[k] = peakRight[k] = Vec4();
    }
}
