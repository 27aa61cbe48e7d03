#pragma once

#include "look/Palette.h"
#include "presets/PresetStore.h"
#include "presetui/BackgroundPlateDelegate.h"
#include "presetui/PMList.h"
#include "presetui/PMModalDialogue.h"
#include "presetui/PMNotice.h"
#include "presetui/PMPanel.h"
#include "presetui/PMRevealButton.h"
#include "presetui/PMSaveAs.h"
#include "presetui/PMScrollableList.h"

#include <functional>
#include <memory>

// The preset browser: a framed box with the button row, the category and preset lists and the
// save-as and delete overlays, shown over a dimming plate on the host component; plus the preset
// bar the editor keeps in its window. Reads and selects presets in the store and has the store
// write them (save, save as); loading, import, export and deletion go to the delegate. Opens no
// file itself.
class PresetManagerView : public juce::Component,
                          public PMRevealButton::Delegate,
                          public BackgroundPlateDelegate,
                          public PMList::Delegate,
                          public PMPanel::Delegate,
                          public PMSaveAs::Delegate,
                          public PMModalDialogue::Delegate
{
public:
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        // True when the preset's data is now applied to the plug-in.
        virtual bool loadPreset (int categoryIndex, int presetIndex) = 0;
        // The plug-in's current values in preset form; the caller owns the block (null on failure).
        virtual std::unique_ptr<juce::MemoryBlock> getPresetData() = 0;
        virtual void importPreset() = 0;
        virtual void exportPreset() = 0;
        virtual void deletePreset (int categoryIndex, int presetIndex) = 0;
        virtual void presetMessage (const char* message) = 0;
        // Loads the current preset's file again, dropping the edits since; false without one.
        virtual bool revertPreset() { return false; }
    };

    // The dimming plate over the whole host while the browser is open; a press closes the browser.
    class Background : public juce::Component
    {
    public:
        explicit Background (BackgroundPlateDelegate* d) : delegate (d) {}

        void paint (juce::Graphics& g) override { g.fillAll (Palette::browserShade); }
        void mouseDown (const juce::MouseEvent&) override
        {
            if (delegate != nullptr)
                delegate->backgroundClicked();
        }

        BackgroundPlateDelegate* delegate = nullptr;   // not owned
    };

    PresetManagerView (PresetStore& store, juce::Component* host, Delegate* delegate, const PresetBarStyle& style);
    ~PresetManagerView() override;

    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    void selectCategory (int categoryIndex);
    void rebuildCategoryList();
    void showPreset (const PresetEntry& entry);
    void refreshCurrentPreset();
    void closeBrowser();
    bool isBrowserOpen() const;

    // Reads the preset folders again (presets added or removed by another instance or program
    // appear) and lists them, keeping the current preset and the shown category.
    void relist();

    // Says over the open browser that `what` was not loaded and why; the browser stays as it was.
    void showRefusal (const juce::String& what, const juce::String& reason);

    // Marks the preset in the bar as edited since it was loaded or saved.
    void setPresetModified (bool modified);

    // The preset bar's menu (a right-click on it): revert to the saved preset, browse.
    juce::PopupMenu createPresetBarMenu();
    // How a menu is put on screen; tests replace it to look at the menu instead.
    std::function<void (juce::PopupMenu)> showMenu;

    // PMRevealButton::Delegate
    void presetBarMenuRequested() override;
    void presetBarClicked() override;
    void nextPresetClicked() override;
    void previousPresetClicked() override;
    bool hasNextPreset() override;
    bool hasPreviousPreset() override;

    // BackgroundPlateDelegate
    void backgroundClicked() override;

    // PMList::Delegate
    void listItemClicked (int listId, int index) override;
    void listItemDeleteClicked (int listId, int index) override;

    // PMPanel::Delegate
    void saveAsClicked() override;
    void saveClicked() override;
    void loadClicked() override;
    void exportClicked() override;

    // PMSaveAs::Delegate
    bool presetNameExists (int categoryIndex, const juce::String& name) override;
    void saveAsCancelled() override;
    bool saveAsConfirmed (int categoryIndex, const juce::String& name, juce::MemoryBlock* data) override;
    juce::String presetNameProblem (const juce::String& name) override;

    // PMModalDialogue::Delegate
    void dialogueFinished (int dialogueId, bool confirmed, int contextA, int contextB) override;

    PMModalDialogue dialogue;
    PMNotice notice;
    PMSaveAs saveAs;
    Delegate* delegate = nullptr;   // not owned
    PMRevealButton presetBar;
    Background background;
    PMScrollableList categoryScroller, presetScroller;
    PMList categoryList, presetList;
    PMPanel panel;
    int selectedCategory = -1;
    PresetStore& store;             // not owned; outlives the view
    juce::Component* host = nullptr;   // not owned

    juce::Image categoryHeaderImage, presetHeaderImage;
    juce::Image frameTop, frameLeft, frameRight, frameBottom;
    juce::Image frameTopLeft, frameTopRight, frameBottomLeft, frameBottomRight, frameCentre;

private:
    int numCategories() const noexcept { return store.getCategories().size(); }
    int numPresets (int categoryIndex) const noexcept;
    void step (int categoryIndex, int presetIndex);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManagerView)
};
