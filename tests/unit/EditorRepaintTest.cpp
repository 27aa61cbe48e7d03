// What an open window asks to repaint while the meters run: nothing while they stand still or the
// input is silent, and only the moving band's part of the band area when one band moves. The
// editor's timer is driven directly with meter readings written as the audio thread writes them;
// every repaint request reaches the editor, where a recorder collects it.

#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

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
    float peak = 0.0f, side = 0.0f, correlation = 0.0f;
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
        const auto area = editor->getLocalArea (&editor->getMeters(), editor->getMeters().getLocalBounds());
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
        { "silence", {}, 0.0f },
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
    // One band's reading alternates between two values every tick while the rest stand still.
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
                tick ([&] (int b) { return b == band ? c.move (kMusic, i % 2 == 1) : kMusic; }, 0.8f);

            EXPECT_GE (recorder->requests(), kTicks / 2) << c.name << ", band " << band;
            EXPECT_EQ (recorder->wholeWindow, 0) << c.name << ", band " << band;
            const auto allowed = neighbourhood (band);
            for (const auto& area : recorder->areas)
                EXPECT_TRUE (allowed.contains (area)) << c.name << ", band " << band << ": " << area.toString()
                                                      << " outside " << allowed.toString();
        }
}

TEST_F (EditorRepaintFixture, TheOutputCorrelationRepaintsOnlyWhenItsFigureChanges)
{
    const auto meter = editor->getLocalArea (&editor->getMonitorPanel().getCorrelationMeter(),
                                             editor->getMonitorPanel().getCorrelationMeter().getLocalBounds());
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
        EXPECT_NEAR (editor->getMonitorPanel().getCorrelationMeter().getValue(), c, 1.0e-6f);
    }
}
} // namespace
