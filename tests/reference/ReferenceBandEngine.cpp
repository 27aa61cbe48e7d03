/*
 * Runs the band engine's signal path one stereo sample at a time. The Haas ramps set each band's
 * delay. Both channels are split into sixteen bands, which are delayed, panned, widened, gained
 * and weighted by the heard ramp. The bands are then summed, crossfaded toward mono and crossfaded
 * with the dry input by bypass.
 */
#include "ReferenceBandEngine.h"

#include <algorithm>

namespace
{
// Applied on both the mid/side encode and decode, so at width 1 a band comes back as 2 × 0.707² ≈
// 0.9997 of its panned input.
constexpr float kWidthFactor = 0.707f;

// The mono check's crossfade at k (0: the stereo output as it is, 1: (L + R) / 2 on both).
void mixToMono (float& left, float& right, float k) noexcept
{
    // At k of 0 the samples are left bit for bit; at 0.5 left becomes 0.75 L + 0.25 R.
    if (k == 0.0f)
        return;
    const float sum = (left + right) * 0.5f;
    left = left * (1.0f - k) + sum * k;
    right = right * (1.0f - k) + sum * k;
}
} // namespace

ReferenceBandEngine::ReferenceBandEngine()
{
    // reset sets every crossover section's rate and clears its state; the coefficients come from
    // the setSampleRate call just after.
    perSampleCrossover.reset (44100.0f);
    setSampleRate (kMinimumWorkingRate);
}

void ReferenceBandEngine::setSampleRate (float rate)
{
    controls.setSampleRate (rate);
    perSampleCrossover.setSampleRate (rate);
    clearDelayLines();
}

void ReferenceBandEngine::snapSmoothing() noexcept
{
    controls.snapBandRamps();
    clearDelayLines();
}

void ReferenceBandEngine::clearSignal() noexcept
{
    clearFilters();
    clearDelayLines();
}

void ReferenceBandEngine::clearDelayLines() noexcept
{
    for (auto& channel : delayLines)
        for (auto& line : channel)
            line.clear();
}

void ReferenceBandEngine::processSample (float& left, float& right) noexcept
{
    // The dry input is captured first because left and right are overwritten at the end.
    const float dryLeft = left, dryRight = right;
    const Vec4 minDelay (1.0f), maxDelay ((float) PerSampleDelayLine::capacity - 1.0f), scale (controls.maxDelayScale);

    for (int k = 0; k < 4; ++k)
    {
        const Vec4 a = controls.ramps[BandControls::haasLeftRamp][k].next();
        const Vec4 c = controls.ramps[BandControls::haasRightRamp][k].next();
        const Vec4 a2 = a * a, c2 = c * c;
        // The delay grows with the fourth power of the ramp, clamped to 1 ... capacity - 1. A ramp
        // of 0 gives 1 sample, and with a scale of 1000 a ramp of 0.5 gives 62.5.
        delayLines[0][k].setDelay (min (max (scale * (a2 * a2), minDelay), maxDelay));
        delayLines[1][k].setDelay (min (max (scale * (c2 * c2), minDelay), maxDelay));
    }

    Vec4 bandsLeft[4], bandsRight[4];
    perSampleCrossover.split (left, right, bandsLeft, bandsRight);

    const Vec4 w (kWidthFactor);
    Vec4 outLeft[4], outRight[4];
    for (int k = 0; k < 4; ++k)
    {
        const Vec4 delayedLeft = delayLines[0][k].process (bandsLeft[k]);
        const Vec4 delayedRight = delayLines[1][k].process (bandsRight[k]);

        const Vec4 l1 = delayedLeft * controls.ramps[BandControls::panLeftRamp][k].next();
        const Vec4 r1 = delayedRight * controls.ramps[BandControls::panRightRamp][k].next();

        const Vec4 m = (l1 + r1) * w;
        const Vec4 s = (l1 - r1) * w;
        const Vec4 s2 = s * controls.ramps[BandControls::widthRamp][k].next();
        const Vec4 l2 = (m + s2) * w;
        const Vec4 r2 = (m - s2) * w;

        const Vec4 g = controls.ramps[BandControls::gainRamp][k].next();
        const Vec4 l3 = l2 * g;
        const Vec4 r3 = r2 * g;

        const Vec4 h = controls.heard[k].next();
        outLeft[k] = l3 * h;
        outRight[k] = r3 * h;
    }

    // Sum of the sixteen bands in a fixed order: each vector as (lane 0 + lane 1) + (lane 2 + lane 3),
    // then ((vector 0 + vector 1) + vector 2) + vector 3. The transpose lets one add do four vectors.
    auto sumBands = [] (Vec4 (&v)[4]) noexcept
    {
        _MM_TRANSPOSE4_PS (v[0].v, v[1].v, v[2].v, v[3].v);
        const Vec4 perVector = (v[0] + v[1]) + (v[2] + v[3]);
        alignas (16) float t[4];
        perVector.store (t);
        // Float addition is not associative, so this fixed order is what the result depends on.
        return ((t[0] + t[1]) + t[2]) + t[3];
    };
    float wetLeft = sumBands (outLeft);
    float wetRight = sumBands (outRight);
    mixToMono (wetLeft, wetRight, controls.mono.next());

    const float b = controls.bypass.next();
    left = dryLeft * b + wetLeft * (1.0f - b);
    right = dryRight * b + wetRight * (1.0f - b);
}

