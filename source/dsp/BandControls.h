#pragma once

// What the engine's sound is steered by: every band setting's glide, the bypass crossfade, the
// solo/mute and mono-check fades, and the lengths that depend on the rate. Aimed from plain
// normalised parameter values and the monitoring switches; whoever processes advances the ramps
// (next(), skip()). A value type with no audio in it, so the tests' per-sample reference engine
// owns one of its own and is steered exactly as the engine is.

#include "LinearRamp.h"
#include "WorkingRate.h"
#include "rules/ParameterLaws.h"
#include "rules/ParameterSpecs.h"

#include <array>
#include <cstdint>

struct BandControls
{
    static constexpr int kBandRampLength = 256;
    static constexpr float kMaxHaasDelaySeconds = static_cast<float> (ParameterLaws::kMaxHaasMs / 1000.0);

    enum RampKind { haasLeftRamp, haasRightRamp, panLeftRamp, panRightRamp, widthRamp, gainRamp, numRampKinds };

    // Sets the Haas glide's length and the delay scale for the rate.
    void setSampleRate (float rate) noexcept;

    // Reads all kNumParameters normalised values (in parameter-table order) and re-aims every ramp.
    // Values the same as last time leave ramps that hold their targets as they are (re-aiming
    // them would change no value they give), which is most blocks.
    void updateSmoothingTargets (const float* parameterValues) noexcept;

    // Aims the monitoring fades at the switches (MonitorSwitches masks: bit b is band b).
    void setMonitoring (std::uint32_t soloMask, std::uint32_t muteMask, bool mono) noexcept;

    // Aims every band ramp at the values, as every block once did (updateSmoothingTargets' work
    // when a value changed or a ramp is under way).
    void aimBandRamps (const float* parameterValues) noexcept;
    bool bandRampsHoldTargets() const noexcept;

    void snapBandRamps() noexcept;    // every band ramp at its target
    void snapMonitoring() noexcept;   // solo, mute and mono check at their targets
    void snapBypass() noexcept;       // the bypass crossfade at its target

    float workingSampleRate = 0.0f;   // 0 until the first setSampleRate
    int haasRampLength = 4410;
    float maxDelayScale = kMaxHaasDelaySeconds * kMinimumWorkingRate;   // delay in samples per unit share

    LinearRamp ramps[numRampKinds][4];   // [kind][band vector]
    ScalarRamp bypass;                   // 0: processed, 1: dry
    // Solo and mute: 1 for a heard band, 0 for a silent one, applied after the band stage and meters.
    LinearRamp heard[4];
    std::uint32_t heardMask = 0xffff;
    ScalarRamp mono;   // 0: stereo, 1: (L + R) / 2 on both channels

    // The values the band ramps were last aimed at.
    std::array<float, kNumParameters> aimedValues {};
    bool aimed = false;
};
