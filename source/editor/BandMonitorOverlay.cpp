#include "editor/BandMonitorOverlay.h"

#include "dsp/BandMeters.h"
#include "dsp/MonitorSwitches.h"
#include "editor/ImageResources.h"
#include "editor/MonitorPanel.h"

namespace
{
constexpr float kMarkWidth = 13.0f, kMarkHeight = 11.0f;
constexpr float kGaugeInset = 8.0f, kGaugeFromBottom = 6.0f;
} // namespace

BandMonitorOverlay::BandMonitorOverlay()
{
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
    const bool switched = switches.getSoloMask() != solo || switches.getMuteMask() != mute;
    solo = switches.getSoloMask();
    mute = switches.getMuteMask();
    juce::Rectangle<float> dirty;
    const float perUnit = 0.5f * gaugeBounds (0).getWidth();   // editor units per unit of correlation
    for (int b = 0; b < kNumBands; ++b)
    {
        const auto i = (size_t) b;
        correlation[i] = meters.correlation[(size_t) BandMeters::elementForBand (b)].load (std::memory_order_relaxed);
        const float c = correlation[i];
        if (std::abs (c - shown[i]) * perUnit < kVisibleMove && MonitorColours::forCorrelation (c) == MonitorColours::forCorrelation (shown[i]))
            continue;
        dirty = dirty.isEmpty() ? barBounds (b, shown[i]) : dirty.getUnion (barBounds (b, shown[i]));
        dirty = dirty.getUnion (barBounds (b, c));
        shown[i] = c;
    }
    if (switched)
        repaint();
    else if (! dirty.isEmpty())
        repaint (dirty.expanded (1.0f).getSmallestIntegerContainer());   // one strip: see VUMeters::update
}

juce::Rectangle<float> BandMonitorOverlay::gaugeBounds (int band) const
{
    const float column = (float) getWidth() / (float) kNumBands;
    return { (float) band * column + kGaugeInset, (float) getHeight() - kGaugeFromBottom - 2.0f,
             column - 2.0f * kGaugeInset, 4.0f };
}

juce::Rectangle<float> BandMonitorOverlay::barBounds (int band, float c) const
{
    const auto gauge = gaugeBounds (band);
    const float at = gauge.getX() + (c + 1.0f) * 0.5f * gauge.getWidth();
    return { at - 1.5f, gauge.getY() - 1.0f, 3.0f, gauge.getHeight() + 2.0f };
}

juce::Rectangle<float> BandMonitorOverlay::markBounds (int band, bool forSolo) const
{
    const float column = (float) getWidth() / (float) kNumBands;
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
        if (! g.clipRegionIntersects (juce::Rectangle<float> (x, 0.0f, column + 1.0f, h).getSmallestIntegerContainer()))
            continue;   // a repaint of a few gauges draws only their columns
        if (! MonitorSwitches::isHeard (b, solo, mute))
        {
            g.setColour (MonitorColours::silentWash);
            g.fillRect (juce::Rectangle<float> (x + 1.0f, 0.0f, column - 1.0f, h));
        }
        g.setOpacity (1.0f);   // pictures take the current colour's opacity
        if ((solo & MonitorSwitches::bit (b)) != 0 && soloMark.isValid())
            g.drawImage (soloMark, markBounds (b, true));
        if ((mute & MonitorSwitches::bit (b)) != 0 && muteMark.isValid())
            g.drawImage (muteMark, markBounds (b, false));

        // The gauge: a faint track from -1 to +1 with its centre, and the value as a short bar.
        const auto gauge = gaugeBounds (b);
        g.setColour (MonitorColours::ink.withAlpha (0.28f));
        g.fillRect (gauge.withHeight (1.0f).withY (gauge.getCentreY()));
        g.fillRect (juce::Rectangle<float> (gauge.getCentreX() - 0.5f, gauge.getY(), 1.0f, gauge.getHeight()));
        const float c = shown[(size_t) b];
        g.setColour (MonitorColours::forCorrelation (c));
        g.fillRect (barBounds (b, c));
    }
}
