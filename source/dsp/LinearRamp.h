#pragma once

// Linear parameter ramps: one lane per band (LinearRamp) or a single value (ScalarRamp).
// Advanced exactly once per sample; once the steps are used up the ramp holds its target.

#include "Vec4.h"

struct LinearRamp
{
    Vec4 current { 1.0f };
    Vec4 target { 1.0f };
    Vec4 step;
    int remaining = 0;

    Vec4 next() noexcept
    {
        if (remaining > 0)
        {
            --remaining;
            current += step;
            return current;
        }
        return target;
    }

    // Re-aimed at every block, a ramp longer than the blocks approaches its target geometrically,
    // and once a step no longer changes `current` in float it would stop short for good (about a
    // sample of Haas delay at 40 ms). Such a lane takes its target at once; every other lane, and
    // so the sound whenever nothing stalls, is exactly as before.
    void aim (int steps, Vec4 stepSize) noexcept
    {
        const Mask4 stalled = equal (current + stepSize, current).unless (equal (target, current));
        current = select (stalled, target, current);
        step = stepSize.zeroWhere (stalled);
        remaining = steps;
    }

    // True when every value the ramp gives is its target: no steps left, or steps of zero (aim
    // leaves a lane with a zero step only when it is at its target). A block re-aims every ramp,
    // so most ramps are steady with steps left.
    bool isSteady() const noexcept
    {
        return remaining == 0 || step.isZero();
    }

    // True when every lane is at its target with no step: aiming it again at the same target
    // changes no value it gives.
    bool holdsTarget() const noexcept
    {
        return (equal (current, target) & equal (step, Vec4())).all();
    }

    // Takes n values of a steady ramp at once.
    void skip (int n) noexcept { remaining = remaining > n ? remaining - n : 0; }

    void snap() noexcept
    {
        current = target;
        step = Vec4();
        remaining = 0;
    }
};

struct ScalarRamp
{
    float current = 0.0f;
    float target = 0.0f;
    float step = 0.0f;
    int remaining = 0;

    float next() noexcept
    {
        if (remaining > 0)
        {
            --remaining;
            current += step;
            return current;
        }
        return target;
    }
};
