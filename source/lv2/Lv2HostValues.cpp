#include "Lv2HostValues.h"

#include "rules/ParameterPorts.h"

#include <cmath>
#include <limits>

Lv2HostValues::Lv2HostValues (Brume2AudioProcessor& p) : processor (p)
{
    for (auto& slot : slots)
    {
        slot.seen.store (std::numeric_limits<float>::quiet_NaN());
        for (auto& sent : slot.sent)
            sent.store (std::numeric_limits<float>::quiet_NaN());
    }
}

bool Lv2HostValues::isEcho (Slot& slot, float portValue) const noexcept
{
    const int latest = (slot.nextSent.load (std::memory_order_relaxed) + kEchoes - 1) % kEchoes;
    if (slot.sent[(size_t) latest].load (std::memory_order_relaxed) == portValue)
    {
        // The host has caught up with the window: older values are no echoes any more.
        for (auto& sent : slot.sent)
            sent.store (std::numeric_limits<float>::quiet_NaN(), std::memory_order_relaxed);
        return true;
    }
    for (const auto& sent : slot.sent)
        if (sent.load (std::memory_order_relaxed) == portValue)
            return true;
    return false;
}

bool Lv2HostValues::take (int index, float portValue) noexcept
{
    auto& slot = slots[(size_t) index];
    // A plain load first: this runs for every control in every block, and an exchange is a
    // locked instruction.
    const bool justRestored = slot.restored.load (std::memory_order_relaxed);
    if (justRestored)
        slot.restored.store (false, std::memory_order_relaxed);
    const float seen = slot.seen.load (std::memory_order_relaxed);
    if (seen == portValue || (std::isnan (seen) && std::isnan (portValue)))
        return false;
    slot.seen.store (portValue, std::memory_order_relaxed);

    // setValue, not setValueNotifyingHost: the value comes from the host, which needs no news of it.
    auto& parameter = static_cast<juce::AudioProcessorParameter&> (processor.getParameterByIndex (index));
    const float current = parameter.getValue();
    // The echo check first: it also forgets the window's older values once the host has caught up.
    const bool echo = isEcho (slot, portValue);
    const float held = ParameterPorts::fromNormalised (index, current);
    if (echo || held == portValue)
        return false;
    // Hosts keep a session's control values as decimal text, a few digits short of a float: just
    // after a restore, a value within a millionth of the range of the restored one is that value,
    // and the state block restored beside it keeps every bit.
    const auto range = ParameterPorts::rangeOf (index);
    if (justRestored && std::abs (held - portValue) <= kSameWithin * (range.maximum - range.minimum))
        return false;
    parameter.setValue (ParameterPorts::toNormalised (index, portValue));
    return true;
}

void Lv2HostValues::markRestored (int index, float portValue) noexcept
{
    auto& slot = slots[(size_t) index];
    slot.seen.store (portValue, std::memory_order_relaxed);
    slot.restored.store (true, std::memory_order_relaxed);
}

void Lv2HostValues::noteSent (int index, float portValue) noexcept
{
    auto& slot = slots[(size_t) index];
    const int at = slot.nextSent.load (std::memory_order_relaxed);
    slot.sent[(size_t) at].store (portValue, std::memory_order_relaxed);
    slot.nextSent.store ((at + 1) % kEchoes, std::memory_order_relaxed);
}

float Lv2HostValues::valueToSend (int index, float normalised, float hostHolds) noexcept
{
    if (! std::isnan (hostHolds) && ParameterPorts::toNormalised (index, hostHolds) == normalised)
        return std::numeric_limits<float>::quiet_NaN();
    return ParameterPorts::fromNormalised (index, normalised);
}
