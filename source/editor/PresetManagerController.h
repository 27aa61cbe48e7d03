#pragma once

#include "presets/PresetChangeObserver.h"
#include "presets/PresetFileChooser.h"
#include "presets/PresetStore.h"
#include "presetui/PresetManagerView.h"

#include <memory>

// Carries out what the user asks of the preset manager: loads listed presets, hands out the
// plug-in's values for saving, imports and exports single preset files, deletes user presets and
// follows preset-change messages. Reaches the plug-in's values only through PresetDataProvider.
class PresetManagerController : public PresetManagerView::Delegate,
                                public PresetChangeObserver::Delegate
{
public:
    // What the controller needs from the plug-in (the editor implements it).
    class PresetDataProvider
    {
    public:
        virtual ~PresetDataProvider() = default;
        // The plug-in's current values in preset form (260 bytes); the caller owns the block.
        virtual std::unique_ptr<juce::MemoryBlock> getPresetData() = 0;
        // Applies a preset body to the plug-in.
        virtual void setPresetData (const void* data, int size) = 0;
        // The component the browser opens on.
        virtual juce::Component* getHostComponent() = 0;
        // After a successful loadPreset, with the name hashes of the category and the preset.
        virtual void presetLoaded (int categoryNameHash, int presetNameHash) { juce::ignoreUnused (categoryNameHash, presetNameHash); }
        // Around every change of the values and the current preset that a load, import or revert
        // makes: one undo step named `what`.
        virtual void beginPresetStep (const juce::String& what) { juce::ignoreUnused (what); }
        virtual void endPresetStep() {}
        // After a file panel or question of its own window closed: the plug-in's window takes
        // the keyboard back and is drawn again where the panel was.
        virtual void dialogClosed() {}
    };

    // `provider` and `store` are not owned and must outlive the controller. Without a chooser the
    // platform's file panels are used.
    PresetManagerController (PresetDataProvider& provider, PresetStore& store, const PresetBarStyle& style,
                             std::unique_ptr<PresetFileChooser> fileChooser = nullptr);
    ~PresetManagerController() override;

    // PresetManagerView::Delegate
    // Applies the preset and makes it current, as one undo step; the current preset again is a
    // revert to its file.
    bool loadPreset (int categoryIndex, int presetIndex) override;
    // Loads the current preset's file again; false without a current preset.
    bool revertPreset() override;
    std::unique_ptr<juce::MemoryBlock> getPresetData() override;
    void importPreset() override;
    void exportPreset() override;
    void deletePreset (int categoryIndex, int presetIndex) override;
    void presetMessage (const char* message) override;

    // Makes the view show the category of the store's current preset.
    void showCurrentCategory();

    // Replaces the file chooser (tests answer it without a dialog).
    void setFileChooser (std::unique_ptr<PresetFileChooser> chooser);

    // The import and export steps after a file was chosen; false when nothing was read, changed
    // or written. A refused import says why over the browser.
    bool importFile (const juce::File& file);
    bool exportTo (const juce::File& file, const juce::MemoryBlock& presetFile);

    // The file an export writes when the user chose `file`: ".brumepreset" is added when missing.
    juce::File exportTarget (const juce::File& file) const;

    // Compares the plug-in's values with the current preset's file and marks the preset bar
    // when they differ.
    void updateModifiedMark();

    // The window's tick: runs updateModifiedMark a few times a second while the window is open.
    void timePassed (int milliseconds);

    PresetDataProvider* provider = nullptr;   // not owned
    PresetStore* store = nullptr;             // not owned
    PresetManagerView view;

private:
    juce::String wildcard() const;
    // `answer` as given to a dialog: the provider hears first that the dialog closed.
    template <typename Answer>
    auto afterDialog (Answer answer)
    {
        return [this, answer = std::move (answer)] (auto&&... result)
        {
            provider->dialogClosed();
            answer (std::forward<decltype (result)> (result)...);
        };
    }

    // Points the chooser at the folder of the last import or export (at first the user presets
    // folder), and for an export at a file named after the current preset.
    void pointChooser (bool forExport);
    juce::File lastFolder;
    int sinceModifiedCheckMs = 0;

    // The body of the current preset's file as last read, to compare the plug-in's values with;
    // read again when the current preset or its file changes.
    juce::File referenceFile;
    juce::String referenceStamp;   // identity, size and time of that file as last read
    std::unique_ptr<juce::MemoryBlock> referenceBody;

    std::unique_ptr<PresetFileChooser> fileChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManagerController)
};
