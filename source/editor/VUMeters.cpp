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

    // Only what moves by a visible amount is repainted: a contour vertex and the two segments at
    // it, a bar's top. A smaller move waits until it adds up.
    constexpr float kVisible = 1.0f / 32.0f;
    const auto next = geometryOfShownValues();
    const float h = (float) getHeight();
    const float middle = h * 0.5f;
    juce::Rectangle<float> upperDirty, lowerDirty;   // the contour above and below the centre line
    std::array<juce::Rectangle<int>, kNumBands> barDirty {};
    for (int i = 0; i < kNumBands; ++i)
    {
        const auto b = (size_t) i;
        if (std::abs (next.up[b] - drawn.up[b]) >= kVisible || std::abs (next.down[b] - drawn.down[b]) >= kVisible)
        {
            const int before = std::max (0, i - 1), after = std::min (kNumBands - 1, i + 1);
            float reach = std::max (next.up[b], drawn.up[b]), reachBelow = std::max (next.down[b], drawn.down[b]);
            float least = std::min (next.up[b], drawn.up[b]), leastBelow = std::min (next.down[b], drawn.down[b]);
            for (int j : { before, after })
            {
                reach = std::max (reach, drawn.up[(size_t) j]);
                least = std::min (least, drawn.up[(size_t) j]);
                reachBelow = std::max (reachBelow, drawn.down[(size_t) j]);
                leastBelow = std::min (leastBelow, drawn.down[(size_t) j]);
            }
            const float left = contourX (before) - 2.0f, right = contourX (after) + 2.0f;
            const auto unite = [] (juce::Rectangle<float>& strip, juce::Rectangle<float> r) { strip = strip.isEmpty() ? r : strip.getUnion (r); };
            unite (upperDirty, juce::Rectangle<float>::leftTopRightBottom (left, middle - reach - 2.0f, right, middle - least + 2.0f));
            unite (lowerDirty, juce::Rectangle<float>::leftTopRightBottom (left, middle + leastBelow - 2.0f, right, middle + reachBelow + 2.0f));
            drawn.up[b] = next.up[b];
            drawn.down[b] = next.down[b];
        }
        if (std::abs (next.top[b] - drawn.top[b]) >= kVisible)
        {
            const float x = ((float) i + 0.5f) * (float) getWidth() * kBandColumnFraction;
            barDirty[b] = juce::Rectangle<float>::leftTopRightBottom (std::floor (x - 1.0f) - 1.0f, std::min (next.top[b], drawn.top[b]) - 2.0f,
                                                                      std::floor (x) + 2.0f, std::max (next.top[b], drawn.top[b]) + 2.0f)
                              .getSmallestIntegerContainer();
            drawn.top[b] = next.top[b];
        }
    }
    // The contour's two strips and each bar's top as rectangles of their own: the window paints
    // all of them in one pass, touching only the pixels inside them.
    if (! upperDirty.isEmpty() || ! lowerDirty.isEmpty())
        rebuildContour();
    for (const auto& strip : { upperDirty, lowerDirty })
        if (! strip.isEmpty())
            repaint (strip.getSmallestIntegerContainer());
    for (const auto& bar : barDirty)
        if (! bar.isEmpty())
            repaint (bar);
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

void VUMeters::rebuildContour()
{
    // Cleared, not replaced: the path keeps its storage from one tick to the next.
    const float middle = (float) getHeight() * 0.5f;
    contour.clear();
    contour.startNewSubPath (contourX (0), middle - drawn.up[0]);
    for (int j = 1; j < kNumBands; ++j)
        contour.lineTo (contourX (j), middle - drawn.up[(size_t) j]);
    contour.lineTo (contourX (kNumBands - 1), middle + drawn.down[(size_t) kNumBands - 1]);
    for (int j = kNumBands - 2; j >= 0; --j)
        contour.lineTo (contourX (j), middle + drawn.down[(size_t) j]);
    contour.closeSubPath();
}

void VUMeters::resized()
{
    drawn = geometryOfShownValues();
    rebuildContour();
    rebuildDashedLines();
}

void VUMeters::paint (juce::Graphics& g)
{
    const int W = getWidth();
    const int H = getHeight();
    const float w = (float) W;
    const float h = (float) H;
    const float columnWidth = w * kBandColumnFraction;
    const float halfColumn = columnWidth * 0.5f;

    g.setColour (Palette::guideLine);
    for (int i = 0; i < kNumBands; ++i)
    {
        const float x = (float) (int) ((float) i * columnWidth);
        g.fillRect (x, h - 4.0f, 1.0f, 4.0f);
        g.fillRect (x, h * 0.5f - 2.0f, 1.0f, 4.0f);
    }
    g.fillRect (w - 1.0f, h - 3.0f, 1.0f, 3.0f);

    g.setColour (Palette::meterContour);
    g.fillPath (contour);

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

    g.setColour (Palette::meterDashes);
    for (const auto& line : dashedLines)
        if (g.clipRegionIntersects (line.getBounds().getSmallestIntegerContainer().expanded (1)))
            g.fillPath (line);
}

void VUMeters::rebuildDashedLines()
{
    // The dashed column lines as Graphics::drawDashedLine draws them (2 on, 2 off, one pixel
    // wide), dash by dash at the same positions, gathered into one path per line.
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    const float columnWidth = w * kBandColumnFraction;
    auto addDashes = [] (juce::Path& dashes, juce::Line<float> line)
    {
        dashes.clear();
        const juce::Point<double> delta ((line.getEnd() - line.getStart()).toDouble());
        const double length = delta.getDistanceFromOrigin();
        if (length < 0.1)
            return;
        const double onePixel = 1.0 / length;
        bool on = true;
        for (double alpha = 0.0; alpha < 1.0; on = ! on)
        {
            const double from = alpha;
            alpha += 2.0 * onePixel;
            if (on)
                dashes.addLineSegment ({ line.getStart() + (delta * from).toFloat(),
                                   line.getStart() + (delta * std::min (1.0, alpha)).toFloat() }, 1.0f);
        }
    };
    for (int j = 0; j < kNumBands; ++j)
    {
        const float x = (float) j * columnWidth;
        addDashes (dashedLines[(size_t) j], { x, 0.0f, x, h });
    }
    addDashes (dashedLines.back(), { w - 1.0f, 0.0f, w - 1.0f, h });
}
