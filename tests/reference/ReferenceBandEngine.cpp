#include "ReferenceBandEngine.h"

#include <algorithm>

namespace
{
constexpr float kWidthFactor = 0.707f;
} // namespace

ReferenceBandEngine::ReferenceBandEngine()
{
    perSampleCrossover.reset (44100.0f);
    perSampleCrossover.setSampleRate (44100.0f);
}

void ReferenceBandEngine::setSampleRate (float rate)
{
    BandEngine::setSampleRate (rate);
    perSampleCrossover.setSampleRate (rate);
    clearPerSampleDelayLines();
}

void ReferenceBandEngine::snapSmoothing() noexcept
{
    BandEngine::snapSmoothing();
    clearPerSampleDelayLines();
}

void ReferenceBandEngine::clearFilters() noexcept
{
    BandEngine::clearFilters();
    perSampleCrossover.clear();
}

void ReferenceBandEngine::clearSignal() noexcept
{
    BandEngine::clearSignal();
    perSampleCrossover.clear();
    clearPerSampleDelayLines();
}

void ReferenceBandEngine::clearPerSampleDelayLines() noexcept
{
    for (auto& channel : perSampleDelayLines)
        for (auto& line : channel)
            line.clear();
}

void ReferenceBandEngine::processSample (float& left, float& right) noexcept
{
    const float dryLeft = left, dryRight = right;
    const Vec4 minDelay (1.0f), maxDelay ((float) PerSampleDelayLine::capacity - 1.0f), scale (maxDelayScale);

    for (int k = 0; k < 4; ++k)
    {
        const Vec4 a = ramps[haasLeftRamp][k].next();
        const Vec4 c = ramps[haasRightRamp][k].next();
        const Vec4 a2 = a * a, c2 = c * c;
        perSampleDelayLines[0][k].setDelay (min (max (scale * (a2 * a2), minDelay), maxDelay));
        perSampleDelayLines[1][k].setDelay (min (max (scale * (c2 * c2), minDelay), maxDelay));
    }

    Vec4 bandsLeft[4], bandsRight[4];
    perSampleCrossover.split (left, right, bandsLeft, bandsRight);

    const Vec4 w (kWidthFactor);
    Vec4 outLeft[4], outRight[4];
    for (int k = 0; k < 4; ++k)
    {
        const Vec4 delayedLeft = perSampleDelayLines[0][k].process (bandsLeft[k]);
        const Vec4 delayedRight = perSampleDelayLines[1][k].process (bandsRight[k]);

        const Vec4 l1 = delayedLeft * ramps[panLeftRamp][k].next();
        const Vec4 r1 = delayedRight * ramps[panRightRamp][k].next();

        const Vec4 m = (l1 + r1) * w;
        const Vec4 s = (l1 - r1) * w;
        const Vec4 s2 = s * ramps[widthRamp][k].next();
        const Vec4 l2 = (m + s2) * w;
        const Vec4 r2 = (m - s2) * w;

        const Vec4 g = ramps[gainRamp][k].next();
        const Vec4 l3 = l2 * g;
        const Vec4 r3 = r2 * g;

        const Vec4 side = l3 - r3;
        sideMaximum[k] = max (sideMaximum[k], side);
        sideMinimum[k] = min (sideMinimum[k], side);
        peakLeft[k] = max (peakLeft[k], abs (l3));
        peakRight[k] = max (peakRight[k], abs (r3));

        const Vec4 h = heard[k].next();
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
        return ((t[0] + t[1]) + t[2]) + t[3];
    };
    float wetLeft = sumBands (outLeft);
    float wetRight = sumBands (outRight);
    mixToMono (wetLeft, wetRight, mono.next());

    const float b = bypass.next();
    left = dryLeft * b + wetLeft * (1.0f - b);
    right = dryRight * b + wetRight * (1.0f - b);
}

