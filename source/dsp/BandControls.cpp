/*
 * Turns normalised parameter values and monitoring switches into ramp targets and per-sample steps
 * for the band engine. Haas, pan, width and gain targets come through ParameterLaws and are packed
 * so that band b sits in vector vectorOfBand(b), lane laneOfBand(b), giving four Vec4 ramps per
 * kind. Haas glides last haasRampLength samples, set from the rate. Every other fade, including
 * bypass and mono, lasts kBandRampLength (256) samples. The snap methods put ramps on their
 * targets with no glide.
 */
#include "BandControls.h"

#include "BandLayout.h"
#include "MonitorSwitches.h"
#include "rules/ParameterSpecs.h"

#include <cstring>

namespace
{
// 1/256, so multiplying by it gives the per-sample step of a 256-sample ramp; a jump from 0 to 1
// steps 0.00390625.
constexpr float kOneOver256 = 0.00390625f;
} // namespace

void BandControls::setSampleRate (float rate) noexcept
{
    // An unchanged rate keeps both lengths; ramps already under way are not re-aimed here.
    if (rate == workingSampleRate)
        return;
    workingSampleRate = rate;
    // Haas glides last 0.1 s, for example 4800 samples at 48 kHz.
    haasRampLength = static_cast<int> (0.1f * rate);
    maxDelayScale = kMaxHaasDelaySeconds * rate;
}

void BandControls::updateSmoothingTargets (const float* p) noexcept
{
    // Re-aims on the first call, when any value differs bytewise from the last aim, or while any
    // band ramp has not reached its target.
    if (! (aimed && std::memcmp (p, aimedValues.data(), sizeof (aimedValues)) == 0 && bandRampsHoldTargets()))
        aimBandRamps (p);

    // A new bypass target restarts a 256-sample crossfade from the current point; from 0.25 to 1
    // each step is 0.75/256.
    const float t = p[kBypassParameterIndex] < 0.5f ? 0.0f : 1.0f;
    if (t != bypass.target)
    {
        bypass.target = t;
        bypass.remaining = kBandRampLength;
        bypass.step = (t - bypass.current) * kOneOver256;
    }
}

bool BandControls::bandRampsHoldTargets() const noexcept
{
    for (const auto& kind : ramps)
        for (const auto& r : kind)
            if (! r.holdsTarget())
                return false;
    return true;
}

void BandControls::aimBandRamps (const float* p) noexcept
{
    std::memcpy (aimedValues.data(), p, sizeof (aimedValues));
    aimed = true;

    // Targets are gathered lane by lane into aligned floats, then loaded as whole vectors.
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

    // Haas steps divide by the glide length; the other kinds multiply by 1/256.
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
}

void BandControls::setMonitoring (std::uint32_t soloMask, std::uint32_t muteMask, bool monoOn) noexcept
{
    std::uint32_t mask = 0;
    for (int b = 0; b < kNumBands; ++b)
        if (MonitorSwitches::isHeard (b, soloMask, muteMask))
            mask |= MonitorSwitches::bit (b);

    // Switches that give the same heard mask leave running fades alone.
    if (mask != heardMask)
    {
        heardMask = mask;
        for (int k = 0; k < 4; ++k)
        {
            auto& r = heard[k];
            // Mask bit k + 4j goes to vector k, lane j; for example, bit 5 is vector 1, lane 1.
            r.target = Vec4 ((mask >> k) & 1 ? 1.0f : 0.0f, (mask >> (k + 4)) & 1 ? 1.0f : 0.0f,
                             (mask >> (k + 8)) & 1 ? 1.0f : 0.0f, (mask >> (k + 12)) & 1 ? 1.0f : 0.0f);
            r.aim (kBandRampLength, (r.target - r.current) * Vec4 (kOneOver256));
        }
    }

    const float t = monoOn ? 1.0f : 0.0f;
    if (t != mono.target)
    {
        mono.target = t;
        mono.remaining = kBandRampLength;
        // Like bypass, mono glides over 256 samples from wherever it is now.
        mono.step = (t - mono.current) * kOneOver256;
    }
}

void BandControls::snapMonitoring() noexcept
{
    for (auto& r : heard)
        r.snap();
    // heardMask already holds the switches, so a later setMonitoring with the same switches does
    // not restart any fade.
    mono.current = mono.target;
    mono.step = 0.0f;
    mono.remaining = 0;
}

void BandControls::snapBandRamps() noexcept
{
    for (auto& kind : ramps)
        for (auto& r : kind)
            r.snap();
}

void BandControls::snapBypass() noexcept
{
    // The crossfade lands on its target at once; remaining 0 marks it finished.
    bypass.current = bypass.target;
    bypass.step = 0.0f;
    bypass.remaining = 0;
}
