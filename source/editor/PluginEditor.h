#pragma once

#include "look/SharedFonts.h"
#include "look/ZTLookAndFeel.h"
#include "editor/ABSwitch.h"
#include "editor/HistoryButton.h"
#include "editor/StereoScope.h"
#include "editor/GestureSteps.h"
#include "editor/BandMonitorOverlay.h"
#include "editor/MonitorPanel.h"
#include "editor/Sliders.h"
#include "editor/TabSelector.h"
#include "editor/VUMeters.h"
#include "editor/ZTChangeView.h"
#include "editor/ZTMultiSwitch.h"
#include "editor/ZTUICallback.h"
#include "editor/ZTWindowZoom.h"
#include "editor/PresetManagerController.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include "rules/ParameterSpecs.h"

#include <array>
#include <functional>

class Brume2AudioProcessor;

// A page's value scale: the labels on its top, quarter, centre, three-quarter and bottom lines.
constexpr size_t kScaleTicks = 5;
using ScaleLabels = std::array<const char*, kScaleTicks>;

// The plug-in window. Owns every widget; everything that must survive a closed window lives in
// the processor (parameters, editorPage, drawModeEnabled, settings).
class Brume2AudioProcessorEditor : public ZTUICallback,
                                   public juce::ChangeListener,
                                   public juce::AudioProcessorEditor,
                                   public PresetManagerController::PresetDataProvider,
                                   public juce::Timer,
                                   public TabSelector::Delegate
{
public:
    static constexpr int kWidth = 700;
    static constexpr int kHeight = 280;
    static constexpr int kTickMs = 16;   // the window's timer: meters, band values, readout

    explicit Brume2AudioProcessorEditor (Brume2AudioProcessor&);
    ~Brume2AudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;

    // ZTUICallback
    void valueChanged (EComponent* source, int index, float value) override;
    juce::String getParameterName (int index) override;
    float getDefaultValue (int index) override;
    float getValue (int index) override;
    juce::String getValueText (int index) override;
    void beginChangeGesture (EComponent* source, int index) override;
    void endChangeGesture (EComponent* source, int index) override;
    void mouseEntered (EComponent* source, int index) override;
    void mouseExited (EComponent* source, int index) override;
    void contextMenuRequested (EComponent* source, int index) override;

    // TabSelector::Delegate
    void tabChanged (TabSelector* selector, int index) override;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;

    // PresetManagerController::PresetDataProvider
    std::unique_ptr<juce::MemoryBlock> getPresetData() override;
    void setPresetData (const void* data, int size) override;
    juce::Component* getHostComponent() override { return this; }
    void beginPresetStep (const juce::String& what) override;
    void endPresetStep() override;
    void dialogClosed() override;
    // Draws the whole window again and, unless it has it, takes the keyboard back.
    void takeWindowBack();

    void showValueReadout (int sourceY, int index, float value);
    // The readout's text: the value in its unit, and while the mouse rests on the band its correlation.
    juce::String readoutText (int index, float value) const;

    // The band's context menu: the host's entries for the parameter where the host offers them,
    // then resetting the band or its page and typing a value.
    juce::PopupMenu createContextMenu (int index);
    // How a menu is put on screen; tests replace it to look at the menu instead.
    std::function<void (juce::PopupMenu)> showMenu;

    // The entry field for a typed value, over the band's readout. Return applies the text when
    // it is a value in the parameter's unit; Escape or leaving the field discards it.
    void showValueEntry (int index);
    bool commitValueEntry();
    void closeValueEntry();
    bool isValueEntryOpen() const { return valueEntry.isVisible(); }

    // Sets a parameter inside a change gesture of its own (menu entries, typed values).
    void setParameterInGesture (int index, float value);

    // Loads every picture again, double-resolution or not; paint calls it whenever the
    // screen pixels per editor unit say otherwise.
    void useDoubleResolution (bool doubled);
    bool isUsingDoubleResolution() const noexcept { return doubleResolution; }
    const juce::Image& getBackgroundImage() const noexcept { return backgroundImage; }

    // The widgets carry component IDs (describeControls), by which tests and tools find them.
    // The zoom and the preset controller are no widgets of the window's tree.
    ZTWindowZoom& getWindowZoom() noexcept { return windowZoom; }
    PresetManagerController& getPresetController() noexcept { return presetController; }
    // Tab and Shift+Tab move through the controls (the zoom, the four tabs, the pencil, the preset
    // bar with its arrows, the bypass switch and the selected page's bands), Return or Space
    // presses the one that has the focus, and a ring shows which one it is. The ring shows only
    // while the keyboard navigates: a press of the mouse anywhere in the window hides it until
    // the next Tab, which goes on from the control pressed.
    static constexpr int kFocusStops = 11;
    std::array<juce::Component*, kFocusStops> focusOrder();
    juce::Component* getKeyboardControl() noexcept;   // the control in the ring; null while none shows
    // What the window does with a press of the mouse on the editor or any component inside it.
    void mousePressedOn (juce::Component& pressed, const juce::ModifierKeys& mods = {});
    void focusLost (FocusChangeType) override;
    juce::MouseListener& getMousePressListener() noexcept { return mousePresses; }
    void paintOverChildren (juce::Graphics&) override;

    // Where the page's name stands above the bands, and where the readout of a band goes.
    juce::Rectangle<int> pageTitleBounds() const;
    juce::Rectangle<int> readoutBounds (int sourceY, int index) const;
    juce::Rectangle<int> scaleLabelBounds (size_t tick) const;   // tick 0 on the top line

    // Tooltips for this window, including the preset bar's arrows, which keep none of their own.
    class Tooltips : public juce::TooltipWindow
    {
    public:
        explicit Tooltips (Brume2AudioProcessorEditor& e) : juce::TooltipWindow (&e, 600), editor (e) {}
        juce::String getTipFor (juce::Component&) override;

    private:
        Brume2AudioProcessorEditor& editor;
    };

private:
    // The constructor's parts: the tabs with their pages and meters, the bypass and pencil
    // switches, the top bar's label, monitoring row, preset bar and A/B switch, the typed-value field.
    void setUpPages();
    void setUpSwitches();
    void setUpTopBar();
    void setUpValueEntry();
    void loadArtwork();
    void paintBackground (juce::Graphics&) const;   // what paint composes into composedBackground
    juce::Rectangle<int> bandArea() const;   // the pages' bounds in the editor
    void describeControls();
    int currentPage() const;   // editorPage limited to the four pages: a foreign state block can carry anything
    void applyDrawMode (bool enabled);
    void retintPencil (int page);
    bool handleFocusKey (const juce::KeyPress&);
    void showRestoredState();   // after an undo, a redo, an A/B switch or copy

    SharedFonts::Retainer fontsRetainer;   // first: everything below may use the fonts
    ZTLookAndFeel lookAndFeel;   // menus, tooltips and the entry field in the product's look; outlives the children
    Brume2AudioProcessor& processorRef;
    GestureSteps steps;
    ZTWindowZoom windowZoom;
    std::array<const char*, 4> drawModeActiveImageNames {};
    ZTChangeView changeView;
    TabSelector tabSelector;
    Sliders haasPage, panPage, widthPage, gainPage;
    VUMeters meters;
    BandMonitorOverlay bandMonitor;   // over the meters: solo and mute marks, band correlations
    MonitorPanel monitorPanel;
    StereoScope scope;   // over the bands while its switch is on
    ZTMultiSwitch bypassSwitch;
    ZTMultiSwitch drawSwitch;
    juce::Image makerLogoImage, leftLabelImage, rightLabelImage;
    std::array<juce::Image, 5> frequencyLabelImages;
    std::array<std::array<juce::Image, kScaleTicks>, kNumPages> scaleLabelImages;
    juce::Image logoImage, backgroundImage, topBarImage;
    // The window's still layers (its own and the tab selector's backdrop) at the screen's pixel
    // scale, and what they were composed for:
    // paint composes them again when any of it changes.
    struct BackgroundKey
    {
        float scale;
        int width, height, page, backdropVersion;
        bool doubleResolution;
        bool operator== (const BackgroundKey& o) const noexcept
        {
            return scale == o.scale && width == o.width && height == o.height && page == o.page
                   && backdropVersion == o.backdropVersion && doubleResolution == o.doubleResolution;
        }
    };
    juce::Image composedBackground;
    BackgroundKey composedBackgroundKey {};
    juce::Label versionLabel;
    ABSwitch abSwitch;
    HistoryButton undoButton { false }, redoButton { true };
    PresetManagerController presetController;   // owns the preset view and its bar
    juce::TextEditor valueEntry;
    int valueEntryFocusTicks = 0;   // timer ticks until the value field takes the keyboard back
    int afterDialogTicks = 0;       // timer ticks left in which the window is drawn again after a dialog
    int valueEntryIndex = -1;
    int readoutIndex = -1;   // the parameter the readout shows
    int keyboardStop = -1;   // the control of focusOrder() that Tab (or the mouse) last chose, -1 for none
    bool focusRingShown = false;   // from a Tab to the next press of the mouse
    // Whether S and M solo and mute: only while the bands have the keyboard, after a click on a
    // band or Tab to them; never after a click elsewhere, a band's menu or with a text field open.
    bool bandKeys = false;

    // Hears the presses of the mouse on the editor and everything inside it.
    struct MousePresses : juce::MouseListener
    {
        explicit MousePresses (Brume2AudioProcessorEditor& e) : editor (e) {}
        void mouseDown (const juce::MouseEvent& e) override
        {
            if (e.eventComponent != nullptr)
                editor.mousePressedOn (*e.eventComponent, e.mods);
        }
        Brume2AudioProcessorEditor& editor;
    };
    MousePresses mousePresses { *this };
    bool doubleResolution = false;
    Tooltips tooltips { *this };

    const std::array<Sliders*, 4> pages { &haasPage, &panPage, &widthPage, &gainPage };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Brume2AudioProcessorEditor)
};
