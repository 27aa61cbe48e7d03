#include "EditorTestSupport.h"

#include "dsp/BandEngine.h"
#include "editor/TabSelector.h"
#include "editor/VUMeters.h"
#include "editor/ZTChangeView.h"
#include "editor/ZTMultiSwitch.h"
#include "rules/ParameterSpecs.h"
#include "support/CrossoverModel.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace editortest;

namespace
{
struct RecordingTabDelegate : TabSelector::Delegate
{
    void tabChanged (TabSelector*, int index) override { calls.push_back (index); }
    std::vector<int> calls;
};

struct TabSelectorFixture : ::testing::Test
{
    TabSelectorFixture()
    {
        const juce::uint32 colours[] { 0xFFDA5B5B, 0xFF8CB95B, 0xFFF5A623, 0xFF4A90E2 };
        for (int tab = 0; tab < 4; ++tab)
        {
            pages[(size_t) tab].setColour (juce::Colour (colours[tab]));
            pages[(size_t) tab].setNormalisedValue (0, 0.1f + 0.2f * (float) tab);
            selector.setPage (tab, &pages[(size_t) tab]);
            selector.getTabButton (tab).setup (tab, &selector, {}, {}, {});
            selector.addAndMakeVisible (selector.getTabButton (tab));
        }
        selector.setTabCount (4);
        selector.setDelegate (&delegate);
        selector.addAndMakeVisible (meters);
        selector.setOverlay (&meters);
        selector.setBounds (25, 0, 700, 260);
        selector.setSelectedTab (0);
    }

    juce::uint32 imageChecksum() const
    {
        juce::Image::BitmapData data (const_cast<juce::Image&> (selector.getInactivePagesImage()), juce::Image::BitmapData::readOnly);
        juce::uint32 sum = 0;
        for (int y = 0; y < data.height; ++y)
            for (int x = 0; x < data.width; ++x)
                sum = sum * 31u + data.getPixelColour (x, y).getARGB();
        return sum;
    }

    std::array<Sliders, 4> pages;
    VUMeters meters;
    TabSelector selector;
    RecordingTabDelegate delegate;
};
}

TEST_F (TabSelectorFixture, ClickOnAnotherTabNotifiesThenShowsThatPageUnderTheMeters)
{
    auto& gainTab = selector.getTabButton (3);
    EXPECT_EQ (gainTab.getX(), 141);
    click (gainTab, 10, 10);

    EXPECT_EQ (delegate.calls, std::vector<int> { 3 });
    EXPECT_EQ (selector.getSelectedIndex(), 3);
    EXPECT_TRUE (gainTab.getIsSelected());
    EXPECT_FALSE (selector.getTabButton (0).getIsSelected());

    int pageChildren = 0;
    for (auto& page : pages)
        pageChildren += page.getParentComponent() == &selector ? 1 : 0;
    EXPECT_EQ (pageChildren, 1);
    EXPECT_EQ (pages[3].getParentComponent(), &selector);
    EXPECT_LT (selector.getIndexOfChildComponent (&pages[3]), selector.getIndexOfChildComponent (&meters));
    EXPECT_TRUE (pages[3].getIsSelectedPage());
    EXPECT_FLOAT_EQ (pages[3].getAlpha(), 1.0f);
    EXPECT_NEAR (pages[0].getAlpha(), 0.3f, 0.5f / 255.0f);
    EXPECT_FALSE (pages[0].getIsSelectedPage());
    EXPECT_EQ (pages[3].getBounds(), juce::Rectangle<int> (16, 58, 668, 202));
    EXPECT_EQ (meters.getBounds(), pages[3].getBounds());

    // Haas, Pan and Width are outlined in the background picture; Gain is not.
    const auto& image = selector.getInactivePagesImage();
    bool haasColourFound = false;
    for (int y = 0; y < 300 && ! haasColourFound; ++y)
        haasColourFound = image.getPixelAt (20, y).getRed() > 200 && image.getPixelAt (20, y).getGreen() < 120;
    EXPECT_TRUE (haasColourFound);
}

TEST_F (TabSelectorFixture, ClickOnTheSelectedTabOrReleaseOutsideChangesNothing)
{
    const auto before = imageChecksum();
    click (selector.getTabButton (0), 10, 10);
    EXPECT_TRUE (delegate.calls.empty());
    EXPECT_EQ (imageChecksum(), before);

    auto& panTab = selector.getTabButton (1);
    panTab.mouseDown (mouseAt (panTab, 10, 10));
    EXPECT_FLOAT_EQ (panTab.getAlpha(), 0.8f);
    panTab.mouseUp (mouseAt (panTab, 10, 60));
    EXPECT_FLOAT_EQ (panTab.getAlpha(), 1.0f);
    EXPECT_TRUE (delegate.calls.empty());
    EXPECT_EQ (selector.getSelectedIndex(), 0);
}

TEST_F (TabSelectorFixture, HoverShowsTheHoverPicture)
{
    auto& tab = selector.getTabButton (2);
    tab.mouseEnter (mouseAt (tab, 5, 5, {}));
    EXPECT_TRUE (tab.getIsHovered());
    tab.mouseExit (mouseAt (tab, 5, 5, {}));
    EXPECT_FALSE (tab.getIsHovered());
}

TEST (ZTMultiSwitch, ClickCyclesBetweenOffAndHalfInsideOneGesture)
{
    RecordingCallback callback;
    ZTMultiSwitch bypass;
    bypass.init (64, "btn_bypass_default", "btn_bypass_active", &callback);
    bypass.setBounds (0, 0, 24, 24);
    bypass.setValue (1.0f);   // set by the host
    EXPECT_EQ (bypass.getShownState(), 1);

    const float expected[] { 0.0f, 0.5f, 0.0f };
    for (float value : expected)
    {
        callback.events.clear();
        click (bypass, 12, 12);
        EXPECT_FLOAT_EQ (bypass.getValue(), value);
        ASSERT_EQ (callback.events.size(), 3u);
        EXPECT_EQ (callback.events[0].kind, Event::Begin);
        EXPECT_EQ (callback.events[1].kind, Event::Change);
        EXPECT_FLOAT_EQ (callback.events[1].value, value);
        EXPECT_EQ (callback.events[1].index, 64);
        EXPECT_EQ (callback.events[2].kind, Event::End);
    }

    callback.events.clear();
    bypass.mouseDown (mouseAt (bypass, 12, 12));
    bypass.mouseUp (mouseAt (bypass, 30, 12));
    EXPECT_TRUE (callback.events.empty());
    EXPECT_FLOAT_EQ (bypass.getValue(), 0.0f);
}

TEST (VUMeters, UpdateTurnsAccumulatorsIntoSpreadsAndDecays)
{
    BandEngine engine;
    VUMeters meters;
    auto& acc = engine.getMeters();
    // The engine keeps band b in vector b % 4, lane b / 4, and stores a meter at vector * 4 + lane:
    // band 5 is vector 1 lane 1, band 9 is vector 1 lane 2.
    const size_t e5 = 5, e9 = 6;
    acc.peakLeft[e5] = 0.5f;
    acc.peakRight[e5] = 0.25f;
    acc.sideMinimum[e5] = -0.2f;
    acc.sideMaximum[e5] = 0.1f;
    acc.peakLeft[e9] = 0.7f;    // mono: equal peaks, no side
    acc.peakRight[e9] = 0.7f;

    meters.update (engine.getMeters());
    const float upper = std::pow (0.5f, 0.33f) * 0.2f;
    const float lower = std::pow (0.25f, 0.33f) * 0.1f;
    EXPECT_FLOAT_EQ (meters.getShownUpper (5), upper);
    EXPECT_FLOAT_EQ (meters.getShownLower (5), lower);
    EXPECT_FLOAT_EQ (meters.getShownPeak (5), 0.5f);
    EXPECT_FLOAT_EQ (meters.getShownUpper (9), 0.0f);
    EXPECT_FLOAT_EQ (meters.getShownLower (9), 0.0f);
    EXPECT_FLOAT_EQ (meters.getShownPeak (9), 0.7f);
    EXPECT_FLOAT_EQ (meters.getShownPeak (0), 0.0f);
    for (size_t i = 0; i < 16; ++i)
    {
        EXPECT_EQ (acc.peakLeft[i].load(), 0.0f);
        EXPECT_EQ (acc.sideMinimum[i].load(), 0.0f);
    }

    // Silence: every shown value falls by 0.9 per tick.
    float expectedPeak = 0.7f;
    for (int tick = 0; tick < 22; ++tick)
    {
        meters.update (engine.getMeters());
        expectedPeak = (float) ((double) expectedPeak * 0.9);
    }
    EXPECT_FLOAT_EQ (meters.getShownPeak (9), expectedPeak);
    EXPECT_LT (meters.getShownPeak (9), 0.07f);

    // A new, higher peak shows at once.
    acc.peakRight[e9] = 0.3f;
    meters.update (engine.getMeters());
    EXPECT_FLOAT_EQ (meters.getShownPeak (9), 0.3f);
}

// The meters as a user sees them: the real engine fed a tone, the editor's meter computation fed
// by the engine once per timer tick.
namespace
{
struct MeteredEngine
{
    static constexpr float kRate = 48000.0f;
    static constexpr int kBlock = 512;
    static constexpr int kBlocksPerTick = 3;   // about 30 ticks a second, as the editor's timer

    MeteredEngine()
    {
        const auto defaults = normalisedDefaults();
        engine.setSampleRate (kRate);
        engine.updateSmoothingTargets (defaults.data());
        engine.snapSmoothing();
    }

    // Plays `seconds` of a sine (amplitude 0 for silence) into both channels, block by block as the
    // processor does, and ticks the meters as the editor's timer does.
    void play (double hz, float amplitude, double seconds)
    {
        const int blocks = (int) std::ceil (seconds * kRate / kBlock);
        std::vector<float> left (kBlock), right (kBlock);
        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < kBlock; ++i, ++sample)
                left[(size_t) i] = right[(size_t) i] = amplitude * (float) std::sin (2.0 * CrossoverModel::kPi * hz * (double) sample / kRate);
            engine.processBlock (left.data(), right.data(), kBlock);
            engine.publishMeters();
            if (ticking && ++blocksSinceTick == kBlocksPerTick)
            {
                meters.update (engine.getMeters());
                blocksSinceTick = 0;
            }
        }
    }

    BandEngine engine;
    VUMeters meters;
    long sample = 0;
    int blocksSinceTick = 0;
    bool ticking = true;
};
} // namespace

// A tone at each band's centre (the geometric mean of its published edges) lights every column as
// much as the crossover tree passes that tone into the column's band, and the column that lights
// most is the one whose band passes the tone best. The narrow upper bands overlap, so the
// neighbours light too, each by its own transfer function.
TEST (VUMeters, EachBandsToneLightsItsOwnColumn)
{
    constexpr float amplitude = 0.5f;
    const double unityWidth = 2.0 * 0.707 * 0.707;
    for (int band = 0; band < kNumBands; ++band)
    {
        SCOPED_TRACE ("tone in band " + std::to_string (band));
        const double hz = CrossoverModel::centre (band);
        MeteredEngine rig;
        rig.ticking = false;
        rig.play (hz, amplitude, 0.5);             // past the filters' onset
        rig.engine.getMeters().clear();
        rig.play (hz, amplitude, 0.25);            // the steady tone, at least eight cycles of it
        VUMeters fresh;
        fresh.update (rig.engine.getMeters());

        int loudestExpected = 0, loudestShown = 0;
        for (int column = 0; column < kNumBands; ++column)
        {
            const double expected = amplitude * unityWidth * std::abs (CrossoverModel::bandResponse (column, MeteredEngine::kRate, hz));
            const double shown = fresh.getShownPeak (column);
            // 3 %, above a floor for the single-precision filters' rounding noise far down the skirts
            // (about -50 dB below the tone).
            EXPECT_NEAR (shown, expected, 0.03 * expected + 0.005) << "column " << column;
            // A mono tone leans nowhere.
            EXPECT_NEAR (fresh.getShownUpper (column), 0.0f, 1.0e-6f) << "column " << column;
            EXPECT_NEAR (fresh.getShownLower (column), 0.0f, 1.0e-6f) << "column " << column;
            if (expected > std::abs (CrossoverModel::bandResponse (loudestExpected, MeteredEngine::kRate, hz)) * amplitude * unityWidth)
                loudestExpected = column;
            if (shown > fresh.getShownPeak (loudestShown))
                loudestShown = column;
        }
        EXPECT_EQ (loudestShown, loudestExpected);
        if (band < 6 || band == 15)
        {
            EXPECT_EQ (loudestShown, band);   // the wide bands own their centres outright
        }
    }
}

// After the music stops, every meter falls to nothing: the engine publishes only what it has heard
// since its last publication, and the display decays by 0.9 a tick.
TEST (VUMeters, MetersFallAfterSilence)
{
    struct Case { double hz; float left, right; };
    const Case cases[] { { 90.0, 0.9f, 0.9f }, { 1000.0, 0.8f, 0.1f }, { 15000.0, 0.0f, 0.7f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.hz);
        MeteredEngine rig;
        std::vector<float> left (MeteredEngine::kBlock), right (MeteredEngine::kBlock);
        for (int b = 0; b < 30; ++b)
        {
            for (int i = 0; i < MeteredEngine::kBlock; ++i)
            {
                const float s = (float) std::sin (2.0 * CrossoverModel::kPi * c.hz * (double) (b * MeteredEngine::kBlock + i) / MeteredEngine::kRate);
                left[(size_t) i] = c.left * s;
                right[(size_t) i] = c.right * s;
            }
            rig.engine.processBlock (left.data(), right.data(), MeteredEngine::kBlock);
            rig.engine.publishMeters();
        }
        rig.meters.update (rig.engine.getMeters());
        float loudest = 0.0f;
        for (int column = 0; column < kNumBands; ++column)
            loudest = std::max (loudest, rig.meters.getShownPeak (column));
        ASSERT_GT (loudest, 0.3f);

        rig.play (0.0, 0.0f, 3.0);   // three seconds of silence, 90 ticks
        for (int column = 0; column < kNumBands; ++column)
        {
            EXPECT_LT (rig.meters.getShownPeak (column), 1.0e-3f) << "column " << column;
            EXPECT_LT (rig.meters.getShownUpper (column), 1.0e-3f) << "column " << column;
            EXPECT_LT (rig.meters.getShownLower (column), 1.0e-3f) << "column " << column;
        }
    }
}

TEST (ZTChangeView, FadeStepsAndReversesFromWhereItIs)
{
    ZTChangeView view;
    EXPECT_FLOAT_EQ (view.getAlpha(), 0.0f);

    view.setGestureActive (true);
    for (int tick = 0; tick < 5; ++tick)
        view.advanceFade();
    EXPECT_NEAR (view.getOpacity(), 0.4f, 1.0e-6f);
    EXPECT_NEAR (view.getAlpha(), 0.4f, 0.5f / 255.0f);

    view.setGestureActive (false);   // ends before full opacity: fades out from 0.4
    view.advanceFade();
    EXPECT_NEAR (view.getOpacity(), 0.32f, 1.0e-6f);
    for (int tick = 0; tick < 10; ++tick)
        view.advanceFade();
    EXPECT_FLOAT_EQ (view.getOpacity(), 0.0f);
    EXPECT_FLOAT_EQ (view.getAlpha(), 0.0f);

    view.setGestureActive (true);
    int ticks = 0;
    while (view.getOpacity() < 1.0f && ticks < 100)
    {
        view.advanceFade();
        ++ticks;
    }
    EXPECT_EQ (ticks, 13);
    EXPECT_FLOAT_EQ (view.getAlpha(), 1.0f);
}
