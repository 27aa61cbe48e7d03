#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The product's look for what the framework draws: pop-up menus, tooltips, text fields and
// alert windows in Roboto, light text on the dark plate of the readout, and a visible ring
// around the control that has the keyboard focus. Set on the editor, so every child and every
// menu shown inside the window takes it.
class ZTLookAndFeel : public juce::LookAndFeel_V4
{
public:
    ZTLookAndFeel();

    juce::Font getPopupMenuFont() override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;

    // The focus ring of a control that takes the keyboard, drawn by the editor over the control.
    static void drawFocusRing (juce::Graphics&, juce::Rectangle<float> bounds);
};
