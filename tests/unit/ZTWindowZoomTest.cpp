/*
 * Tests the window zoom control. ZTWindowZoom::init reads a zoom level stored as text in the
 * global settings file, then sets its own scale, the process-wide desktop scale factor and the
 * highlighted menu line, and puts its button in the parent. Picking a line in the open menu writes
 * the level back at once, so the next editor opens at that level. Presses that pick nothing leave
 * the file and the scale alone. keepInside is checked on its own as pure geometry.
 */
#include "EditorTestSupport.h"

#include "editor/PluginEditor.h"
#include "processor/ZTGlobalSettings.h"
#include "editor/ZTWindowZoom.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

using namespace editortest;

namespace
{
struct ZoomFixture : ::testing::Test
{
    // Gives the parent the editor's 700 x 280 size, the width the editor keeps even when zoomed.
    ZoomFixture() { parent.setSize (700, 280); }
    // The desktop scale factor is process-wide and init changes it, so each test puts it back to
    // keep one test's zoom out of the next.
    ~ZoomFixture() override { juce::Desktop::getInstance().setGlobalScaleFactor (1.0f); }

    void storeZoom (const juce::String& text)
    {
        // Writes through ZTGlobalSettings so the file lands where, and in the form, the code under
        // test reads it. The ASSERT only ends this helper, not the test.
        ZTGlobalSettings writer (folders.roots());
        writer.properties->setValue ("Zoom", text);
        ASSERT_TRUE (writer.properties->save());
    }

    juce::String storedZoom()
    {
        juce::PropertiesFile reader (settingsFileIn (folders), ZTGlobalSettings::fileOptions());
        return reader.getValue ("Zoom", "<none>");
    }

    TemporaryRoots folders;
    juce::Component parent;
};
}

TEST_F (ZoomFixture, StoredLevelSetsScaleAndHighlightedLine)
{
    struct Case { const char* stored; float factor; int item; };
    const Case cases[] {
        { "75", 0.75f, 0 }, { "100", 1.0f, 1 }, { "125", 1.25f, 2 }, { "150", 1.5f, 3 }, { "175", 1.75f, 4 },
        { "200", 2.0f, 5 }, { "300", 3.0f, 1 }, { "301", 1.0f, 1 }, { "abc", 1.0f, 1 }, { "50", 0.5f, 1 }, { "19", 1.0f, 1 },
    };
    for (const auto& c : cases)
    {
        storeZoom (c.stored);
        ZTGlobalSettings settings (folders.roots());
        ZTWindowZoom zoom;
        zoom.init (&parent, &settings);
        EXPECT_FLOAT_EQ (zoom.getCurrentScale(), c.factor) << c.stored;
        EXPECT_FLOAT_EQ (juce::Desktop::getInstance().getGlobalScaleFactor(), c.factor) << c.stored;
        EXPECT_EQ (zoom.getSelectedItem(), c.item) << c.stored;
        EXPECT_EQ (zoom.zoomButton.getParentComponent(), &parent);
        EXPECT_FALSE (zoom.isMenuOpen());
        // Resets inside the loop so every case starts from a factor of 1.0.
        juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
    }
}

TEST_F (ZoomFixture, MissingFileMeansHundredAndLeavesTheScaleAlone)
{
    // A factor other than 1.0 makes any write by init visible.
    juce::Desktop::getInstance().setGlobalScaleFactor (1.7f);
    ZTGlobalSettings settings (folders.roots());
    ZTWindowZoom zoom;
    zoom.init (&parent, &settings);
    EXPECT_EQ (zoom.getSelectedItem(), 1);
    // The stored 1.0 equals the window's own starting scale: the process-wide factor is not touched.
    EXPECT_FLOAT_EQ (juce::Desktop::getInstance().getGlobalScaleFactor(), 1.7f);
}

TEST_F (ZoomFixture, ChoosingALevelWritesItAtOnceAndANewWindowOpensThere)
{
    {
        // The inner scope destroys this editor before the second one is made, so the second must
        // take its level from the file.
        Brume2AudioProcessor processor (folders.roots());
        std::unique_ptr<Brume2AudioProcessorEditor> editor (static_cast<Brume2AudioProcessorEditor*> (processor.createEditor()));
        auto& zoom = editor->getWindowZoom();
        click (zoom.zoomButton, 9, 9);
        ASSERT_TRUE (zoom.isMenuOpen());
        EXPECT_EQ (zoom.getBounds(), juce::Rectangle<int> (3, 28, 80, 120));
        // Above everything but what always lies on top (the tooltip window).
        for (int i = editor->getIndexOfChildComponent (&zoom) + 1; i < editor->getNumChildComponents(); ++i)
            EXPECT_TRUE (editor->getChildComponent (i)->isAlwaysOnTop());

        auto& line = zoom.getItem (3);
        EXPECT_EQ (line.label, "150%");
        click (line, 40, 10);
        EXPECT_FALSE (zoom.isMenuOpen());
        EXPECT_EQ (storedZoom(), "150");
        EXPECT_FLOAT_EQ (juce::Desktop::getInstance().getGlobalScaleFactor(), 1.5f);
    }
    // Back to 1.0, so the 1.5 checked below can only come from the new editor reading "150".
    juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);

    Brume2AudioProcessor processor (folders.roots());
    std::unique_ptr<Brume2AudioProcessorEditor> editor (static_cast<Brume2AudioProcessorEditor*> (processor.createEditor()));
    EXPECT_EQ (editor->getWindowZoom().getSelectedItem(), 3);
    EXPECT_FLOAT_EQ (juce::Desktop::getInstance().getGlobalScaleFactor(), 1.5f);
    // Zoom scales the window, not the editor's logical size.
    EXPECT_EQ (editor->getWidth(), 700);
}

TEST_F (ZoomFixture, ReleasingOutsideOrClickingBesideTheMenuChangesNothing)
{
    ZTGlobalSettings settings (folders.roots());
    ZTWindowZoom zoom;
    zoom.init (&parent, &settings);
    zoom.openMenu();

    auto& line = zoom.getItem (5);
    line.mouseDown (mouseAt (line, 10, 10));
    EXPECT_TRUE (line.pressed);
    // Releasing at y 30 lands outside the line, so it only drops the pressed state.
    line.mouseUp (mouseAt (line, 10, 30));
    EXPECT_FALSE (line.pressed);
    EXPECT_EQ (zoom.getSelectedItem(), 1);
    EXPECT_TRUE (zoom.isMenuOpen());

    auto& selected = zoom.getItem (1);
    // The line already selected does not take a press.
    selected.mouseDown (mouseAt (selected, 10, 10));
    EXPECT_FALSE (selected.pressed);

    // A press on the plate beside the lines closes the menu and takes the plate out of its parent.
    zoom.getPlate().mouseDown (mouseAt (zoom.getPlate(), 400, 200));
    EXPECT_FALSE (zoom.isMenuOpen());
    EXPECT_EQ (zoom.getPlate().getParentComponent(), nullptr);
    EXPECT_EQ (storedZoom(), "<none>");
    EXPECT_FLOAT_EQ (juce::Desktop::getInstance().getGlobalScaleFactor(), 1.0f);
}

TEST (WindowZoomPlacement, AZoomedWindowStaysInsideTheWorkArea)
{
    // A 1600 x 900 screen with a 30-pixel panel at the top; a frame with a 24-pixel title bar and
    // 2-pixel edges. Expected places worked out by hand from the outer frame.
    const juce::Rectangle<int> area (0, 30, 1600, 870);
    // Top, left, bottom, right: a 24-pixel title bar and 2-pixel edges.
    const juce::BorderSize<int> frame (24, 2, 2, 2);
    struct Case { const char* what; juce::Rectangle<int> window; juce::Point<int> expected; };
    const Case cases[] = {
        { "fits: stays where it is", { 100, 100, 700, 280 }, { 100, 100 } },
        { "runs off the right", { 449, 100, 1400, 560 }, { 1600 - 2 - 1400, 100 } },
        { "runs off the bottom", { 100, 500, 700, 560 }, { 100, 900 - 2 - 560 } },
        { "off both", { 1000, 700, 1400, 560 }, { 198, 338 } },
        { "above the panel", { 100, 10, 700, 280 }, { 100, 30 + 24 } },
        { "left of the screen", { -50, 100, 700, 280 }, { 2, 100 } },
        { "wider than the screen", { 300, 100, 1700, 280 }, { 2, 100 } },
    };
    for (const auto& c : cases)
    {
        // Example, "off both": x = 1600 - 2 - 1400 = 198 and y = 900 - 2 - 560 = 338. A window too
        // wide to fit is pinned to the left edge plus the frame, 2.
        const auto placed = ZTWindowZoom::keepInside (c.window, area, frame);
        EXPECT_EQ (placed.getPosition(), c.expected) << c.what;
        EXPECT_EQ (placed.getWidth(), c.window.getWidth()) << c.what;
        EXPECT_EQ (placed.getHeight(), c.window.getHeight()) << c.what;
    }
}
