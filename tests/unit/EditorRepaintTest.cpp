// What an open window asks to repaint while the meters run: nothing while they stand still or the
// input is silent, and only the moving band's part of the band area when one band moves. The
// editor's timer is driven directly with meter readings written as the audio thread writes them;
// every repaint request reaches the editor, where a recorder collects it.

#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"
#include "support/EditorWidgets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace
{
// Sits in the editor's image-cache slot, which every repaint of the editor or of a child passes
// through (in editor coordinates) on its way to the window.
struct RepaintRecorder : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        ++wholeWindow;
        return false;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.push_back (area);
        return false;
    }
    void releaseResources() override {}

    int requests() const { return wholeWindow + (int) areas.size(); }
    void reset()
    {
        wholeWindow = 0;
        areas.clear();
    }

    int wholeWindow = 0;
    std::vector<juce::Rectangle<int>> areas;
};

// What the audio thread leaves in the meters for one band: peaks, the side extremes, correlation.
struct Reading
{
    float peak = 0.0f, side = 0.0f, correlation = BandMeters::kSilence;
};

struct EditorRepaintFixture : ::testing::Test
{
    EditorRepaintFixture()
    {
        editor.reset (static_cast<Brume2AudioProcessorEditor*> (processor.createEditor()));
        editor->setVisible (true);
        recorder = new RepaintRecorder();
        editor->setCachedComponentImage (recorder);   // the editor owns it
    }

    // One editor tick after the audio thread wrote `reading (band)` for every band.
    void tick (const std::function<Reading (int band)>& reading, float outputCorrelation)
    {
        auto& meters = processor.engine.getMeters();
        for (int band = 0; band < kNumBands; ++band)
        {
            const auto r = reading (band);
            const auto e = (size_t) BandMeters::elementForBand (band);
            meters.peakLeft[e].store (r.peak);
            meters.peakRight[e].store (r.peak);
            meters.sideMinimum[e].store (-r.side);
            meters.sideMaximum[e].store (r.side);
            meters.correlation[e].store (r.correlation);
        }
        meters.outputCorrelation.store (outputCorrelation);
        editor->timerCallback();
    }

    // Ticks long enough for every shown value to settle (the meters fall by 0.9 a tick).
    void settle (const std::function<Reading (int)>& reading, float outputCorrelation)
    {
        for (int i = 0; i < 400; ++i)
            tick (reading, outputCorrelation);
        recorder->reset();
    }

    // The band columns a band's meters may touch: its own and its neighbours' (the contour's
    // segments reach the next vertices), in editor coordinates.
    juce::Rectangle<int> neighbourhood (int band) const
    {
        const auto area = editor->getLocalArea (&EditorWidget::meters (*editor), EditorWidget::meters (*editor).getLocalBounds());
        const float column = (float) area.getWidth() / (float) kNumBands;
        const int first = juce::jmax (0, band - 1), last = juce::jmin (kNumBands - 1, band + 1);
        return juce::Rectangle<int> (area.getX() + (int) std::floor ((float) first * column) - 3, area.getY() - 3,
                                     (int) std::ceil ((float) (last - first + 1) * column) + 6, area.getHeight() + 6);
    }

    Brume2AudioProcessor processor;
    std::unique_ptr<Brume2AudioProcessorEditor> editor;
    RepaintRecorder* recorder = nullptr;   // owned by the editor
};

constexpr int kTicks = 60;   // a second of the window's timer

const Reading kMusic { 0.5f, 0.3f, 0.6f };

TEST_F (EditorRepaintFixture, NothingIsRepaintedWhileTheMetersStandStill)
{
    struct Case
    {
        const char* name;
        Reading reading;
        float outputCorrelation;
    };
    const Case cases[] = {
        { "silence", {}, BandMeters::kSilence },
        { "a steady signal", kMusic, 0.8f },
        { "a steady signal out of phase", { 0.2f, 0.6f, -0.7f }, -0.6f },
    };
    for (const auto& c : cases)
    {
        settle ([&] (int) { return c.reading; }, c.outputCorrelation);
        for (int i = 0; i < kTicks; ++i)
            tick ([&] (int) { return c.reading; }, c.outputCorrelation);
        EXPECT_EQ (recorder->requests(), 0) << c.name;
    }
}

TEST_F (EditorRepaintFixture, OneMovingBandRepaintsOnlyItsColumns)
{
    // One band's reading jumps to another value every third tick while the rest stand still (the
    // meters are drawn every second tick: a reading that flips every tick would look still).
    struct Case
    {
        const char* name;
        std::function<Reading (Reading, bool)> move;
    };
    const Case cases[] = {
        { "its peak", [] (Reading r, bool odd) { r.peak = odd ? 0.9f : 0.2f; return r; } },
        { "its stereo lean", [] (Reading r, bool odd) { r.side = odd ? 0.8f : 0.1f; return r; } },
        { "its correlation", [] (Reading r, bool odd) { r.correlation = odd ? -0.6f : 0.7f; return r; } },
    };
    for (int band : { 0, 6, 15 })
        for (const auto& c : cases)
        {
            settle ([] (int) { return kMusic; }, 0.8f);
            for (int i = 0; i < kTicks; ++i)
                tick ([&] (int b) { return b == band ? c.move (kMusic, i % 3 == 0) : kMusic; }, 0.8f);

            // The value shown differs between any two frames.
            EXPECT_GE (recorder->requests(), kTicks / (2 * VUMeters::kTicksPerFrame)) << c.name << ", band " << band;
            EXPECT_EQ (recorder->wholeWindow, 0) << c.name << ", band " << band;
            const auto allowed = neighbourhood (band);
            for (const auto& area : recorder->areas)
                EXPECT_TRUE (allowed.contains (area)) << c.name << ", band " << band << ": " << area.toString()
                                                      << " outside " << allowed.toString();
        }
}

// Every band's lean on a slope from the lowest band to the highest, each moving a little on its
// own rhythm: the repainted area follows the contour. The bound is worked out from the lean
// values the meters show (the contour's reach is 2 (H / 2 - 1) sqrt (shown)): for every segment
// between two column centres, a box of the segment's width and the reach of its ends at the last
// frame and now, with two pixels of antialiasing on each side; neighbouring boxes may be joined
// where that adds at most half their area (fewer rectangles to clip to). One strip over the whole
// width per side, as the meters once repainted, covers nearly three times that here.
TEST_F (EditorRepaintFixture, AllBandsMovingRepaintAlongTheContour)
{
    auto& meters = EditorWidget::meters (*editor);
    const float h = (float) meters.getHeight();
    const float column = (float) meters.getWidth() / (float) kNumBands;
    const auto reading = [] (int tick)
    {
        return [tick] (int band)
        {
            const float slope = 0.02f + 0.012f * (float) band;
            const bool up = (tick + band) % (3 + band % 4) == 0;
            return Reading { 0.5f, up ? slope * 1.25f : slope, 0.6f };
        };
    };
    settle (reading (0), 0.8f);
    const auto reach = [&] (float shown) { return 2.0f * (h * 0.5f - 1.0f) * std::sqrt (shown); };
    std::array<float, kNumBands> lastUp {}, lastDown {};
    for (int b = 0; b < kNumBands; ++b)
    {
        lastUp[(size_t) b] = reach (meters.getShownUpper (b));
        lastDown[(size_t) b] = reach (meters.getShownLower (b));
    }
    int frames = 0;
    for (int i = 1; i <= kTicks; ++i)
    {
        recorder->reset();
        tick (reading (i), 0.8f);
        if (recorder->requests() == 0)
            continue;   // not a frame
        ++frames;
        std::array<float, kNumBands> up {}, down {};
        for (int b = 0; b < kNumBands; ++b)
        {
            up[(size_t) b] = reach (meters.getShownUpper (b));
            down[(size_t) b] = reach (meters.getShownLower (b));
        }
        double bound = 0.0;
        for (size_t j = 0; j + 1 < (size_t) kNumBands; ++j)
            for (const auto* side : { &up, &down })
            {
                const auto& last = side == &up ? lastUp : lastDown;
                const float far = std::max ({ (*side)[j], (*side)[j + 1], last[j], last[j + 1] });
                const float near = std::min ({ (*side)[j], (*side)[j + 1], last[j], last[j + 1] });
                // The first and last segments reach the edges of the meters (half a column more).
                const float width = column * (j == 0 || j + 2 == (size_t) kNumBands ? 1.5f : 1.0f);
                bound += (double) (width + 6.0f) * (double) (far - near + 6.0f);
            }
        juce::RectangleList<int> painted;
        for (const auto& area : recorder->areas)
            painted.add (area);
        double area = 0.0;
        for (const auto& r : painted)
            area += (double) r.getWidth() * (double) r.getHeight();
        EXPECT_EQ (recorder->wholeWindow, 0);
        EXPECT_LE (area, 1.5 * bound) << "tick " << i;
        lastUp = up;
        lastDown = down;
    }
    EXPECT_GE (frames, kTicks / (2 * VUMeters::kTicksPerFrame));
}

// What the window shows after painting only what was asked to be repainted is what a whole new
// picture shows: nothing that moved is left behind, and the still picture is
// copied to the same place however the repainted area is cut up. At the window's zoom levels
// (the context scaled as the window's peer scales it), on every page, with every tick painted,
// with each tick's areas painted in two halves (areas the clip cuts through), and with five ticks
// of requests gathered before a paint (more rectangles than the meters keep).
TEST_F (EditorRepaintFixture, RepaintingTheAskedAreasGivesTheWholePicture)
{
    enum class Rhythm { everyTick, inHalves, everyFifthTick };
    struct Case
    {
        float zoom;
        int page;
        Rhythm rhythm;
    };
    const Case cases[] = {
        { 1.0f, 0, Rhythm::everyTick }, { 1.0f, 1, Rhythm::everyTick }, { 1.0f, 2, Rhythm::everyTick },
        { 1.0f, 3, Rhythm::everyTick }, { 2.0f, 0, Rhythm::everyTick }, { 2.0f, 3, Rhythm::everyTick },
        { 1.5f, 1, Rhythm::everyTick }, { 0.75f, 2, Rhythm::everyTick }, { 1.0f, 0, Rhythm::inHalves },
        { 2.0f, 2, Rhythm::inHalves }, { 1.0f, 1, Rhythm::everyFifthTick }, { 1.25f, 0, Rhythm::everyFifthTick },
    };
    for (const auto& c : cases)
    {
        const auto name = "zoom " + juce::String (c.zoom) + ", page " + juce::String (c.page) + ", rhythm " + juce::String ((int) c.rhythm);
        EditorWidget::tabs (*editor).setSelectedTab (c.page);
        editor->tabChanged (&EditorWidget::tabs (*editor), c.page);
        const int width = juce::roundToInt ((float) editor->getWidth() * c.zoom);
        const int height = juce::roundToInt ((float) editor->getHeight() * c.zoom);
        // As the window's peer paints: the regions (in screen pixels) cleared, then everything
        // drawn once with them as the clip and the zoom as the context's scale.
        const auto paint = [this, &c] (juce::Image& image, const juce::RectangleList<int>& regions)
        {
            editor->setCachedComponentImage (nullptr);   // paint the editor itself, not the recorder
            juce::RectangleList<int> pixels;
            for (const auto& r : regions)
                pixels.add ((r.toFloat() * c.zoom).getSmallestIntegerContainer());
            for (const auto& r : pixels)
                image.clear (r);
            {
                juce::LowLevelGraphicsSoftwareRenderer context (image, {}, pixels);
                context.addTransform (juce::AffineTransform::scale (c.zoom));
                juce::Graphics g (context);
                editor->paintEntireComponent (g, true);
            }
            recorder = new RepaintRecorder();
            editor->setCachedComponentImage (recorder);
            recorder->reset();
        };
        juce::Image shown (juce::Image::ARGB, width, height, true);
        paint (shown, juce::RectangleList<int> (editor->getLocalBounds()));
        juce::Random random (3);
        juce::RectangleList<int> asked;
        for (int i = 0; i < 40; ++i)
        {
            // Noise-like readings: every band's peak, lean and correlation change on every tick.
            tick ([&] (int) { return Reading { random.nextFloat(), 0.3f * random.nextFloat(), 2.0f * random.nextFloat() - 1.0f }; },
                  2.0f * random.nextFloat() - 1.0f);
            for (const auto& area : recorder->areas)
                asked.add (area);
            if (recorder->wholeWindow > 0)
                asked.add (editor->getLocalBounds());
            recorder->reset();
            if (c.rhythm == Rhythm::everyFifthTick && i % 5 != 4)
                continue;
            if (c.rhythm == Rhythm::inHalves)
            {
                const auto left = editor->getLocalBounds().withWidth (editor->getWidth() / 2 + 7);
                auto first = asked, second = asked;
                first.clipTo (left);
                second.subtract (left);
                paint (shown, first);
                paint (shown, second);
            }
            else
            {
                paint (shown, asked);
            }
            asked.clear();

            juce::Image whole (juce::Image::ARGB, width, height, true);
            paint (whole, juce::RectangleList<int> (editor->getLocalBounds()));
            // JUCE rounds the corner of a fill cut by a clip rectangle's edge one step differently;
            // anything left behind differs by the meters' shading at least (alpha 26: 20 steps),
            // and a picture copied a pixel off by the grid's and the artwork's edges.
            const juce::Image::BitmapData shownPixels (shown, juce::Image::BitmapData::readOnly);
            const juce::Image::BitmapData wholePixels (whole, juce::Image::BitmapData::readOnly);
            int differing = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                {
                    const auto* a = reinterpret_cast<const juce::PixelARGB*> (shownPixels.getPixelPointer (x, y));
                    const auto* b = reinterpret_cast<const juce::PixelARGB*> (wholePixels.getPixelPointer (x, y));
                    const int step = std::max ({ std::abs ((int) a->getRed() - (int) b->getRed()), std::abs ((int) a->getGreen() - (int) b->getGreen()),
                                                 std::abs ((int) a->getBlue() - (int) b->getBlue()) });
                    differing += step > 2 ? 1 : 0;
                }
            ASSERT_EQ (differing, 0) << name << ", tick " << i;
        }
    }
}

// The contour is filled column by column of screen pixels: with every band leaning, each column
// of the meters is shaded on the centre line, at every zoom (a column lost between two of the
// contour's segments would show the picture beneath unshaded).
TEST_F (EditorRepaintFixture, TheContourShadesEveryColumnOnTheCentreLine)
{
    settle ([] (int band) { return Reading { 0.5f, 0.05f + 0.01f * (float) band, 0.6f }; }, 0.8f);
    auto& meters = EditorWidget::meters (*editor);
    const auto area = editor->getLocalArea (&meters, meters.getLocalBounds());
    for (const float zoom : { 1.0f, 2.0f, 1.5f, 0.75f })
    {
        const auto picture = [&] (bool withMeters)
        {
            meters.setVisible (withMeters);
            juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) editor->getWidth() * zoom),
                               juce::roundToInt ((float) editor->getHeight() * zoom), true);
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (zoom));
            editor->setCachedComponentImage (nullptr);
            editor->paintEntireComponent (g, true);
            recorder = new RepaintRecorder();
            editor->setCachedComponentImage (recorder);
            return image;
        };
        const auto shaded = picture (true), beneath = picture (false);
        const int y = juce::roundToInt (((float) area.getY() + (float) area.getHeight() * 0.5f) * zoom);
        const auto brightness = [] (juce::Colour c) { return (int) c.getRed() + (int) c.getGreen() + (int) c.getBlue(); };
        int unshaded = 0;
        for (int x = (int) std::ceil ((float) area.getX() * zoom); x < (int) std::floor ((float) area.getRight() * zoom); ++x)
            unshaded += brightness (shaded.getPixelAt (x, y)) < brightness (beneath.getPixelAt (x, y)) ? 0 : 1;
        EXPECT_EQ (unshaded, 0) << "zoom " << zoom;
    }
    meters.setVisible (true);
}

TEST_F (EditorRepaintFixture, TheOutputCorrelationRepaintsOnlyWhenItsFigureChanges)
{
    const auto meter = editor->getLocalArea (&EditorWidget::monitorPanel (*editor).getCorrelationMeter(),
                                             EditorWidget::monitorPanel (*editor).getCorrelationMeter().getLocalBounds());
    settle ([] (int) { return kMusic; }, 0.50f);

    // Wobbles that do not change the two-decimal figure draw nothing.
    for (float c : { 0.501f, 0.499f, 0.503f, 0.497f, 0.5f })
        tick ([] (int) { return kMusic; }, c);
    EXPECT_EQ (recorder->requests(), 0);

    // A new figure repaints the meter and nothing else.
    for (float c : { 0.52f, 0.40f, -0.10f })
    {
        recorder->reset();
        tick ([] (int) { return kMusic; }, c);
        ASSERT_EQ (recorder->areas.size(), 1u) << c;
        EXPECT_TRUE (meter.contains (recorder->areas.front())) << c;
        EXPECT_NEAR (EditorWidget::monitorPanel (*editor).getCorrelationMeter().getValue(), c, 1.0e-6f);
    }
}
TEST_F (EditorRepaintFixture, CorrelationColoursHoldTheirZoneNearAnEdgeAndSilenceShowsADash)
{
    using Zone = MonitorColours::Zone;
    auto& overlay = EditorWidget::bandMonitor (*editor);
    auto& meter = EditorWidget::monitorPanel (*editor).getCorrelationMeter();
    const auto dash = juce::String::fromUTF8 ("\xe2\x80\x94");

    // In order: amber below 0 and red below -0.5 at once; back only 0.1 clear of the edge.
    struct Step { float c; Zone zone; const char* text; };
    const Step steps[] = {
        { BandMeters::kSilence, Zone::silence, nullptr },
        { 0.05f, Zone::fromZero, "+0.05" },
        { -0.01f, Zone::belowZero, "-0.01" },
        { 0.05f, Zone::belowZero, "+0.05" },   // noise around 0 keeps it amber
        { 0.09f, Zone::belowZero, "+0.09" },
        { 0.11f, Zone::fromZero, "+0.11" },
        { 0.02f, Zone::fromZero, "+0.02" },
        { -0.51f, Zone::belowMinusHalf, "-0.51" },
        { -0.45f, Zone::belowMinusHalf, "-0.45" },
        { -0.39f, Zone::belowZero, "-0.39" },
        { -0.6f, Zone::belowMinusHalf, "-0.60" },
        { 0.2f, Zone::fromZero, "+0.20" },     // a jump clears every edge at once
        { BandMeters::kSilence, Zone::silence, nullptr },
        { -0.3f, Zone::belowZero, "-0.30" },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.text != nullptr ? step.text : "silence");
        tick ([&] (int) { return Reading { 0.5f, 0.3f, step.c }; }, step.c);
        EXPECT_EQ (meter.getZone(), step.zone);
        EXPECT_EQ (meter.getText(), step.text != nullptr ? juce::String (step.text) : dash);
        for (int band : { 0, 7, 15 })
            EXPECT_EQ (overlay.getShownZone (band), step.zone) << band;
    }
}

TEST_F (EditorRepaintFixture, TheBandGaugesAreReadableAtTheirSmallestSize)
{
    // In editor units, which are pixels at 100 %.
    auto& overlay = EditorWidget::bandMonitor (*editor);
    const float column = (float) overlay.getWidth() / (float) kNumBands;
    for (int band = 0; band < kNumBands; ++band)
    {
        const auto gauge = overlay.gaugeBounds (band);
        // Inside its column, clear of the column's dividers, down at the foot.
        EXPECT_GT (gauge.getX(), (float) band * column + 1.0f) << band;
        EXPECT_LT (gauge.getRight(), (float) (band + 1) * column - 1.0f) << band;
        EXPECT_GE (gauge.getHeight(), 8.0f) << band;
        EXPECT_LE (gauge.getBottom(), (float) overlay.getHeight()) << band;
        EXPECT_GE (gauge.getBottom(), (float) overlay.getHeight() - 2.0f) << band;
        EXPECT_GE (gauge.getWidth(), 0.6f * column) << band;
        // The marker spans the gauge's height and is wide enough to see.
        for (float c : { -1.0f, 0.0f, 0.4f, 1.0f })
        {
            const auto marker = overlay.barBounds (band, c);
            EXPECT_GE (marker.getWidth(), 3.0f);
            EXPECT_EQ (marker.getHeight(), gauge.getHeight());
            EXPECT_NEAR (marker.getCentreX(), gauge.getX() + (c + 1.0f) * 0.5f * gauge.getWidth(), 1.0e-4f);
        }
    }
}
} // namespace
