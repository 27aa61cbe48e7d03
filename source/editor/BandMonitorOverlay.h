#pragma once

#include "rules/ParameterSpecs.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/MonitorPanel.h"

#include <array>
#include <cstdint>

struct BandMeters;
class MonitorSwitches;

// Over the band columns of every page: which bands are soloed ("S") or muted ("M"), a wash over
// the columns of bands that are not heard, and each band's correlation as a gauge across the
// foot of its column, in warning colour below 0 and alarm colour below -0.5 (MonitorColours::zoneOf,
// which keeps noise around an edge from flickering it), and empty for silence. Display only: it
// lets every click through to the page below.
class BandMonitorOverlay : public juce::Component
{
public:
    static constexpr int kNumBands = ::kNumBands;

    BandMonitorOverlay();
    ~BandMonitorOverlay() override = default;

    void loadArtwork (bool doubleResolution);

    // Every editor tick: reads the switches and the band correlations. A change of the switches
    // repaints the overlay; a correlation repaints only the gauges whose bar moved visibly (or
    // changed colour), nothing while the correlations hold still.
    void update (const MonitorSwitches& switches, const BandMeters& meters);

    float getCorrelation (int band) const noexcept { return correlation[(size_t) band]; }
    // What the gauge shows: the correlation as of the last visible move, and its colour's zone.
    float getShownCorrelation (int band) const noexcept { return shown[(size_t) band]; }
    MonitorColours::Zone getShownZone (int band) const noexcept { return zones[(size_t) band]; }
    // The smallest move of a gauge's bar that is drawn, in editor units.
    static constexpr float kVisibleMove = 0.25f;
    std::uint32_t getSoloMask() const noexcept { return solo; }
    std::uint32_t getMuteMask() const noexcept { return mute; }

    // The band column's gauge, in overlay coordinates (for tests and the layout check).
    juce::Rectangle<float> gaugeBounds (int band) const;
    juce::Rectangle<float> markBounds (int band, bool forSolo) const;
    // The gauge's marker for a correlation, in overlay coordinates.
    juce::Rectangle<float> barBounds (int band, float c) const;
    static constexpr float kMarkerWidth = 4.0f;

    void paint (juce::Graphics&) override;

private:
    std::uint32_t solo = 0, mute = 0;
    std::array<float, kNumBands> correlation {}, shown {};
    std::array<MonitorColours::Zone, kNumBands> zones {};
    juce::Image soloMark, muteMark;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BandMonitorOverlay)
};
