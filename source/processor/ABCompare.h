#pragma once

#include "presets/PresetEntry.h"
#include "rules/ParameterSpecs.h"

#include <array>

class Brume2AudioProcessor;

// Two settings of the 64 band parameters, A and B, to compare by ear, each with the preset it came
// from. The live one is what the parameters and the preset store's current preset hold; the other
// waits here, so the preset bar, its "edited" mark and the name saved with the host state are
// always the live slot's own. Bypass is not part of either. Kept by the processor for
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
        PresetEntry otherPreset;   // the waiting slot's preset (its "edited" mark follows from the values)

        bool operator== (const State& s) const
        {
            return bIsLive == s.bIsLive && otherIsSet == s.otherIsSet && other == s.other && otherPreset == s.otherPreset;
        }
        bool operator!= (const State& s) const { return ! operator== (s); }
    };

    explicit ABCompare (Brume2AudioProcessor& processor);

    bool isBLive() const noexcept { return state.bIsLive; }

    // Puts the live setting and preset aside and applies the other ones, each band through its
    // usual glide.
    void switchSlots();
    // "Copy A to B" (toB true) or "Copy B to A": the target slot becomes a copy of the source, its
    // preset included. Copying onto the live slot applies the values; copying onto the waiting one
    // changes no sound.
    void copy (bool toB);

    State getState() const noexcept { return state; }
    // Puts the slots back as they were (undo and redo); the parameters are the history's business.
    void setState (const State& s) { state = s; }

private:
    std::array<float, kNumValues> liveValues() const;
    void applyLive (const std::array<float, kNumValues>& values, const PresetEntry& preset);
    // The first switch or copy starts the other slot as a copy of the live one.
    void setOtherFromLive();

    Brume2AudioProcessor& processor;
    State state;
};
