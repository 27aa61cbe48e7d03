// The stereo-field scope: the ring that carries the output's samples from the audio thread, where
// a sample pair lands on the plot, and the window's scope fed by the processor: mono as a vertical
// line, opposite phase as a horizontal one, a wide image spread, for the output and for a soloed
// band; opened by its switch, closed by Escape, free while closed.

#include "EditorTestSupport.h"

#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"
#include "support/EditorWidgets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

using namespace editortest;

namespace
{
std::vector<float> ramp (int n, float from)
{
    std::vector<float> v ((size_t) n);
    for (int i = 0; i < n; ++i)
        v[(size_t) i] = from + (float) i;
    return v;
}
} // namespace

TEST (ScopeTap, CarriesTheNewestFramesInOrderAndNothingWhileClosed)
{
    constexpr int half = ScopeTap::kCapacity / 2;
    struct Case
    {
        const char* what;
        bool open;
        std::vector<int> blocks;   // frame counts written, numbered on from 0
        int maxFrames;
        int expectedCount;
        float expectedFirst;       // the first frame's number
    };
    const Case cases[] = {
        { "closed: nothing", false, { 100 }, 1000, 0, 0.0f },
        { "open: all, in order", true, { 100, 50 }, 1000, 150, 0.0f },
        { "the newest when asked for fewer", true, { 100, 50 }, 30, 30, 120.0f },
        { "at most half the ring, the newest", true, { 3000, 3000 }, 100000, half, (float) (6000 - half) },
        { "a block longer than the ring: its end", true, { ScopeTap::kCapacity + 10 }, 100000, half, (float) (ScopeTap::kCapacity + 10 - half) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto tap = std::make_unique<ScopeTap>();
        tap->setOpen (c.open);
        int written = 0;
        for (int n : c.blocks)
        {
            const auto l = ramp (n, (float) written);
            std::vector<float> r (l.size());
            std::transform (l.begin(), l.end(), r.begin(), [] (float x) { return -x; });
            tap->write (l.data(), r.data(), n);
            written += n;
        }
        std::vector<float> l ((size_t) half), r ((size_t) half);
        const int count = tap->read (l.data(), r.data(), c.maxFrames);
        ASSERT_EQ (count, c.expectedCount);
        for (int i = 0; i < count; ++i)
        {
            ASSERT_EQ (l[(size_t) i], c.expectedFirst + (float) i) << i;
            ASSERT_EQ (r[(size_t) i], -l[(size_t) i]) << i;
        }
        // Read once: the next read brings only what came since.
        EXPECT_EQ (tap->read (l.data(), r.data(), c.maxFrames), 0);
    }
}

TEST (StereoScope, MidIsUpAndSideAcross)
{
    struct Case { float l, r, x, y; };
    const Case cases[] = {
        { 1.0f, 1.0f, 0.0f, 1.0f },     // mono: straight up
        { -1.0f, -1.0f, 0.0f, -1.0f },
        { 1.0f, -1.0f, -1.0f, 0.0f },   // opposite phase: across
        { 1.0f, 0.0f, -0.5f, 0.5f },    // left alone: up and to the left
        { 0.0f, 1.0f, 0.5f, 0.5f },     // right alone: up and to the right
        { 0.0f, 0.0f, 0.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        const auto p = StereoScope::pointFor (c.l, c.r);
        EXPECT_FLOAT_EQ (p.x, c.x) << c.l << " " << c.r;
        EXPECT_FLOAT_EQ (p.y, c.y) << c.l << " " << c.r;
    }
}

namespace
{
struct ScopeFixture : ::testing::Test
{
    ScopeFixture()
    {
        processor.prepareToPlay (48000.0, 480);
        editor.reset (static_cast<Brume2AudioProcessorEditor*> (processor.createEditor()));
        editor->setVisible (true);
    }

    ~ScopeFixture() override
    {
        editor.reset();
        processor.releaseResources();
    }

    // A tenth of a second of `signal (n)` -> (left, right) through the processor, then one tick.
    void play (const std::function<std::pair<float, float> (int)>& signal)
    {
        juce::AudioBuffer<float> buffer (2, 480);
        juce::MidiBuffer midi;
        for (int block = 0, n = 0; block < 10; ++block)
        {
            for (int i = 0; i < 480; ++i, ++n)
            {
                const auto [l, r] = signal (n);
                buffer.setSample (0, i, l);
                buffer.setSample (1, i, r);
            }
            processor.processBlock (buffer, midi);
        }
        editor->timerCallback();
    }

    // Where the dots are, relative to the plot's centre, in the scope's pixels at 100 %.
    struct Spread { int dots = 0; float widest = 0.0f, tallest = 0.0f; };
    Spread spread()
    {
        auto& scope = EditorWidget::scope (*editor);
        const auto image = scope.createComponentSnapshot (scope.getLocalBounds());
        const auto plot = scope.plotBounds();
        Spread s;
        for (int y = (int) plot.getY(); y < (int) plot.getBottom(); ++y)
            for (int x = (int) plot.getX(); x < (int) plot.getRight(); ++x)
            {
                const auto p = image.getPixelAt (x, y);
                if (p.getRed() < 120 || (int) p.getRed() - (int) p.getBlue() < 60)
                    continue;   // the background and the grey axes
                ++s.dots;
                s.widest = juce::jmax (s.widest, std::abs ((float) x + 0.5f - plot.getCentreX()));
                s.tallest = juce::jmax (s.tallest, std::abs ((float) y + 0.5f - plot.getCentreY()));
            }
        return s;
    }

    void openScope()
    {
        EditorWidget::monitorPanel (*editor).getScopeButton().setToggleState (true, juce::sendNotificationSync);
        ASSERT_TRUE (EditorWidget::scope (*editor).isOpen());
    }

    TemporaryRoots folders;
    Brume2AudioProcessor processor { folders.roots() };
    std::unique_ptr<Brume2AudioProcessorEditor> editor;
};

float sine (int n, double hz) { return 0.5f * (float) std::sin (2.0 * 3.14159265358979 * hz * n / 48000.0); }
} // namespace

TEST_F (ScopeFixture, ShowsMonoUprightOppositePhaseFlatAndAWideImageSpreadForTheOutputAndASoloedBand)
{
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    struct Case
    {
        const char* what;
        std::function<void()> setUp;
        std::function<std::pair<float, float> (int)> signal;
        bool upright, flat;   // a line along the mid axis, or along the side axis; neither: spread
    };
    const Case cases[] = {
        { "mono", [] {}, [] (int n) { return std::pair (sine (n, 440.0), sine (n, 440.0)); }, true, false },
        { "opposite phase", [] {}, [] (int n) { return std::pair (sine (n, 440.0), -sine (n, 440.0)); }, false, true },
        { "unrelated channels", [] {}, [&] (int) { return std::pair (noise (rng), noise (rng)); }, false, false },
        { "band 6 soloed, mono", [this] { processor.monitoring.setSoloed (5, true); },
          [&] (int) { const float x = noise (rng); return std::pair (x, x); }, true, false },
        { "band 6 soloed, widened by a Haas delay", [this] {
              processor.monitoring.setSoloed (5, true);
              processor.getParameterByIndex (5).setValueNotifyingHost (0.85f);
          }, [&] (int) { const float x = noise (rng); return std::pair (x, x); }, false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        processor.monitoring.clearSoloAndMute();
        processor.getParameterByIndex (5).setValueNotifyingHost (0.5f);
        c.setUp();
        play (c.signal);   // the glides and the filters settle on this signal
        openScope();
        play (c.signal);   // the automatic scale finds the figure
        play (c.signal);
        const auto s = spread();
        ASSERT_GT (s.dots, 20);
        const float radius = 0.5f * EditorWidget::scope (*editor).plotBounds().getWidth();
        EXPECT_EQ (s.widest < 2.5f, c.upright) << s.widest;
        EXPECT_EQ (s.tallest < 2.5f, c.flat) << s.tallest;
        // The automatic scale fills most of the plot with the figure.
        EXPECT_GT (juce::jmax (s.widest, s.tallest), 0.6f * radius);
        editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    }
}

TEST_F (ScopeFixture, ItsSwitchOpensItEscapeClosesItAndClosedItCostsTheAudioNothing)
{
    auto& scope = EditorWidget::scope (*editor);
    auto& scopeSwitch = EditorWidget::monitorPanel (*editor).getScopeButton();
    EXPECT_FALSE (scope.isOpen());
    EXPECT_EQ (scope.getTitle(), "Stereo field");
    EXPECT_TRUE (scope.getTooltip().isNotEmpty());
    EXPECT_TRUE (scopeSwitch.getTooltip().isNotEmpty());
    EXPECT_FALSE (processor.scopeTap.isOpen());

    openScope();
    EXPECT_TRUE (processor.scopeTap.isOpen());
    EXPECT_EQ (scope.getBounds(), EditorWidget::bandMonitor (*editor).getBounds());   // over the bands

    EXPECT_TRUE (editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (scope.isOpen());
    EXPECT_FALSE (processor.scopeTap.isOpen());
    editor->timerCallback();
    EXPECT_FALSE (scopeSwitch.getToggleState());

    // Closed, the audio thread writes nothing: opened again, only what comes after shows.
    play ([] (int n) { return std::pair (sine (n, 440.0), -sine (n, 440.0)); });
    openScope();
    std::vector<float> l (4096), r (4096);
    EXPECT_EQ (processor.scopeTap.read (l.data(), r.data(), 4096), 0);
}

TEST_F (ScopeFixture, TheScaleIsAutomaticOrFullScaleAndAClickOnItsLabelSwitches)
{
    auto& scope = EditorWidget::scope (*editor);
    openScope();
    EXPECT_TRUE (scope.isAutoScale());
    // A quiet mono sine, 40 dB below the test level: the automatic scale makes it fill the plot,
    // full scale leaves it a hundredth of the radius (0.5 x 0.01 up and down).
    const auto quiet = [] (int n) { const float x = 0.01f * sine (n, 440.0); return std::pair (x, x); };
    play (quiet);
    play (quiet);
    const float radius = 0.5f * scope.plotBounds().getWidth();
    EXPECT_GT (spread().tallest, 0.8f * radius);

    const auto label = scope.scaleLabelBounds().getCentre();
    scope.mouseUp (mouseAt (scope, label.x, label.y, {}));
    EXPECT_FALSE (scope.isAutoScale());
    EXPECT_FLOAT_EQ (scope.getGain(), 1.0f);
    play (quiet);
    play (quiet);
    EXPECT_LT (spread().tallest, 0.05f * radius + 1.5f);
}
