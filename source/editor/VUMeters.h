#pragma once

#include "rules/ParameterSpecs.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class BandEngine;

// Per-band meters over the band pages (the name is the design's; they show no VU reading): stereo
// lean as a contour above and below the centre line, peak level as a thin bar from the bottom. Pure display, fed by the editor's timer.
class VUMeters : public juce::Component
{
public:
    static constexpr int kNumBands = ::kNumBands;
    static const std::array<float, kNumBands> kPeakWeights;

    VUMeters();
    ~VUMeters() override = default;

    // Reads and resets the engine's meter accumulators, turns them into the engine's display
    // values, lets the shown values decay by 0.9 and rise to new peaks, and repaints what moved
    // by a visible amount: nothing while the meters stand still.
    void update (BandEngine& engine);

    float getShownUpper (int band) const noexcept { return shownUpper[(size_t) band]; }
    float getShownLower (int band) const noexcept { return shownLower[(size_t) band]; }
    float getShownPeak (int band) const noexcept { return shownPeak[(size_t) band]; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    // What paint draws, in pixels: the contour's reach above and below the centre line, and the
    // top of each peak bar. Set by update and resized, with the contour's path, so that paint
    // only draws.
    struct Geometry { std::array<float, kNumBands> up {}, down {}, top {}; };
    Geometry geometryOfShownValues() const;
    float contourX (int vertex) const;
    void rebuildContour();
    void rebuildDashedLines();

    std::array<float, kNumBands> shownUpper {}, shownLower {}, shownPeak {};
    Geometry drawn;
    juce::Path contour;
    // One path per dashed column line (the last at the right edge): a repaint of a few columns
    // fills only the lines inside it.
    std::array<juce::Path, kNumBands + 1> dashedLines;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VUMeters)
};
