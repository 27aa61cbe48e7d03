#include "editor/VUMeters.h"
#include "editor/Palette.h"

#include "dsp/BandEngine.h"

#include <cmath>

const std::array<float, VUMeters::kNumBands> VUMeters::kPeakWeights {
    3.0f, 3.0f, 2.0f, 1.5f, 1.0f, 0.8f, 1.3f, 1.0f, 0.8f, 0.8f, 1.0f, 0.8f, 0.6f, 0.8f, 0.7f, 0.2f
};

VUMeters::VUMeters()
{
    setInterceptsMouseClicks (false, false);
}

void VUMeters::update (BandEngine& engine)
{
    auto& meters = engine.getMeters();

    for (int band = 0; band < kNumBands; ++band)
    {
        const auto e = (size_t) BandMeters::elementForBand (band);
        const float peakLeft = meters.peakLeft[e].load (std::memory_order_relaxed);
        const float peakRight = meters.peakRight[e].load (std::memory_order_relaxed);
        const float sideMinimum = meters.sideMinimum[e].load (std::memory_order_relaxed);
        const float sideMaximum = meters.sideMaximum[e].load (std::memory_order_relaxed);

        engine.upperSpread[(size_t) band] = std::pow (peakLeft, 0.33f) * -sideMinimum;
        engine.lowerSpread[(size_t) band] = std::pow (peakRight, 0.33f) * sideMaximum;
        engine.bandPeak[(size_t) band] = std::max (peakLeft, peakRight);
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
    follow (shownUpper, engine.upperSpread);
    follow (shownLower, engine.lowerSpread);
    follow (shownPeak, engine.bandPeak);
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
            repaint (juce::Rectangle<float>::leftTopRightBottom (std::floor (x - 1.0f) - 1.0f, std::min (next.top[b], drawn.top[b]) - kMargin,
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
                    repaint (run);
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
                repaint (run);
            run = segment;
            runSegments = area (segment);
        }
        if (! run.isEmpty())
            repaint (run);
    }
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

float VUMeters::contourReach (const std::array<float, kNumBands>& reach, float x) const
{
    // The contour's edge between the two vertices around x, a straight line.
    int j = 0;
    while (j + 2 < kNumBands && contourX (j + 1) <= x)
        ++j;
    const float x0 = contourX (j), x1 = contourX (j + 1);
    const float t = juce::jlimit (0.0f, 1.0f, (x - x0) / (x1 - x0));
    return reach[(size_t) j] + (reach[(size_t) j + 1] - reach[(size_t) j]) * t;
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
    g.setColour (Palette::meterContour);
    const float scale = juce::jmax (0.25f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const float step = 1.0f / scale;
    for (float x = std::floor (juce::jmax (0.0f, clip.getX()) * scale) * step; x < juce::jmin (w, clip.getRight()); x += step)
    {
        const float centre = x + 0.5f * step;
        const float top = middle - contourReach (drawn.up, centre), bottom = middle + contourReach (drawn.down, centre);
        if (bottom > top && bottom > clip.getY() && top < clip.getBottom())
            g.fillRect (juce::Rectangle<float>::leftTopRightBottom (x, top, juce::jmin (w, x + step), bottom));
    }

    g.setColour (Palette::meterPeak);
    for (int i = 0; i < kNumBands; ++i)
    {
        const float top = drawn.top[(size_t) i];
        const float x = (float) i * columnWidth + halfColumn;
        if (top < h)
        {
            g.fillRect ((float) (int) (x - 1.0f), top, 1.0f, h - top);
            g.fillRect ((float) (int) x, top, 1.0f, h - top);
        }
    }
}
