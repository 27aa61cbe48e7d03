#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The small box over a band that shows a value in its unit (the text of rules/ParameterText)
// while a change gesture lasts or the mouse rests on a band, fading in and out on the editor's
// timer.
class ZTChangeView : public juce::Component
{
public:
    ZTChangeView();
    ~ZTChangeView() override = default;

    void setText (const juce::String& newText);
    const juce::String& getText() const noexcept { return text; }
    void setGestureActive (bool active) noexcept { gestureActive = active; }
    bool isGestureActive() const noexcept { return gestureActive; }
    void setHoverActive (bool active) noexcept { hoverActive = active; }
    bool isHoverActive() const noexcept { return hoverActive; }
    float getOpacity() const noexcept { return opacity; }

    // One step of the fade, every timer tick: 0.08 towards 1 while a gesture lasts or a band is
    // hovered, else towards 0.
    void advanceFade();

    void paint (juce::Graphics&) override;
    void resized() override {}

private:
    bool gestureActive = false;
    bool hoverActive = false;
    juce::String text;
    float opacity = 0.0f;
    const juce::Font font;   // made once: paint runs on every step of a fade

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZTChangeView)
};
