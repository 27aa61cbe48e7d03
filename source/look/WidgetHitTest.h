#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Whether a mouse event lies on the widget's own area (right and bottom edges excluded): a press
// counts as a click only when the mouse is released where it was pressed, on the widget.
inline bool isOnWidget (const juce::Component& widget, const juce::MouseEvent& e) noexcept
{
    return widget.getLocalBounds().contains (e.getPosition());
}
