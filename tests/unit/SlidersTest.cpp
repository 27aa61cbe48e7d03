/*
 * Drives the Sliders page with simulated mouse, wheel and keyboard input and checks both its 16
 * band values and the events it reports to a recording callback. The fixture lays the page out 320
 * by 202 px, so each band is 20 px wide, starts every band at the host value 0.5 and clears the
 * record; each case calls setUpPage again, reusing one page and callback from a clean start.
 * Events are Begin, Change and End around each value change, plus Menu, Enter and Exit, each
 * carrying the page's first parameter index plus the band. Most checks concern their order: every
 * change must fall inside a gesture of its own band.
 */
#include "EditorTestSupport.h"

#include "editor/Sliders.h"

#include <gtest/gtest.h>

using namespace editortest;
using Style = Sliders::CurveStyle;

namespace
{
// 320 px wide (20 px per band), 202 px high (101 px from the centre to an edge).
struct SlidersFixture : ::testing::Test
{
    // Order matters: the callback is attached before refreshFromHost reads its values, and events
    // are cleared last so a case records only what it does itself.
    void setUpPage (Style style, int firstIndex, bool drawMode)
    {
        page.setBounds (0, 0, 320, 202);
        page.setCurveStyle (style);
        page.setFirstParameterIndex (firstIndex);
        page.setBandCallback (&callback);
        page.setDrawModeEnabled (drawMode);
        callback.values.fill (0.5f);
        page.refreshFromHost (false);   // all bands at the recorded 0.5
        callback.events.clear();
    }

    // Horizontal centre of a band: band 3 is at 70 px.
    static float bandX (int band) { return (float) band * 20.0f + 10.0f; }

    Sliders page;
    RecordingCallback callback;
};
}

TEST_F (SlidersFixture, DrawStrokeSetsEveryBandBetweenEventsEachInItsOwnGesture)
{
    setUpPage (Style::Centred, 0, true);

    // Down in band 0 at y 50, then drags that jump over bands: to band 3 at y 150, within band 3
    // up to y 20, then on to band 6 at y 152.
    page.mouseDown (mouseAt (page, bandX (0), 50));
    page.mouseDrag (mouseAt (page, bandX (3), 150));
    page.mouseDrag (mouseAt (page, bandX (3) + 5, 20));
    page.mouseDrag (mouseAt (page, bandX (6), 152));
    page.mouseUp (mouseAt (page, bandX (6), 152));

    // Begin and End only, with their parameter indices.
    std::vector<std::pair<Event::Kind, int>> gestures;
    for (const auto& e : callback.events)
        if (e.kind != Event::Change)
            gestures.push_back ({ e.kind, e.index });
    // The bands a fast stroke skips between two events get gestures of their own, in stroke order.
    const std::vector<std::pair<Event::Kind, int>> expected {
        { Event::Begin, 0 }, { Event::End, 0 }, { Event::Begin, 1 }, { Event::End, 1 }, { Event::Begin, 2 }, { Event::End, 2 },
        { Event::Begin, 3 }, { Event::End, 3 }, { Event::Begin, 4 }, { Event::End, 4 }, { Event::Begin, 5 }, { Event::End, 5 },
        { Event::Begin, 6 }, { Event::End, 6 }
    };
    EXPECT_EQ (gestures, expected);

    // Changes arrive only inside the gesture of their band.
    int open = -1;
    for (const auto& e : callback.events)
    {
        if (e.kind == Event::Begin) open = e.index;
        else if (e.kind == Event::End) open = -1;
        else EXPECT_EQ (e.index, open);
    }

    // Bands the stroke never reached keep the 0.5 set up.
    for (int band = 7; band < 16; ++band)
        EXPECT_EQ (page.getNormalisedValue (band), 0.5f) << "band " << band;
    // On this page a band's normalised value is the height over 202. Between two events the heights
    // lie on the straight line: 50 -> 150 over three bands, then 20 (the last event in band 3) -> 152.
    EXPECT_FLOAT_EQ (page.getNormalisedValue (0), 50.0f / 202.0f);
    // Band 1 lies a third of the way from y 50 to y 150: 83.3 px.
    EXPECT_NEAR (page.getNormalisedValue (1), (50.0f + 100.0f / 3.0f) / 202.0f, 1.0e-6f);
    EXPECT_NEAR (page.getNormalisedValue (2), (50.0f + 200.0f / 3.0f) / 202.0f, 1.0e-6f);
    // Band 3 keeps the last height seen in it, 20, not the 150 it was first set to; as a band
    // value that is 2 * 20 / 202 - 1, about -0.80.
    EXPECT_FLOAT_EQ (page.getBandValue (3), 2.0f * 20.0f / 202.0f - 1.0f);
    // From 20 in band 3 to 152 in band 6 the height rises 132 over three bands, 44 a band, giving
    // 64 and 108.
    EXPECT_NEAR (page.getNormalisedValue (4), 64.0f / 202.0f, 1.0e-6f);
    EXPECT_NEAR (page.getNormalisedValue (5), 108.0f / 202.0f, 1.0e-6f);
    EXPECT_FLOAT_EQ (page.getNormalisedValue (6), 152.0f / 202.0f);
}

TEST_F (SlidersFixture, DrawClickMapsHeightPerStyle)
{
    struct Case { Style style; float y; float normalised; };
    // Centred maps height y to y / 202 and BottomUp to 1 - y / 202, while Mirrored gives 0 on the
    // centre line at 101 and 1 at the top.
    const Case cases[] {
        { Style::BottomUp, 0.0f, 1.0f },      // top of Gain: +1
        { Style::Centred, 0.0f, 0.0f },       // top of Haas: -1
        { Style::Mirrored, 101.0f, 0.0f },    // centre line of Width: -1
        { Style::Mirrored, 0.0f, 1.0f },
        { Style::Centred, 101.0f, 0.5f },
        { Style::BottomUp, 152.0f, 1.0f - 152.0f / 202.0f },
    };
    for (const auto& c : cases)
    {
        // First index 16, so band 2 is parameter 18.
        setUpPage (c.style, 16, true);
        page.mouseDown (mouseAt (page, bandX (2), c.y));
        EXPECT_FLOAT_EQ (page.getNormalisedValue (18), c.normalised) << "style " << (int) c.style << " y " << c.y;
        // A press in draw mode changes its band once, without waiting for a drag.
        ASSERT_EQ (callback.count (Event::Change), 1);
        EXPECT_EQ (callback.events.back().index, 18);
        page.mouseUp (mouseAt (page, bandX (2), c.y));
        // After release, every gesture opened has been closed.
        EXPECT_EQ (callback.count (Event::Begin), callback.count (Event::End));
    }
}

TEST_F (SlidersFixture, DrawOutsideThePagePinsBandAndClampsValue)
{
    // BottomUp page starting at index 48: band 0 is parameter 48, band 8 is 56 and band 15 is 63.
    setUpPage (Style::BottomUp, 48, true);
    page.mouseDown (mouseAt (page, bandX (8), 100));
    // Left of and above the page: the band pins to 0 and the value clamps to the top, 1.0.
    page.mouseDrag (mouseAt (page, -40, -300));
    EXPECT_FLOAT_EQ (page.getNormalisedValue (48), 1.0f);
    // Right of and below the page: band 15, clamped to the bottom, 0.0.
    page.mouseDrag (mouseAt (page, 900, 900));
    EXPECT_FLOAT_EQ (page.getNormalisedValue (63), 0.0f);
    page.mouseUp (mouseAt (page, 900, 900));
    // Band 8, the 7 bands skipped on the way to band 0, band 0, the 14 skipped on the way to 15,
    // band 15: each in a gesture of its own. Band 8 lies 8/15 of the way from the top to the bottom.
    EXPECT_EQ (callback.count (Event::Begin), 24);
    EXPECT_EQ (callback.count (Event::End), 24);
    // Band 8 is redrawn on the way from band 0 at 1.0 to band 15 at 0.0, so it ends at 1 - 8/15 =
    // 7/15.
    EXPECT_NEAR (page.getNormalisedValue (56), 7.0f / 15.0f, 1.0e-6f);
}

TEST_F (SlidersFixture, RelativeDragFollowsTheMouseWithCtrlOrAltForFineSteps)
{
    struct Case { Style style; juce::ModifierKeys mods; float dy; float bandValue; };
    // Band values run from -1 to 1 and start at 0. A drag moves the value by dy / 101, a tenth of
    // that with Alt or Ctrl; moving down raises it on Centred and lowers it on Mirrored, moving up
    // raises it on BottomUp. So -40 px on Centred gives -0.396, and 400 px would give 3.96,
    // clamped to 1.
    const Case cases[] {
        { Style::Centred, kLeft, 101.0f, 1.0f },    // 101 px on a 202 px page moves by 1.0
        { Style::Centred, kAlt, 101.0f, 0.1f },
        { Style::Centred, kCtrl, 101.0f, 0.1f },    // where the window manager takes Alt+drag
        { Style::Centred, kCtrlShift, 101.0f, 0.0f },   // Shift still centres
        { Style::Centred, kLeft, -40.0f, -40.0f / 101.0f },
        { Style::BottomUp, kLeft, -101.0f, 1.0f },  // up raises a gain bar
        { Style::BottomUp, kAlt, 101.0f, -0.1f },
        { Style::BottomUp, kCtrl, -101.0f, 0.1f },
        { Style::Mirrored, kLeft, 40.0f, -40.0f / 101.0f },
        { Style::Centred, kLeft, 400.0f, 1.0f },    // clamped
    };
    for (const auto& c : cases)
    {
        setUpPage (c.style, 0, false);
        page.mouseDown (mouseAt (page, bandX (5), 60));
        EXPECT_EQ (callback.count (Event::Change), 0);   // a press without moving changes nothing
        // Modifiers go with the drags only; the release carries none.
        page.mouseDrag (mouseAt (page, bandX (5), 60 + c.dy, c.mods));
        // Moving sideways into band 12 keeps the drag on band 5.
        page.mouseDrag (mouseAt (page, bandX (12), 60 + c.dy, c.mods));   // sideways: no change
        page.mouseUp (mouseAt (page, bandX (12), 60 + c.dy));
        EXPECT_NEAR (page.getBandValue (5), c.bandValue, 1.0e-6f) << "style " << (int) c.style << " dy " << c.dy;
        EXPECT_FLOAT_EQ (page.getBandValue (12), 0.0f);
        // One gesture in all, on the pressed band; the first index is 0, so its index is 5.
        EXPECT_EQ (callback.count (Event::Begin), 1);
        EXPECT_EQ (callback.count (Event::End), 1);
        EXPECT_EQ (callback.events.front().index, 5);
    }
}

TEST_F (SlidersFixture, ShiftResetsPerStyleAndGesture)
{
    struct Case { Style style; bool drawMode; float normalised; };
    // Shift during a drag resets the band: to 0.5 in both relative cases, and when drawing to the
    // style's default, 1.0 for Mirrored and 0.5 for the others.
    const Case cases[] {
        { Style::Mirrored, false, 0.5f },   // relative drag: centre, even for Width
        { Style::Mirrored, true, 1.0f },    // drawing: the Width default
        { Style::Centred, true, 0.5f },
        { Style::BottomUp, false, 0.5f },
        { Style::BottomUp, true, 0.5f },
    };
    for (const auto& c : cases)
    {
        // First index 32, so band 1 is parameter 33.
        setUpPage (c.style, 32, c.drawMode);
        page.mouseDown (mouseAt (page, bandX (1), 30));
        page.mouseDrag (mouseAt (page, bandX (1), 10, kShift));
        page.mouseUp (mouseAt (page, bandX (1), 10));
        EXPECT_FLOAT_EQ (page.getNormalisedValue (33), c.normalised) << "style " << (int) c.style << " draw " << c.drawMode;
    }
}

TEST_F (SlidersFixture, DoubleClickAndWheelChangeValuesEachInAGesture)
{
    setUpPage (Style::Mirrored, 32, false);
    page.setNormalisedValue (36, 0.2f);
    // On Mirrored, double-clicking band 4 (parameter 36) resets it from 0.2 to 1.0; below, on
    // Centred, band 1 (parameter 17) goes from 0.9 to 0.5.
    page.mouseDoubleClick (mouseAt (page, bandX (4), 80, kLeft, 2));
    EXPECT_FLOAT_EQ (page.getNormalisedValue (36), 1.0f);
    // Begin, one Change, End.
    ASSERT_EQ (callback.events.size(), 3u);
    EXPECT_EQ (callback.events.front().kind, Event::Begin);
    EXPECT_EQ (callback.events.back().kind, Event::End);

    setUpPage (Style::Centred, 16, false);
    page.setNormalisedValue (17, 0.9f);
    page.mouseDoubleClick (mouseAt (page, bandX (1), 80, kLeft, 2));
    EXPECT_FLOAT_EQ (page.getNormalisedValue (17), 0.5f);

    struct WheelCase { Style style; juce::ModifierKeys mods; float delta; float bandValue; };
    // A wheel delta of 1 moves the band value by -0.2 on Centred and +0.2 on BottomUp, a tenth of
    // that with Alt or Ctrl; delta 20 would move it by 4.0 and clamps to 1.
    const WheelCase cases[] {
        { Style::Centred, {}, 1.0f, -0.2f },   // Pan
        { Style::BottomUp, {}, 1.0f, 0.2f },   // Gain
        { Style::Centred, juce::ModifierKeys (juce::ModifierKeys::altModifier), 1.0f, -0.02f },
        { Style::BottomUp, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier), 1.0f, 0.02f },
        { Style::BottomUp, {}, 20.0f, 1.0f },  // clamped
    };
    for (const auto& c : cases)
    {
        setUpPage (c.style, 16, false);
        wheel (page, bandX (9), 80, c.delta, c.mods);
        EXPECT_NEAR (page.getBandValue (9), c.bandValue, 1.0e-6f);
        ASSERT_EQ (callback.count (Event::Change), 1);
        // Hosts recording automation only within gestures would otherwise lose the change.
        ASSERT_EQ (callback.events.size(), 3u);
        EXPECT_EQ (callback.events[0].kind, Event::Begin);
        EXPECT_EQ (callback.events[1].kind, Event::Change);
        EXPECT_EQ (callback.events[2].kind, Event::End);
        // First index 16 plus band 9 gives 25 for all three events.
        for (const auto& e : callback.events)
            EXPECT_EQ (e.index, 25);
    }
}

TEST_F (SlidersFixture, DoubleClickChangesInsideTheGestureOfItsPress)
{
    // A real double-click arrives as down, up, down, double-click, up: the reset falls inside
    // the second press's gesture and opens none of its own.
    setUpPage (Style::BottomUp, 48, false);
    page.setNormalisedValue (50, 0.8f);
    // A full down-up gesture on band 2, parameter 50.
    click (page, bandX (2), 80);
    // Second press with click count 2: it opens the gesture the double-click falls into.
    page.mouseDown (mouseAt (page, bandX (2), 80, kLeft, 2));
    page.mouseDoubleClick (mouseAt (page, bandX (2), 80, kLeft, 2));
    page.mouseUp (mouseAt (page, bandX (2), 80, kLeft, 2));
    EXPECT_FLOAT_EQ (page.getNormalisedValue (50), 0.5f);
    int open = 0;
    for (const auto& e : callback.events)
    {
        // Begin only with no gesture open, End only with one open, Change only inside one.
        if (e.kind == Event::Begin) { EXPECT_EQ (open, 0); ++open; }
        else if (e.kind == Event::End) { EXPECT_EQ (open, 1); --open; }
        else EXPECT_EQ (open, 1) << "a change outside a gesture";
    }
    EXPECT_EQ (open, 0);
    // In relative mode the presses and releases change nothing themselves; the only change is the
    // reset to 0.5.
    EXPECT_EQ (callback.count (Event::Change), 1);
}

TEST_F (SlidersFixture, HoverFollowsMoveNotDragAndClearsOnExit)
{
    setUpPage (Style::Centred, 0, true);
    page.mouseMove (mouseAt (page, bandX (7), 40, {}));
    // Hover follows mouseMove to band 7.
    EXPECT_EQ (page.getHoveredBand(), 7);
    page.mouseDown (mouseAt (page, bandX (7), 40));
    page.mouseDrag (mouseAt (page, bandX (11), 40));
    // Dragging to band 11 leaves the hover on 7.
    EXPECT_EQ (page.getHoveredBand(), 7);
    page.mouseUp (mouseAt (page, bandX (11), 40));
    // x 400 lies past the 320 px page: no band.
    page.mouseMove (mouseAt (page, 400, 40, {}));
    EXPECT_EQ (page.getHoveredBand(), -1);
    page.mouseMove (mouseAt (page, bandX (2), 40, {}));
    page.mouseExit (mouseAt (page, bandX (2), 40, {}));
    // Exit clears the hover even though the pointer was over band 2.
    EXPECT_EQ (page.getHoveredBand(), -1);
}

TEST_F (SlidersFixture, RefreshFromHostWaitsForTheButtonRelease)
{
    setUpPage (Style::Centred, 0, false);
    page.mouseDown (mouseAt (page, bandX (0), 40));
    callback.values[3] = 0.9f;
    // While the button is held, the host value is not taken: refreshFromHost returns false and
    // band 3 stays at 0.5.
    EXPECT_FALSE (page.refreshFromHost (false));
    EXPECT_FLOAT_EQ (page.getNormalisedValue (3), 0.5f);
    page.mouseUp (mouseAt (page, bandX (0), 40));
    // After release the refresh takes 0.9 and reports a change.
    EXPECT_TRUE (page.refreshFromHost (false));
    EXPECT_FLOAT_EQ (page.getNormalisedValue (3), 0.9f);
    // A value that does not survive p -> 2p - 1 -> p exactly is not taken as a change again.
    callback.values[4] = 0.1f;
    EXPECT_TRUE (page.refreshFromHost (false));
    // The second refresh finds nothing new.
    EXPECT_FALSE (page.refreshFromHost (false));
}

TEST_F (SlidersFixture, ExtremeValuesStillDrawAOnePixelBar)
{
    struct Case { Style style; float normalised; int row; };
    // row is the pixel row where the bar must show even at its smallest: centre row 101 or bottom
    // row 201 of the 202 px page.
    const Case cases[] {
        { Style::Mirrored, 0.0f, 101 },   // Width at -1: a line on the centre
        { Style::Centred, 0.5f, 101 },    // Haas and Pan at 0: a line on the centre
        { Style::BottomUp, 0.0f, 201 },   // Gain at -1: the bottom row
    };
    for (const auto& c : cases)
    {
        setUpPage (c.style, 0, false);
        page.setIsSelectedPage (true);
        page.setColour (juce::Colours::black);
        for (int i = 0; i < 16; ++i)
            page.setNormalisedValue (i, c.normalised);
        // A cleared ARGB image, so any alpha comes from drawBands.
        juce::Image image (juce::Image::ARGB, 320, 202, true);
        {
            juce::Graphics g (image);
            page.drawBands (g, 320, 202);
        }
        // In band 0's centre column, x 10, the given row is painted and the row three above is
        // not.
        EXPECT_GT (image.getPixelAt (10, c.row).getAlpha(), 0) << "style " << (int) c.style;
        EXPECT_EQ (image.getPixelAt (10, c.row - 3).getAlpha(), 0) << "style " << (int) c.style;
    }
}

TEST_F (SlidersFixture, RightClickAsksForTheMenuAndChangesNothing)
{
    // In both modes: right-button press, drag, release and double-click.
    for (bool drawMode : { false, true })
    {
        setUpPage (Style::BottomUp, 48, drawMode);
        const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
        page.mouseDown (mouseAt (page, bandX (6), 10, right));
        page.mouseDrag (mouseAt (page, bandX (9), 190, right));
        page.mouseUp (mouseAt (page, bandX (9), 190, right));
        page.mouseDoubleClick (mouseAt (page, bandX (9), 190, right, 2));
        // Only the Menu request, for band 6 on a page starting at 48: parameter 54.
        ASSERT_EQ (callback.events.size(), 1u) << "draw " << drawMode;
        EXPECT_EQ (callback.events[0].kind, Event::Menu);
        EXPECT_EQ (callback.events[0].index, 54);
        for (int band = 0; band < 16; ++band)
            EXPECT_FLOAT_EQ (page.getNormalisedValue (48 + band), 0.5f);
        // No button counts as held after the right click.
        EXPECT_FALSE (page.isMouseButtonHeld());
    }
}

TEST_F (SlidersFixture, HoverReportsTheBandWithoutChangingIt)
{
    setUpPage (Style::Centred, 16, false);
    page.mouseMove (mouseAt (page, bandX (4), 40, {}));
    // Moving within band 4 reports nothing new.
    page.mouseMove (mouseAt (page, bandX (4) + 3, 90, {}));   // same band: nothing new
    page.mouseMove (mouseAt (page, bandX (5), 40, {}));
    page.mouseExit (mouseAt (page, bandX (5), 40, {}));
    // Each band's Enter is paired with an Exit before the next band's, at indices 16 + 4 and 16 +
    // 5.
    const std::vector<std::pair<Event::Kind, int>> expected {
        { Event::Enter, 20 }, { Event::Exit, 20 }, { Event::Enter, 21 }, { Event::Exit, 21 }
    };
    std::vector<std::pair<Event::Kind, int>> seen;
    for (const auto& e : callback.events)
        seen.push_back ({ e.kind, e.index });
    EXPECT_EQ (seen, expected);
}

TEST_F (SlidersFixture, ArrowKeysNudgeTheHoveredOrLastTouchedBandInAGesture)
{
    struct Case { Style style; int direction; bool fine; float bandValue; };
    // A nudge moves the band value by 0.02, or 0.002 when fine; up raises it on BottomUp and
    // Mirrored and lowers it on Centred.
    const Case cases[] {
        { Style::BottomUp, 1, false, 0.02f },    // Gain: up raises the bar
        { Style::BottomUp, -1, true, -0.002f },
        { Style::Centred, 1, false, -0.02f },    // Haas, Pan: up moves the bar up, towards -1
        { Style::Mirrored, 1, true, 0.002f },
    };
    for (const auto& c : cases)
    {
        setUpPage (c.style, 0, false);
        page.mouseMove (mouseAt (page, bandX (7), 40, {}));
        // Drops the Enter event from the hover, so only the nudge's events are counted.
        callback.events.clear();
        page.nudge (c.direction, c.fine);
        EXPECT_NEAR (page.getBandValue (7), c.bandValue, 1.0e-6f);
        ASSERT_EQ (callback.events.size(), 3u);
        EXPECT_EQ (callback.events[0].kind, Event::Begin);
        EXPECT_EQ (callback.events[1].kind, Event::Change);
        EXPECT_EQ (callback.events[2].kind, Event::End);
        EXPECT_EQ (callback.events[1].index, 7);
    }

    // Without hover: the band last touched; Left and Right move to the neighbours.
    setUpPage (Style::BottomUp, 48, false);
    // Click, then exit: band 3 is the last touched and nothing is hovered.
    click (page, bandX (3), 100);
    page.mouseExit (mouseAt (page, bandX (3), 100, {}));
    // Right to band 4, so the nudge goes there: parameter 48 + 4 = 52.
    page.moveKeyboardBand (1);
    callback.events.clear();
    page.nudge (1, false);
    EXPECT_NEAR (page.getBandValue (4), 0.02f, 1.0e-6f);
    EXPECT_EQ (callback.events.front().index, 52);
    // Twenty more moves stop at the last band, 15, rather than wrapping.
    for (int i = 0; i < 20; ++i)
        page.moveKeyboardBand (1);
    EXPECT_EQ (page.getKeyboardBand(), 15);
}
