/*
 * Swaps and copies A/B settings by keeping the waiting slot's values and preset in state and
 * exchanging them with the processor's live parameters and current preset.
 */
#include "processor/ABCompare.h"

#include "processor/PluginProcessor.h"

ABCompare::ABCompare (Brume2AudioProcessor& p) : processor (p) {}

std::array<float, ABCompare::kNumValues> ABCompare::liveValues() const
{
    std::array<float, kNumValues> values {};
    for (int i = 0; i < kNumValues; ++i)
        values[(size_t) i] = processor.getParameterByIndex (i).getValue();
    return values;
}

void ABCompare::applyLive (const std::array<float, kNumValues>& values, const PresetEntry& preset)
{
    for (int i = 0; i < kNumValues; ++i)
        processor.setParameterWithGesture (i, values[(size_t) i]);
    processor.presetStore.restoreCurrent (preset);
}

void ABCompare::setOtherFromLive()
{
    state.other = liveValues();
    state.otherPreset = processor.presetStore.getCurrent();
    state.otherIsSet = true;
}

void ABCompare::switchSlots()
{
    // On the first switch the other slot is a copy of the live one, so no values change and only
    // bIsLive flips.
    if (! state.otherIsSet)
        setOtherFromLive();
    const auto values = state.other;
    const auto preset = state.otherPreset;
    setOtherFromLive();
    state.bIsLive = ! state.bIsLive;
    applyLive (values, preset);
}

void ABCompare::copy (bool toB)
{
    // The target is live when copying to B while B is live, or to A while A is live. A waiting
    // source is applied to the live slot; a live source is copied into the waiting one.
    const bool targetIsLive = toB == state.bIsLive;
    if (targetIsLive)
    {
        if (! state.otherIsSet)
            setOtherFromLive();
        applyLive (state.other, state.otherPreset);
    }
    else
    {
        setOtherFromLive();
    }
}
