#pragma once

#include "editor/GestureSteps.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Undo or redo in the top bar: greyed while there is nothing to take back or repeat, its tooltip
// naming the step and the key. Acts through the window's GestureSteps, as the keys do.
class HistoryButton : public juce::Component,
                      public juce::SettableTooltipClient
{
public:
    explicit HistoryButton (bool isRedo);

    void attach (GestureSteps& steps);
    // The pictures with something to do and with nothing, drawn to fill the control.
    void setImages (const juce::Image& available, const juce::Image& none);

    // Follows the history: the state and the tooltip change (and the control is drawn) only
    // when they differ from what is shown. The window calls it on every tick.
    void update();
    bool isAvailable() const noexcept { return available; }

    // Undoes or redoes one step; false when there was none.
    bool press();

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    const bool redo;
    GestureSteps* steps = nullptr;   // not owned
    juce::Image availableImage, noneImage;
    bool available = false, pressed = false;
    juce::String shownStep;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HistoryButton)
};
