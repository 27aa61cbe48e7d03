#include "editor/VUMeters.h"
#include "look/Palette.h"

#include "dsp/BandMeters.h"

#include <cmath>

const std::array<float, VUMeters::kNumBands> VUMeters::kPeakWeights {
    3.0f, 3.0f, 2.0f, 1.5f, 1.0f, 0.8f, 1.3f, 1.0f, 0.8f, 0.8f, 1.0f, 0.8f, 0.6f, 0.8f, 0.7f, 0.2f
};

VUMeters::VUMeters()
{
    setInterceptsMouseClicks (false, false);
}

void VUMeters::update (BandMeters& meters)
{
    std::array<float, kNumBands> upperSpread {}, lowerSpread {}, bandPeak {};
    for (int band = 0; band < kNumBands; ++band)
    {
        const auto e = (size_t) BandMeters::elementForBand (band);
        const float peakLeft = meters.peakLeft[e].load (std::memory_order_relaxed);
        const float peakRight = meters.peakRight[e].load (std::memory_order_relaxed);
        const float sideMinimum = meters.sideMinimum[e].load (std::memory_order_relaxed);
        const float sideMaximum = meters.sideMaximum[e].load (std::memory_order_relaxed);

        upperSpread[(size_t) band] = std::pow (peakLeft, 0.33f) * -sideMinimum;
        lowerSpread[(size_t) band] = std::pow (peakRight, 0.33f) * sideMaximum;
        bandPeak[(size_t) band] = std::max (peakLeft, peakRight);
    }

    auto follow = [] (std::array<float, kNumBands>& shown, const std::array<float, kNumBands>& incoming)
    {
        for (size_t b = 0; b < shown.size(); ++b)
        {
            shown[b] = (float) ((double) shown[b] * 0.9);
            if (incoming[b] > shown[b])
                shown[b] = incoming[b];
        }
    };
    follow (shownUpper, upperSpread);
    follow (shownLower, lowerSpread);
    follow (shownPeak, bandPeak);
    meters.clear();

    // The values follow their laws on every tick; the picture shows them every kTicksPerFrame
    // ticks.
    if (++ticksSinceFrame < kTicksPerFrame)
        return;
    ticksSinceFrame = 0;

    // Only what moves by a visible amount is repainted: the contour segment by segment (the box
    // of its old and new ends, above and below the centre line apart) and each bar's top. With
    // every band moving, the contour's segments stay close to it, where one strip over all the
    // columns would reach from the lowest to the highest of them.
    constexpr float kVisible = 1.0f / 32.0f;
    constexpr float kMargin = 2.0f;   // the antialiased edge
    const auto next = geometryOfShownValues();
    const float h = (float) getHeight();
    const float middle = h * 0.5f;
    const Geometry before = drawn;
    std::array<bool, kNumBands> moved {};
    bool anyMoved = false;
    for (size_t b = 0; b < (size_t) kNumBands; ++b)
    {
        if (std::abs (next.up[b] - drawn.up[b]) >= kVisible || std::abs (next.down[b] - drawn.down[b]) >= kVisible)
        {
            moved[b] = anyMoved = true;
            drawn.up[b] = next.up[b];
            drawn.down[b] = next.down[b];
        }
        if (std::abs (next.top[b] - drawn.top[b]) >= kVisible)
        {
            const float x = ((float) b + 0.5f) * (float) getWidth() * kBandColumnFraction;
            repaintArea (juce::Rectangle<float>::leftTopRightBottom (std::floor (x - 1.0f) - 1.0f, std::min (next.top[b], drawn.top[b]) - kMargin,
                                                                     std::floor (x) + 2.0f, std::max (next.top[b], drawn.top[b]) + kMargin)
                             .getSmallestIntegerContainer());
            drawn.top[b] = next.top[b];
        }
    }
    if (! anyMoved)
        return;
    // Neighbouring segments' boxes are joined while that adds little area: the window then
    // clips every picture and fill to a few rectangles rather than to thirty.
    const auto reach = [] (float p, float q, float r, float s) { return std::max (std::max (p, q), std::max (r, s)); };
    const auto least = [] (float p, float q, float r, float s) { return std::min (std::min (p, q), std::min (r, s)); };
    const auto area = [] (const juce::Rectangle<int>& r) { return (long) r.getWidth() * (long) r.getHeight(); };
    for (const bool above : { true, false })
    {
        juce::Rectangle<int> run;
        long runSegments = 0;   // the area of the segments' own boxes in the run
        for (int j = 0; j + 1 < kNumBands; ++j)
        {
            const auto a = (size_t) j, b = a + 1;
            if (! moved[a] && ! moved[b])
            {
                if (! run.isEmpty())
                    repaintArea (run);
                run = {};
                continue;
            }
            const auto& o = above ? before.up : before.down;
            const auto& n = above ? drawn.up : drawn.down;
            const float far = reach (o[a], o[b], n[a], n[b]), near = least (o[a], o[b], n[a], n[b]);
            const float top = above ? middle - far : middle + near, bottom = above ? middle - near : middle + far;
            const auto segment = juce::Rectangle<float>::leftTopRightBottom (contourX (j) - kMargin, top - kMargin,
                                                                            contourX (j + 1) + kMargin, bottom + kMargin)
                                     .getSmallestIntegerContainer();
            if (! run.isEmpty() && 2 * area (run.getUnion (segment)) <= 3 * (runSegments + area (segment)))
            {
                run = run.getUnion (segment);
                runSegments += area (segment);
                continue;
            }
            if (! run.isEmpty())
                repaintArea (run);
            run = segment;
            runSegments = area (segment);
        }
        if (! run.isEmpty())
            repaintArea (run);
    }
}

void VUMeters::repaintArea (juce::Rectangle<int> area)
{
    repaint (area);
    // While the window is not painted (hidden, minimised) the list would only grow: beyond a few
    // dozen rectangles the window paints them with the rest of its clip.
    constexpr int kMostAsked = 64;
    if (askedAreas.getNumRectangles() < kMostAsked)
        askedAreas.add (area.getIntersection (getLocalBounds()));
}

juce::RectangleList<int> VUMeters::takeAskedAreas()
{
    auto areas = askedAreas;
    askedAreas.clear();
    return areas;
}

VUMeters::Geometry VUMeters::geometryOfShownValues() const
{
    const float h = (float) getHeight();
    const float amplitude = h * 0.5f - 1.0f;
    Geometry g;
    for (size_t i = 0; i < (size_t) kNumBands; ++i)
    {
        g.up[i] = 2.0f * amplitude * std::abs (std::sqrt (shownUpper[i]));
        g.down[i] = 2.0f * amplitude * std::abs (std::sqrt (shownLower[i]));
        g.top[i] = h - std::pow (shownPeak[i] * kPeakWeights[i], 0.3f) * h;
    }
    return g;
}

float VUMeters::contourX (int vertex) const
{
    const float w = (float) getWidth();
    const float columnWidth = w * kBandColumnFraction;
    return vertex == 0 ? 0.0f : vertex == kNumBands - 1 ? w : columnWidth * 0.5f + (float) vertex * columnWidth;
}

void VUMeters::resized()
{
    drawn = geometryOfShownValues();
}

int VUMeters::segmentAt (float x, int from) const
{
    int j = from;
    while (j + 2 < kNumBands && contourX (j + 1) <= x)
        ++j;
    return j;
}

float VUMeters::contourReach (const std::array<float, kNumBands>& reach, int segment, float x) const
{
    // The contour's edge between the segment's two vertices, a straight line.
    const auto j = (size_t) segment;
    const float x0 = contourX (segment), x1 = contourX (segment + 1);
    const float t = juce::jlimit (0.0f, 1.0f, (x - x0) / (x1 - x0));
    return reach[j] + (reach[j + 1] - reach[j]) * t;
}

void VUMeters::paintGrid (juce::Graphics& g) const
{
    const juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (getLocalBounds());   // as inside the component: the edge lines' outer halves are cut
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    const float columnWidth = w * kBandColumnFraction;

    g.setColour (Palette::guideLine);
    for (int i = 0; i < kNumBands; ++i)
    {
        const float x = (float) (int) ((float) i * columnWidth);
        g.fillRect (x, h - 4.0f, 1.0f, 4.0f);
        g.fillRect (x, h * 0.5f - 2.0f, 1.0f, 4.0f);
    }
    g.fillRect (w - 1.0f, h - 3.0f, 1.0f, 3.0f);

    // The dashed column lines: dashes of 2 with gaps of 2 from the top, one pixel wide.
    g.setColour (Palette::meterDashes);
    for (int j = 0; j <= kNumBands; ++j)
    {
        const float x = j < kNumBands ? (float) j * columnWidth : w - 1.0f;
        for (float y = 0.0f; y < h; y += 4.0f)
            g.fillRect (juce::Rectangle<float> (x - 0.5f, y, 1.0f, juce::jmin (2.0f, h - y)));
    }
}

void VUMeters::paint (juce::Graphics& g)
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    const float columnWidth = w * kBandColumnFraction;
    const float halfColumn = columnWidth * 0.5f;
    const float middle = h * 0.5f;
    const auto clip = g.getClipBounds().toFloat();

    // The contour, one screen pixel column at a time from the edge above the centre line to the
    // edge below it, only where the window is repainted: rectangle fills, which JUCE clips to the
    // repainted rectangles directly (a path would first be cut out of the whole repainted area).
    // Each fill visits every repainted rectangle, so the clip is narrowed to the segment's box
    // while its columns are filled (the fills lie inside it: the same pixels), and a segment
    // outside the repainted area is skipped.
    g.setColour (Palette::meterContour);
    const float scale = juce::jmax (0.25f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const float step = 1.0f / scale;
    const float end = juce::jmin (w, clip.getRight());
    // x is summed from the left edge, step by step, as a picture of the whole window sums it:
    // a column's edges do not depend on where a repaint starts.
    const int firstColumn = (int) std::floor (juce::jmax (0.0f, clip.getX()) * scale);
    float x = 0.0f;
    for (int column = 0; column < firstColumn; ++column)
        x += step;
    int segment = -1;
    bool segmentShown = false;
    for (; x < end; x += step)
    {
        const float centre = x + 0.5f * step;
        const int j = segmentAt (centre, juce::jmax (0, segment));
        if (j != segment)
        {
            if (segmentShown)
                g.restoreState();
            segment = j;
            const auto u = (size_t) j;
            const auto box = juce::Rectangle<float>::leftTopRightBottom (x, middle - std::max (drawn.up[u], drawn.up[u + 1]),
                                                                         contourX (j + 1) + step, middle + std::max (drawn.down[u], drawn.down[u + 1]))
                                 .getSmallestIntegerContainer()
                                 .expanded (1);
            segmentShown = g.clipRegionIntersects (box);
            if (segmentShown)
            {
                g.saveState();
                g.reduceClipRegion (box);
            }
        }
        if (! segmentShown)
            continue;
        const float top = middle - contourReach (drawn.up, j, centre), bottom = middle + contourReach (drawn.down, j, centre);
        if (bottom > top && bottom > clip.getY() && top < clip.getBottom())
            g.fillRect (juce::Rectangle<float>::leftTopRightBottom (x, top, juce::jmin (w, x + step), bottom));
    }
    if (segmentShown)
        g.restoreState();

    g.setColour (Palette::meterPeak);
    for (int i = 0; i < kNumBands; ++i)
    {
        const float top = drawn.top[(size_t) i];
        const float centre = (float) i * columnWidth + halfColumn;
        if (top < h)
        {
            g.fillRect ((float) (int) (centre - 1.0f), top, 1.0f, h - top);
            g.fillRect ((float) (int) centre, top, 1.0f, h - top);
        }
    }
}
