// The preset bar and browser in the plug-in window, driven with synthesized mouse and key input.

#include "PresetTestFiles.h"
#include "PresetUiTestSupport.h"

#include "editor/PluginEditor.h"
#include "presetui/ElidedText.h"

#include <gtest/gtest.h>

using namespace PresetUi;

namespace
{
// Builds a temporary library, then a processor and an editor on it; openWindow has to run before
// any helper that goes through view, store or mouse.
class PresetBrowser : public ::testing::Test
{
protected:
    // Alpha (A1, A2), Beta (B1) and "User Presets" (Mine, Second), unless a test adds more.
    void SetUp() override
    {
        // Each factory preset stores one value for all its parameters (0.1, 0.2, 0.3), so reading
        // any one parameter tells which preset is loaded.
        library.factory ("01_Alpha", "01_A1", 0.1f);
        library.factory ("01_Alpha", "02_A2", 0.2f);
        library.factory ("02_Beta", "01_B1", 0.3f);
    }

    void addUserPresets()
    {
        // User presets go straight into the User Presets folder, one value each, 0.4 and 0.6.
        library.user ("Mine", 0.4f);
        library.user ("Second", 0.6f);
    }

    void openWindow()
    {
        // The processor lists the library when it is built, so presets added before this call
        // appear at once; later ones need a re-listing.
        processor = std::make_unique<Brume2AudioProcessor> (library.roots.roots());
        editor = std::make_unique<Brume2AudioProcessorEditor> (*processor);
        editor->setVisible (true);   // as in a host window: only visible components take the mouse
        // The mouse works in editor coordinates, so the points tests give it are relative to the
        // editor.
        mouse = std::make_unique<Mouse> (*editor);
    }

    void TearDown() override
    {
        // The mouse and the editor go before the processor that the editor refers to.
        mouse.reset();
        editor.reset();
        processor.reset();
    }

    PresetManagerView& view() { return editor->getPresetController().view; }
    PresetStore& store() { return processor->presetStore; }
    // The browser counts as open while the view is a child of the editor; the bar is a child of
    // the editor itself and stays there when the browser closes.
    bool browserOpen() { return view().getParentComponent() == editor.get(); }

    void openBrowser()
    {
        mouse->click (view().presetBar);
        // A click on the bar opens the browser; tests that need it open stop here if it does not.
        ASSERT_TRUE (browserOpen());
    }

    PMList::Item& categoryRow (int position) { return *view().categoryList.getItem (position); }
    PMList::Item& presetRow (int position) { return *view().presetList.getItem (position); }

    juce::StringArray presetRowTexts()
    {
        juce::StringArray texts;
        for (int i = 0; i < view().presetList.getNumItems(); ++i)
            texts.add (presetRow (i).text);
        return texts;
    }

    // Skips the category click when that category is already listed, then clicks the preset row,
    // which loads that preset.
    void pick (int categoryPosition, int presetPosition)
    {
        if (view().selectedCategory != categoryPosition)
            mouse->click (categoryRow (categoryPosition));
        mouse->click (presetRow (presetPosition));
    }

    // Positions in the store's listing, which match the row positions in the browser.
    std::pair<int, int> current() { return { store().getCurrent().categoryIndex, store().getCurrent().index }; }

    Library library;
    std::unique_ptr<Brume2AudioProcessor> processor;
    std::unique_ptr<Brume2AudioProcessorEditor> editor;
    std::unique_ptr<Mouse> mouse;
};
} // namespace

TEST_F (PresetBrowser, BarAndBrowserSitWhereTheWindowPutsThem)
{
    openWindow();
    // The view is 370 by 284 and starts 2 pixels above the editor's top edge.
    EXPECT_EQ (view().getBounds(), juce::Rectangle<int> (165, -2, 370, 284));
    EXPECT_EQ (view().presetBar.getBounds(), juce::Rectangle<int> (318, 8, 198, 22));
    EXPECT_EQ (view().presetBar.getParentComponent(), editor.get());
    EXPECT_FALSE (browserOpen());

    EXPECT_EQ (view().panel.getBounds(), juce::Rectangle<int> (23, 20, 325, 24));
    EXPECT_EQ (view().categoryScroller.getBounds(), juce::Rectangle<int> (19, 71, 143, 193));
    EXPECT_EQ (view().presetScroller.getBounds(), juce::Rectangle<int> (171, 71, 176, 193));
    EXPECT_EQ (view().saveAs.getBounds(), juce::Rectangle<int> (13, 13, 344, 258));
    EXPECT_EQ (view().dialogue.getBounds(), juce::Rectangle<int> (13, 13, 344, 258));
    EXPECT_EQ (view().categoryList.getWidth(), 135);

    const auto& panel = view().panel;
    EXPECT_EQ (panel.saveButton.getBounds(), juce::Rectangle<int> (0, 0, 53, 24));
    EXPECT_EQ (panel.saveAsButton.getBounds(), juce::Rectangle<int> (61, 0, 72, 24));
    EXPECT_EQ (panel.loadButton.getBounds(), juce::Rectangle<int> (189, 0, 60, 24));
    EXPECT_EQ (panel.exportButton.getBounds(), juce::Rectangle<int> (257, 0, 68, 24));

    const auto& bar = view().presetBar;
    EXPECT_EQ (bar.previousButton.getBounds(), juce::Rectangle<int> (0, 0, 22, 22));
    // The next arrow sits at the right end of the 198-pixel bar: 198 - 22 = 176.
    EXPECT_EQ (bar.nextButton.getBounds(), juce::Rectangle<int> (198 - 22, 0, 22, 22));
    EXPECT_EQ (bar.nextButton.imageWidth, 8.0f);
    EXPECT_TRUE (bar.nextButton.normalImage.isValid());
    EXPECT_TRUE (bar.backgroundImage.isValid());

    // Every picture of the browser is embedded.
    for (const auto* image : { &view().frameTopLeft, &view().frameTop, &view().frameCentre, &view().frameBottomRight,
                               &view().categoryHeaderImage, &view().presetHeaderImage, &view().saveAs.nameLabelImage })
        EXPECT_TRUE (image->isValid());
    // The embedded pictures are checked by their widths as well, so a wrong picture with valid
    // data still fails.
    EXPECT_EQ (view().frameTop.getWidth(), 32);
    EXPECT_EQ (view().categoryHeaderImage.getWidth(), 82);
    EXPECT_TRUE (panel.saveButton.inactiveImage.isValid());
}

TEST_F (PresetBrowser, AButtonWithoutPicturesDrawsItsTextAndAnInactiveOneIgnoresTheMouse)
{
    struct Counter : PMSimpleButton::Delegate
    {
        // Counts each click the button reports to its delegate.
        void simpleButtonClicked (PMSimpleButton*) override { ++clicks; }
        int clicks = 0;
    } counter;

    PMSimpleButton button;
    button.text = "Go";
    button.delegate = &counter;
    button.setBounds (0, 0, 40, 20);
    button.setVisible (true);
    Mouse m (button);

    const auto image = button.createComponentSnapshot (button.getLocalBounds());
    // A button with no pictures paints a background of its own, black at (1, 1).
    EXPECT_EQ (image.getPixelAt (1, 1), juce::Colours::black);

    m.click ({ 10, 10 });
    EXPECT_EQ (counter.clicks, 1);
    // A press inside, then a release at (50, 10), beyond the 40-pixel width, reports no click.
    m.press ({ 10, 10 });
    m.release ({ 50, 10 });   // released outside
    EXPECT_EQ (counter.clicks, 1);
    // Once inactive, the button does not even show as pressed.
    button.active = false;
    m.click ({ 10, 10 });
    EXPECT_FALSE (button.pressed);
    EXPECT_EQ (counter.clicks, 1);
}

TEST_F (PresetBrowser, WithoutACurrentPresetTheBarShowsTheStoresNameDimmedAndNothingIsOffered)
{
    openWindow();
    const auto& bar = view().presetBar;
    // The fixture's library has no Init, so the store finds no preset to make current.
    EXPECT_FALSE (bar.preset.isValid);
    EXPECT_EQ (bar.preset.name, "Init");   // the default preset the store looked for
    EXPECT_FALSE (bar.previousButton.active);
    EXPECT_FALSE (bar.nextButton.active);
    EXPECT_FALSE (view().panel.saveButton.active);
    // The window lists the current category (the first) with no preset highlighted.
    EXPECT_EQ (view().selectedCategory, 0);
    EXPECT_TRUE (categoryRow (0).selected);
    for (int i = 0; i < view().presetList.getNumItems(); ++i)
        EXPECT_FALSE (presetRow (i).selected);
}

TEST_F (PresetBrowser, ABackgroundPressOrAPressInTheShadowMarginCloses)
{
    openWindow();

    // The box spans x 11 to 358 and y 11 to 272 (370 - 12 and 284 - 12), and each pair of cases
    // tests one edge from both sides.
    struct Case { int x, y; bool staysOpen; };
    // The box proper starts 11 pixels in from each side of the 370 x 284 view.
    const Case cases[] = { { 5, 100, false }, { 11, 100, true }, { 358, 100, true }, { 359, 100, false },
                           { 100, 5, false }, { 100, 11, true }, { 100, 272, true }, { 100, 273, false } };

    for (const auto& c : cases)
    {
        openBrowser();
        EXPECT_EQ (view().background.getParentComponent(), editor.get());
        // While the browser is open the background covers the whole window, so it receives every
        // press outside the box.
        EXPECT_EQ (view().background.getBounds(), editor->getLocalBounds());

        // The case points are in view coordinates and are mapped to the editor, where the mouse
        // works.
        const auto point = editor->getLocalPoint (&view(), juce::Point<int> (c.x, c.y));
        auto* hit = mouse->press (point);
        mouse->release (point);
        EXPECT_EQ (browserOpen(), c.staysOpen) << "press at (" << c.x << ", " << c.y << ")";
        EXPECT_EQ (hit == &view().background, ! c.staysOpen);
        if (! c.staysOpen)
        {
            EXPECT_EQ (view().background.getParentComponent(), nullptr);
        }
        // Each case starts from a closed browser again.
        view().closeBrowser();
    }

    // Anywhere on the plate outside the box closes too.
    openBrowser();
    // (40, 150) on the editor lies left of the view, which starts at x 165.
    EXPECT_EQ (mouse->click ({ 40, 150 }), &view().background);
    EXPECT_FALSE (browserOpen());
}

TEST_F (PresetBrowser, ReleasingOutsideTheBarDoesNotOpen)
{
    openWindow();
    auto& bar = view().presetBar;
    mouse->press (bar);
    // A press only marks the bar pressed; the browser opens on a release inside it.
    EXPECT_TRUE (bar.pressed);
    mouse->release ({ 10, 200 });
    EXPECT_FALSE (bar.pressed);
    EXPECT_FALSE (browserOpen());
}

TEST_F (PresetBrowser, PickingACategoryListsItsPresetsAndPickingAPresetLoadsIt)
{
    addUserPresets();
    openWindow();
    openBrowser();

    // Alpha, Beta and User Presets; the displayed names drop the numeric prefixes.
    ASSERT_EQ (view().categoryList.getNumItems(), 3);
    EXPECT_EQ (categoryRow (0).text, "Alpha");
    EXPECT_EQ (categoryRow (2).text, "User Presets");

    mouse->click (categoryRow (0));
    EXPECT_EQ (view().selectedCategory, 0);
    EXPECT_TRUE (categoryRow (0).selected);
    EXPECT_EQ (presetRowTexts(), juce::StringArray ({ "A1", "A2" }));
    // Rows are 24 pixels high and as wide as the list, so row 1 starts at y 24.
    EXPECT_EQ (presetRow (1).getBounds(), juce::Rectangle<int> (0, 24, 168, 24));
    EXPECT_EQ (view().presetList.getHeight(), 188);   // 193 visible, less 5
    // Factory rows have no trash can.
    EXPECT_FALSE (presetRow (0).deleteButton.isVisible());

    mouse->click (presetRow (1));
    EXPECT_EQ (current(), std::make_pair (0, 1));
    EXPECT_TRUE (store().getCurrent().isValid);
    EXPECT_EQ (view().presetBar.preset.name, "A2");
    EXPECT_TRUE (presetRow (1).selected);
    // A2 stores 0.2 for every parameter.
    for (float v : parameterValues (*processor))
        EXPECT_EQ (v, 0.2f);
    EXPECT_FALSE (view().panel.saveButton.active);   // a factory preset cannot be saved over

    // Clicking the highlighted row again loads its file again: the values changed since are gone.
    processor->getParameterByIndex (0).setValueNotifyingHost (0.9f);
    // The click on the already highlighted row reads the file again, so the 0.9 set just before is
    // replaced by A2's 0.2.
    mouse->click (presetRow (1));
    EXPECT_EQ (processor->getParameterByIndex (0).getValue(), 0.2f);
    EXPECT_TRUE (presetRow (1).selected);

    mouse->click (categoryRow (2));
    EXPECT_EQ (presetRowTexts(), juce::StringArray ({ "Mine", "Second" }));
    // User rows show the trash can at the right end, 20 pixels wide from x 148 of 168.
    EXPECT_TRUE (presetRow (0).deleteButton.isVisible());
    EXPECT_EQ (presetRow (0).deleteButton.getBounds(), juce::Rectangle<int> (148, 0, 20, 24));
    EXPECT_TRUE (browserOpen());
}

TEST_F (PresetBrowser, EmptyCategoryShowsNoRows)
{
    // Gamma has a folder but no presets, and it is still listed as a category.
    library.emptyFactoryCategory ("03_Gamma");
    openWindow();
    openBrowser();
    mouse->click (categoryRow (2));
    EXPECT_EQ (categoryRow (2).text, "Gamma");
    EXPECT_EQ (view().presetList.getNumItems(), 0);
}

TEST_F (PresetBrowser, ArrowsStepAcrossCategoryEnds)
{
    addUserPresets();
    openWindow();
    openBrowser();
    pick (0, 0);
    ASSERT_EQ (current(), std::make_pair (0, 0));
    auto& bar = view().presetBar;
    // On the very first preset only the next arrow is active.
    EXPECT_FALSE (bar.previousButton.active);
    EXPECT_TRUE (bar.nextButton.active);
    // With the browser closed, clicks reach the bar and not the browser's background.
    view().closeBrowser();

    struct Step { bool forward; int category, index; float value; };
    // Alpha's end leads into Beta; Beta is second to last, and its end leads into "User Presets".
    const Step steps[] = { { true, 0, 1, 0.2f }, { true, 1, 0, 0.3f }, { true, 2, 0, 0.4f }, { true, 2, 1, 0.6f },
                           { false, 2, 0, 0.4f }, { false, 1, 0, 0.3f }, { false, 0, 1, 0.2f }, { false, 0, 0, 0.1f } };

    // Parameter 10 tells which preset loaded, since each preset writes one value to all its
    // parameters.
    for (const auto& s : steps)
    {
        mouse->click (s.forward ? bar.nextButton : bar.previousButton);   // the browser is closed: the bar is reachable
        EXPECT_EQ (current(), std::make_pair (s.category, s.index));
        EXPECT_EQ (view().selectedCategory, s.category);
        EXPECT_EQ (bar.preset.index, s.index);
        EXPECT_EQ (processor->getParameterByIndex (10).getValue(), s.value);
        if (s.category == 2 && s.index == 1)
        {
            EXPECT_FALSE (bar.nextButton.active);   // the very last preset
        }
    }
    EXPECT_FALSE (bar.previousButton.active);   // back at the very first

    // An inactive arrow ignores the click.
    mouse->click (bar.previousButton);
    EXPECT_EQ (current(), std::make_pair (0, 0));
}

TEST_F (PresetBrowser, TheEndOfTheSecondToLastCategoryLeadsNowhereWhileUserPresetsIsEmpty)
{
    openWindow();
    openBrowser();
    pick (1, 0);
    // With User Presets empty, the end of Beta has no next step.
    EXPECT_FALSE (view().presetBar.nextButton.active);
    EXPECT_TRUE (view().presetBar.previousButton.active);

    // Once a user preset exists the same place leads to it.
    library.user ("Later", 0.7f);
    // After this controller message and a new pick, the added preset is offered as the next step.
    editor->getPresetController().presetMessage ("r");
    pick (1, 0);
    EXPECT_TRUE (store().getCurrent().isValid);
    EXPECT_TRUE (view().presetBar.nextButton.active);
    view().closeBrowser();
    mouse->click (view().presetBar.nextButton);
    EXPECT_EQ (current(), std::make_pair (2, 0));
    EXPECT_EQ (view().presetBar.preset.name, "Later");
}

TEST_F (PresetBrowser, SaveIsOfferedOnlyForAValidUserPresetAndRewritesIt)
{
    addUserPresets();
    openWindow();
    openBrowser();
    auto& save = view().panel.saveButton;
    const auto mine = library.userRoot().getChildFile ("Mine.brumepreset");

    // No current preset: an inactive Save writes nothing.
    mouse->click (save);
    // There are still two files: the inactive Save wrote nothing.
    EXPECT_EQ (library.userRoot().getNumberOfChildFiles (juce::File::findFiles), 2);

    pick (0, 0);
    // A1 is a factory preset, so Save stays inactive.
    EXPECT_FALSE (save.active);

    pick (2, 0);
    ASSERT_TRUE (save.active);
    processor->getParameterByIndex (3).setValueNotifyingHost (0.9f);
    mouse->click (save);

    juce::MemoryBlock written;
    ASSERT_TRUE (mine.loadFileAsData (written));
    ASSERT_EQ (written.getSize(), 276u);
    juce::MemoryInputStream in (written, false);
    // A preset file is 276 bytes, a 16-byte header and 260 bytes of values, so parameter 3 starts
    // at 16 + 3 × 4 = 28.
    in.skipNextBytes (16 + 3 * 4);
    EXPECT_EQ (in.readFloat(), 0.9f);
    // Save wrote over Mine in place and added no file beside it.
    EXPECT_EQ (library.userRoot().getNumberOfChildFiles (juce::File::findFiles), 2);
    EXPECT_EQ (store().getCurrent().name, "Mine");
    EXPECT_TRUE (store().getCurrent().isValid);
}

TEST_F (PresetBrowser, SaveAsNeedsTwoCharactersAndOffersOverwriteForAnExistingName)
{
    addUserPresets();
    openWindow();
    openBrowser();
    pick (0, 0);

    mouse->click (view().panel.saveAsButton);
    auto& saveAs = view().saveAs;
    ASSERT_EQ (saveAs.getParentComponent(), &view());
    // Save As starts with the current preset's name and targets User Presets, the last category
    // (2).
    EXPECT_EQ (saveAs.nameInput.getText(), "A1");
    EXPECT_EQ (saveAs.targetCategory, 2);
    EXPECT_EQ (saveAs.nameInput.getBounds(), juce::Rectangle<int> (72, 119, 200, 24));
    EXPECT_TRUE (saveAs.saveButton.isVisible() && saveAs.saveButton.active);

    // One letter: Save is inactive, and neither a click nor Return saves.
    clearText (saveAs.nameInput);
    type (saveAs.nameInput, "x");
    EXPECT_TRUE (saveAs.saveButton.isVisible());
    EXPECT_FALSE (saveAs.saveButton.active);
    mouse->click (saveAs.saveButton);
    pressKey (saveAs.nameInput, juce::KeyPress::returnKey);
    EXPECT_FALSE (library.userRoot().getChildFile ("x.brumepreset").exists());
    EXPECT_EQ (saveAs.getParentComponent(), &view());

    // An existing name: Overwrite replaces Save, and Return does nothing.
    clearText (saveAs.nameInput);
    type (saveAs.nameInput, "Mine");
    EXPECT_TRUE (saveAs.overwriteButton.isVisible());
    EXPECT_FALSE (saveAs.saveButton.isVisible());
    pressKey (saveAs.nameInput, juce::KeyPress::returnKey);
    EXPECT_EQ (saveAs.getParentComponent(), &view());
    // The values captured when Save As opened are still held while the entry stays open.
    EXPECT_NE (saveAs.pendingData, nullptr);

    // Back to a new name: Save returns.
    pressKey (saveAs.nameInput, juce::KeyPress::backspaceKey);
    EXPECT_EQ (saveAs.nameInput.getText(), "Min");
    // Min is no existing name, so Save replaces Overwrite again.
    EXPECT_TRUE (saveAs.saveButton.isVisible() && saveAs.saveButton.active);
    EXPECT_FALSE (saveAs.overwriteButton.isVisible());

    // Overwrite writes the captured values (A1's) over Mine and makes it current.
    type (saveAs.nameInput, "e");
    mouse->click (saveAs.overwriteButton);
    EXPECT_EQ (saveAs.getParentComponent(), nullptr);
    EXPECT_EQ (saveAs.pendingData, nullptr);
    EXPECT_EQ (current(), std::make_pair (2, 0));
    EXPECT_EQ (view().presetBar.preset.name, "Mine");
    EXPECT_EQ (view().selectedCategory, 2);
    EXPECT_TRUE (presetRow (0).selected);
    juce::MemoryBlock written;
    ASSERT_TRUE (library.userRoot().getChildFile ("Mine.brumepreset").loadFileAsData (written));
    ASSERT_EQ (written.getSize(), 276u);
    juce::MemoryInputStream in (written, false);
    // Parameter 0 starts right after the 16-byte header and holds A1's 0.1, not any value changed
    // since the entry opened.
    in.skipNextBytes (16);
    EXPECT_EQ (in.readFloat(), 0.1f);
    EXPECT_EQ (library.userRoot().getNumberOfChildFiles (juce::File::findFiles), 2);
}

TEST_F (PresetBrowser, SaveAsWithANewNameAndReturnSavesIntoUserPresets)
{
    openWindow();
    openBrowser();
    // B1 is a factory preset, and User Presets is empty before the save.
    pick (1, 0);
    mouse->click (view().panel.saveAsButton);
    auto& saveAs = view().saveAs;
    clearText (saveAs.nameInput);
    type (saveAs.nameInput, "Fresh");
    pressKey (saveAs.nameInput, juce::KeyPress::returnKey);

    EXPECT_EQ (saveAs.getParentComponent(), nullptr);
    EXPECT_TRUE (library.userRoot().getChildFile ("Fresh.brumepreset").existsAsFile());
    // The new preset becomes current at (2, 0), and as a user preset it can be saved over.
    EXPECT_EQ (current(), std::make_pair (2, 0));
    EXPECT_EQ (view().presetBar.preset.name, "Fresh");
    EXPECT_TRUE (view().panel.saveButton.active);
    EXPECT_EQ (presetRowTexts(), juce::StringArray ({ "Fresh" }));
}

TEST_F (PresetBrowser, ANameTheStoreRefusesKeepsTheEntryOpenWithSaveInactive)
{
    openWindow();
    openBrowser();
    mouse->click (view().panel.saveAsButton);
    auto& saveAs = view().saveAs;

    // Names with a path part, and a name made only of spaces, are refused.
    for (const char* name : { "../Escape", "a/b", "  " })
    {
        clearText (saveAs.nameInput);
        type (saveAs.nameInput, name);
        EXPECT_FALSE (saveAs.saveButton.active) << name;
        pressKey (saveAs.nameInput, juce::KeyPress::returnKey);
        EXPECT_EQ (saveAs.getParentComponent(), &view()) << name;
    }

    // Even when asked directly, a refused save leaves the entry open with its data.
    saveAs.simpleButtonClicked (&saveAs.saveButton);
    EXPECT_EQ (saveAs.getParentComponent(), &view());
    EXPECT_NE (saveAs.pendingData, nullptr);
    // The refused saves created nothing in the user folder and no file beside it from the ../
    // name.
    EXPECT_EQ (library.userRoot().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_FALSE (library.roots.user().getChildFile ("Zuvotone/Brume 2/Escape.brumepreset").exists());

    // A good name then saves.
    clearText (saveAs.nameInput);
    type (saveAs.nameInput, "Kept");
    mouse->click (saveAs.saveButton);
    EXPECT_EQ (saveAs.getParentComponent(), nullptr);
    EXPECT_TRUE (library.userRoot().getChildFile ("Kept.brumepreset").existsAsFile());
}

TEST_F (PresetBrowser, EscapeOrClosingTheBrowserDiscardsTheCapturedData)
{
    openWindow();
    auto& saveAs = view().saveAs;

    // Escape in the field.
    openBrowser();
    mouse->click (view().panel.saveAsButton);
    ASSERT_NE (saveAs.pendingData, nullptr);
    // The click gives the field keyboard focus, so the later Escape goes to it.
    mouse->click (saveAs.nameInput);
    clearText (saveAs.nameInput);
    type (saveAs.nameInput, "Gone");
    pressKey (saveAs.nameInput, juce::KeyPress::escapeKey);
    EXPECT_EQ (saveAs.getParentComponent(), nullptr);
    EXPECT_EQ (saveAs.pendingData, nullptr);
    EXPECT_TRUE (browserOpen());

    // Cancel.
    mouse->click (view().panel.saveAsButton);
    mouse->click (saveAs.cancelButton);
    EXPECT_EQ (saveAs.getParentComponent(), nullptr);
    EXPECT_EQ (saveAs.pendingData, nullptr);

    // A press on the dimmed window while the entry is open.
    mouse->click (view().panel.saveAsButton);
    type (saveAs.nameInput, "Also gone");
    // (5, 150) lies on the editor outside the view, so the press hits the background and closes
    // the entry along with the browser.
    mouse->click ({ 5, 150 });
    EXPECT_FALSE (browserOpen());
    EXPECT_EQ (saveAs.getParentComponent(), nullptr);
    EXPECT_EQ (saveAs.pendingData, nullptr);

    // None of the three ways left a file or folder behind.
    EXPECT_EQ (library.userRoot().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST_F (PresetBrowser, DeleteAsksFirstAndCancelKeepsThePreset)
{
    addUserPresets();
    openWindow();
    openBrowser();
    pick (2, 1);   // "Second" is current
    auto& dialogue = view().dialogue;
    const auto mine = library.userRoot().getChildFile ("Mine.brumepreset");

    // Row 0 is Mine, not the current Second, so the dialogue names Mine.
    mouse->click (presetRow (0).deleteButton);
    ASSERT_EQ (dialogue.getParentComponent(), &view());
    EXPECT_EQ (dialogue.titleLabel.getText(), "Delete preset?");
    EXPECT_EQ (dialogue.messageLabel.getText(), "Mine");
    EXPECT_TRUE (presetRow (1).selected);   // the trash button does not move the highlight
    EXPECT_EQ (dialogue.confirmButton.getBounds(), juce::Rectangle<int> (239, 155, 48, 24));
    EXPECT_EQ (dialogue.cancelButton.getBounds(), juce::Rectangle<int> (181, 155, 48, 24));

    mouse->click (dialogue.cancelButton);
    EXPECT_EQ (dialogue.getParentComponent(), nullptr);
    EXPECT_TRUE (mine.existsAsFile());
    EXPECT_EQ (view().presetList.getNumItems(), 2);

    mouse->click (presetRow (0).deleteButton);
    // Confirming deletes Mine's file and re-lists the category.
    mouse->click (dialogue.confirmButton);
    EXPECT_EQ (dialogue.getParentComponent(), nullptr);
    EXPECT_FALSE (mine.exists());
    EXPECT_EQ (presetRowTexts(), juce::StringArray ({ "Second" }));
    // The current preset moved up a place and stays current.
    EXPECT_EQ (current(), std::make_pair (2, 0));
    EXPECT_TRUE (store().getCurrent().isValid);
    EXPECT_TRUE (presetRow (0).selected);

    // Deleting the current preset leaves none current.
    mouse->click (presetRow (0).deleteButton);
    mouse->click (dialogue.confirmButton);
    EXPECT_FALSE (store().getCurrent().isValid);
    // The list is empty and Save inactive, yet the browser stays open.
    EXPECT_EQ (view().presetList.getNumItems(), 0);
    EXPECT_FALSE (view().panel.saveButton.active);
    EXPECT_TRUE (browserOpen());
}

TEST_F (PresetBrowser, OnlyPresetsDirectlyInUserPresetsCanBeDeleted)
{
    addUserPresets();
    // A preset in a subfolder of the user folder forms a category of its own, Drums, listed before
    // User Presets.
    library.user ("01_Drums/01_Kit", 0.5f);
    openWindow();
    openBrowser();

    ASSERT_EQ (view().categoryList.getNumItems(), 4);
    EXPECT_EQ (categoryRow (2).text, "Drums");
    EXPECT_EQ (categoryRow (3).text, "User Presets");
    mouse->click (categoryRow (2));
    ASSERT_EQ (view().presetList.getNumItems(), 1);
    // A preset in a user subfolder shows no trash can.
    EXPECT_FALSE (presetRow (0).deleteButton.isVisible());

    // A delete request from the category list is ignored.
    view().listItemDeleteClicked (0, 0);
    EXPECT_EQ (view().dialogue.getParentComponent(), nullptr);
}

TEST_F (PresetBrowser, ScrollingAListWhilePressedIsNotAClick)
{
    // Twenty presets numbered 10 to 29 in a third category, storing 0.00 up to 0.19.
    for (int i = 0; i < 20; ++i)
        library.factory ("03_Long", juce::String (i + 10) + "_P" + juce::String (i), 0.01f * (float) i);
    openWindow();
    openBrowser();
    mouse->click (categoryRow (2));
    ASSERT_EQ (view().presetList.getNumItems(), 20);
    // 20 rows of 24 pixels make 480, more than the 193 that are visible, so the list scrolls.
    EXPECT_EQ (view().presetList.getHeight(), 480);
    const auto before = parameterValues (*processor);

    // Press a row, turn the wheel, release on the same row: a scroll, not a click.
    auto& row = presetRow (6);   // on screen before and after the scroll
    const auto point = mouse->centreOf (row);
    mouse->press (point);
    // A negative wheel delta moves the list down while the button is still held.
    mouse->wheel (row, -0.5f);
    const int scrolled = view().presetScroller.getViewPositionY();
    // The scroll must move more than one pixel, as a move of one pixel still counts as a click.
    ASSERT_GT (scrolled, 1);
    mouse->release (mouse->centreOf (row));
    // Nothing loaded: no preset is current and every value is unchanged.
    EXPECT_FALSE (store().getCurrent().isValid);
    EXPECT_EQ (parameterValues (*processor), before);

    // A one-pixel movement still counts as a click.
    mouse->press (row);
    // A one-pixel scroll between press and release.
    view().presetScroller.setViewPosition (0, scrolled + 1);
    mouse->release (mouse->centreOf (row));
    EXPECT_TRUE (store().getCurrent().isValid);
    EXPECT_EQ (current(), std::make_pair (2, 6));

    // Re-listing the same category keeps the scroll position; another category starts at the top.
    view().selectCategory (2);
    EXPECT_EQ (view().presetScroller.getViewPositionY(), scrolled + 1);
    mouse->click (categoryRow (0));
    EXPECT_EQ (view().presetScroller.getViewPositionY(), 0);
}

TEST_F (PresetBrowser, ARestoredProjectShowsItsPreset)
{
    addUserPresets();
    openWindow();
    openBrowser();
    pick (1, 0);
    juce::MemoryBlock state;
    // With B1 current the host state is 285 bytes, so it carries the preset's identity.
    processor->getStateInformation (state);
    ASSERT_EQ (state.getSize(), 285u);
    // Only the editor goes here; the processor is replaced just below.
    editor.reset();

    // A new instance restoring that project, then opening its window.
    processor = std::make_unique<Brume2AudioProcessor> (library.roots.roots());
    // The state is restored before any editor exists, so the editor has to take the current preset
    // from the store when it is built.
    processor->setStateInformation (state.getData(), (int) state.getSize());
    editor = std::make_unique<Brume2AudioProcessorEditor> (*processor);
    editor->setVisible (true);
    mouse = std::make_unique<Mouse> (*editor);
    EXPECT_EQ (view().presetBar.preset.name, "B1");
    EXPECT_TRUE (view().presetBar.preset.isValid);
    EXPECT_EQ (view().selectedCategory, 1);

    // And with the window open, a restore arrives as a change message.
    openBrowser();
    pick (2, 0);
    processor->setStateInformation (state.getData(), (int) state.getSize());
    // The change message is delivered only once the message loop runs.
    pumpMessages();
    EXPECT_EQ (view().presetBar.preset.name, "B1");
    EXPECT_EQ (view().selectedCategory, 1);
    // B1, row 0 of Beta, is highlighted again after the user preset had been picked.
    EXPECT_TRUE (presetRow (0).selected);
}

// ---- what you save is what you see -------------------------------------------------------
// Each case once made a later Save overwrite a preset other than the one shown. The bytes of
// every file in the user folder are compared before and after.

namespace
{
// Each test compares the whole user folder, relative path to bytes, before and after a step, so a
// write to any other file shows up.
class PresetBrowserSaving : public PresetBrowser
{
protected:
    std::map<juce::String, juce::MemoryBlock> userFiles() { return filesBelow (library.userRoot()); }

    // The file a save of the plug-in's present values writes.
    juce::MemoryBlock presetFileNow()
    {
        // The bytes a save would write now: withHeader over the Preset-scope values.
        juce::MemoryBlock values;
        processor->writeState (values, StateScope::Preset);
        return withHeader (values);
    }

    void edit (int parameter, float value) { processor->getParameterByIndex (parameter).setValueNotifyingHost (value); }

    PMSaveAs& saveAs() { return view().saveAs; }

    void saveAsTyped (const juce::String& name)
    {
        // Opens Save As, focuses and empties the field, then types name, leaving the entry open
        // for the test to finish.
        mouse->click (view().panel.saveAsButton);
        ASSERT_EQ (saveAs().getParentComponent(), &view());
        mouse->click (saveAs().nameInput);
        clearText (saveAs().nameInput);
        type (saveAs().nameInput, name);
    }

    juce::String userFile (const juce::String& name) { return name + ".brumepreset"; }
};
} // namespace

TEST_F (PresetBrowserSaving, ANameWithDotsIsSavedListedAndSavedAgainAsTyped)
{
    addUserPresets();
    openWindow();
    openBrowser();
    pick (2, 0);   // "Mine"
    auto files = userFiles();

    edit (5, 0.75f);
    saveAsTyped ("v1.2 Mix");
    EXPECT_TRUE (saveAs().saveButton.isVisible() && saveAs().saveButton.active);
    EXPECT_EQ (saveAs().problem, "");
    pressKey (saveAs().nameInput, juce::KeyPress::returnKey);

    // The expected folder is the previous one plus the new file holding the present values, under
    // the name with its dots kept and the extension added.
    files[userFile ("v1.2 Mix")] = presetFileNow();
    EXPECT_EQ (userFiles(), files);
    EXPECT_EQ (view().presetBar.preset.name, "v1.2 Mix");
    EXPECT_EQ (store().getCurrent().file, library.userRoot().getChildFile (userFile ("v1.2 Mix")));
    EXPECT_EQ (presetRowTexts(), juce::StringArray ({ "Mine", "Second", "v1.2 Mix" }));
    EXPECT_TRUE (presetRow (2).selected);

    // The next Save goes to the preset shown, not to the one loaded before.
    edit (6, 0.2f);
    // Save goes to v1.2 Mix, now current, and only that file's bytes change.
    mouse->click (view().panel.saveButton);
    files[userFile ("v1.2 Mix")] = presetFileNow();
    EXPECT_EQ (userFiles(), files);

    // "v12 Mix" is another name: Save, not Overwrite, and a row of its own.
    saveAsTyped ("v12 Mix");
    // Only the dot differs from v1.2 Mix, and the two are still treated as different names.
    EXPECT_TRUE (saveAs().saveButton.isVisible());
    EXPECT_FALSE (saveAs().overwriteButton.isVisible());
    mouse->click (saveAs().saveButton);
    files[userFile ("v12 Mix")] = presetFileNow();
    EXPECT_EQ (userFiles(), files);

    // Trailing dots too.
    saveAsTyped ("Wait...");
    mouse->click (saveAs().saveButton);
    files[userFile ("Wait...")] = presetFileNow();
    EXPECT_EQ (userFiles(), files);
    EXPECT_EQ (view().presetBar.preset.name, "Wait...");
    EXPECT_EQ (presetRowTexts(), juce::StringArray ({ "Mine", "Second", "v1.2 Mix", "v12 Mix", "Wait..." }));
}

TEST_F (PresetBrowserSaving, ANameDifferingOnlyInCaseIsThatPresetAndIsOverwritten)
{
    library.user ("My Smile", 0.3f);
    library.user ("Other", 0.5f);
    openWindow();
    openBrowser();
    pick (0, 1);   // factory "A2"
    auto files = userFiles();

    saveAsTyped ("my smile");
    // Name matching ignores case, so "my smile" offers Overwrite of My Smile.
    EXPECT_TRUE (saveAs().overwriteButton.isVisible());
    EXPECT_FALSE (saveAs().saveButton.isVisible());
    pressKey (saveAs().nameInput, juce::KeyPress::returnKey);   // Return never overwrites
    EXPECT_EQ (userFiles(), files);

    mouse->click (saveAs().overwriteButton);
    // The existing file keeps its spelling and takes the new bytes.
    files[userFile ("My Smile")] = presetFileNow();
    EXPECT_EQ (userFiles(), files);   // no second file "my smile"
    EXPECT_EQ (view().presetBar.preset.name, "My Smile");
    EXPECT_EQ (store().getCurrent().file, library.userRoot().getChildFile (userFile ("My Smile")));
    EXPECT_EQ (presetRowTexts(), juce::StringArray ({ "My Smile", "Other" }));

    // And Save afterwards writes that same file.
    edit (1, 0.9f);
    mouse->click (view().panel.saveButton);
    files[userFile ("My Smile")] = presetFileNow();
    EXPECT_EQ (userFiles(), files);
}

TEST_F (PresetBrowserSaving, SaveOnAPresetInAUserSubFolderWritesItsOwnFile)
{
    addUserPresets();
    library.user ("01_Drums/01_Kit", 0.5f);
    library.user ("01_Drums/02_Room", 0.55f);
    openWindow();
    openBrowser();
    ASSERT_EQ (categoryRow (2).text, "Drums");
    pick (2, 0);
    ASSERT_EQ (view().presetBar.preset.name, "Kit");
    // A preset in a user subfolder can be saved over, though not deleted.
    ASSERT_TRUE (view().panel.saveButton.active);
    auto files = userFiles();

    edit (9, 0.66f);
    const auto edited = parameterValues (*processor);
    mouse->click (view().panel.saveButton);

    // Only Kit's own file in the subfolder changes.
    files["01_Drums/01_Kit.brumepreset"] = presetFileNow();
    EXPECT_EQ (userFiles(), files);   // nothing new in "User Presets" itself
    EXPECT_EQ (view().presetBar.preset.name, "Kit");
    EXPECT_EQ (presetRowTexts(), juce::StringArray ({ "Kit", "Room" }));
    EXPECT_TRUE (presetRow (0).selected);

    // The edits are there when the preset is loaded again.
    pick (2, 1);
    // Loading another preset and then Kit again reads the saved file back.
    pick (2, 0);
    EXPECT_EQ (parameterValues (*processor), edited);
}

TEST_F (PresetBrowserSaving, RefusedNamesSayWhyAsTheyAreTypedAndSaveNothing)
{
    openWindow();
    openBrowser();
    pick (0, 0);
    const auto files = userFiles();

    struct Case { juce::String typed; const char* says; };
    // Each refused name shows a problem containing the given words, keeps Save visible but
    // inactive, and writes nothing by Return or a click; the last case is one byte over
    // maxNameBytes.
    const Case cases[] = {
        { "~x", "~" },
        { ".hidden", "dot" },
        { "a/b", "/" },
        { "x", "Two characters" },
        { juce::String::repeatedString ("n", PresetStore::maxNameBytes + 1), "too long" },
    };
    for (const auto& c : cases)
    {
        saveAsTyped (c.typed);
        EXPECT_TRUE (saveAs().problem.containsIgnoreCase (c.says)) << c.typed << ": " << saveAs().problem;
        EXPECT_TRUE (saveAs().saveButton.isVisible()) << c.typed;
        EXPECT_FALSE (saveAs().saveButton.active) << c.typed;
        pressKey (saveAs().nameInput, juce::KeyPress::returnKey);
        mouse->click (saveAs().saveButton);
        EXPECT_EQ (saveAs().getParentComponent(), &view()) << c.typed;
        EXPECT_EQ (userFiles(), files) << c.typed;
        // Cancel closes the entry before the next case opens it again.
        mouse->click (saveAs().cancelButton);
    }

    // Mending the name clears the message and saves.
    saveAsTyped ("~x");
    mouse->click (saveAs().nameInput);
    // Home and then Delete remove the leading ~, leaving x; typing A then gives Ax.
    saveAs().nameInput.keyPressed (juce::KeyPress (juce::KeyPress::homeKey));
    saveAs().nameInput.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey));
    type (saveAs().nameInput, "A");
    EXPECT_EQ (saveAs().nameInput.getText(), "Ax");
    EXPECT_EQ (saveAs().problem, "");
    EXPECT_TRUE (saveAs().saveButton.active);
    mouse->click (saveAs().saveButton);
    EXPECT_TRUE (library.userRoot().getChildFile ("Ax.brumepreset").existsAsFile());
}

TEST_F (PresetBrowserSaving, AFailedWriteKeepsTheEntryOpenAndThePreviousFileWhole)
{
    addUserPresets();
    openWindow();
    openBrowser();
    pick (2, 0);
    const auto files = userFiles();
    edit (2, 0.3f);

    {
        // While this object lives, writes beyond 100 bytes fail, and a preset file needs 276.
        ScopedFileSizeLimit fullDisk (100);
        mouse->click (view().panel.saveButton);
        // Both Save and Overwrite of Mine are tried under the limit.
        saveAsTyped ("Mine");
        mouse->click (saveAs().overwriteButton);
    }

    // Mine still holds its old bytes, with no partial file left in its place.
    EXPECT_EQ (userFiles(), files);
    EXPECT_EQ (saveAs().getParentComponent(), &view());   // not closed as if it had saved
    EXPECT_NE (saveAs().pendingData, nullptr);
    EXPECT_TRUE (saveAs().problem.containsIgnoreCase ("could not"));
    EXPECT_EQ (store().getCurrent().file, library.userRoot().getChildFile ("Mine.brumepreset"));
}

// ---- the browser stays current -----------------------------------------------------------

TEST_F (PresetBrowserSaving, OpeningTheBrowserListsPresetsAddedByOthers)
{
    addUserPresets();
    openWindow();
    openBrowser();
    pick (2, 1);   // "Second"
    view().closeBrowser();

    // Another instance or program adds a preset and a category.
    library.user ("Another", 0.8f);
    library.user ("05_Live/01_Gig", 0.9f);
    // Opening the browser re-lists: the new subfolder Live becomes category 2 and pushes User
    // Presets to 3, and Another sorts before Mine.
    openBrowser();

    EXPECT_EQ (view().categoryList.getNumItems(), 4);
    EXPECT_EQ (categoryRow (2).text, "Live");
    EXPECT_EQ (view().selectedCategory, 3);
    EXPECT_EQ (presetRowTexts(), juce::StringArray ({ "Another", "Mine", "Second" }));
    // The highlight follows the current file, Second, which is now row 2.
    EXPECT_TRUE (presetRow (2).selected);
    EXPECT_EQ (store().getCurrent().file, library.userRoot().getChildFile ("Second.brumepreset"));
    EXPECT_TRUE (categoryRow (3).selected);
    EXPECT_FALSE (categoryRow (2).selected);
}

TEST_F (PresetBrowserSaving, TheBarMarksAnEditedPresetUntilItIsSavedOrAnotherIsLoaded)
{
    addUserPresets();
    openWindow();
    auto& controller = editor->getPresetController();
    openBrowser();
    pick (2, 0);
    // The mark is worked out only when this is called, so the test calls it after each step.
    controller.updateModifiedMark();
    EXPECT_FALSE (view().presetBar.modified);

    edit (4, 0.81f);
    controller.updateModifiedMark();
    EXPECT_TRUE (view().presetBar.modified);

    mouse->click (view().panel.saveButton);
    controller.updateModifiedMark();
    EXPECT_FALSE (view().presetBar.modified);

    edit (4, 0.2f);
    controller.updateModifiedMark();
    EXPECT_TRUE (view().presetBar.modified);
    // Loading another preset clears the mark.
    pick (2, 1);
    controller.updateModifiedMark();
    EXPECT_FALSE (view().presetBar.modified);

    // Setting a value back unmarks it; with no current preset there is nothing to mark.
    const float before = processor->getParameterByIndex (7).getValue();
    edit (7, 0.33f);
    controller.updateModifiedMark();
    EXPECT_TRUE (view().presetBar.modified);
    // Back at the loaded value the mark goes, so the mark comes from comparing values, not from
    // any edit having been made.
    edit (7, before);
    controller.updateModifiedMark();
    EXPECT_FALSE (view().presetBar.modified);

    edit (7, 0.33f);
    // markUnsaved leaves no current preset, so the same difference no longer marks.
    store().markUnsaved();
    controller.updateModifiedMark();
    EXPECT_FALSE (view().presetBar.modified);
}

TEST_F (PresetBrowserSaving, TheMarkIsDrawnAfterTheNameBetweenTheArrows)
{
    openWindow();
    auto& bar = view().presetBar;
    // The arrows are square, as wide as the bar is high.
    const int arrow = bar.getHeight();
    // Draws the bar as if it showed name as a valid preset, with or without the mark, and returns
    // a snapshot.
    const auto draw = [&bar] (const juce::String& name, bool modified) {
        bar.preset.isValid = true;
        bar.preset.name = name;
        bar.modified = modified;
        return bar.createComponentSnapshot (bar.getLocalBounds(), true, 1.0f);
    };
    // A valid but empty name draws the bar with no text, the baseline for finding ink.
    const auto blank = draw ({}, false);

    // The rightmost column between the arrows where text was drawn.
    const auto inkRight = [&] (const juce::Image& image) {
        int right = -1;
        for (int x = arrow; x < bar.getWidth() - arrow; ++x)
            for (int y = 0; y < bar.getHeight(); ++y)
                if (image.getPixelAt (x, y) != blank.getPixelAt (x, y))
                    right = x;
        return right;
    };

    const int plain = inkRight (draw ("Mine", false));
    const int marked = inkRight (draw ("Mine", true));
    ASSERT_GT (plain, 0);
    // The marked drawing ends more than two columns further right than the plain one.
    EXPECT_GT (marked, plain + 2);   // something follows the name

    // A name too long for the bar gives way to the mark, which stays clear of the right arrow.
    const auto longName = juce::String::repeatedString ("Long name ", 10);
    // 100 characters, wider than the bar.
    const auto longPlain = draw (longName, false);
    const auto longMarked = draw (longName, true);
    bool differsBeforeTheArrow = false;
    // At least one pixel in the last 12 columns before the right arrow differs, so the mark is
    // drawn there and not pushed out.
    for (int x = bar.getWidth() - arrow - 12; x < bar.getWidth() - arrow; ++x)
        for (int y = 0; y < bar.getHeight(); ++y)
            differsBeforeTheArrow = differsBeforeTheArrow || longPlain.getPixelAt (x, y) != longMarked.getPixelAt (x, y);
    EXPECT_TRUE (differsBeforeTheArrow);
}

TEST_F (PresetBrowserSaving, SpacesAroundANameAreDroppedBeforeItIsSaved)
{
    addUserPresets();
    openWindow();
    openBrowser();
    pick (2, 0);

    saveAsTyped ("Keep ");
    // Return saves "Keep " as Keep, dropping the trailing space.
    pressKey (saveAs().nameInput, juce::KeyPress::returnKey);
    // Leading spaces are dropped too, so this names the existing Keep.
    saveAsTyped ("  Keep");
    // The same name: offered as an overwrite, not as a second preset.
    EXPECT_TRUE (saveAs().overwriteButton.isVisible());
    // Escape closes the entry without writing.
    pressKey (saveAs().nameInput, juce::KeyPress::escapeKey);

    EXPECT_TRUE (library.userRoot().getChildFile ("Keep.brumepreset").existsAsFile());
    EXPECT_FALSE (library.userRoot().getChildFile ("Keep .brumepreset").exists());
    EXPECT_EQ (presetRowTexts(), juce::StringArray ({ "Keep", "Mine", "Second" }));
    EXPECT_EQ (view().presetBar.preset.name, "Keep");
}

TEST_F (PresetBrowser, LoadAndExportOpenInTheLastFolderUsedAndExportSuggestsThePresetsName)
{
    addUserPresets();
    openWindow();
    openBrowser();
    pick (2, 0);   // "Mine"

    // The chooser records where a dialogue would start and answers with a set file; the controller
    // takes ownership, so a reference is kept first.
    auto chooser = std::make_unique<AnsweringChooser>();
    auto& answers = *chooser;
    editor->getPresetController().setFileChooser (std::move (chooser));

    // At first in the user presets folder, the export named after the current preset.
    mouse->click (view().panel.exportButton);
    // The first export starts on a file named after the current preset in the user folder, and the
    // first load starts in that folder.
    EXPECT_EQ (answers.startingPoint, library.userRoot().getChildFile ("Mine.brumepreset"));
    mouse->click (view().panel.loadButton);
    EXPECT_EQ (answers.startingPoint, library.userRoot());

    // Then where the last file was chosen.
    const auto elsewhere = library.roots.folder.getFile().getChildFile ("Exports");
    elsewhere.createDirectory();
    // The next export writes Bus into a folder outside the library.
    answers.answer = elsewhere.getChildFile ("Bus.brumepreset");
    mouse->click (view().panel.exportButton);
    ASSERT_TRUE (answers.answer.existsAsFile());
    mouse->click (view().panel.loadButton);
    // Load now starts in the folder of that last export.
    EXPECT_EQ (answers.startingPoint, elsewhere);
}

TEST_F (PresetBrowser, WithoutFactoryPresetsTheEmptyListSaysWhereItLookedAndHowToInstall)
{
    library.factoryRoot().deleteRecursively();
    openWindow();
    openBrowser();
    ASSERT_EQ (view().presetList.getNumItems(), 0);
    const auto text = view().presetList.emptyText;
    // The empty list names the folder searched and the installer option that adds the factory
    // presets.
    EXPECT_TRUE (text.contains (library.factoryRoot().getFullPathName())) << text;
    EXPECT_TRUE (text.contains ("--component factory_presets")) << text;

    // With a factory library an empty category just says so.
    library.factory ("01_Alpha", "01_A1", 0.1f);
    library.emptyFactoryCategory ("02_Empty");
    view().closeBrowser();
    openBrowser();
    mouse->click (categoryRow (1));
    // With a factory library present, an empty category shows only this text.
    EXPECT_EQ (view().presetList.emptyText, "[EMPTY]");
}

TEST (ElidedText, LongNamesEndInOneEllipsisCharacterAndFit)
{
    const juce::Font font (14.0f);
    // U+2026, a single ellipsis character, not three dots.
    const juce::String ellipsis = juce::String::charToString ((juce::juce_wchar) 0x2026);
    struct Case { juce::String text; float width; bool cut; };
    const Case cases[] {
        { "Init", 200.0f, false },
        { juce::String::repeatedString ("Wide Drums ", 24), 200.0f, true },   // 264 characters
        { juce::String::repeatedString ("W", 40), 60.0f, true },
        { "Mix", font.getStringWidthFloat ("Mix"), false },                  // exactly fits
    };
    for (const auto& c : cases)
    {
        const auto shown = elidedText (font, c.text, c.width);
        SCOPED_TRACE (shown.toStdString());
        // Whether cut or not, the shown text never exceeds the width.
        EXPECT_LE (font.getStringWidthFloat (shown), c.width);
        EXPECT_EQ (shown.endsWith (ellipsis), c.cut);
        // Without its ellipsis and any trailing spaces, the shown text is a start of the original.
        if (c.cut)
            EXPECT_TRUE (c.text.startsWith (shown.dropLastCharacters (1).trimEnd()));
        else
            EXPECT_EQ (shown, c.text);
    }
}

TEST_F (PresetBrowser, ALongNameInTheListStopsBeforeTheTrashCan)
{
    // 199 characters, far wider than the row.
    const auto file = library.user (juce::String::repeatedString ("Long ", 40).trimEnd(), 0.4f);
    ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();
    openWindow();
    openBrowser();
    mouse->click (categoryRow (2));
    ASSERT_EQ (view().presetList.getNumItems(), 1);
    auto& row = presetRow (0);
    ASSERT_TRUE (row.deleteButton.isVisible());

    // Nothing is drawn in the few pixels left of the trash can, where the text would otherwise run.
    row.deleteButton.setVisible (false);
    // The snapshot is taken with the trash can hidden, so only text could mark these columns.
    const auto image = row.createComponentSnapshot (row.getLocalBounds(), true, 1.0f);
    row.deleteButton.setVisible (true);
    // The top right pixel gives the row's background.
    const auto background = image.getPixelAt (row.getWidth() - 1, 1);
    // From 2 pixels left of the trash can (x 146) to the end of the row, every pixel is
    // background.
    for (int x = row.deleteButton.getX() - 2; x < row.getWidth(); ++x)
        for (int y = 0; y < row.getHeight(); ++y)
            EXPECT_EQ (image.getPixelAt (x, y), background) << x << ", " << y;
}
