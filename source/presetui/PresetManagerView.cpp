/*
 * Draws and drives the preset browser: a nine-piece image frame around a button row, a category
 * list and a preset list, plus the preset bar's arrows, menu and Save button. The lists are
 * rebuilt from the store's categories, and selectCategory is the central refresh: it fills the
 * preset list, updates the bar through showPreset and restores scroll positions. Loading, import,
 * export and deletion go to the delegate, and the store's current preset moves only after the
 * delegate reports a successful load. Opening adds the dimming background and then this view to
 * the host, and closeBrowser removes both along with any overlay.
 */
#include "presetui/PresetManagerView.h"
#include "look/Palette.h"

#include "presetui/ElidedText.h"

#include <algorithm>

namespace
{
// The outer 11 pixels of the frame pictures are shadow, not box.
constexpr int kShadowMargin = 11;

// Stacks the rows from the top, each with the list's full width, so row i sits at y = i *
// rowHeight.
void layOutRows (PMList& list)
{
    for (int i = 0; i < list.getNumItems(); ++i)
        list.getItem (i)->setBounds (0, (int) (i * (double) PMList::rowHeight), list.getWidth(), PMList::rowHeight);
}
} // namespace

PresetManagerView::PresetManagerView (PresetStore& presetStore, juce::Component* hostComponent,
                                      Delegate* d, const PresetBarStyle& style)
    : dialogue (this, this, 0),
      saveAs (this),
      delegate (d),
      presetBar (style, this),
      background (this),
      categoryList (this, 0),
      presetList (this, 1),
      panel (this),
      selectedCategory (-1),
      store (presetStore),
      host (hostComponent)
{
    // The menu opens asynchronously, anchored to the preset bar and placed inside the host.
    showMenu = [this] (juce::PopupMenu menu)
    {
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&presetBar).withParentComponent (host));
    };

    // The category rows exist before the scrollers take their content, so the first layout already
    // has the right height.
    rebuildCategoryList();
    presetScroller.setContent (&presetList);
    categoryScroller.setContent (&categoryList);
    addAndMakeVisible (categoryScroller);
    addAndMakeVisible (presetScroller);

    using PMResources::image;
    categoryHeaderImage = image ("pm_header_category_png");
    presetHeaderImage = image ("pm_header_preset_png");
    frameTop = image ("pm_frame_top_png");
    frameLeft = image ("pm_frame_left_png");
    frameRight = image ("pm_frame_right_png");
    frameBottom = image ("pm_frame_bottom_png");
    frameTopLeft = image ("pm_frame_top_left_png");
    frameTopRight = image ("pm_frame_top_right_png");
    frameBottomLeft = image ("pm_frame_bottom_left_png");
    frameBottomRight = image ("pm_frame_bottom_right_png");
    frameCentre = image ("pm_frame_centre_png");

    // Without a valid current preset, selectedCategory stays -1 and the preset list stays empty
    // until relist fills it.
    if (store.getCurrent().isValid)
    {
        // Set first, so the category rows keep their highlight and only the presets are listed.
        selectedCategory = store.getCurrent().categoryIndex;
        selectCategory (selectedCategory);
    }

    // Runs whether or not a category was selected, so the arrows and the Save button match the
    // store from the start.
    showPreset (store.getCurrent());
    addAndMakeVisible (panel);
}

PresetManagerView::~PresetManagerView()
{
    // Detaches the view and the plate from the host so the host keeps no destroyed children.
    closeBrowser();
}

int PresetManagerView::numPresets (int categoryIndex) const noexcept
{
    // An out-of-range index, including -1 for no selection, counts as zero presets, so step and
    // previousPresetClicked can pass k + 1 or k - 1 without checking first.
    if (categoryIndex < 0 || categoryIndex >= numCategories())
        return 0;
    return store.getCategories().getReference (categoryIndex).presets.size();
}

//==============================================================================
bool PresetManagerView::hitTest (int x, int y)
{
    // Only the box inside the shadow takes the mouse, so a press on the shadow reaches the
    // background plate, which closes the browser. The std::max keeps a tiny view from accepting
    // anything: at width 20 the range is x >= 11 and x < 11, which is empty.
    return x >= kShadowMargin && y >= kShadowMargin
        && x < std::max (getWidth() - kShadowMargin, kShadowMargin)
        && y < std::max (getHeight() - kShadowMargin, kShadowMargin);
}

void PresetManagerView::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();

    // An image that failed to load leaves its piece blank instead of being drawn.
    const auto draw = [&g] (const juce::Image& picture, int x, int y, int width, int height)
    {
        if (picture.isValid())
            g.drawImage (picture, juce::Rectangle<int> (x, y, width, height).toFloat());
    };

    // Nine-slice frame: the 16-pixel corners keep their size, the edges stretch along one axis and
    // the centre stretches along both. With w = 400 the top edge runs 368 pixels from x 16, and
    // the right column starts at x 384.
    draw (frameTopLeft, 0, 0, 16, 16);
    draw (frameTop, 16, 0, w - 32, 16);
    draw (frameTopRight, w - 16, 0, 16, 16);
    draw (frameRight, w - 16, 16, 16, h - 32);
    draw (frameBottomRight, w - 16, h - 16, 16, 16);
    draw (frameBottom, 16, h - 16, w - 32, 16);
    draw (frameBottomLeft, 0, h - 16, 16, 16);
    draw (frameLeft, 0, 16, 16, h - 32);
    draw (frameCentre, 16, 16, w - 32, h - 32);

    juce::Path strip;
    // Only the two top corners are rounded; the strip sits behind the button row.
    strip.addRoundedRectangle (12.0f, 12.0f, (float) (w - 24), 40.0f, 2.0f, 2.0f, true, true, false, false);
    g.setColour (Palette::panelEdge);
    g.fillPath (strip);

    // Splits the inner width 40/60 between the two columns, using the same formulas as the
    // scroller bounds in resized. With w = 432 the inner width is 400, the category column is 168
    // wide, and the preset column starts at x 196 and is 214 wide.
    const auto xp = (float) ((w - 32) * 0.4 + 36);
    const auto wc = (float) ((w - 32) * 0.4 + 8);
    const auto wp = (float) ((w - 32) * 0.6 - 26);

    if (categoryHeaderImage.isValid())
        g.drawImage (categoryHeaderImage, { 19.0f, 60.0f, 41.0f, 7.0f });
    if (presetHeaderImage.isValid())
        g.drawImage (presetHeaderImage, { xp, 60.0f, 30.0f, 7.0f });

    g.setColour (Palette::panelDivider);
    g.fillRoundedRectangle (19.0f, 70.0f, wc + 2.0f, (float) (h - 91), 2.0f);
    g.fillRoundedRectangle (xp, 70.0f, wp + 2.0f, (float) (h - 91), 2.0f);
}

void PresetManagerView::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    // The plate covers the whole host, not only this view, so everything behind the box is dimmed.
    if (host != nullptr)
        background.setBounds (0, 0, host->getWidth(), host->getHeight());

    panel.setBounds (23, 20, (int) (float) (w - 45), 24);
    categoryScroller.setBounds (19, 71, (int) (float) ((w - 32) * 0.4 + 8), h - 91);
    presetScroller.setBounds ((int) (float) ((w - 32) * 0.4 + 36), 71, (int) (float) ((w - 32) * 0.6 - 26), h - 91);
    // Both overlays, and the notice in showRefusal, fill the box inside a 13-pixel inset, over the
    // lists and the buttons.
    saveAs.setBounds (13, 13, w - 26, h - 26);
    dialogue.setBounds (13, 13, w - 26, h - 26);
}

//==============================================================================
void PresetManagerView::rebuildCategoryList()
{
    // Rows are made anew from the store each time, so renamed, added or removed folders show.
    categoryList.clearItems();
    for (int p = 0; p < numCategories(); ++p)
    {
        const auto& category = store.getCategories().getReference (p);
        // The highlight follows the current preset's category even when no preset is current.
        categoryList.addItem (category.name, category.index, false, p == store.getCurrent().categoryIndex);
    }

    // The content height is taken only after the rows are added, so the scroll range fits the row
    // count.
    categoryList.setBounds (categoryScroller.contentBoundsFor (categoryList));
    layOutRows (categoryList);
}

// Refills the preset list for category c. When c is the category already selected, the category
// list is neither reselected nor scrolled and the preset list keeps its scroll position. Any other
// c scrolls both lists to the top. An out-of-range c, such as -1, leaves the preset list empty
// with its empty text.
void PresetManagerView::selectCategory (int c)
{
    const int s = selectedCategory;
    // Setting the list's bounds moves it back to the top, so the position is taken first.
    const int presetViewY = presetScroller.getViewPositionY();

    if (c != s)
    {
        categoryList.setSelectedIndex (c);
        selectedCategory = c;
        categoryList.setBounds (categoryScroller.contentBoundsFor (categoryList));
        categoryScroller.setViewPosition (0, 0);
    }

    presetList.clearItems();

    // Without any factory presets an empty list says where they were looked for.
    const bool noFactoryPresets = std::none_of (store.getCategories().begin(), store.getCategories().end(),
                                                [] (const PresetCategory& category) { return ! category.isUser; });
    presetList.emptyText = noFactoryPresets
        ? "No presets here. Factory presets were looked for in\n" + store.describeFactoryFolders()
              + "\nInstall them with the brume2 package, or from a build with\ncmake --install build --component factory_presets"
        : juce::String ("[EMPTY]");

    if (c >= 0 && c < numCategories())
    {
        const auto& current = store.getCurrent();
        for (const auto& e : store.getCategories().getReference (c).presets)
        {
            // A row is highlighted only when it is the current, valid preset of this very
            // category.
            const bool deletable = store.canDeleteFromList (e);
            const bool selected = c == current.categoryIndex && e.index == current.index && current.isValid;
            presetList.addItem (e.name, e.index, deletable, selected);
        }
    }

    // Updates the bar here because the arrows and Save depend on the store's current preset.
    showPreset (store.getCurrent());

    presetList.setBounds (presetScroller.contentBoundsFor (presetList));
    presetScroller.setViewPosition (0, c == s ? presetViewY : 0);
    layOutRows (presetList);
    presetList.repaint();
}

void PresetManagerView::showPreset (const PresetEntry& entry)
{
    presetBar.preset = entry;

    // The arrows follow the store's current preset, not the entry passed in.
    const bool previous = hasPreviousPreset();
    const bool next = hasNextPreset();

    // Buttons repaint only when their state flips; the bar always repaints because its name or
    // mark may differ.
    if (presetBar.previousButton.active != previous)
    {
        presetBar.previousButton.active = previous;
        presetBar.previousButton.repaint();
    }
    if (presetBar.nextButton.active != next)
    {
        presetBar.nextButton.active = next;
        presetBar.nextButton.repaint();
    }
    presetBar.repaint();

    // Save rewrites the preset's own file, so it is enabled only for a valid user preset; a
    // factory preset needs Save As.
    const bool canSave = entry.isUser && entry.isValid;
    if (panel.saveButton.active != canSave)
    {
        panel.saveButton.active = canSave;
        panel.saveButton.repaint();
    }
}

void PresetManagerView::refreshCurrentPreset()
{
    showPreset (store.getCurrent());
    // -1 leaves no preset row highlighted.
    presetList.setSelectedIndex (-1);
}

bool PresetManagerView::isBrowserOpen() const
{
    // The view is open only while the host holds it as a child, so it is never open without a
    // host.
    return host != nullptr && getParentComponent() == host;
}

void PresetManagerView::closeBrowser()
{
    // Drops the values captured by an unfinished Save As.
    saveAs.pendingData.reset();
    removeChildComponent (&saveAs);
    removeChildComponent (&dialogue);
    notice.dismiss();

    if (host != nullptr)
    {
        host->removeChildComponent (this);
        host->removeChildComponent (&background);
    }
}

//==============================================================================
void PresetManagerView::relist()
{
    // The shown category is found again by its folder: indices move when folders come or go.
    juce::String shownPath;
    bool shownIsUser = false;
    // Captures the shown folder's path and its user flag before the refresh renumbers the
    // categories.
    if (selectedCategory >= 0 && selectedCategory < numCategories())
    {
        shownPath = store.getCategories().getReference (selectedCategory).relativePath;
        shownIsUser = store.getCategories().getReference (selectedCategory).isUser;
    }

    store.refresh();

    int shown = -1;
    // If the folder is gone, shown stays -1. For example, if the shown folder was category 2 and a
    // new folder sorts before it, shown becomes 3.
    for (const auto& category : store.getCategories())
        if (category.isUser == shownIsUser && category.relativePath == shownPath)
            shown = category.index;
    // A valid current preset's category wins over the shown one, so the browser opens on the
    // loaded preset.
    const int c = store.getCurrent().isValid ? store.getCurrent().categoryIndex : shown;

    const int categoryY = categoryScroller.getViewPositionY();
    rebuildCategoryList();
    // Set explicitly because rebuildCategoryList highlights the current preset's category, and the
    // path that keeps the same category skips setSelectedIndex.
    categoryList.setSelectedIndex (c);
    // The same folder is listed again in place (its preset list keeps its scroll position);
    // another one starts at the top.
    selectedCategory = c == shown ? c : -1;
    selectCategory (c);
    // Puts back the category scroll position that selectCategory may have reset to the top.
    categoryScroller.setViewPosition (0, categoryY);
}

void PresetManagerView::showRefusal (const juce::String& what, const juce::String& reason)
{
    // A refused step of the preset bar's arrows happens with the browser closed: open it to say so.
    if (! isBrowserOpen())
        presetBarClicked();
    // Uses the same 13-pixel inset as the overlays.
    notice.show (*this, { 13, 13, getWidth() - 26, getHeight() - 26 }, "Not loaded", what + " was not loaded: " + reason + ".");
}

void PresetManagerView::setPresetModified (bool modified)
{
    // Repaints only on a change of state.
    if (presetBar.modified != modified)
    {
        presetBar.modified = modified;
        presetBar.repaint();
    }
}

juce::PopupMenu PresetManagerView::createPresetBarMenu()
{
    juce::PopupMenu menu;
    const auto& current = store.getCurrent();
    // The items run after the menu has closed, so they go through a SafePointer that turns null if
    // the view has been deleted by then.
    juce::Component::SafePointer<PresetManagerView> safe (this);
    menu.addItem (current.isValid ? "Revert to \"" + current.name + "\"" : juce::String ("Revert to the saved preset"),
                  current.isValid && delegate != nullptr, false, [safe]
                  {
                      if (safe != nullptr && safe->delegate != nullptr)
                          safe->delegate->revertPreset();
                  });
    menu.addItem ("Browse presets...", host != nullptr, false, [safe]
                  {
                      if (safe != nullptr)
                          safe->presetBarClicked();
                  });
    return menu;
}

void PresetManagerView::presetBarMenuRequested()
{
    // Does nothing when showMenu has been emptied.
    if (showMenu)
        showMenu (createPresetBarMenu());
}

void PresetManagerView::presetBarClicked()
{
    if (host == nullptr)
        return;

    // Reads the folders again before showing them, so the browser opens on the present folder
    // state.
    relist();

    // addChildComponent leaves visibility alone, hence the setVisible calls. The plate is added
    // first so the view sits above it.
    background.setBounds (0, 0, host->getWidth(), host->getHeight());
    background.setVisible (true);
    host->addChildComponent (background);
    setVisible (true);
    host->addChildComponent (this);
}

void PresetManagerView::backgroundClicked()
{
    closeBrowser();
}

bool PresetManagerView::hasPreviousPreset()
{
    const auto& current = store.getCurrent();
    // Reports a previous preset everywhere except preset 0 of category 0, without checking whether
    // the earlier categories have presets; for example, category 1 preset 0 gives true.
    return current.isValid && (current.index > 0 || current.categoryIndex > 0);
}

bool PresetManagerView::hasNextPreset()
{
    return store.hasNext();
}

void PresetManagerView::step (int categoryIndex, int presetIndex)
{
    // The current preset changes only with a successful load, so a refused file leaves the bar
    // (and the values) as they were; the load makes the entry current.
    if (presetIndex < 0 || presetIndex >= numPresets (categoryIndex) || delegate == nullptr
        || ! delegate->loadPreset (categoryIndex, presetIndex))
        return;

    store.setCurrent (categoryIndex, presetIndex);
    // Refills the list and refreshes the bar for the newly current preset.
    selectCategory (categoryIndex);
}

void PresetManagerView::nextPresetClicked()
{
    if (! hasNextPreset())
        return;

    const int k = store.getCurrent().categoryIndex;
    const int i = store.getCurrent().index;
    // At the last preset of a category, the step goes to the first preset of the next one; for
    // example, category 1 index 4 of 5 presets becomes step (2, 0). When k is not a listed
    // category, only an index of -1 counts as the end.
    const bool atEnd = k < numCategories() ? i == numPresets (k) - 1 : i == -1;

    if (atEnd)
        step (k + 1, 0);
    else
        step (k, i + 1);
}

void PresetManagerView::previousPresetClicked()
{
    if (! hasPreviousPreset())
        return;

    const int k = store.getCurrent().categoryIndex;
    const int i = store.getCurrent().index;

    // At index 0 the step goes to the last preset of the previous category; for example, category
    // 2 index 0, with 7 presets in category 1, becomes step (1, 6).
    if (i > 0)
        step (k, i - 1);
    else
        step (k - 1, numPresets (k - 1) - 1);
}

//==============================================================================
void PresetManagerView::listItemClicked (int listId, int index)
{
    // List id 0 is the category list and 1 the preset list, as set in the constructor. A preset
    // click loads from selectedCategory, and only a successful load makes the entry current.
    if (listId != 0)
    {
        if (delegate != nullptr && delegate->loadPreset (selectedCategory, index))
        {
            store.setCurrent (selectedCategory, index);
            showPreset (store.getCurrent());
        }
        return;
    }

    // Keep the category list where it is under the pointer.
    const int y = categoryScroller.getViewPositionY();
    selectCategory (index);
    categoryScroller.setViewPosition (0, y);
}

void PresetManagerView::listItemDeleteClicked (int listId, int index)
{
    if (listId != 1)
        return;

    juce::String name;
    // An out-of-range index leaves the name empty.
    if (index >= 0 && index < numPresets (selectedCategory))
        name = store.getCategories().getReference (selectedCategory).presets.getReference (index).name;

    // The category and the index travel with the dialogue and come back in dialogueFinished.
    dialogue.contextA = selectedCategory;
    dialogue.contextB = index;
    dialogue.titleLabel.setText ("Delete preset?", juce::dontSendNotification);
    dialogue.messageLabel.setText (elidedText (dialogue.messageLabel.getFont(), name, (float) dialogue.messageLabel.getWidth() - 6.0f),
                                   juce::dontSendNotification);
    addAndMakeVisible (dialogue);
}

//==============================================================================
void PresetManagerView::saveAsClicked()
{
    // The values are captured when Save As opens, so the preset saved is what was heard then; the
    // block is null without a delegate.
    saveAs.pendingData = delegate != nullptr ? delegate->getPresetData() : nullptr;
    saveAs.targetCategory = numCategories() - 1;   // always the user root, "User Presets"
    saveAs.nameInput.setText (store.getCurrent().name, true);
    saveAs.updateButtons();
    saveAs.resized();
    addAndMakeVisible (saveAs);
    // Typing goes straight into the name field.
    if (saveAs.nameInput.isShowing())
        saveAs.nameInput.grabKeyboardFocus();
    // Selecting the name lets typing replace it.
    saveAs.nameInput.selectAll();
}

void PresetManagerView::saveClicked()
{
    // Uses the same gate as showPreset sets: a valid user preset.
    if (delegate == nullptr || ! panel.saveButton.active)
        return;

    // The preset's own file is rewritten, wherever it lives, and the list shows the result.
    if (auto data = delegate->getPresetData())
        if (store.rewritePreset (*data, store.getCurrent()))
            selectCategory (store.getCurrent().categoryIndex);
}

void PresetManagerView::loadClicked()
{
    if (delegate != nullptr)
        delegate->importPreset();
}

void PresetManagerView::exportClicked()
{
    if (delegate != nullptr)
        delegate->exportPreset();
}

//==============================================================================
bool PresetManagerView::presetNameExists (int categoryIndex, const juce::String& name)
{
    // A category out of range holds no names.
    if (categoryIndex < 0 || categoryIndex >= numCategories())
        return false;

    // Ignoring case: a name differing only in case is that preset, overwritten in place.
    return store.findPresetNamed (categoryIndex, name) >= 0;
}

juce::String PresetManagerView::presetNameProblem (const juce::String& name)
{
    return PresetStore::nameProblem (name);
}

void PresetManagerView::saveAsCancelled()
{
    removeChildComponent (&saveAs);
}

bool PresetManagerView::saveAsConfirmed (int categoryIndex, const juce::String& name, juce::MemoryBlock* data)
{
    // A refused name (or missing data) keeps the entry open instead of closing as if it had saved.
    if (data == nullptr || ! store.savePreset (*data, name, categoryIndex))
    {
        // When the name itself is acceptable, the failure is reported as a write failure.
        const auto why = PresetStore::nameProblem (name);
        saveAs.showProblem (why.isNotEmpty() ? why : juce::String ("Could not write the file"));
        return false;
    }

    removeChildComponent (&saveAs);
    // Lists the target category so the new preset shows.
    selectCategory (categoryIndex);
    return true;
}

void PresetManagerView::dialogueFinished (int, bool confirmed, int contextA, int contextB)
{
    // Deletion is left to the delegate, and nothing is relisted here.
    if (confirmed && delegate != nullptr)
        delegate->deletePreset (contextA, contextB);
}
