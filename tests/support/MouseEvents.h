#pragma once

// The one way the tests build a mouse event: left button (unless told), at a point in the target's
// own coordinates, pressed where the gesture began.

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace MouseEvents
{
inline juce::MouseEvent at (juce::Component& target, juce::Point<float> position,
                            juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, int clicks = 1,
                            std::optional<juce::Point<float>> downPosition = {}, bool dragged = false)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &target, &target, now, downPosition.value_or (position), now, clicks, dragged);
}
} // namespace MouseEvents
