#pragma once

#include "dsp/ScopeTap.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// The stereo-field scope over the band area: each output sample pair as a dot, mid (L + R) / 2 up
// and side (R - L) / 2 across, so mono is a vertical line, opposite phase a horizontal one and a
// wide image a spread figure; L leans up-left, R up-right. The dots fade over about a sixth of a
// second. The scale is automatic (the figure fills the plot) or fixed (full scale at the edge); a
// click on its label switches. It shows what is heard: with bands soloed, those bands.
class StereoScope : public juce::Component,
                    public juce::SettableTooltipClient
{
public:
    explicit StereoScope (ScopeTap& tap);
    ~StereoScope() override;

    // Where a sample pair lies: x the side, y the mid, both 1 at full scale.
    static juce::Point<float> pointFor (float left, float right) noexcept { return { 0.5f * (right - left), 0.5f * (left + right) }; }

    // Opens or closes the scope: the audio thread writes samples only while it is open.
    void setOpen (bool shouldBeOpen);
    bool isOpen() const noexcept { return isVisible(); }

    // Every editor tick while open: takes the new samples, fades the old dots and draws.
    void update();

    bool isAutoScale() const noexcept { return autoScale; }
    void setAutoScale (bool automatic);
    // Editor units per unit of mid or side at full scale: the plot's half-height times the gain.
    float getGain() const noexcept { return gain; }
    juce::Rectangle<float> plotBounds() const;
    juce::Rectangle<float> scaleLabelBounds() const;

    void paint (juce::Graphics&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void resized() override;

private:
    void clearTrace();

    ScopeTap& tap;
    bool autoScale = true;
    float gain = 1.0f;       // 1 / the scale's full value (automatic: follows the figure's size)
    float figureSize = 0.0f;  // the automatic scale's slowly falling peak of |mid| and |side|
    juce::Image trace;       // the fading dots at the window's pixel scale
    float traceScale = 1.0f;
    std::array<float, ScopeTap::kCapacity / 2> lefts {}, rights {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoScope)
};
