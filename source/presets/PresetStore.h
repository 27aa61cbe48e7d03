#pragma once

#include "presets/PluginFolders.h"
#include "presets/PresetCategory.h"
#include "presets/PresetEntry.h"
#include "rules/PresetFileFormat.h"

#include <cstdint>
#include <memory>

// Lists the factory and user presets as categories, holds the current preset, reads and checks
// preset files and writes user presets. Factory presets live in
// <shared folder>/Factory Presets/<category>/, user presets in <user folder>/User Presets/ and its
// sub-folders. Message thread only (and the processor's constructor); no lock.
class PresetStore
{
public:
    PresetStore (const juce::String& productName,
                 const juce::String& factoryFolderName,
                 const juce::String& userFolderName,
                 const juce::String& fileExtension,
                 const PluginFolders::Roots& roots = PluginFolders::Roots::system());

    // Rebuilds `categories` from disk; `current` becomes not valid, named "missing preset".
    // The scan is shared with every store of the process on the same folders: a store created
    // later lists its presets from it, without reading the folders, while none of them changed.
    void rescan();

    // Rebuilds `categories` from disk and finds the current preset again by its file; when that
    // file is gone, `current` is not valid and keeps its name. A `current` that was not valid
    // stays as it was.
    void refresh();

    // Re-lists one category's files; false if the index is out of range or the folder is missing.
    bool rescanCategory (int categoryIndex);

    // Copies that entry into `current`; false, and nothing changes, for an index out of range.
    bool setCurrent (int categoryIndex, int presetIndex);

    // Makes a preset that was current before (A/B, undo) current again, found in the lists by its
    // file, which may have moved in them since; when that file is no longer listed, `current` is
    // not valid and keeps its name. An entry that was not valid is taken as it is.
    void restoreCurrent (const PresetEntry& entry);

    // Makes the first exact match current. Without one, `current` is not valid and named presetName.
    bool selectByName (const juce::String& categoryName, const juce::String& presetName);

    // The listed file's complete bytes, header included; null for a bad index or an unreadable
    // file. The caller owns the block.
    std::unique_ptr<juce::MemoryBlock> readPresetFile (int categoryIndex, int presetIndex) const;

    // The header rules applied to the whole file.
    bool isValidPresetFile (const juce::File& file) const;

    // The header rules applied to bytes in memory: the body (header removed, or header-less data
    // unchanged), or null when they fail. The caller owns the block.
    std::unique_ptr<juce::MemoryBlock> parsePresetData (const void* data, size_t size) const;

    // Save as: writes a preset named `name` into the folder of the user category `categoryIndex`.
    // A preset of that category whose name matches ignoring case is that preset: its file is
    // rewritten, so a folder never holds two names differing only in case. The file written
    // becomes `current`. Returns false, writing nothing and leaving `current` alone, for a factory
    // or unknown category, for a name `nameProblem` refuses, and when the write fails (the old
    // file then stays whole).
    bool savePreset (const juce::MemoryBlock& body, const juce::String& name, int categoryIndex);

    // Save: rewrites the file of a listed user preset, wherever it lives, and makes it current.
    // False, changing nothing, for anything else or when the write fails.
    bool rewritePreset (const juce::MemoryBlock& body, const PresetEntry& entry);

    // The listed preset of a category that matches the name ignoring case (an exact match first);
    // -1 when there is none.
    int findPresetNamed (int categoryIndex, const juce::String& name) const;

    // Why a preset cannot be saved under this name, in a few words for the save-as entry; empty
    // when it can. The name becomes the file name as typed, so it is listed exactly as typed.
    static juce::String nameProblem (const juce::String& name);

    // Display name from a preset file name: the extension goes (other dots stay), and without
    // keepWhole a numeric ordering prefix such as "03_" goes too.
    static juce::String nameFromFileName (const juce::String& fileName, bool keepWhole);

    // Display name from a category folder name: without its numeric ordering prefix.
    static juce::String nameFromFolderName (const juce::String& folderName);

    // Whether stepping to the next preset has somewhere to go.
    bool hasNext() const;

    // Whether the browser's list offers to delete this entry: user presets only, and not those
    // in a category folder directly under the user preset folder.
    bool canDeleteFromList (const PresetEntry& entry) const;

    // The longest name in UTF-8 bytes: the file name (name, ".", extension) must fit in the
    // 255 bytes Linux file systems allow.
    static constexpr int maxNameBytes = 255 - 12;

    // Where an empty library was looked for, to tell the user: the factory presets' folders.
    juce::String describeFactoryFolders() const;

    // The current preset: a copy of its listed entry, or, not valid, the name of what is loaded.
    const PresetEntry& getCurrent() const noexcept { return current; }
    // Factory, user sub-folders, then "User Presets" (always last).
    const juce::Array<PresetCategory>& getCategories() const noexcept { return categories; }
    const PluginFolders& getFolders() const noexcept { return folders; }

    // The settings are no longer the current preset's file (an import, a state naming no listed
    // preset, the current file deleted): `current` is not valid and keeps its name, or shows
    // shownName.
    void markUnsaved() noexcept { current.isValid = false; }
    void markUnsaved (const juce::String& shownName);

    const juce::String fileExtension;   // the file header's rules, with its version and sizes: PresetFileFormat
    const juce::String factoryFolderName;
    const juce::String userFolderName;

private:
    // The listed entry of that file, in whichever category lists it; null when none does.
    const PresetEntry* findByFile (const juce::File& file) const;
    juce::String scanKey() const;
    juce::File folderOf (const PresetCategory& category) const;
    juce::File factoryRoot() const;
    juce::Array<juce::File> listSorted (const juce::File& folder, int whatToLookFor, const juce::String& wildcard) const;
    void appendCategory (bool isUser, const juce::String& name, const juce::String& relativePath);
    bool writePresetFile (const juce::File& target, const juce::MemoryBlock& body, int categoryIndex);

    PresetEntry current;
    juce::Array<PresetCategory> categories;
    PluginFolders folders;

    JUCE_DECLARE_NON_COPYABLE (PresetStore)
};
