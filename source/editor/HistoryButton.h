#pragma once

#include "editor/GestureSteps.h"
#include "editor/PictureButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Undo or redo in the top bar: greyed while there is nothing to take back or repeat, its tooltip
// naming the step and the key. Acts through the window's GestureSteps, as the keys do.
class HistoryButton : public PictureButton
{
public:
    explicit HistoryButton (bool isRedo);

    void attach (GestureSteps& steps);
    // setImages: the pictures with nothing to do and with something.

    // Follows the history: the state and the tooltip change (and the control is drawn) only
    // when they differ from what is shown. The window calls it on every tick.
    void update();
    bool isAvailable() const noexcept { return available; }

    // Undoes or redoes one step; false when there was none.
    bool press();

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    bool showsSecondPicture() const override { return available; }
    void clicked() override { press(); }
    bool showsPress() const override { return available; }

    const bool redo;
    GestureSteps* steps = nullptr;   // not owned
    bool available = false;
    juce::String shownStep;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HistoryButton)
};
