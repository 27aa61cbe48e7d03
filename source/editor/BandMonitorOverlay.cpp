/*
 * Draws the solo and mute marks, the wash over bands not heard, and a correlation gauge in each
 * band column, fed by update on each editor tick. update copies the switch masks, reads each
 * band's correlation with a relaxed atomic load, and collects the gauges that need drawing into
 * one dirty rectangle. shown and zones keep the value and zone last drawn, and paint reads only
 * these and the masks. As a result, a gauge shows its last visible value rather than the latest
 * reading. All geometry divides the width evenly into kNumBands columns.
 */
#include "editor/BandMonitorOverlay.h"

#include "dsp/BandMeters.h"
#include "dsp/MonitorSwitches.h"
#include "look/ImageResources.h"
#include "editor/MonitorPanel.h"

namespace
{
// Size of the S and M pictures, in editor units.
constexpr float kMarkWidth = 13.0f, kMarkHeight = 11.0f;
// The gauge fills the foot of the column below the lowest scale line, leaving the column's
// dividers free.
constexpr float kGaugeInset = 5.0f, kGaugeHeight = 8.0f, kGaugeFromBottom = 1.0f;
} // namespace

BandMonitorOverlay::BandMonitorOverlay()
{
    // Starting every band at silence leaves the gauges empty, and the first real reading then
    // counts as a change of zone.
    correlation.fill (BandMeters::kSilence);
    shown.fill (BandMeters::kSilence);
    zones.fill (MonitorColours::Zone::silence);
    setInterceptsMouseClicks (false, false);
    setTitle ("Solo, mute and band correlation");
    setDescription ("Marks soloed (S) and muted (M) bands, dims the bands not heard, and shows each band's "
                    "left-right correlation at the foot of its column.");
}

void BandMonitorOverlay::loadArtwork (bool doubleResolution)
{
    soloMark = loadImage ("mark_solo", doubleResolution);
    muteMark = loadImage ("mark_mute", doubleResolution);
    repaint();
}

void BandMonitorOverlay::update (const MonitorSwitches& switches, const BandMeters& meters)
{
    // Compared before the masks are overwritten, so a change of either switch set forces a full
    // repaint below.
    const bool switched = switches.getSoloMask() != solo || switches.getMuteMask() != mute;
    solo = switches.getSoloMask();
    mute = switches.getMuteMask();
    juce::Rectangle<float> dirty;
    // The gauge spans -1 to +1, so one unit of correlation is half its width; every column is the
    // same width, so band 0 stands for all. With an 80-unit gauge, a move of 0.01 is 0.4 units and
    // is drawn, while 0.005 is 0.2 units, under kVisibleMove, and is skipped.
    const float perUnit = 0.5f * gaugeBounds (0).getWidth();   // editor units per unit of correlation
    for (int b = 0; b < kNumBands; ++b)
    {
        const auto i = (size_t) b;
        // elementForBand maps the band to the meters' element index; a relaxed load is enough
        // because only the value itself is needed.
        correlation[i] = meters.correlation[(size_t) BandMeters::elementForBand (b)].load (std::memory_order_relaxed);
        const float c = correlation[i];
        // zoneOf is given the zone last drawn, so its choice can depend on it.
        const auto zone = MonitorColours::zoneOf (c, zones[i]);
        const bool silent = zone == MonitorColours::Zone::silence;
        // A gauge is left alone when its zone holds and either it is silent (nothing is drawn on
        // its plate) or its bar would move less than kVisibleMove. Because shown changes only on a
        // redraw, slow drift adds up against the last drawn value until it passes the threshold.
        if (zone == zones[i] && (silent || std::abs (c - shown[i]) * perUnit < kVisibleMove))
            continue;
        // The marker and the fill from the centre move: the whole gauge is drawn again.
        const auto gauge = gaugeBounds (b).expanded (1.0f);
        // Every changed gauge, widened by a unit for its edges, joins one rectangle that is
        // repainted once.
        dirty = dirty.isEmpty() ? gauge : dirty.getUnion (gauge);
        shown[i] = c;
        zones[i] = zone;
    }
    // The switches change marks and washes across whole columns, so the full overlay is redrawn.
    if (switched)
        repaint();
    else if (! dirty.isEmpty())
        repaint (dirty.expanded (1.0f).getSmallestIntegerContainer());   // one strip: see VUMeters::update
}

juce::Rectangle<float> BandMonitorOverlay::gaugeBounds (int band) const
{
    const float column = (float) getWidth() / (float) kNumBands;
    return { (float) band * column + kGaugeInset, (float) getHeight() - kGaugeFromBottom - kGaugeHeight,
             column - 2.0f * kGaugeInset, kGaugeHeight };
}

juce::Rectangle<float> BandMonitorOverlay::barBounds (int band, float c) const
{
    const auto gauge = gaugeBounds (band);
    // The clamped correlation maps to the gauge: -1 at its left edge, 0 at its centre, +1 at its
    // right. For a gauge at x 5 and 80 wide, c = 0.5 gives 5 + 1.5 × 0.5 × 80 = 65.
    const float at = gauge.getX() + (juce::jlimit (-1.0f, 1.0f, c) + 1.0f) * 0.5f * gauge.getWidth();
    return { at - 0.5f * kMarkerWidth, gauge.getY(), kMarkerWidth, gauge.getHeight() };
}

juce::Rectangle<float> BandMonitorOverlay::markBounds (int band, bool forSolo) const
{
    const float column = (float) getWidth() / (float) kNumBands;
    // The solo mark sits 3 units in from the column's left, and the mute mark a mark width plus 2
    // further. Rounding to whole units keeps the pictures on the unit grid: with 100-unit columns,
    // band 1 gets 103 and 118.
    const float x = std::round ((float) band * column + 3.0f + (forSolo ? 0.0f : kMarkWidth + 2.0f));
    return { x, 3.0f, kMarkWidth, kMarkHeight };
}

void BandMonitorOverlay::paint (juce::Graphics& g)
{
    const float column = (float) getWidth() / (float) kNumBands;
    const float h = (float) getHeight();
    for (int b = 0; b < kNumBands; ++b)
    {
        const float x = (float) b * column;
        // One unit wider than the column, so the shared divider counts as well.
        if (! g.clipRegionIntersects (juce::Rectangle<float> (x, 0.0f, column + 1.0f, h).getSmallestIntegerContainer()))
            continue;   // a repaint of a few gauges draws only their columns
        if (! MonitorSwitches::isHeard (b, solo, mute))
        {
            g.setColour (MonitorColours::silentWash);
            // Starts a unit in, leaving the column's divider unwashed.
            g.fillRect (juce::Rectangle<float> (x + 1.0f, 0.0f, column - 1.0f, h));
        }
        g.setOpacity (1.0f);   // pictures take the current colour's opacity
        if ((solo & MonitorSwitches::bit (b)) != 0 && soloMark.isValid())
            g.drawImage (soloMark, markBounds (b, true));
        if ((mute & MonitorSwitches::bit (b)) != 0 && muteMark.isValid())
            g.drawImage (muteMark, markBounds (b, false));

        // The gauge: a faint plate with its centre; the value as a marker with a lighter fill
        // from the centre, in its zone's colour; nothing on the plate for silence.
        const auto gauge = gaugeBounds (b);
        g.setColour (Palette::gaugePlate);
        g.fillRect (gauge);
        g.setColour (MonitorColours::ink.withAlpha (0.45f));
        // A one-unit centre line marks zero correlation.
        g.fillRect (juce::Rectangle<float> (gauge.getCentreX() - 0.5f, gauge.getY(), 1.0f, gauge.getHeight()));
        const auto zone = zones[(size_t) b];
        // For silence, only the empty plate and its centre line are drawn.
        if (zone == MonitorColours::Zone::silence)
            continue;
        const float c = shown[(size_t) b];
        const auto colour = MonitorColours::colourOf (zone);
        const auto marker = barBounds (b, c);
        // The fill runs from the centre to the marker on whichever side the value lies.
        const float from = std::min (gauge.getCentreX(), marker.getCentreX());
        const float to = std::max (gauge.getCentreX(), marker.getCentreX());
        g.setColour (colour.withAlpha (0.45f));
        // Inset by 2 units top and bottom, so the full-height marker stands out from the fill.
        g.fillRect (juce::Rectangle<float> (from, gauge.getY() + 2.0f, to - from, gauge.getHeight() - 4.0f));
        g.setColour (colour);
        g.fillRect (marker);
    }
}
