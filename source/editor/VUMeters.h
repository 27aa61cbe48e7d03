#pragma once

#include "rules/ParameterSpecs.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

struct BandMeters;

// Per-band meters over the band pages (the name is the design's; they show no VU reading): stereo
// lean as a contour above and below the centre line, peak level as a thin bar from the bottom. Pure display, fed by the editor's timer.
class VUMeters : public juce::Component
{
public:
    static constexpr int kNumBands = ::kNumBands;
    static const std::array<float, kNumBands> kPeakWeights;
    // The meters are drawn on every tick of the editor's 16 ms timer, as their values rise and
    // fall; a larger figure draws them on every n-th tick only (the values still follow their
    // laws on every tick).
    static constexpr int kTicksPerFrame = 1;

    VUMeters();
    ~VUMeters() override = default;

    // Reads and resets the engine's meter accumulators, turns them into this block of ticks'
    // lean and peak, lets the shown values decay by 0.9 and rise to new peaks, and repaints what
    // moved by a visible amount: nothing while the meters stand still.
    void update (BandMeters& meters);

    float getShownUpper (int band) const noexcept { return shownUpper[(size_t) band]; }
    float getShownLower (int band) const noexcept { return shownLower[(size_t) band]; }
    float getShownPeak (int band) const noexcept { return shownPeak[(size_t) band]; }

    // The grid (the column ticks and the dashed column lines) stands still and lies where no page
    // draws (the bars keep clear of the column edges; the meters' shades are black with alpha,
    // which blends the same whichever comes first), so the editor composes it into its background
    // picture; paint draws only the contour and the peak bars.
    void paintGrid (juce::Graphics&) const;
    // The areas the meters asked to repaint since the last call, in their own coordinates: the
    // window copies its still picture into each on its own (a copy clipped to one rectangle is a
    // row copy). Kept to a few dozen rectangles; the window paints whatever its clip holds besides.
    juce::RectangleList<int> takeAskedAreas();
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    // What paint draws, in pixels: the contour's reach above and below the centre line at each
    // vertex, and the top of each peak bar. Set by update and resized, so that paint only draws.
    struct Geometry { std::array<float, kNumBands> up {}, down {}, top {}; };
    Geometry geometryOfShownValues() const;
    float contourX (int vertex) const;
    // The contour's segment under x (from vertex j to j + 1); x at or right of `from`'s start
    // finds it from there.
    int segmentAt (float x, int from = 0) const;
    // The contour's reach from the centre line at x in that segment, between its vertices' reaches.
    float contourReach (const std::array<float, kNumBands>& reach, int segment, float x) const;

    void repaintArea (juce::Rectangle<int> area);   // repaints and remembers the area

    std::array<float, kNumBands> shownUpper {}, shownLower {}, shownPeak {};
    juce::RectangleList<int> askedAreas;
    Geometry drawn;
    int ticksSinceFrame = kTicksPerFrame - 1;   // the first update draws

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VUMeters)
};
