/*
 * Draws the output's sample pairs as fading dots in a square goniometer plot. While the scope is
 * open, each update reads new pairs from the tap, derives the automatic gain from their peak,
 * fades the cached trace image and plots the new dots into it, then asks for a repaint of the plot
 * alone. Paint draws the grid, the cached trace and the labels. A click on the scale label
 * switches between automatic and fixed scale.
 */
#include "editor/StereoScope.h"

#include "look/Palette.h"
#include "look/SharedFonts.h"

#include <cmath>

namespace
{
constexpr float kFade = 0.72f;             // per tick (60 Hz): a dot is gone in about 0.17 s
constexpr float kFigureFall = 0.985f;      // per tick: the automatic scale shrinks over a few seconds
constexpr float kSmallestFigure = 0.001f;  // -60 dBFS: quieter figures are not blown up further
constexpr float kFill = 0.9f;              // the automatic scale leaves a tenth of the plot free

// Automatic scale shows the gain in whole dB, never below +0. For example, a gain of 2 gives "+6
// dB", and any gain of 1 or less gives "+0 dB".
juce::String scaleText (bool automatic, float gain)
{
    if (! automatic)
        return "SCALE 0 dBFS";
    return "SCALE AUTO +" + juce::String (juce::roundToInt (20.0f * std::log10 (juce::jmax (1.0f, gain)))) + " dB";
}
} // namespace

StereoScope::StereoScope (ScopeTap& t) : tap (t)
{
    setTitle ("Stereo field");
    setDescription ("Goniometer of the output: mid up, side across. Mono is a vertical line, opposite phase a "
                    "horizontal one, a wide image a spread figure. Click the scale to switch between automatic "
                    "and full scale; Escape or the SCOPE switch closes it.");
    setTooltip ("Stereo field: mid up, side across (L up-left, R up-right); click the scale to switch it");
    setOpaque (true);
    setVisible (false);
}

// The tap is closed here as well as in setOpen, so it does not stay open after the scope is gone.
StereoScope::~StereoScope() { tap.setOpen (false); }

void StereoScope::setOpen (bool shouldBeOpen)
{
    if (shouldBeOpen == isVisible())
        return;
    // Opening clears the old dots and sets the falling peak to 0, so the first update takes its
    // automatic scale from fresh samples alone.
    if (shouldBeOpen)
    {
        tap.skipToNow();
        clearTrace();
        figureSize = 0.0f;
    }
    tap.setOpen (shouldBeOpen);
    setVisible (shouldBeOpen);
}

void StereoScope::setAutoScale (bool automatic)
{
    autoScale = automatic;
    // Fixed scale means full scale at the plot's edge.
    if (! autoScale)
        gain = 1.0f;
    repaint();
}

juce::Rectangle<float> StereoScope::plotBounds() const
{
    // A square with room for the axis letters.
    const auto area = getLocalBounds().toFloat().reduced (4.0f, 14.0f);
    // For example, a 300 by 200 component leaves a 292 by 172 area and a centred 172 by 172 plot.
    const float side = juce::jmin (area.getWidth(), area.getHeight());
    return area.withSizeKeepingCentre (side, side);
}

juce::Rectangle<float> StereoScope::scaleLabelBounds() const
{
    return { 8.0f, 4.0f, 120.0f, 14.0f };
}

void StereoScope::resized() { clearTrace(); }

void StereoScope::clearTrace()
{
    // An invalid image makes the next update build a new one at the current plot size and pixel
    // scale.
    trace = {};
}

void StereoScope::update()
{
    if (! isVisible())
        return;
    const int n = tap.read (lefts.data(), rights.data(), (int) lefts.size());

    // The peak is the largest |side| or |mid| of this batch, taken before any gain is applied.
    float peak = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        const auto p = pointFor (lefts[(size_t) i], rights[(size_t) i]);
        peak = juce::jmax (peak, std::abs (p.x), std::abs (p.y));
    }
    const float previousGain = gain;
    if (autoScale)
    {
        // The peak falls by 1.5% per tick until a louder batch raises it. For example, a figure
        // peak of 0.45 gives gain 0.9 / 0.45 = 2, so its edge lands at nine tenths of the radius.
        figureSize = juce::jmax (figureSize * kFigureFall, peak);
        gain = kFill / juce::jmax (figureSize, kSmallestFigure);
    }

    const auto plot = plotBounds();
    const int w = juce::jmax (1, juce::roundToInt (plot.getWidth() * traceScale));
    const int h = juce::jmax (1, juce::roundToInt (plot.getHeight() * traceScale));
    // A new size means a fresh, empty image. Otherwise the old dots dim, so each dot fades tick by
    // tick.
    if (! trace.isValid() || trace.getWidth() != w || trace.getHeight() != h)
        trace = juce::Image (juce::Image::ARGB, w, h, true);
    else
        trace.multiplyAllAlphas (kFade);

    {
        juce::Graphics g (trace);
        g.setColour (Palette::scopeDots);
        // Whole pixels: a dot spread over four would be too faint to see.
        const float half = 0.5f * (float) w;
        const int dot = juce::jmax (1, juce::roundToInt (traceScale));
        for (int i = 0; i < n; ++i)
        {
            const auto p = pointFor (lefts[(size_t) i], rights[(size_t) i]) * gain;
            if (std::abs (p.x) > 1.0f || std::abs (p.y) > 1.0f)
                continue;   // beyond a fixed scale: off the plot
            g.fillRect (juce::roundToInt (half + p.x * half) - dot / 2, juce::roundToInt (half - p.y * half) - dot / 2, dot, dot);
        }
    }
    repaint (plot.expanded (1.0f).getSmallestIntegerContainer());
    // The label is repainted only when its rounded text changes, not on every tick.
    if (autoScale && scaleText (true, gain) != scaleText (true, previousGain))
        repaint (scaleLabelBounds().getSmallestIntegerContainer());
}

void StereoScope::paint (juce::Graphics& g)
{
    // The trace is kept at the pixel size it is shown at.
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // A changed pixel scale drops the trace. Update rebuilds it at the new size on its next tick.
    if (std::abs (scale - traceScale) > 0.01f)
    {
        traceScale = scale;
        clearTrace();
    }

    g.fillAll (Palette::scopeBackground);
    const auto plot = plotBounds();
    const auto c = plot.getCentre();
    const float r = 0.5f * plot.getWidth();

    // The axes: mid (vertical), side (horizontal), and the diagonals where L or R alone lie.
    g.setColour (Palette::scopeGrid);
    g.drawEllipse (plot, 1.0f);
    g.drawLine (c.x, plot.getY(), c.x, plot.getBottom(), 1.0f);
    g.drawLine (plot.getX(), c.y, plot.getRight(), c.y, 1.0f);
    // d = r / sqrt 2 ends the diagonals on the circle. A pair with only L (or only R) lies on one
    // of them.
    const float d = r * 0.70710678f;
    g.drawLine (c.x - d, c.y - d, c.x + d, c.y + d, 1.0f);
    g.drawLine (c.x + d, c.y - d, c.x - d, c.y + d, 1.0f);

    g.setOpacity (1.0f);   // pictures take the current colour's opacity
    if (trace.isValid())
        g.drawImage (trace, plot);

    g.setColour (Palette::scopeText);
    g.setFont (SharedFonts::fontOr (&SharedFonts::monitorFont, 10.5f));
    g.drawText ("M", juce::Rectangle<float> (c.x - 10.0f, plot.getY() - 13.0f, 20.0f, 12.0f), juce::Justification::centred);
    g.drawText ("L", juce::Rectangle<float> (c.x - d - 16.0f, c.y - d - 14.0f, 12.0f, 12.0f), juce::Justification::centred);
    g.drawText ("R", juce::Rectangle<float> (c.x + d + 4.0f, c.y - d - 14.0f, 12.0f, 12.0f), juce::Justification::centred);
    g.drawText ("S", juce::Rectangle<float> (plot.getRight() + 2.0f, c.y - 6.0f, 12.0f, 12.0f), juce::Justification::centredLeft);
    g.drawText (scaleText (autoScale, gain), scaleLabelBounds(), juce::Justification::centredLeft);
    g.drawText ("STEREO FIELD", juce::Rectangle<float> ((float) getWidth() - 128.0f, 4.0f, 120.0f, 14.0f),
                juce::Justification::centredRight);
}

void StereoScope::mouseUp (const juce::MouseEvent& e)
{
    // mouseWasClicked rules out drags, and isPopupMenu rules out context-menu clicks, so only a
    // plain click on the label switches the scale.
    if (e.mouseWasClicked() && ! e.mods.isPopupMenu() && scaleLabelBounds().contains (e.position))
        setAutoScale (! autoScale);
}
