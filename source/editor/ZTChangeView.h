#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// The small box over a band that shows a value in its unit while a change gesture lasts or the
// mouse rests on a band, fading in and out on the editor's timer.
class ZTChangeView : public juce::Component
{
public:
    ZTChangeView();
    ~ZTChangeView() override = default;

    // The value laws the readout shows, each beside its inverse so that a typed value lands
    // exactly where the readout would show it.
    static float haasDelayMs (float value);              // |2v - 1|^4 x 40 ms, the delayed side aside
    static float haasValueForDelay (float delayMs, bool leftDelayed);
    static double gainLinear (float value);              // (2v)^2 up to unity, then linear to +10 dB
    static float gainValueForLinear (double linear);

    // The readout text for a parameter index and normalised value.
    static juce::String textForValue (int index, float value);

    // The normalised value a typed text asks for, in the parameter's unit, limited to the
    // parameter's range; nothing when the text is not a value in that unit. A Haas delay typed
    // without a side keeps the side of currentValue.
    static std::optional<float> valueForText (int index, const juce::String& text, float currentValue);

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

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZTChangeView)
};
