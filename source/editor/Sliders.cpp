/*
 * Shows a page of bands, each holding a value from -1 to 1 that stands for the host parameter
 * firstParameterIndex + band, normalised as v / 2 + 0.5. Mouse, wheel, keyboard and accessibility
 * edits all write `values` and report through bandCallback inside begin/end gesture pairs: a press
 * opens one that mouseUp closes, and changeInGesture opens its own unless that press already
 * covers the band. refreshFromHost pulls host values back in, but not while the mouse is down. The
 * selected page draws bars; other pages draw a stepped outline.
 */
#include "editor/Sliders.h"

#include "look/WidgetHitTest.h"

#include <cmath>

Sliders::Sliders()
{
    setAlpha (0.3f);
    setInterceptsMouseClicks (false, false);
}

float Sliders::getNormalisedValue (int index)
{
    // Indices outside this page read as the centre, 0.5; a band value of -0.5 gives 0.25.
    const int band = index - firstParameterIndex;
    if (! isBand (band))
        return 0.5f;
    return (float) ((double) values[(size_t) band] * 0.5 + 0.5);
}

void Sliders::setNormalisedValue (int index, float normalised)
{
    const int band = index - firstParameterIndex;
    if (isBand (band))
        values[(size_t) band] = 2.0f * normalised - 1.0f;
}

bool Sliders::refreshFromHost (bool notify)
{
    // A held mouse owns the values, so host echoes of the drag are not written back over it.
    if (mouseIsDown || bandCallback == nullptr)
        return false;

    bool changed = false;
    for (int band = 0; band < kNumBands; ++band)
    {
        const int index = firstParameterIndex + band;
        const float p = bandCallback->getValue (index);
        // Compared as band values: p -> 2p - 1 -> p does not round-trip below 0.25, and a
        // comparison of normalised values would then repaint the page on every tick.
        if (2.0f * p - 1.0f != values[(size_t) band])
        {
            values[(size_t) band] = 2.0f * p - 1.0f;
            changed = true;
            if (notify)
                bandCallback->valueChanged (this, index, p);
        }
    }
    if (changed)
        repaint();
    return changed;
}

int Sliders::bandAt (int x) const noexcept
{
    // Width is at least 1 so an unsized page cannot divide by zero. x equal to the width gives
    // kNumBands, one past the last band, so callers limit or test the result.
    const int w = juce::jmax (1, getWidth());
    return (int) ((float) x / (float) w * (float) kNumBands);
}

float Sliders::valueForHeight (int y) const noexcept
{
    // Centred puts -1 at the top and 1 at the bottom, Mirrored puts -1 at the middle and 1 at both
    // edges, and BottomUp puts -1 at the bottom. With h = 200 and y = 50 these give -0.5, 0 and
    // 0.5. A y outside the page gives a value beyond -1..1.
    const float h = (float) juce::jmax (1, getHeight());
    const float fy = (float) y;
    float t = 0.0f;
    switch (curveStyle)
    {
        case CurveStyle::Centred:  t = fy / h; break;
        case CurveStyle::Mirrored: t = fy < h * 0.5f ? 1.0f - fy / (h * 0.5f) : (fy - h * 0.5f) / (h * 0.5f); break;
        case CurveStyle::BottomUp: t = 1.0f - fy / h; break;
    }
    return 2.0f * t - 1.0f;
}

void Sliders::reportBand (int band)
{
    if (bandCallback != nullptr)
        bandCallback->valueChanged (this, firstParameterIndex + band, getNormalisedValue (firstParameterIndex + band));
}

void Sliders::setHoveredBand (int band)
{
    // -1 means no band. The old band hears mouseExited before the new one hears mouseEntered.
    if (band == hoveredBand)
        return;
    if (isBand (hoveredBand) && bandCallback != nullptr)
        bandCallback->mouseExited (this, firstParameterIndex + hoveredBand);
    hoveredBand = band;
    if (isBand (hoveredBand) && bandCallback != nullptr)
        bandCallback->mouseEntered (this, firstParameterIndex + hoveredBand);
    repaint();
}

void Sliders::mouseMove (const juce::MouseEvent& e)
{
    if (isOnWidget (*this, e))
        setHoveredBand (bandAt (e.x));
    else
        setHoveredBand (-1);
}

void Sliders::mouseExit (const juce::MouseEvent&)
{
    setHoveredBand (-1);
    repaint();
}

int Sliders::getKeyboardBand() const noexcept
{
    // Hovered band first, then the last one touched, and band 0 when neither is a band.
    if (isBand (hoveredBand))
        return hoveredBand;
    return isBand (lastTouchedBand) ? lastTouchedBand : 0;
}

void Sliders::changeInGesture (int band, float newValue)
{
    // A press already holding a gesture on this band reuses it. Any other change, such as a wheel
    // step or a band filled in between two drag events, gets a begin/end pair of its own.
    const bool gestureOpen = mouseIsDown && ! menuClick && band == activeBand;
    if (! gestureOpen && bandCallback != nullptr)
        bandCallback->beginChangeGesture (this, firstParameterIndex + band);
    values[(size_t) band] = newValue;
    repaint();
    reportBand (band);
    if (! gestureOpen && bandCallback != nullptr)
        bandCallback->endChangeGesture (this, firstParameterIndex + band);
}

void Sliders::nudge (int direction, bool fine)
{
    const int band = getKeyboardBand();
    lastTouchedBand = band;
    // Steps are in band units, so 0.02 is 0.01 of the normalised range. Centred subtracts because
    // its values grow downwards.
    const double step = (fine ? 0.002 : 0.02) * (double) direction;
    double v = values[(size_t) band];
    v = curveStyle == CurveStyle::Centred ? v - step : v + step;
    // repeatableChange is true only while this one change is made.
    const juce::ScopedValueSetter<bool> repeatable (repeatableChange, true);
    changeInGesture (band, (float) juce::jlimit (-1.0, 1.0, v));
}

void Sliders::moveKeyboardBand (int delta)
{
    const int band = juce::jlimit (0, kNumBands - 1, getKeyboardBand() + delta);
    lastTouchedBand = band;
    // Without a hovered band only mouseEntered is sent for the new band.
    if (isBand (hoveredBand))
        setHoveredBand (band);
    else if (bandCallback != nullptr)
        bandCallback->mouseEntered (this, firstParameterIndex + band);
}

void Sliders::mouseDown (const juce::MouseEvent& e)
{
    // A right-click (or Ctrl-click on a Mac) asks for the band's menu and changes nothing.
    menuClick = e.mods.isPopupMenu();
    if (menuClick)
    {
        const int band = juce::jlimit (0, kNumBands - 1, bandAt (e.x));
        lastTouchedBand = band;
        if (bandCallback != nullptr)
            bandCallback->contextMenuRequested (this, firstParameterIndex + band);
        return;
    }

    // Outside draw mode the press only opens the gesture; the value moves with the drag.
    mouseIsDown = true;
    // A press always lands inside the page; the limit only keeps a stray event from addressing
    // a neighbouring page's parameter.
    activeBand = juce::jlimit (0, kNumBands - 1, bandAt (e.x));
    lastTouchedBand = activeBand;
    lastMousePosition = { (float) e.x, (float) e.y };

    if (bandCallback != nullptr)
        bandCallback->beginChangeGesture (this, firstParameterIndex + activeBand);

    if (! drawModeEnabled)
        return;

    // In draw mode the band jumps to the height pressed, inside the gesture just opened.
    values[(size_t) activeBand] = valueForHeight (e.y);
    reportBand (activeBand);
    repaint();
}

void Sliders::mouseDrag (const juce::MouseEvent& e)
{
    if (menuClick || ! mouseIsDown || ! isBand (activeBand))
        return;

    if (drawModeEnabled)
    {
        const int band = juce::jlimit (0, kNumBands - 1, bandAt (e.x));
        float v = valueForHeight (e.y);
        // Shift sets the reset value instead of the drawn height.
        v = e.mods.isShiftDown() ? resetValue() : juce::jlimit (-1.0f, 1.0f, v);
        if (band != activeBand)
        {
            // Every band a stroke touches gets a gesture of its own. A fast stroke skips bands
            // between two mouse events: they get the values on the line between the two.
            if (bandCallback != nullptr)
                bandCallback->endChangeGesture (this, firstParameterIndex + activeBand);
            const float from = values[(size_t) activeBand];
            const int span = std::abs (band - activeBand);
            const int direction = band > activeBand ? 1 : -1;
            // From band 2 at 0 to band 5 at 0.9: span is 3, so bands 3 and 4 get 0.3 and 0.6
            // through changeInGesture, then band 5 gets 0.9.
            for (int k = 1; k < span; ++k)
                changeInGesture (activeBand + k * direction, from + (v - from) * (float) k / (float) span);
            activeBand = band;
            lastTouchedBand = band;
            if (bandCallback != nullptr)
                bandCallback->beginChangeGesture (this, firstParameterIndex + activeBand);
        }

        values[(size_t) activeBand] = v;
        reportBand (activeBand);
        repaint();
        return;
    }

    // Dragging half the page height moves the value by 1, half its range. Fine steps cut this to a
    // tenth.
    double d = ((double) e.y - (double) lastMousePosition.y) / ((double) getHeight() * 0.5);
    if (wantsFineSteps (e.mods))
        d *= 0.1;

    double v = values[(size_t) activeBand];
    v = curveStyle == CurveStyle::Centred ? v + d : v - d;
    // Shift in a relative drag means "centre", even on the Width page.
    values[(size_t) activeBand] = e.mods.isShiftDown() ? 0.0f : (float) juce::jlimit (-1.0, 1.0, v);
    reportBand (activeBand);
    // The last position moves on each event, so every drag event adds only its own movement.
    lastMousePosition = { (float) e.x, (float) e.y };
    repaint();
}

void Sliders::mouseUp (const juce::MouseEvent&)
{
    if (menuClick)
    {
        menuClick = false;
        return;
    }
    if (! mouseIsDown)
        return;
    mouseIsDown = false;
    // Closes the gesture that mouseDown or the last band crossed in a drawn stroke opened.
    if (isBand (activeBand) && bandCallback != nullptr)
        bandCallback->endChangeGesture (this, firstParameterIndex + activeBand);
}

void Sliders::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        return;
    const int band = juce::jlimit (0, kNumBands - 1, bandAt (e.x));
    lastTouchedBand = band;
    // Hosts that record automation only within gestures would lose a change made without one.
    changeInGesture (band, resetValue());
}

void Sliders::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const int band = juce::jlimit (0, kNumBands - 1, bandAt (e.x));
    // One unit of deltaY moves 0.2 in band units, or 0.02 with fine steps.
    const double step = wantsFineSteps (e.mods) ? 0.02 : 0.2;
    const double dy = wheel.deltaY;
    double v = values[(size_t) band];
    v = curveStyle == CurveStyle::Centred ? v - dy * step : v + dy * step;
    lastTouchedBand = band;
    const juce::ScopedValueSetter<bool> repeatable (repeatableChange, true);
    changeInGesture (band, (float) juce::jlimit (-1.0, 1.0, v));
}

void Sliders::paint (juce::Graphics& g)
{
    drawBands (g, getWidth(), getHeight());
}

void Sliders::drawBands (juce::Graphics& g, int width, int height)
{
    const float W = (float) width;
    const float H = (float) height;
    // bw is the width of one band's column.
    const float bw = W * kBandColumnFraction;
    const float mid = H * 0.5f;
    const float half = mid - 1.0f;

    juce::Path upper, lower;

    for (int i = 0; i < kNumBands; ++i)
    {
        const float v = values[(size_t) i];
        g.setColour (i == hoveredBand ? colour.withAlpha ((juce::uint8) 0xE6) : colour);

        if (isSelectedPage)
        {
            // Bars are inset 5 pixels on each side and are never less than 1 pixel tall, so a
            // value at its limit still shows.
            const float x = (float) i * bw + 5.0f;
            const float barWidth = bw - 10.0f;
            switch (curveStyle)
            {
                case CurveStyle::Centred:
                    // Positive values grow down from the middle, matching valueForHeight's Centred
                    // mapping.
                    if (v >= 0.0f)
                        g.fillRect (x, mid, barWidth, juce::jmax (1.0f, half * v));
                    else
                        g.fillRect (x, mid + half * v, barWidth, juce::jmax (1.0f, half * -v));
                    break;
                case CurveStyle::Mirrored:
                {
                    // a runs from 0 at -1 to half at 1; the bar spans a above and a below the
                    // middle.
                    const float a = (0.5f + 0.5f * v) * half;
                    g.fillRect (x, mid - a, barWidth, juce::jmax (1.0f, 2.0f * a));
                    break;
                }
                case CurveStyle::BottomUp:
                {
                    const float a = (0.5f + 0.5f * v) * H;
                    float y = H - a;
                    // A bar under 1 pixel is moved up one pixel so its 1-pixel minimum stays
                    // inside the page.
                    if (a < 1.0f)
                        y -= 1.0f;
                    g.fillRect (x, y, barWidth, juce::jmax (1.0f, a));
                    break;
                }
            }
            continue;
        }

        // The first band starts the path at x = 0. Each later band adds a vertical joint to its
        // own height, then a flat run across its column, giving a staircase.
        auto addStep = [i, bw] (juce::Path& path, float y)
        {
            if (i == 0)
            {
                path.startNewSubPath (0.0f, y);
                path.lineTo (bw, y);
            }
            else
            {
                path.lineTo ((float) i * bw, y);
                path.lineTo ((float) (i + 1) * bw, y);
            }
        };

        switch (curveStyle)
        {
            case CurveStyle::Centred:  addStep (upper, mid + half * v); break;
            // On an unselected page BottomUp is drawn around the middle with half the height, not
            // from the bottom with the full height as its bars are.
            case CurveStyle::BottomUp: addStep (upper, mid - half * v); break;
            case CurveStyle::Mirrored:
            {
                const float a = (0.5f + 0.5f * v) * half;
                addStep (upper, mid - a);
                addStep (lower, mid + a);
                break;
            }
        }
    }

    if (isSelectedPage)
        return;

    g.setColour (colour);
    g.strokePath (upper, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    // Only Mirrored builds the lower outline; it is drawn thinner than the upper one.
    if (curveStyle == CurveStyle::Mirrored)
        g.strokePath (lower, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void Sliders::setKeyboardBandValue (float normalised)
{
    const int band = getKeyboardBand();
    lastTouchedBand = band;
    // Input is limited to 0..1 before it is turned into a band value.
    changeInGesture (band, 2.0f * juce::jlimit (0.0f, 1.0f, normalised) - 1.0f);
}

std::unique_ptr<juce::AccessibilityHandler> Sliders::createAccessibilityHandler()
{
    class Value : public juce::AccessibilityValueInterface
    {
    public:
        explicit Value (Sliders& p) : page (p) {}
        bool isReadOnly() const override { return false; }
        double getCurrentValue() const override
        {
            // Screen readers see the keyboard band's normalised value.
            return (double) page.getNormalisedValue (page.firstParameterIndex + page.getKeyboardBand());
        }
        void setValue (double v) override { page.setKeyboardBandValue ((float) v); }
        void setValueAsString (const juce::String& text) override { setValue (text.getDoubleValue()); }
        juce::String getCurrentValueAsString() const override
        {
            const int index = page.firstParameterIndex + page.getKeyboardBand();
            const auto text = page.bandCallback != nullptr ? page.bandCallback->getValueText (index) : juce::String();
            // Bands are numbered from 1 for listeners. The host's own text is used when given,
            // otherwise the value to two decimals.
            return "Band " + juce::String (page.getKeyboardBand() + 1) + ": "
                   + (text.isNotEmpty() ? text : juce::String (getCurrentValue(), 2));
        }
        // The range matches getCurrentValue's 0..1, with steps of 0.01.
        AccessibleValueRange getRange() const override { return { { 0.0, 1.0 }, 0.01 }; }

    private:
        Sliders& page;
    };

    return std::make_unique<juce::AccessibilityHandler> (
        *this, juce::AccessibilityRole::slider, juce::AccessibilityActions(),
        juce::AccessibilityHandler::Interfaces { std::make_unique<Value> (*this) });
}
