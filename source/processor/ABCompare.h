#pragma once

#include "rules/ParameterSpecs.h"

#include <array>

class Brume2AudioProcessor;

// Two settings of the 64 band parameters, A and B, to compare by ear. The live one is what the
// parameters hold; the other waits here. Bypass is not part of either. Kept by the processor for
// as long as the instance lives and never saved: the host state and presets hold the live values
// only. Message thread only.
class ABCompare
{
public:
    static constexpr int kNumValues = kNumPages * kNumBands;   // the 64 band parameters

    struct State
    {
        bool bIsLive = false;
        bool otherIsSet = false;   // false until the first switch or copy: the other slot then starts as a copy
        std::array<float, kNumValues> other {};

        bool operator== (const State& s) const noexcept { return bIsLive == s.bIsLive && otherIsSet == s.otherIsSet && other == s.other; }
        bool operator!= (const State& s) const noexcept { return ! operator== (s); }
    };

    explicit ABCompare (Brume2AudioProcessor& processor);

    bool isBLive() const noexcept { return state.bIsLive; }

    // Puts the live setting aside and applies the other one, each band through its usual glide.
    void switchSlots();
    // "Copy A to B" (toB true) or "Copy B to A": the target slot becomes a copy of the source.
    // Copying onto the live slot applies the values; copying onto the waiting one changes no sound.
    void copy (bool toB);

    State getState() const noexcept { return state; }
    // Puts the slots back as they were (undo and redo); the parameters are the history's business.
    void setState (const State& s) noexcept { state = s; }

private:
    std::array<float, kNumValues> liveValues() const;
    void applyLive (const std::array<float, kNumValues>& values);

    Brume2AudioProcessor& processor;
    State state;
};
