// Undo and redo, A/B compare and revert in the plug-in window, driven with synthesized mouse and
// key input: every kind of step comes back exactly, with the preset it went with.

#include "EditorTestSupport.h"
#include "PresetUiTestSupport.h"

#include "editor/PluginEditor.h"
#include "support/EditorWidgets.h"

#include <gtest/gtest.h>

#include <functional>

using namespace PresetUi;
using editortest::mouseAt;
using editortest::runMenuItem;

namespace
{
const juce::KeyPress kUndo ('z', juce::ModifierKeys::commandModifier, 0);
const juce::KeyPress kRedo ('z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0);
const juce::KeyPress kRedoY ('y', juce::ModifierKeys::commandModifier, 0);

// What the window shows of the preset: name, whether one is current, the "edited" mark.
struct PresetShown
{
    juce::String name;
    bool isValid;
    bool modified;
    bool operator== (const PresetShown& o) const { return name == o.name && isValid == o.isValid && modified == o.modified; }
};

std::ostream& operator<< (std::ostream& os, const PresetShown& p)
{
    return os << p.name << (p.isValid ? "" : " (none)") << (p.modified ? " *" : "");
}

class UndoRedo : public ::testing::Test
{
protected:
    // Alpha (A1 all 0.1, A2 all 0.2) and "User Presets" (Mine all 0.4); "Mine" is current.
    void SetUp() override
    {
        library.factory ("01_Alpha", "01_A1", 0.1f);
        library.factory ("01_Alpha", "02_A2", 0.2f);
        library.user ("Mine", 0.4f);
        processor = std::make_unique<Brume2AudioProcessor> (library.roots.roots());
        ASSERT_TRUE (processor->presetStore.selectByName ("User Presets", "Mine"));
        openWindow();
        // Start from the loaded preset, unedited, with an empty history.
        ASSERT_TRUE (editor->getPresetController().loadPreset (1, 0));
        processor->history.clear();
        editor->getPresetController().updateModifiedMark();
        for (int i = 0; i < 65; ++i)
            processor->getParameterByIndex (i).addListener (&host);
    }

    void TearDown() override
    {
        for (int i = 0; i < 65; ++i)
            processor->getParameterByIndex (i).removeListener (&host);
        closeWindow();
        processor.reset();
    }

    void openWindow()
    {
        editor = std::make_unique<Brume2AudioProcessorEditor> (*processor);
        editor->setVisible (true);
        mouse = std::make_unique<Mouse> (*editor);
        editor->showMenu = [this] (juce::PopupMenu m) { menus.push_back (m); };
    }

    void closeWindow()
    {
        mouse.reset();
        editor.reset();
    }

    PresetManagerView& view() { return editor->getPresetController().view; }
    // A load from the browser's list: the bar shows the preset loaded.
    void load (int category, int preset)
    {
        ASSERT_TRUE (editor->getPresetController().loadPreset (category, preset));
        view().showPreset (store().getCurrent());
    }
    PresetStore& store() { return processor->presetStore; }
    std::vector<float> values() { return parameterValues (*processor); }
    float value (int index) { return processor->getParameterByIndex (index).getValue(); }

    PresetShown shown()
    {
        editor->getPresetController().updateModifiedMark();
        return { view().presetBar.preset.name, view().presetBar.preset.isValid, view().presetBar.modified };
    }

    Sliders& page (int p)
    {
        editortest::click (EditorWidget::tabs (*editor).getTabButton (p), 10, 10);
        return EditorWidget::page (*editor, p);
    }

    float bandX (Sliders& s, int band) { return ((float) band + 0.5f) * (float) s.getWidth() / 16.0f; }

    void drag (Sliders& s, int band, float fromY, float toY)
    {
        const float x = bandX (s, band);
        s.mouseDown (mouseAt (s, x, fromY));
        s.mouseDrag (mouseAt (s, x, (fromY + toY) / 2));
        s.mouseDrag (mouseAt (s, x, toY));
        s.mouseUp (mouseAt (s, x, toY));
    }

    static juce::StringArray itemTexts (const juce::PopupMenu& menu)
    {
        juce::StringArray texts;
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (! it.getItem().isSeparator)
                texts.add (it.getItem().text);
        return texts;
    }

    juce::PopupMenu bandMenu (int p, int band)
    {
        auto& s = page (p);
        menus.clear();
        const juce::ModifierKeys right { juce::ModifierKeys::rightButtonModifier };
        s.mouseDown (mouseAt (s, bandX (s, band), 20, right));
        s.mouseUp (mouseAt (s, bandX (s, band), 20, right));
        return menus.empty() ? juce::PopupMenu() : menus.back();
    }

    Library library;
    std::unique_ptr<Brume2AudioProcessor> processor;
    std::unique_ptr<Brume2AudioProcessorEditor> editor;
    std::unique_ptr<Mouse> mouse;
    std::vector<juce::PopupMenu> menus;
    editortest::HostRecorder host;
};
} // namespace

TEST_F (UndoRedo, EveryKindOfStepUndoesAndRedoesExactly)
{
    struct Case
    {
        const char* what;
        std::function<void()> act;
        std::function<void()> prepare = [] {};
    };

    const Case cases[] = {
        { "a drag", [&] { drag (page (0), 3, 100, 40); } },
        { "a draw stroke across bands", [&] {
              auto& s = page (1);
              editortest::click (EditorWidget::pencil (*editor), 20, 20);
              s.mouseDown (mouseAt (s, bandX (s, 2), 30));
              for (int band = 3; band <= 9; band += 2)
                  s.mouseDrag (mouseAt (s, bandX (s, band), 30.0f + 10.0f * (float) band));
              s.mouseUp (mouseAt (s, bandX (s, 9), 120));
              editortest::click (EditorWidget::pencil (*editor), 20, 20);
          } },
        { "a burst of wheel notches", [&] {
              auto& s = page (2);
              for (int i = 0; i < 3; ++i)
                  editortest::wheel (s, bandX (s, 5), 50, -0.5f);
          } },
        { "a burst of arrow keys", [&] {
              auto& s = page (3);
              s.mouseMove (mouseAt (s, bandX (s, 7), 50, {}));
              for (int i = 0; i < 4; ++i)
                  editor->keyPressed (juce::KeyPress (juce::KeyPress::upKey));
          } },
        { "a double-click reset", [&] {
              auto& s = page (0);
              s.mouseDoubleClick (mouseAt (s, bandX (s, 11), 50, editortest::kLeft, 2));
          } },
        { "a typed value", [&] {
              editor->showValueEntry (20);
              EditorWidget::valueEntry (*editor).setText ("30L", false);
              editor->commitValueEntry();
          } },
        { "a menu reset of one band", [&] { runMenuItem (bandMenu (3, 2), "Reset band 3"); } },
        { "a reset of all bands of a page", [&] { runMenuItem (bandMenu (3, 0), "Reset all GAIN bands"); } },
        { "a preset load from the list", [&] {
              mouse->click (view().presetBar);
              mouse->click (*view().categoryList.getItem (0));
              mouse->click (*view().presetList.getItem (1));
              view().closeBrowser();
          } },
        { "a preset arrow", [&] { mouse->click (view().presetBar.previousButton); } },
        { "an import", [&] {
              const auto file = library.roots.folder.getFile().getChildFile ("Imported Mix.brumepreset");
              writeBytes (file, withHeader (body (0.05f, 0.01f)));
              editor->getPresetController().setFileChooser (std::make_unique<AnsweringChooser> (file));
              mouse->click (view().presetBar);
              editor->getPresetController().importPreset();
          } },
        { "an A/B switch", [&] { mouse->click (EditorWidget::ab (*editor)); } },
        { "a copy A to B while B is live", [&] { EditorWidget::ab (*editor).copy (true); }, [&] {
              EditorWidget::ab (*editor).switchSlots();
              drag (page (0), 8, 120, 20);
          } },
        { "a copy B to A while A is live", [&] { EditorWidget::ab (*editor).copy (false); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Every case starts from the preset "Mine" with a few edits of its own and no history.
        ASSERT_TRUE (editor->getPresetController().loadPreset (1, 0));
        view().showPreset (store().getCurrent());
        processor->getParameterByIndex (6).setValueNotifyingHost (0.7f);
        processor->getParameterByIndex (40).setValueNotifyingHost (0.3f);
        c.prepare();
        editor->timerCallback();   // the pages show the values, as the window's timer does
        processor->history.clear();
        const auto before = values();
        const auto presetBefore = shown();
        const auto compareBefore = processor->compare.getState();

        c.act();
        const auto after = values();
        const auto presetAfter = shown();
        const auto compareAfter = processor->compare.getState();
        ASSERT_TRUE (after != before || ! (presetAfter == presetBefore) || compareAfter != compareBefore)
            << "the action changed nothing";

        // One Ctrl+Z takes the whole gesture back.
        host.entries.clear();
        ASSERT_TRUE (editor->keyPressed (kUndo));
        EXPECT_EQ (values(), before);
        EXPECT_EQ (shown(), presetBefore);
        EXPECT_TRUE (processor->compare.getState() == compareBefore);
        EXPECT_FALSE (processor->history.canUndo());

        ASSERT_TRUE (editor->keyPressed (kRedo));
        EXPECT_EQ (values(), after);
        EXPECT_EQ (shown(), presetAfter);
        EXPECT_TRUE (processor->compare.getState() == compareAfter);

        // Ctrl+Y redoes too.
        ASSERT_TRUE (editor->keyPressed (kUndo));
        ASSERT_TRUE (editor->keyPressed (kRedoY));
        EXPECT_EQ (values(), after);

        // Undo and redo reach the host inside gestures, as the window's own changes do.
        EXPECT_TRUE (host.changesLieInGestures());
        processor->compare.setState ({});
    }
}

TEST_F (UndoRedo, UndoAfterAPresetArrowBringsBackTheEditedValues)
{
    view().selectCategory (0);
    ASSERT_TRUE (editor->getPresetController().loadPreset (0, 0));   // A1
    view().showPreset (store().getCurrent());
    processor->history.clear();

    drag (page (0), 4, 100, 30);
    const auto edited = values();
    EXPECT_EQ (shown(), (PresetShown { "A1", true, true }));

    view().nextPresetClicked();   // ">"
    EXPECT_EQ (shown(), (PresetShown { "A2", true, false }));
    EXPECT_EQ (value (4), 0.2f);

    ASSERT_TRUE (editor->keyPressed (kUndo));
    EXPECT_EQ (values(), edited);
    EXPECT_EQ (shown(), (PresetShown { "A1", true, true }));
}

TEST_F (UndoRedo, ChangesFromTheHostAreNotSteps)
{
    processor->getParameterByIndex (3).setValueNotifyingHost (0.9f);
    EXPECT_FALSE (processor->history.canUndo());
    EXPECT_TRUE (editor->keyPressed (kUndo));   // taken, with nothing to undo
    EXPECT_EQ (value (3), 0.9f);

    // A host change in between is left alone by an undo of the window's step.
    drag (page (0), 5, 100, 40);
    processor->getParameterByIndex (9).setValueNotifyingHost (0.15f);
    ASSERT_TRUE (editor->keyPressed (kUndo));
    EXPECT_EQ (value (5), 0.4f);
    EXPECT_EQ (value (9), 0.15f);
}

// Wheel notches are one step while they keep to one band (one parameter) and come closer than
// 0.8 s to the one before; any other band, page or a longer pause starts a step of its own.
TEST_F (UndoRedo, WheelBurstsAreOneStepPerBandAndPause)
{
    double now = 0.0;
    processor->history.clock = [&now] { return now; };

    struct Notch { int page, band; double atMs; };
    struct Case
    {
        const char* what;
        std::vector<Notch> notches;
        std::vector<size_t> stepStarts;   // the notches that begin a step, in order
    };
    const Case cases[] = {
        { "one band, quick notches", { { 2, 5, 0 }, { 2, 5, 300 }, { 2, 5, 600 } }, { 0 } },
        { "two bands in quick succession", { { 2, 5, 0 }, { 2, 5, 100 }, { 2, 6, 200 }, { 2, 6, 300 } }, { 0, 2 } },
        { "back to the first band", { { 2, 5, 0 }, { 2, 6, 100 }, { 2, 5, 200 } }, { 0, 1, 2 } },
        { "the same band on another page", { { 2, 5, 0 }, { 3, 5, 100 } }, { 0, 1 } },
        { "a pause of 0.9 s", { { 2, 5, 0 }, { 2, 5, 900 } }, { 0, 1 } },
        { "each gap under 0.8 s, 1.4 s in all", { { 2, 5, 0 }, { 2, 5, 700 }, { 2, 5, 1400 } }, { 0 } },
    };

    double caseStart = 0.0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (editor->getPresetController().loadPreset (1, 0));
        editor->timerCallback();
        processor->history.clear();
        caseStart += 10000.0;

        std::vector<std::vector<float>> before;   // the values before each notch
        for (const auto& notch : c.notches)
        {
            auto& s = page (notch.page);
            before.push_back (values());
            now = caseStart + notch.atMs;
            editortest::wheel (s, bandX (s, notch.band), 50, -0.1f);
            ASSERT_NE (values(), before.back()) << "the notch changed nothing";
        }

        // Ctrl+Z takes the steps back one by one, the latest first.
        for (auto start = c.stepStarts.rbegin(); start != c.stepStarts.rend(); ++start)
        {
            ASSERT_TRUE (processor->history.canUndo()) << "step from notch " << *start;
            ASSERT_TRUE (editor->keyPressed (kUndo));
            EXPECT_EQ (values(), before[*start]) << "step from notch " << *start;
        }
        EXPECT_FALSE (processor->history.canUndo());
    }
}

// The host's changes during a drag stay the host's: the drag's step holds only what it dragged,
// and neither its undo nor its redo touches what the host set meanwhile.
TEST_F (UndoRedo, HostAutomationDuringADragIsNotPartOfItsStep)
{
    auto& s = page (0);
    const auto before = values();
    const float x = bandX (s, 5);
    s.mouseDown (mouseAt (s, x, 100));
    s.mouseDrag (mouseAt (s, x, 80));
    // Another band of the page, a band of another page, and Bypass, each set by the host.
    const std::pair<int, float> fromHost[] = { { 9, 0.15f }, { 37, 0.85f }, { kBypassParameterIndex, 1.0f } };
    for (const auto& [index, value] : fromHost)
        processor->getParameterByIndex (index).setValueNotifyingHost (value);
    s.mouseDrag (mouseAt (s, x, 40));
    s.mouseUp (mouseAt (s, x, 40));
    const float dragged = value (5);
    ASSERT_NE (dragged, before[5]);

    auto expectHostValues = [&] {
        for (const auto& [index, value] : fromHost)
            EXPECT_EQ (this->value (index), value) << "parameter " << index;
    };
    ASSERT_TRUE (editor->keyPressed (kUndo));
    EXPECT_EQ (value (5), before[5]);
    expectHostValues();
    EXPECT_FALSE (processor->history.canUndo());

    ASSERT_TRUE (editor->keyPressed (kRedo));
    EXPECT_EQ (value (5), dragged);
    expectHostValues();
}

// Ctrl+Z while the mouse still holds a drag takes nothing back, neither the drag so far nor the
// step before it; the release then closes the drag as one step, undone as a whole.
TEST_F (UndoRedo, UndoDuringADragWaitsForTheRelease)
{
    const auto start = values();
    drag (page (0), 2, 100, 40);
    const auto afterFirst = values();

    auto& s = page (1);
    const float x = bandX (s, 7);
    s.mouseDown (mouseAt (s, x, 100));
    s.mouseDrag (mouseAt (s, x, 60));
    const auto midDrag = values();
    ASSERT_NE (midDrag, afterFirst);
    EXPECT_TRUE (editor->keyPressed (kUndo));
    EXPECT_EQ (values(), midDrag);
    EXPECT_TRUE (editor->keyPressed (kRedo));
    EXPECT_EQ (values(), midDrag);
    s.mouseDrag (mouseAt (s, x, 30));
    s.mouseUp (mouseAt (s, x, 30));
    ASSERT_NE (values(), midDrag);

    ASSERT_TRUE (editor->keyPressed (kUndo));
    EXPECT_EQ (values(), afterFirst);
    ASSERT_TRUE (editor->keyPressed (kUndo));
    EXPECT_EQ (values(), start);
    EXPECT_FALSE (processor->history.canUndo());
}

// The preset bar's mark follows the values on the window's own tick, within a tenth of a second
// (seven ticks of 16 ms), whoever changed them; it is not read on every tick.
TEST_F (UndoRedo, TheWindowsTickMarksTheEditedPresetWithinATenthOfASecond)
{
    const auto ticks = [this] (int n)
    {
        for (int i = 0; i < n; ++i)
            editor->timerCallback();
        return view().presetBar.modified;
    };
    ASSERT_FALSE (ticks (7));

    processor->getParameterByIndex (3).setValueNotifyingHost (0.9f);
    EXPECT_FALSE (ticks (1));
    EXPECT_TRUE (ticks (6));

    processor->getParameterByIndex (3).setValueNotifyingHost (0.4f);
    EXPECT_FALSE (ticks (7));
}

TEST_F (UndoRedo, TheHistoryOutlivesTheWindow)
{
    drag (page (0), 2, 100, 40);
    const auto edited = value (2);
    closeWindow();
    openWindow();
    ASSERT_TRUE (editor->keyPressed (kUndo));
    EXPECT_EQ (value (2), 0.4f);
    ASSERT_TRUE (editor->keyPressed (kRedo));
    EXPECT_EQ (value (2), edited);
}

TEST_F (UndoRedo, TheBandMenuNamesWhatUndoAndRedoDo)
{
    auto texts = itemTexts (bandMenu (0, 1));
    EXPECT_TRUE (texts.contains ("Undo")) << texts.joinIntoString (" | ");
    EXPECT_TRUE (texts.contains ("Redo"));

    runMenuItem (bandMenu (0, 1), "Reset all HAAS bands");
    texts = itemTexts (bandMenu (0, 1));
    EXPECT_TRUE (texts.contains ("Undo reset of all HAAS bands")) << texts.joinIntoString (" | ");

    ASSERT_TRUE (runMenuItem (bandMenu (0, 1), "Undo reset of all HAAS bands"));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (value (i), 0.4f) << i;
    texts = itemTexts (bandMenu (0, 1));
    EXPECT_TRUE (texts.contains ("Redo reset of all HAAS bands")) << texts.joinIntoString (" | ");
}

TEST_F (UndoRedo, KeepsAtLeastAHundredStepsInBoundedMemory)
{
    // Typed values 0.001, 0.002, ... into one band, each a step of its own.
    std::vector<float> typed;
    for (int i = 1; i <= 3000; ++i)
    {
        editor->showValueEntry (0);
        EditorWidget::valueEntry (*editor).setText (juce::String ((double) i / 100.0, 2) + "ms", false);
        ASSERT_TRUE (editor->commitValueEntry());
        typed.push_back (value (0));
    }

    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE (processor->history.undo()) << i;
    EXPECT_EQ (value (0), typed[2900 - 1]);
    EXPECT_LT (processor->history.getNumUndoSteps() + 100, 3000);   // the oldest ones were let go
}

TEST_F (UndoRedo, NothingOfItReachesTheHostStateOrPresets)
{
    juce::MemoryBlock stateBefore, presetBefore;
    processor->getStateInformation (stateBefore);
    processor->writeState (presetBefore, StateScope::Preset);

    // Switch to B, edit B, undo and redo, switch back to A: A's values are live again.
    mouse->click (EditorWidget::ab (*editor));
    drag (page (0), 2, 100, 40);
    editor->keyPressed (kUndo);
    editor->keyPressed (kRedo);
    mouse->click (EditorWidget::ab (*editor));
    EXPECT_FALSE (processor->compare.isBLive());

    juce::MemoryBlock stateAfter, presetAfter;
    processor->getStateInformation (stateAfter);
    processor->writeState (presetAfter, StateScope::Preset);
    EXPECT_EQ (stateAfter, stateBefore);
    EXPECT_EQ (presetAfter, presetBefore);
}

TEST_F (UndoRedo, ABComparesTwoSettingsOfTheBands)
{
    auto& ab = EditorWidget::ab (*editor);
    EXPECT_EQ (ab.getTitle(), "A/B compare");
    EXPECT_TRUE (ab.getTooltip().isNotEmpty());
    // In the top bar, clear of the preset bar, the logo and the bypass switch.
    EXPECT_TRUE (editor->getLocalBounds().contains (ab.getBounds()));
    EXPECT_FALSE (ab.getBounds().intersects (view().presetBar.getBounds()));
    EXPECT_FALSE (ab.getBounds().intersects (EditorWidget::bypass (*editor).getBounds()));
    EXPECT_FALSE (ab.getBounds().intersects (juce::Rectangle<int> (553, 9, 90, 18)));   // the logo
    EXPECT_LE (ab.getBottom(), 37);

    const auto a = values();
    mouse->click (ab);   // to B: a copy of A to start with
    EXPECT_TRUE (ab.isBLive());
    EXPECT_EQ (values(), a);
    drag (page (1), 6, 100, 40);
    processor->getParameterByIndex (kBypassParameterIndex).setValueNotifyingHost (1.0f);
    const auto b = values();
    ASSERT_NE (b, a);

    host.entries.clear();
    mouse->click (ab);   // back to A, through the usual glides: gestures, not a load
    EXPECT_FALSE (ab.isBLive());
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ (value (i), a[(size_t) i]) << i;
    EXPECT_EQ (value (kBypassParameterIndex), 1.0f);   // Bypass is not part of A or B
    EXPECT_TRUE (host.changesLieInGestures());

    // Copy A to B while A is live: B changes, not the sound.
    menus.clear();
    ab.showMenu = [this] (juce::PopupMenu m) { menus.push_back (m); };
    ab.mouseDown (mouseAt (ab, 5, 5, juce::ModifierKeys::rightButtonModifier));
    ASSERT_EQ (menus.size(), 1u);
    EXPECT_EQ (itemTexts (menus[0]), juce::StringArray ({ "Switch to B", "Copy A to B", "Copy B to A" }));
    ASSERT_TRUE (runMenuItem (menus[0], "Copy A to B"));
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ (value (i), a[(size_t) i]) << i;
    mouse->click (ab);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ (value (i), a[(size_t) i]) << i;

    // Copy B to A while B is live: the same, the other way.
    drag (page (1), 6, 100, 40);
    const auto edited = values();
    ab.copy (false);
    mouse->click (ab);
    EXPECT_FALSE (ab.isBLive());
    EXPECT_EQ (values(), edited);
}

TEST_F (UndoRedo, RevertReloadsThePresetFileAsAStep)
{
    drag (page (0), 2, 100, 40);
    const auto edited = values();
    EXPECT_EQ (shown(), (PresetShown { "Mine", true, true }));

    // Clicking the current preset's row.
    mouse->click (view().presetBar);
    ASSERT_EQ (view().presetList.getItem (0)->text, "Mine");
    ASSERT_TRUE (view().presetList.getItem (0)->selected);
    mouse->click (*view().presetList.getItem (0));
    EXPECT_EQ (value (2), 0.4f);
    EXPECT_EQ (shown(), (PresetShown { "Mine", true, false }));
    view().closeBrowser();
    ASSERT_TRUE (editor->keyPressed (kUndo));
    EXPECT_EQ (values(), edited);
    EXPECT_EQ (processor->history.getUndoDescription(), "Haas Band 3 change");
    ASSERT_TRUE (editor->keyPressed (kRedo));
    EXPECT_EQ (processor->history.getUndoDescription(), "revert to \"Mine\"");
    ASSERT_TRUE (editor->keyPressed (kUndo));

    // The preset bar's menu.
    std::vector<juce::PopupMenu> barMenus;
    view().showMenu = [&barMenus] (juce::PopupMenu m) { barMenus.push_back (m); };
    view().presetBar.mouseDown (mouseAt (view().presetBar, 100, 10, juce::ModifierKeys::rightButtonModifier));
    ASSERT_EQ (barMenus.size(), 1u);
    ASSERT_TRUE (runMenuItem (barMenus[0], "Revert to \"Mine\""));
    EXPECT_EQ (value (2), 0.4f);
    EXPECT_EQ (shown(), (PresetShown { "Mine", true, false }));
    ASSERT_TRUE (editor->keyPressed (kUndo));
    EXPECT_EQ (values(), edited);
}

TEST_F (UndoRedo, EachABSlotKeepsItsOwnPresetAndEditedMark)
{
    auto& ab = EditorWidget::ab (*editor);
    const PresetShown mineEdited { "Mine", true, true }, a1 { "A1", true, false }, a1Edited { "A1", true, true };

    // Each step is done in order; the bar shows the live slot's preset afterwards.
    struct Step
    {
        const char* what;
        std::function<void()> act;
        bool bIsLive;
        PresetShown shownAfter;
    };
    const Step steps[] = {
        { "edit Mine on A", [&] { drag (page (0), 3, 100, 40); }, false, mineEdited },
        { "switch to B: a copy of A", [&] { mouse->click (ab); }, true, mineEdited },
        { "load A1 on B", [&] { load (0, 0); }, true, a1 },
        { "back to A", [&] { mouse->click (ab); }, false, mineEdited },
        { "to B again", [&] { mouse->click (ab); }, true, a1 },
        { "edit A1 on B", [&] { drag (page (2), 9, 100, 40); }, true, a1Edited },
        { "copy B to A, B live", [&] { ab.copy (false); }, true, a1Edited },
        { "A holds B's preset now", [&] { mouse->click (ab); }, false, a1Edited },
        { "load A1 on A, copy A to B, A live", [&] {
              load (0, 0);
              ab.copy (true);
          }, false, a1 },
        { "B holds A's preset now", [&] { mouse->click (ab); }, true, a1 },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        step.act();
        EXPECT_EQ (ab.isBLive(), step.bIsLive);
        // What the bar shows now, before any tick of the window.
        EXPECT_EQ (view().presetBar.preset.name, step.shownAfter.name);
        EXPECT_EQ (shown(), step.shownAfter);
    }
}

TEST_F (UndoRedo, TheHostStateNamesTheLiveSlotsPreset)
{
    auto& ab = EditorWidget::ab (*editor);
    drag (page (0), 3, 100, 40);                                        // A: Mine, edited
    mouse->click (ab);
    load (0, 1);                                                         // B: A2

    // Saved and restored in a new instance (a project closed and reopened) with each slot live.
    const struct { bool bLive; const char* category; const char* name; } cases[] = {
        { true, "Alpha", "A2" },
        { false, "User Presets", "Mine" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        if (ab.isBLive() != c.bLive)
            mouse->click (ab);
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        Brume2AudioProcessor reopened (library.roots.roots());
        reopened.setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_TRUE (reopened.presetStore.getCurrent().isValid);
        EXPECT_EQ (reopened.presetStore.getCurrent().name, c.name);
        EXPECT_EQ (reopened.presetStore.getCategories()[reopened.presetStore.getCurrent().categoryIndex].name, c.category);
        for (int i = 0; i < 64; ++i)
            EXPECT_EQ (reopened.getParameterByIndex (i).getValue(), value (i)) << i;
    }
}

TEST_F (UndoRedo, TheTopBarsUndoAndRedoNameTheirStepsAndKeysAndGreyWhenIdle)
{
    auto& undo = EditorWidget::undo (*editor);
    auto& redo = EditorWidget::redo (*editor);
    EXPECT_EQ (undo.getTitle(), "Undo");
    EXPECT_EQ (redo.getTitle(), "Redo");
    // In the top bar, clear of each other, the pencil and the preset bar.
    for (auto* b : { &undo, &redo })
    {
        EXPECT_LE (b->getBottom(), 37);
        EXPECT_FALSE (b->getBounds().intersects (EditorWidget::pencil (*editor).getBounds()));
        EXPECT_FALSE (b->getBounds().intersects (view().presetBar.getBounds()));
    }
    EXPECT_FALSE (undo.getBounds().intersects (redo.getBounds()));

    // How bright the control is drawn: greyed means darker.
    auto brightness = [] (juce::Component& c)
    {
        const auto image = c.createComponentSnapshot (c.getLocalBounds());
        double sum = 0.0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                sum += image.getPixelAt (x, y).getBrightness();
        return sum;
    };
    // What the band menu calls the step, and the key.
    auto menuItem = [this] (const char* prefix)
    {
        for (const auto& text : itemTexts (bandMenu (0, 1)))
            if (text.startsWith (prefix))
                return text;
        return juce::String();
    };

    editor->timerCallback();
    EXPECT_FALSE (undo.isAvailable());
    EXPECT_FALSE (redo.isAvailable());
    EXPECT_EQ (undo.getTooltip(), "Nothing to undo (Ctrl+Z)");
    EXPECT_EQ (redo.getTooltip(), "Nothing to redo (Ctrl+Shift+Z)");
    const double greyed = brightness (undo);

    const auto before = values();
    drag (page (0), 3, 100, 40);
    const auto after = values();
    editor->timerCallback();
    EXPECT_TRUE (undo.isAvailable());
    EXPECT_EQ (undo.getTooltip(), menuItem ("Undo ") + " (Ctrl+Z)");
    EXPECT_TRUE (undo.getTooltip().contains ("Haas Band 4")) << undo.getTooltip();
    EXPECT_GT (brightness (undo), greyed);

    mouse->click (undo);
    EXPECT_EQ (values(), before);
    editor->timerCallback();
    EXPECT_FALSE (undo.isAvailable());
    EXPECT_TRUE (redo.isAvailable());
    EXPECT_EQ (redo.getTooltip(), menuItem ("Redo ") + " (Ctrl+Shift+Z)");
    EXPECT_TRUE (host.changesLieInGestures());

    mouse->click (redo);
    EXPECT_EQ (values(), after);
    // A click on a greyed control does nothing.
    editor->timerCallback();
    mouse->click (redo);
    EXPECT_EQ (values(), after);
}
