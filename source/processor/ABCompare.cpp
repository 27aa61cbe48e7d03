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

void ABCompare::applyLive (const std::array<float, kNumValues>& values)
{
    for (int i = 0; i < kNumValues; ++i)
        processor.setParameterWithGesture (i, values[(size_t) i]);
}

void ABCompare::switchSlots()
{
    const auto live = liveValues();
    const auto other = state.otherIsSet ? state.other : live;
    state.other = live;
    state.otherIsSet = true;
    state.bIsLive = ! state.bIsLive;
    applyLive (other);
}

void ABCompare::copy (bool toB)
{
    const bool targetIsLive = toB == state.bIsLive;
    if (! state.otherIsSet)
    {
        state.other = liveValues();
        state.otherIsSet = true;
    }
    if (targetIsLive)
        applyLive (state.other);
    else
        state.other = liveValues();
}
