#pragma once

#include "look/Palette.h"
#include "editor/EComponent.h"
#include "rules/ParameterSpecs.h"

#include <array>

// One band page: the sixteen values of a parameter group as columns, edited by a relative drag
// of one band or, with the pencil on, drawn free-hand across the bands.
class Sliders : public EComponent
{
public:
    // How a mouse height maps to a band value and how the values are drawn.
    enum class CurveStyle
    {
        Centred = 0,    // Haas, Pan: -1 at the top, +1 at the bottom
        Mirrored = 1,   // Width: +1 at both edges, -1 on the centre line
        BottomUp = 2    // Gain: +1 at the top, -1 at the bottom
    };

    static constexpr int kNumBands = ::kNumBands;

    Sliders();
    ~Sliders() override = default;

    void setBandCallback (ZTUICallback* newCallback) noexcept { bandCallback = newCallback; }
    void setFirstParameterIndex (int index) noexcept { firstParameterIndex = index; }
    int getFirstParameterIndex() const noexcept { return firstParameterIndex; }
    void setColour (juce::Colour newColour) noexcept { colour = newColour; }
    juce::Colour getColour() const noexcept { return colour; }
    void setCurveStyle (CurveStyle style) noexcept { curveStyle = style; }
    CurveStyle getCurveStyle() const noexcept { return curveStyle; }
    void setDrawModeEnabled (bool enabled) noexcept { drawModeEnabled = enabled; }
    bool isDrawModeEnabled() const noexcept { return drawModeEnabled; }
    void setIsSelectedPage (bool selected) noexcept { isSelectedPage = selected; }
    bool getIsSelectedPage() const noexcept { return isSelectedPage; }
    bool isMouseButtonHeld() const noexcept { return mouseIsDown; }
    // True during the change of a wheel notch or an arrow key: quick repeats on one band form one
    // undo step.
    bool isRepeatableChange() const noexcept { return repeatableChange; }
    int getHoveredBand() const noexcept { return hoveredBand; }
    // Ctrl or Alt: a tenth of the usual step for drags, the wheel and the arrow keys. Ctrl too,
    // because many Linux window managers take Alt+drag to move the window.
    static bool wantsFineSteps (const juce::ModifierKeys& mods) noexcept { return mods.isCtrlDown() || mods.isAltDown(); }
    // The band the arrow keys act on: the hovered one, else the last one touched, else band 0.
    int getKeyboardBand() const noexcept;
    // One arrow-key step of the keyboard band, up (+1) or down (-1) as the wheel moves the bar,
    // 0.02 or with fine 0.002 of the band range, inside a change gesture of its own.
    void nudge (int direction, bool fine);
    // Makes the next or previous band (delta +1 or -1) the keyboard band and reports it as
    // entered so that its value shows.
    void moveKeyboardBand (int delta);
    float getBandValue (int band) const noexcept { return values[(size_t) band]; }

    float getNormalisedValue (int index) override;
    void setNormalisedValue (int index, float normalised) override;
    bool refreshFromHost (bool notify) override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void resized() override {}
    // A screen reader sees the page as one slider: the keyboard band's value, in its unit.
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    // Sets the keyboard band to a normalised value inside a change gesture (a screen reader's edit).
    void setKeyboardBandValue (float normalised);

    // Also used by the tab selector to draw an unselected page into its cached image.
    void drawBands (juce::Graphics& g, int width, int height);

private:
    int bandAt (int x) const noexcept;
    float valueForHeight (int y) const noexcept;   // v = 2t - 1 for the style
    float resetValue() const noexcept { return curveStyle == CurveStyle::Mirrored ? 1.0f : 0.0f; }
    void reportBand (int band);
    // Sets a band and reports it inside a gesture of its own, unless the press on that band
    // already holds one open.
    void changeInGesture (int band, float newValue);
    void setHoveredBand (int band);
    static bool isBand (int band) noexcept { return band >= 0 && band < kNumBands; }

    CurveStyle curveStyle = CurveStyle::Centred;
    ZTUICallback* bandCallback = nullptr;   // not owned: the editor
    int firstParameterIndex = 0;
    int hoveredBand = -1;
    int activeBand = -1;
    int lastTouchedBand = -1;
    bool mouseIsDown = false;
    bool menuClick = false;   // the press that opened a context menu; its drag and release do nothing
    juce::Point<float> lastMousePosition;
    juce::Colour colour { Palette::unassignedPage };
    bool isSelectedPage = false;
    bool drawModeEnabled = false;
    bool repeatableChange = false;
    std::array<float, kNumBands> values {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Sliders)
};
