#include "EditorTestSupport.h"

#include "look/ImageResources.h"
#include "editor/PluginEditor.h"
#include "look/SharedFonts.h"
#include "processor/PluginProcessor.h"
#include "support/EditorWidgets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace editortest;

namespace
{
juce::Image pictureOf (juce::Component& editor)
{
    juce::Image shot (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    juce::Graphics g (shot);
    editor.paintEntireComponent (g, false);
    return shot;
}

// How many pixels along a line of the picture are white, as the focus ring is.
int whitePixelsAlong (const juce::Image& shot, juce::Point<int> start, juce::Point<int> step, int count)
{
    int white = 0;
    for (int i = 0; i < count; ++i, start += step)
        if (shot.getPixelAt (start.x, start.y).getBrightness() > 0.95f)
            ++white;
    return white;
}

// How many pixels of the window's top edge of this rectangle are white.
int whitePixelsOnTopEdge (juce::Component& editor, juce::Rectangle<int> area)
{
    return whitePixelsAlong (pictureOf (editor), area.getPosition(), { 1, 0 }, area.getWidth());
}

struct EditorFixture : ::testing::Test
{
    std::unique_ptr<Brume2AudioProcessorEditor> openEditor()
    {
        return std::unique_ptr<Brume2AudioProcessorEditor> (static_cast<Brume2AudioProcessorEditor*> (processor.createEditor()));
    }

    void setParameter (int index, float value) { processor.getParameterByIndex (index).setValueNotifyingHost (value); }

    TemporaryRoots folders;
    Brume2AudioProcessor processor { folders.roots() };
};
}

TEST_F (EditorFixture, OpensAtItsSizeWithArtworkWithoutADisplay)
{
    // Headless (as in CI) the desktop has no display; the editor then works at scale 1.0.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        EXPECT_DOUBLE_EQ (mainDisplayScale(), 1.0);
    }
    auto editor = openEditor();
    EXPECT_EQ (editor->getWidth(), 700);
    EXPECT_EQ (editor->getHeight(), 280);
    EXPECT_EQ (EditorWidget::version (*editor).getText(), "v" BRUME2_PROJECT_VERSION);
    // The band area ends inside the window, so the last band is whole.
    EXPECT_EQ (EditorWidget::tabs (*editor).getBounds(), juce::Rectangle<int> (25, 0, 675, 260));
    EXPECT_EQ (EditorWidget::page (*editor, 0).getBounds(), juce::Rectangle<int> (16, 58, 643, 202));
    EXPECT_EQ (EditorWidget::pencil (*editor).getBounds(), juce::Rectangle<int> (218, 0, 45, 37));
    EXPECT_EQ (EditorWidget::bypass (*editor).getBounds(), juce::Rectangle<int> (669, 6, 24, 24));

    const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
    EXPECT_EQ (image.getWidth(), 700);
    // Dark top bar over a light band area.
    EXPECT_LT (image.getPixelAt (400, 20).getBrightness(), 0.3f);
    EXPECT_GT (image.getPixelAt (400, 150).getBrightness(), 0.7f);
}

TEST (ImageResources, NamesPickTheResolutionOfTheDisplay)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
        GTEST_SKIP() << "a real display decides the resolution";
    struct Case { const char* name; int width; int height; };
    const Case cases[] {
        // Each picture has the size it is drawn at: the background fills the window below y 37.
        { "bg", 700, 243 }, { "topbar_bg", 700, 45 }, { "brume_logo", 90, 18 }, { "zuvotone_logo", 40, 8 },
        { "lbl_l", 6, 9 }, { "lbl_r", 6, 9 }, { "lbl_2_8khz", 41, 10 }, { "btn_haas_hover", 51, 37 },
        { "btn_pan_active", 45, 37 }, { "btn_ms_default", 45, 37 }, { "btn_gain_active", 50, 37 },
        { "btn_drawmode_active_ms", 45, 37 }, { "btn_bypass_active", 24, 24 }, { "preset_bg", 198, 22 },
        { "btn_undo", 22, 22 }, { "btn_redo_none", 22, 22 },
    };
    for (double scale : { 1.0, 2.0 })
    {
        for (const auto& c : cases)
        {
            const auto image = loadImage (c.name, scale > 1.0);
            EXPECT_EQ (image.getWidth(), (int) (c.width * scale)) << c.name;
            EXPECT_EQ (image.getHeight(), (int) (c.height * scale)) << c.name;
        }
    }
    EXPECT_FALSE (loadImage ("no_such_picture").isValid());
    EXPECT_EQ (loadResourceImage ("arrow_left_white_png").getWidth(), 16);
    EXPECT_EQ (loadResourceImage ("zoom_pressed_png").getWidth(), 32);
}

TEST_F (EditorFixture, TimerPicksUpAutomationWithinOneTickButNotUnderAHeldButton)
{
    auto editor = openEditor();
    auto& haas = EditorWidget::page (*editor, 0);
    auto& pan = EditorWidget::page (*editor, 1);

    // An unselected page changes in the background picture.
    const auto before = EditorWidget::tabs (*editor).getInactivePagesImage().createCopy();
    setParameter (20, 0.95f);
    editor->timerCallback();
    EXPECT_FLOAT_EQ (pan.getNormalisedValue (20), 0.95f);
    const auto& after = EditorWidget::tabs (*editor).getInactivePagesImage();
    bool differs = false;
    for (int y = 0; y < after.getHeight() && ! differs; y += 2)
        for (int x = 161; x < 201 && ! differs; ++x)   // band 5 of 643 px
            differs = before.getPixelAt (x, y) != after.getPixelAt (x, y);
    EXPECT_TRUE (differs);

    // The page under the mouse keeps its values until the button is released.
    haas.mouseDown (mouseAt (haas, 10, 50));
    setParameter (1, 0.2f);
    editor->timerCallback();
    EXPECT_FLOAT_EQ (haas.getNormalisedValue (1), 0.5f);
    haas.mouseUp (mouseAt (haas, 10, 50));
    editor->timerCallback();
    EXPECT_FLOAT_EQ (haas.getNormalisedValue (1), 0.2f);

    setParameter (64, 1.0f);
    editor->timerCallback();
    EXPECT_FLOAT_EQ (EditorWidget::bypass (*editor).getValue(), 1.0f);
}

TEST_F (EditorFixture, EveryReadoutSitsOverItsOwnBandClearOfTheLabels)
{
    auto editor = openEditor();
    const juce::Rectangle<int> window (0, 0, editor->getWidth(), editor->getHeight());
    // The bands' column centres, from the band area (41, 58, 643, 202).
    auto centreOf = [] (int band) { return 41.0f + ((float) band + 0.5f) * 643.0f / 16.0f; };
    // What the readout must leave visible besides the labels: the monitoring row (the banner,
    // shown while anything is soloed or muted, the MONO switch, the CORR meter with its label)
    // and, in every band column, the S and M marks and the correlation gauge.
    auto& panel = EditorWidget::monitorPanel (*editor);
    auto& overlay = EditorWidget::bandMonitor (*editor);
    std::vector<std::pair<std::string, juce::Rectangle<int>>> covered {
        { "banner", editor->getLocalArea (&panel, panel.getBanner().getBounds()) },
        { "MONO", editor->getLocalArea (&panel, panel.getMonoButton().getBounds()) },
        { "CORR", editor->getLocalArea (&panel, panel.getCorrelationMeter().getBounds()) },
    };
    for (int band = 0; band < 16; ++band)
    {
        const auto name = " of band " + std::to_string (band + 1);
        covered.push_back ({ "S" + name, editor->getLocalArea (&overlay, overlay.markBounds (band, true)).getSmallestIntegerContainer() });
        covered.push_back ({ "M" + name, editor->getLocalArea (&overlay, overlay.markBounds (band, false)).getSmallestIntegerContainer() });
        covered.push_back ({ "gauge" + name, editor->getLocalArea (&overlay, overlay.gaugeBounds (band)).getSmallestIntegerContainer() });
    }
    for (const auto& [name, bounds] : covered)
        ASSERT_FALSE (bounds.isEmpty()) << name;
    for (int zoom : { 0, 1, 2, 3, 4, 5 })
    {
        editor->getWindowZoom().chooseLevel (zoom);
        for (int page = 0; page < 4; ++page)
        {
            EditorWidget::tabs (*editor).tabButtonClicked (page);
            const auto title = editor->pageTitleBounds();
            ASSERT_FALSE (title.isEmpty());
            // While a band is dragged, and while the mouse rests on one (the box is wider: the
            // band's correlation follows the value).
            for (bool hover : { false, true })
            {
                EditorWidget::changeView (*editor).setHoverActive (hover);
                for (int band = 0; band < 16; ++band)
                {
                    const int index = page * 16 + band;
                    const auto box = editor->readoutBounds (58, index);
                    SCOPED_TRACE ("zoom item " + std::to_string (zoom) + ", page " + std::to_string (page) + ", band "
                                  + std::to_string (band + 1) + (hover ? ", hover" : ", drag"));
                    EXPECT_TRUE (window.contains (box));
                    EXPECT_FALSE (box.intersects (title));
                    EXPECT_FALSE (box.intersects (EditorWidget::version (*editor).getBounds()));
                    for (size_t tick = 0; tick < kScaleTicks; ++tick)
                        EXPECT_FALSE (box.intersects (editor->scaleLabelBounds (tick))) << "scale label " << tick;
                    for (const auto& [name, bounds] : covered)
                        EXPECT_FALSE (box.intersects (bounds)) << name << " " << bounds.toString() << " under " << box.toString();
                    // Over its own band, and over no other band's centre.
                    EXPECT_TRUE ((float) box.getX() < centreOf (band) && centreOf (band) < (float) box.getRight());
                    for (int other : { band - 1, band + 1 })
                        if (other >= 0 && other < 16)
                        {
                            if (! hover)   // the wider hover box reaches the neighbours' centres; it shows alone
                            {
                                EXPECT_FALSE ((float) box.getX() < centreOf (other) && centreOf (other) < (float) box.getRight());
                            }
                            EXPECT_NE (box, editor->readoutBounds (58, page * 16 + other));
                        }
                }
            }
            EditorWidget::changeView (*editor).setHoverActive (false);
        }
    }
    editor->getWindowZoom().chooseLevel (1);
}

TEST_F (EditorFixture, MenusTooltipsAndFieldsTakeTheProductsLook)
{
    auto editor = openEditor();
    auto* look = dynamic_cast<ZTLookAndFeel*> (&editor->getLookAndFeel());
    ASSERT_NE (look, nullptr);
    // On the readout's dark plate (0xFF26262B) in the editor's Roboto, not in the framework's
    // default look.
    const juce::Colour plate (0xFF26262B);
    EXPECT_EQ (look->findColour (juce::PopupMenu::backgroundColourId), plate);
    EXPECT_EQ (look->findColour (juce::TextEditor::backgroundColourId), plate);
    EXPECT_EQ (look->getPopupMenuFont().getTypefacePtr(), SharedFonts::get()->roboto);

    juce::Image tip (juce::Image::ARGB, 120, 20, true);
    {
        juce::Graphics g (tip);
        look->drawTooltip (g, "Zoom", 120, 20);
    }
    EXPECT_EQ (tip.getPixelAt (110, 4), plate);                  // the plate, right of the text
    EXPECT_GT (tip.getPixelAt (60, 0).getBrightness(), 0.6f);     // a light outline
}

TEST_F (EditorFixture, TabMovesThroughTheControlsAndReturnPressesThem)
{
    auto editor = openEditor();
    const juce::KeyPress tab (juce::KeyPress::tabKey), backTab (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0);
    EXPECT_EQ (editor->getKeyboardControl(), nullptr);   // no ring before the keyboard is used

    ASSERT_TRUE (editor->keyPressed (tab));
    EXPECT_EQ (editor->getKeyboardControl(), &editor->getWindowZoom().zoomButton);
    editor->keyPressed (tab);
    editor->keyPressed (tab);
    EXPECT_EQ (editor->getKeyboardControl(), &EditorWidget::tabs (*editor).getTabButton (1));
    ASSERT_TRUE (editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (processor.editorPage, 1);

    // Past the last control (the selected page's bands) Tab comes round to the first; Shift+Tab
    // goes back.
    for (int k = 0; k < 8; ++k)
        editor->keyPressed (tab);
    EXPECT_EQ (editor->getKeyboardControl(), &EditorWidget::page (*editor, 1));
    editor->keyPressed (tab);
    EXPECT_EQ (editor->getKeyboardControl(), &editor->getWindowZoom().zoomButton);
    editor->keyPressed (backTab);
    editor->keyPressed (backTab);
    EXPECT_EQ (editor->getKeyboardControl(), &EditorWidget::bypass (*editor));
    ASSERT_TRUE (editor->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_FLOAT_EQ (processor.getParameterByIndex (64).getValue(), 0.5f);   // as a click sets it

    // The ring is drawn over the control: white pixels on its outline.
    const auto ring = EditorWidget::bypass (*editor).getBounds().expanded (1);
    EXPECT_GT (whitePixelsOnTopEdge (*editor, ring), ring.getWidth() / 2);
}

// The ring lies a pixel outside its control, but never outside the window: the zoom button and the
// tabs touch the window's top edge, the zoom its left edge too, where a ring outside would be lost.
TEST_F (EditorFixture, TheFocusRingShowsWholeEvenOnControlsAtTheWindowsEdge)
{
    auto editor = openEditor();
    std::vector<juce::Component*> visited;
    for (int k = 0; k < 16; ++k)
    {
        ASSERT_TRUE (editor->keyPressed (juce::KeyPress (juce::KeyPress::tabKey)));
        auto* control = editor->getKeyboardControl();
        ASSERT_NE (control, nullptr);
        if (std::find (visited.begin(), visited.end(), control) != visited.end())
            break;
        visited.push_back (control);
        const auto ring = editor->getLocalArea (control, control->getLocalBounds()).expanded (1).getIntersection (editor->getLocalBounds());
        const auto shot = pictureOf (*editor);
        EXPECT_GT (whitePixelsAlong (shot, ring.getPosition(), { 1, 0 }, ring.getWidth()), ring.getWidth() / 2) << control->getTitle() << ", top";
        EXPECT_GT (whitePixelsAlong (shot, ring.getPosition(), { 0, 1 }, ring.getHeight()), ring.getHeight() / 2) << control->getTitle() << ", left";
    }
    EXPECT_GE (visited.size(), 2u);
    EXPECT_NE (std::find (visited.begin(), visited.end(), &editor->getWindowZoom().zoomButton), visited.end());
    EXPECT_NE (std::find (visited.begin(), visited.end(), &EditorWidget::tabs (*editor).getTabButton (1)), visited.end());
}

TEST_F (EditorFixture, AMouseClickHidesTheFocusRingUntilTheNextTab)
{
    auto editor = openEditor();
    const juce::KeyPress tab (juce::KeyPress::tabKey), backTab (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0);
    const juce::KeyPress space (juce::KeyPress::spaceKey), returnKey (juce::KeyPress::returnKey);
    const auto ring = EditorWidget::bypass (*editor).getBounds().expanded (1);
    const int withoutRing = whitePixelsOnTopEdge (*editor, ring);

    // JUCE hands a press on any component inside the window to the editor's listener with that
    // component as the event's; these presses reach it that way.
    auto press = [&editor] (juce::Component& c) { editor->getMousePressListener().mouseDown (mouseAt (c, 5.0f, 5.0f)); };

    for (int k = 0; k < 10; ++k)
        editor->keyPressed (tab);
    ASSERT_EQ (editor->getKeyboardControl(), &EditorWidget::bypass (*editor));
    EXPECT_GT (whitePixelsOnTopEdge (*editor, ring), ring.getWidth() / 2);

    // A press on the window's background hides the ring, and the control it left reacts to no key.
    press (*editor);
    EXPECT_EQ (editor->getKeyboardControl(), nullptr);
    EXPECT_EQ (whitePixelsOnTopEdge (*editor, ring), withoutRing);
    EXPECT_FALSE (editor->keyPressed (space));
    EXPECT_FALSE (editor->keyPressed (returnKey));
    EXPECT_FLOAT_EQ (processor.getParameterByIndex (kBypassParameterIndex).getValue(), 0.0f);

    // Tab shows it again, on the control after the one it left: the bands. A press on the bands
    // makes Tab go on from them, to the zoom.
    ASSERT_TRUE (editor->keyPressed (tab));
    EXPECT_EQ (editor->getKeyboardControl(), &EditorWidget::page (*editor, 0));
    press (EditorWidget::page (*editor, 0));
    EXPECT_EQ (editor->getKeyboardControl(), nullptr);
    ASSERT_TRUE (editor->keyPressed (tab));
    EXPECT_EQ (editor->getKeyboardControl(), &editor->getWindowZoom().zoomButton);

    // A press on a control moves the place Tab goes on from, the innermost control pressed: the
    // preset bar's "<" arrow, which lies inside the bar.
    struct Case { juce::Component* pressed; bool shiftTab; juce::Component* next; };
    auto& bar = editor->getPresetController().view.presetBar;
    const Case cases[] {
        { &EditorWidget::tabs (*editor).getTabButton (2), false, &EditorWidget::tabs (*editor).getTabButton (3) },
        { &EditorWidget::tabs (*editor).getTabButton (2), true, &EditorWidget::tabs (*editor).getTabButton (1) },
        { &bar.previousButton, false, &bar },
        { &bar.nextButton, true, &bar },
        { &EditorWidget::bypass (*editor), false, &EditorWidget::page (*editor, 0) },
        { &EditorWidget::pencil (*editor), true, &EditorWidget::tabs (*editor).getTabButton (3) },
    };
    for (const auto& c : cases)
    {
        press (*c.pressed);
        EXPECT_EQ (editor->getKeyboardControl(), nullptr);
        editor->keyPressed (c.shiftTab ? backTab : tab);
        EXPECT_EQ (editor->getKeyboardControl(), c.next) << c.pressed->getTitle();
    }

    // With the ring back, Space presses the control in it again.
    press (EditorWidget::pencil (*editor));
    editor->keyPressed (backTab);
    editor->keyPressed (backTab);
    ASSERT_EQ (editor->getKeyboardControl(), &EditorWidget::tabs (*editor).getTabButton (2));
    ASSERT_TRUE (editor->keyPressed (space));
    EXPECT_EQ (processor.editorPage, 2);
}

TEST_F (EditorFixture, DraggingABandWritesTheParameterAndShowsTheReadout)
{
    auto editor = openEditor();
    auto& haas = EditorWidget::page (*editor, 0);
    auto& readout = EditorWidget::changeView (*editor);
    const float y = 150.0f;   // draw mode is off: relative drag

    haas.mouseDown (mouseAt (haas, 2.0f * (float) haas.getWidth() / 16.0f + 2.0f, y));
    EXPECT_TRUE (readout.isGestureActive());
    EXPECT_EQ (readout.getText(), "0.00 us");
    // Centred over band 3, in the row above the bands, left of the monitoring row: the bands
    // start at x 41 and are 643 / 16 px wide, so its centre is at 41 + 2.5 x 40.1875 = 141.5,
    // and the 62 px box starts 31 px left of 141.
    EXPECT_EQ (readout.getBounds(), juce::Rectangle<int> (110, 37, 62, 16));
    haas.mouseDrag (mouseAt (haas, 2.0f * (float) haas.getWidth() / 16.0f + 2.0f, y + 40.0f));
    const float p = processor.getParameterByIndex (2).getValue();
    EXPECT_NEAR (p, 0.5f + 0.5f * 40.0f / 101.0f, 1.0e-6f);
    // 40 ms x (40/101)^4 = 0.984 ms, in the lower half, labelled "R".
    EXPECT_EQ (readout.getText(), "0.984 ms R");
    for (int tick = 0; tick < 13; ++tick)
        editor->timerCallback();
    EXPECT_FLOAT_EQ (readout.getAlpha(), 1.0f);
    haas.mouseUp (mouseAt (haas, 10, y));
    EXPECT_FALSE (readout.isGestureActive());
    for (int tick = 0; tick < 13; ++tick)
        editor->timerCallback();
    EXPECT_FLOAT_EQ (readout.getAlpha(), 0.0f);
}

TEST_F (EditorFixture, TabClickStoresThePageAndRetintsThePencil)
{
    auto editor = openEditor();
    auto& selector = EditorWidget::tabs (*editor);
    click (selector.getTabButton (3), 10, 10);
    EXPECT_EQ (processor.editorPage, 3);
    EXPECT_EQ (selector.getSelectedIndex(), 3);
    EXPECT_TRUE (EditorWidget::pencil (*editor).getStateImage (1) == loadImage ("btn_drawmode_active_gain"));

    click (EditorWidget::pencil (*editor), 20, 20);
    EXPECT_TRUE (processor.drawModeEnabled);
    for (int tab = 0; tab < 4; ++tab)
        EXPECT_TRUE (EditorWidget::page (*editor, tab).isDrawModeEnabled());
    click (EditorWidget::pencil (*editor), 20, 20);
    EXPECT_FALSE (processor.drawModeEnabled);
}

TEST_F (EditorFixture, BypassSwitchCyclesTheParameter)
{
    auto editor = openEditor();
    setParameter (64, 1.0f);
    editor->timerCallback();
    auto& bypass = EditorWidget::bypass (*editor);
    const float expected[] { 0.0f, 0.5f, 0.0f };
    for (float value : expected)
    {
        click (bypass, 12, 12);
        EXPECT_FLOAT_EQ (processor.getParameterByIndex (64).getValue(), value);
    }
    // The switch shows its state in its own picture: no value box appears for it.
    EXPECT_FALSE (EditorWidget::changeView (*editor).isGestureActive());
    for (int tick = 0; tick < 13; ++tick)
        editor->timerCallback();
    EXPECT_FLOAT_EQ (EditorWidget::changeView (*editor).getAlpha(), 0.0f);
}

TEST_F (EditorFixture, ReopeningShowsThePageAndPencilThatWereLeft)
{
    {
        auto editor = openEditor();
        click (EditorWidget::tabs (*editor).getTabButton (3), 10, 10);
        click (EditorWidget::pencil (*editor), 20, 20);
    }
    auto editor = openEditor();
    EXPECT_EQ (EditorWidget::tabs (*editor).getSelectedIndex(), 3);
    EXPECT_FLOAT_EQ (EditorWidget::pencil (*editor).getValue(), 1.0f);
    EXPECT_EQ (EditorWidget::pencil (*editor).getShownState(), 1);
    EXPECT_TRUE (EditorWidget::pencil (*editor).getStateImage (1) == loadImage ("btn_drawmode_active_gain"));
    EXPECT_TRUE (EditorWidget::page (*editor, 3).isDrawModeEnabled());
}

TEST_F (EditorFixture, PageFromAForeignStateIsLimitedToTheFourPages)
{
    for (int stored : { -7, 4, 1000 })
    {
        processor.editorPage = stored;
        auto editor = openEditor();
        EXPECT_EQ (EditorWidget::tabs (*editor).getSelectedIndex(), stored < 0 ? 0 : 3);
        editor->changeListenerCallback (&processor);
        EXPECT_EQ (EditorWidget::tabs (*editor).getSelectedIndex(), stored < 0 ? 0 : 3);
    }
}

TEST_F (EditorFixture, ChangeMessageFollowsALoadedState)
{
    auto editor = openEditor();
    processor.editorPage = 2;
    processor.drawModeEnabled = true;
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    processor.editorPage = 0;
    processor.drawModeEnabled = false;
    processor.setStateInformation (state.getData(), (int) state.getSize());
    editor->changeListenerCallback (&processor);
    EXPECT_EQ (EditorWidget::tabs (*editor).getSelectedIndex(), 2);
    EXPECT_FLOAT_EQ (EditorWidget::pencil (*editor).getValue(), 1.0f);
    EXPECT_TRUE (EditorWidget::pencil (*editor).getStateImage (1) == loadImage ("btn_drawmode_active_ms"));
}

TEST_F (EditorFixture, TwoEditorsShareTheFonts)
{
    EXPECT_EQ (SharedFonts::get(), nullptr);
    auto first = openEditor();
    auto* fonts = SharedFonts::get();
    ASSERT_NE (fonts, nullptr);
    EXPECT_EQ (fonts->labelFont.getTypefaceName(), "Roboto");

    TemporaryRoots otherFolders;
    Brume2AudioProcessor other (otherFolders.roots());
    auto second = std::unique_ptr<juce::AudioProcessorEditor> (other.createEditor());
    EXPECT_EQ (SharedFonts::get(), fonts);
    EXPECT_EQ (SharedFonts::getEditorCount(), 2);

    first.reset();
    EXPECT_EQ (SharedFonts::get(), fonts);
    EXPECT_EQ (SharedFonts::getEditorCount(), 1);
    second.reset();
    EXPECT_EQ (SharedFonts::get(), nullptr);
}

TEST_F (EditorFixture, PresetDataRoundTripsThroughTheEditor)
{
    auto editor = openEditor();
    setParameter (40, 0.25f);
    std::unique_ptr<juce::MemoryBlock> block (editor->getPresetData());
    ASSERT_NE (block, nullptr);
    setParameter (40, 0.9f);
    editor->setPresetData (block->getData(), (int) block->getSize());
    EXPECT_FLOAT_EQ (processor.getParameterByIndex (40).getValue(), 0.25f);
}

namespace
{
struct EditorEventsFixture : EditorFixture
{
    void SetUp() override
    {
        for (int i = 0; i < 65; ++i)
            processor.getParameterByIndex (i).addListener (&host);
    }
    void TearDown() override
    {
        for (int i = 0; i < 65; ++i)
            processor.getParameterByIndex (i).removeListener (&host);
    }
    std::array<float, 65> values()
    {
        std::array<float, 65> v {};
        for (int i = 0; i < 65; ++i)
            v[(size_t) i] = processor.getParameterByIndex (i).getValue();
        return v;
    }

    HostRecorder host;
};

const juce::ModifierKeys kRight { juce::ModifierKeys::rightButtonModifier };
}

TEST_F (EditorEventsFixture, RightClickOpensTheBandMenuAndChangesNothing)
{
    auto editor = openEditor();
    std::vector<juce::PopupMenu> shown;
    editor->showMenu = [&shown] (juce::PopupMenu m) { shown.push_back (m); };
    click (EditorWidget::tabs (*editor).getTabButton (3), 10, 10);
    setParameter (52, 0.8f);
    setParameter (57, 0.1f);
    editor->timerCallback();
    host.entries.clear();
    const auto before = values();

    auto& gain = EditorWidget::page (*editor, 3);
    const float x = 4.0f * (float) gain.getWidth() / 16.0f + 5.0f;
    gain.mouseDown (mouseAt (gain, x, 20, kRight));
    gain.mouseUp (mouseAt (gain, x, 20, kRight));
    ASSERT_EQ (shown.size(), 1u);
    EXPECT_EQ (values(), before);
    EXPECT_TRUE (host.entries.empty());

    juce::StringArray items;
    for (juce::PopupMenu::MenuItemIterator it (shown[0], true); it.next();)
        items.add (it.getItem().text);
    EXPECT_TRUE (items.contains ("Reset band 5")) << items.joinIntoString (" | ").toStdString();
    EXPECT_TRUE (items.contains ("Reset all GAIN bands"));
    EXPECT_TRUE (items.contains ("Type a value..."));

    // The entries act inside gestures: the band, then the whole page, to their defaults.
    ASSERT_TRUE (runMenuItem (shown[0], "Reset band 5"));
    EXPECT_FLOAT_EQ (processor.getParameterByIndex (52).getValue(), 0.5f);
    EXPECT_FLOAT_EQ (processor.getParameterByIndex (57).getValue(), 0.1f);
    ASSERT_TRUE (runMenuItem (shown[0], "Reset all GAIN bands"));
    EXPECT_FLOAT_EQ (processor.getParameterByIndex (57).getValue(), 0.5f);
    EXPECT_TRUE (host.changesLieInGestures());

    ASSERT_TRUE (runMenuItem (shown[0], "Type a value..."));
    EXPECT_TRUE (editor->isValueEntryOpen());
    EXPECT_EQ (EditorWidget::valueEntry (*editor).getText(), "0.0 dB");
}

TEST_F (EditorEventsFixture, TypedValueLandsOnlyWhenItIsAValue)
{
    auto editor = openEditor();
    struct Case { int index; const char* text; bool accepted; float expected; };
    const Case cases[] {
        { 5, "2.5 ms L", true, 0.25f },
        { 6, "-8ms", true, (float) (0.5 - 0.5 * std::pow (8.0 / 40.0, 0.25)) },   // as the render tool takes it
        { 20, "junk", false, 0.5f },
        { 20, "50% L", true, 0.25f },
        { 36, "25%", true, 0.25f },
        { 60, "-inf", true, 0.0f },
    };
    for (const auto& c : cases)
    {
        host.entries.clear();
        editor->showValueEntry (c.index);
        ASSERT_TRUE (editor->isValueEntryOpen());
        EditorWidget::valueEntry (*editor).setText (c.text, false);
        EXPECT_EQ (editor->commitValueEntry(), c.accepted) << c.text;
        EXPECT_FLOAT_EQ (processor.getParameterByIndex (c.index).getValue(), c.expected) << c.text;
        EXPECT_EQ (editor->isValueEntryOpen(), ! c.accepted) << c.text;   // junk stays for correcting
        EXPECT_TRUE (host.changesLieInGestures());
        EXPECT_EQ (host.count ('b'), c.accepted ? 1 : 0);
        // Escape discards whatever is left.
        EXPECT_EQ (editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)), ! c.accepted);
        EXPECT_FALSE (editor->isValueEntryOpen());
    }
}

TEST_F (EditorEventsFixture, HoverShowsTheValueWithoutWriting)
{
    setParameter (18, 0.2525f);
    auto editor = openEditor();
    click (EditorWidget::tabs (*editor).getTabButton (1), 10, 10);
    host.entries.clear();
    const auto before = values();
    auto& pan = EditorWidget::page (*editor, 1);
    const float x = 2.0f * (float) pan.getWidth() / 16.0f + 4.0f;
    pan.mouseMove (mouseAt (pan, x, 30, {}));
    auto& readout = EditorWidget::changeView (*editor);
    // The value, then the band's correlation: a dash before any audio, which is no correlation.
    const auto dash = juce::String::fromUTF8 ("\xe2\x80\x94");
    EXPECT_EQ (readout.getText(), "50% L  corr " + dash);
    for (int tick = 0; tick < 13; ++tick)
        editor->timerCallback();
    EXPECT_FLOAT_EQ (readout.getAlpha(), 1.0f);
    EXPECT_EQ (values(), before);
    EXPECT_TRUE (host.entries.empty());
    // Automation of the hovered band shows within one tick.
    setParameter (18, 0.6f);
    editor->timerCallback();
    EXPECT_EQ (readout.getText(), "20% R  corr " + dash);
    pan.mouseExit (mouseAt (pan, x, 30, {}));
    for (int tick = 0; tick < 13; ++tick)
        editor->timerCallback();
    EXPECT_FLOAT_EQ (readout.getAlpha(), 0.0f);
}

TEST_F (EditorEventsFixture, ArrowKeysAndWheelChangeInsideGestures)
{
    auto editor = openEditor();   // Haas page
    auto& haas = EditorWidget::page (*editor, 0);
    const float x = 6.0f * (float) haas.getWidth() / 16.0f + 4.0f;
    haas.mouseMove (mouseAt (haas, x, 30, {}));
    host.entries.clear();

    EXPECT_TRUE (editor->keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    // Down on a Haas page moves the bar down: +0.02 of the band range, +0.01 normalised.
    EXPECT_NEAR (processor.getParameterByIndex (6).getValue(), 0.51f, 1.0e-6f);
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::altModifier, 0)));
    EXPECT_NEAR (processor.getParameterByIndex (6).getValue(), 0.509f, 1.0e-6f);
    // Ctrl gives the same fine step (Ctrl+Down is no undo key).
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_NEAR (processor.getParameterByIndex (6).getValue(), 0.51f, 1.0e-6f);
    EXPECT_EQ (host.count ('b'), 3);
    EXPECT_EQ (host.count ('e'), 3);

    wheel (haas, x, 30, 1.0f);
    EXPECT_NEAR (processor.getParameterByIndex (6).getValue(), 0.41f, 1.0e-5f);
    haas.mouseDoubleClick (mouseAt (haas, x, 30, kLeft, 2));
    EXPECT_FLOAT_EQ (processor.getParameterByIndex (6).getValue(), 0.5f);
    EXPECT_EQ (host.count ('b'), 5);
    EXPECT_TRUE (host.changesLieInGestures());
}

TEST_F (EditorEventsFixture, EscapeClosesTheZoomMenuAndTheBrowser)
{
    auto editor = openEditor();
    auto& zoom = editor->getWindowZoom();
    click (zoom.zoomButton, 9, 9);
    ASSERT_TRUE (zoom.isMenuOpen());
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (zoom.isMenuOpen());

    auto& view = editor->getPresetController().view;
    view.presetBarClicked();
    ASSERT_TRUE (view.isBrowserOpen());
    // While the browser lies over the bands, the arrows leave them alone.
    EXPECT_FALSE (editor->keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (view.isBrowserOpen());
    EXPECT_FALSE (editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
}

TEST_F (EditorFixture, ZoomMenuClosesOnAPressOutsideTheWindow)
{
    auto editor = openEditor();
    auto& zoom = editor->getWindowZoom();
    const juce::Rectangle<int> window (100, 100, 700, 280);
    click (zoom.zoomButton, 9, 9);
    zoom.closeMenuOnPressOutside (false, { 50, 50 }, window);    // moving outside: stays
    zoom.closeMenuOnPressOutside (true, { 300, 200 }, window);   // a press inside is ours to handle
    EXPECT_TRUE (zoom.isMenuOpen());
    zoom.closeMenuOnPressOutside (true, { 50, 50 }, window);
    EXPECT_FALSE (zoom.isMenuOpen());
}

TEST_F (EditorFixture, ReadoutAndTypedValueStayInsideTheWindowAndOffTheVersionLabel)
{
    auto editor = openEditor();
    const auto window = editor->getLocalBounds();
    const auto label = EditorWidget::version (*editor).getBounds();
    const auto font = juce::Font (robotoTypeface()).withHeight (12.0f);
    for (int index = 0; index < 64; ++index)
        for (float value : { 0.0f, 0.06f, 0.5f, 0.94f, 1.0f })
        {
            editor->showValueReadout (EditorWidget::page (*editor, 0).getY(), index, value);
            const auto box = EditorWidget::changeView (*editor).getBounds();
            const auto text = EditorWidget::changeView (*editor).getText();
            EXPECT_TRUE (window.contains (box)) << "index " << index;
            EXPECT_FALSE (box.intersects (label)) << "index " << index;
            EXPECT_LE (font.getStringWidthFloat (text), (float) box.getWidth() - 4.0f) << text;
        }

    // The box a value is typed into: wider than the readout, the same rules, and still over its
    // own band's column (the band area is 643 px wide from x 41).
    for (int index = 0; index < 64; ++index)
    {
        editor->showValueEntry (index);
        ASSERT_TRUE (editor->isValueEntryOpen());
        const auto box = EditorWidget::valueEntry (*editor).getBounds();
        const int band = index % 16;
        const auto column = juce::Range<float> (41.0f + (float) band * 643.0f / 16.0f, 41.0f + (float) (band + 1) * 643.0f / 16.0f);
        EXPECT_TRUE (window.contains (box)) << "index " << index;
        EXPECT_FALSE (box.intersects (label)) << "index " << index;
        EXPECT_TRUE (column.intersects ({ (float) box.getX(), (float) box.getRight() })) << "index " << index;
    }
}

TEST_F (EditorFixture, DoublePicturesWheneverZoomTimesDisplayScaleExceedsOne)
{
    for (double zoom : { 0.75, 1.0, 1.25, 1.5, 1.75, 2.0 })
        for (double display : { 1.0, 1.25, 1.5, 2.0 })
            EXPECT_EQ (wantsDoubleResolution (zoom, display), zoom * display > 1.0) << zoom << " x " << display;

    // The editor follows the pixel scale it is painted at, from its first paint on, and draws
    // the inactive pages at that scale.
    auto editor = openEditor();
    for (float scale : { 1.0f, 0.75f, 1.25f, 1.5f, 2.0f, 1.0f, 3.0f })
    {
        editor->createComponentSnapshot (editor->getLocalBounds(), true, scale);
        const bool doubled = scale > 1.0f;
        EXPECT_EQ (editor->isUsingDoubleResolution(), doubled) << scale;
        EXPECT_EQ (editor->getBackgroundImage().getWidth(), doubled ? 1400 : 700) << scale;
        EXPECT_EQ (EditorWidget::bypass (*editor).getStateImage (0).getWidth(), doubled ? 48 : 24) << scale;
        EXPECT_EQ (editor->getPresetController().view.presetBar.backgroundImage.getWidth(), doubled ? 396 : 198) << scale;
        const auto& outlines = EditorWidget::tabs (*editor).getInactivePagesImage();
        EXPECT_EQ (outlines.getWidth(), juce::roundToInt (643.0f * scale)) << scale;
        EXPECT_EQ (outlines.getHeight(), juce::roundToInt (202.0f * scale)) << scale;
    }

    // A window opened at a zoom above 100 % has the double pictures before it is painted.
    juce::Desktop::getInstance().setGlobalScaleFactor (1.25f);
    auto zoomed = openEditor();
    juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
    EXPECT_TRUE (zoomed->isUsingDoubleResolution());
    EXPECT_EQ (zoomed->getBackgroundImage().getWidth(), 1400);
}

TEST_F (EditorFixture, ControlsHaveTitlesAndTooltips)
{
    auto editor = openEditor();
    std::vector<juce::Component*> controls { &EditorWidget::bypass (*editor), &EditorWidget::pencil (*editor),
                                             &editor->getWindowZoom().zoomButton };
    for (int tab = 0; tab < 4; ++tab)
    {
        controls.push_back (&EditorWidget::tabs (*editor).getTabButton (tab));
        EXPECT_TRUE (EditorWidget::page (*editor, tab).getTitle().isNotEmpty());
        EXPECT_TRUE (EditorWidget::page (*editor, tab).getDescription().isNotEmpty());
    }
    for (auto* c : controls)
    {
        EXPECT_TRUE (c->getTitle().isNotEmpty());
        auto* client = dynamic_cast<juce::TooltipClient*> (c);
        ASSERT_NE (client, nullptr) << c->getTitle();
        EXPECT_TRUE (client->getTooltip().isNotEmpty()) << c->getTitle();
    }
    auto& bar = editor->getPresetController().view.presetBar;
    for (juce::Component* arrow : { (juce::Component*) &bar.previousButton, (juce::Component*) &bar.nextButton })
    {
        EXPECT_TRUE (arrow->getTitle().isNotEmpty());
        EXPECT_TRUE (EditorWidget::tooltips (*editor).getTipFor (*arrow).isNotEmpty());
    }
    // Switches and tabs tell a screen reader their state, and can be pressed by it.
    // (Without a window JUCE hands out no handler, so they are made directly.)
    setParameter (64, 0.0f);
    editor->timerCallback();
    auto bypass = EditorWidget::bypass (*editor).createAccessibilityHandler();
    EXPECT_EQ (bypass->getRole(), juce::AccessibilityRole::toggleButton);
    EXPECT_FALSE (bypass->getCurrentState().isChecked());
    EXPECT_TRUE (bypass->getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_FLOAT_EQ (processor.getParameterByIndex (64).getValue(), 0.5f);
    EXPECT_TRUE (bypass->getCurrentState().isChecked());

    auto firstTab = EditorWidget::tabs (*editor).getTabButton (0).createAccessibilityHandler();
    auto lastTab = EditorWidget::tabs (*editor).getTabButton (3).createAccessibilityHandler();
    EXPECT_TRUE (firstTab->getCurrentState().isChecked());
    EXPECT_TRUE (lastTab->getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_EQ (EditorWidget::tabs (*editor).getSelectedIndex(), 3);
    EXPECT_EQ (processor.editorPage, 3);
    EXPECT_FALSE (firstTab->getCurrentState().isChecked());

    // A page reads and sets the keyboard band in its unit, inside a gesture.
    auto& gain = EditorWidget::page (*editor, 3);
    gain.moveKeyboardBand (2);
    auto page = gain.createAccessibilityHandler();
    EXPECT_EQ (page->getRole(), juce::AccessibilityRole::slider);
    ASSERT_NE (page->getValueInterface(), nullptr);
    EXPECT_EQ (page->getValueInterface()->getCurrentValueAsString(), "Band 3: 0.0 dB");
    page->getValueInterface()->setValue (0.25);
    EXPECT_FLOAT_EQ (processor.getParameterByIndex (50).getValue(), 0.25f);
    EXPECT_EQ (page->getValueInterface()->getCurrentValueAsString(), "Band 3: -12.0 dB");
}
