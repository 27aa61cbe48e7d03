#pragma once

#include "editor/GestureSteps.h"
#include "editor/PictureButton.h"
#include "processor/ABCompare.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The A/B compare control in the top bar: shows which setting is live, switches on a click and
// offers "Copy A to B" and "Copy B to A" on a right-click. Every switch and copy is an undo step.
class ABSwitch : public PictureButton
{
public:
    ABSwitch();

    // The slots it works on and the steps its changes go into; both outlive the control.
    void attach (ABCompare& compare, GestureSteps& steps);
    // setImages: the pictures with A lit and with B lit.

    void switchSlots();
    void copy (bool toB);
    bool isBLive() const noexcept { return compare != nullptr && compare->isBLive(); }

    juce::PopupMenu createMenu();
    // After a switch or copy changed the live setting or preset (the window shows the preset bar).
    std::function<void()> onChange;
    // How the menu is put on screen; tests replace it to look at the menu instead.
    std::function<void (juce::PopupMenu)> showMenu;

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    bool showsSecondPicture() const override { return isBLive(); }
    void clicked() override { switchSlots(); }
    void menuRequested() override
    {
        if (showMenu)
            showMenu (createMenu());
    }

    ABCompare* compare = nullptr;   // not owned
    GestureSteps* steps = nullptr;  // not owned

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ABSwitch)
};
