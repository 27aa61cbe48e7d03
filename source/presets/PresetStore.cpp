#include "presets/PresetStore.h"

#include "presets/AtomicFileWrite.h"
#include "presets/PresetFileReader.h"
#include "presets/LegacyUserPresets.h"
#include "presets/PresetScanCache.h"

#include <algorithm>
#include <iostream>

namespace
{
constexpr const char* kMakerName = "Zuvotone";

// Case-insensitive by code point after upper-casing each one, so "10_x" sorts before "2_x" and
// "a" equals "A". Not a natural or locale-aware order: the numeric prefixes rely on it.
bool pathLess (const juce::File& a, const juce::File& b)
{
    auto p = a.getFullPathName().getCharPointer();
    auto q = b.getFullPathName().getCharPointer();
    for (;;)
    {
        const auto c1 = juce::CharacterFunctions::toUpperCase (p.getAndAdvance());
        const auto c2 = juce::CharacterFunctions::toUpperCase (q.getAndAdvance());
        if (c1 != c2)
            return c1 < c2;
        if (c1 == 0)
            return false;
    }
}

// "03_Wide" -> "Wide": a run of digits and "_" only orders the lists. Any other text before an
// "_" is part of the name.
juce::String withoutOrderingPrefix (const juce::String& text)
{
    const int underscore = text.indexOfChar ('_');
    if (underscore <= 0 || ! text.substring (0, underscore).containsOnly ("0123456789"))
        return text;
    return text.substring (underscore + 1);
}
} // namespace

PresetStore::PresetStore (const juce::String& productName,
                          const juce::String& factoryFolder,
                          const juce::String& userFolder,
                          const juce::String& extension,
                          const PluginFolders::Roots& roots)
    : fileExtension (extension),
      factoryFolderName (factoryFolder),
      userFolderName (userFolder),
      folders (kMakerName, productName, roots)
{
    // Every instance after the first in a process lists its presets from the shared scan.
    if (const auto listing = PresetScanCache::find (scanKey()))
    {
        folders.sharedFolder = listing->sharedFolder;
        categories = listing->categories;
        current.isValid = false;
        current.name = "missing preset";
        return;
    }

    // Presets saved by earlier versions move to the current user folder, so nobody loses one.
    for (const auto& legacy : folders.legacyUserFolders)
        moveLegacyUserPresets (legacy.getChildFile (userFolderName), folders.userFolder.getChildFile (userFolderName),
                               "*." + fileExtension);
    rescan();
}

juce::String PresetStore::scanKey() const
{
    juce::StringArray parts;
    for (const auto& folder : folders.sharedFolders)
        parts.add (folder.getFullPathName());
    parts.add (folders.userFolder.getFullPathName());
    parts.addArray ({ factoryFolderName, userFolderName, fileExtension });
    return parts.joinIntoString ("\n");
}

juce::String PresetStore::describeFactoryFolders() const
{
    juce::StringArray paths;
    for (const auto& candidate : folders.sharedFolders)
        paths.addIfNotAlreadyThere (candidate.getChildFile (factoryFolderName).getFullPathName());
    return paths.joinIntoString ("\n");
}

juce::File PresetStore::factoryRoot() const
{
    return folders.sharedFolder.getChildFile (factoryFolderName);
}

juce::File PresetStore::folderOf (const PresetCategory& category) const
{
    return category.isUser ? folders.userFolder.getChildFile (category.relativePath)
                           : factoryRoot().getChildFile (category.relativePath);
}

juce::Array<juce::File> PresetStore::listSorted (const juce::File& folder, int whatToLookFor, const juce::String& wildcard) const
{
    // Hidden entries count too; a missing folder lists as empty.
    auto files = folder.findChildFiles (whatToLookFor, false, wildcard);
    std::stable_sort (files.begin(), files.end(), pathLess);
    return files;
}

void PresetStore::appendCategory (bool isUser, const juce::String& name, const juce::String& relativePath)
{
    PresetCategory category;
    category.isUser = isUser;
    category.name = name;
    category.relativePath = relativePath;
    category.index = categories.size();
    categories.add (category);
    rescanCategory (category.index);
}

void PresetStore::rescan()
{
    categories.clearQuick();
    current.isValid = false;
    current.name = "missing preset";

    // Every folder read below is watched, so that the shared scan goes stale when one changes.
    PresetScanCache::Listing listing;
    for (const auto& candidate : folders.sharedFolders)
        listing.watch (candidate.getChildFile (factoryFolderName));
    const auto userRoot = folders.userFolder.getChildFile (userFolderName);
    listing.watch (userRoot);

    // The whole library comes from the first place that has one, so two installed copies never mix.
    folders.sharedFolder = folders.sharedFolders.getFirst();
    for (const auto& candidate : folders.sharedFolders)
        if (candidate.getChildFile (factoryFolderName).isDirectory())
        {
            folders.sharedFolder = candidate;
            break;
        }

    // No two rows of the category list read alike either: a user folder "Vocals" beside the
    // factory "Vocals" shows as "Vocals (2)"; "User Presets" itself keeps its name.
    juce::StringArray shown { userFolderName };
    const auto unique = [&shown] (const juce::String& base)
    {
        auto name = base;
        for (int n = 2; shown.contains (name); ++n)
            name = base + " (" + juce::String (n) + ")";
        shown.add (name);
        return name;
    };

    for (const auto& folder : listSorted (factoryRoot(), juce::File::findDirectories, "*"))
    {
        listing.watch (folder);
        appendCategory (false, unique (nameFromFolderName (folder.getFileName())), folder.getFileName());
    }

    for (const auto& folder : listSorted (userRoot, juce::File::findDirectories, "*"))
    {
        listing.watch (folder);
        appendCategory (true, unique (nameFromFolderName (folder.getFileName())), userFolderName + "/" + folder.getFileName());
    }

    appendCategory (true, userFolderName, userFolderName);

    listing.sharedFolder = folders.sharedFolder;
    listing.categories = categories;
    PresetScanCache::store (scanKey(), std::move (listing));
}

void PresetStore::refresh()
{
    const auto previous = current;
    rescan();
    restoreCurrent (previous);
}

const PresetEntry* PresetStore::findByFile (const juce::File& file) const
{
    for (const auto& category : categories)
        for (const auto& listed : category.presets)
            if (listed.file == file)
                return &listed;
    return nullptr;
}

void PresetStore::restoreCurrent (const PresetEntry& entry)
{
    current = entry;
    if (! entry.isValid)
        return;

    if (const auto* listed = findByFile (entry.file))
        current = *listed;
    else
        current.isValid = false;   // its file is gone; the name still says what was loaded
}

void PresetStore::markUnsaved (const juce::String& shownName)
{
    current.isValid = false;
    current.name = shownName;
}

bool PresetStore::rescanCategory (int c)
{
    if (! juce::isPositiveAndBelow (c, categories.size()))
        return false;

    auto& category = categories.getReference (c);
    const auto folder = folderOf (category);
    if (! folder.isDirectory())
        return false;

    // Presets directly in the user root are named as typed: their whole file name.
    const bool keepWhole = category.relativePath == userFolderName;

    category.presets.clearQuick();
    juce::StringArray shown;
    for (const auto& file : listSorted (folder, juce::File::findFiles, "*." + fileExtension))
    {
        if (! isValidPresetFile (file))
            continue;

        // Two files may yield one display name (prefixes "01_Mix" and "02_Mix"); a number keeps
        // every row of the list distinct, so no row stands for the wrong file.
        const auto base = nameFromFileName (file.getFileName(), keepWhole);
        auto name = base;
        for (int n = 2; shown.contains (name); ++n)
            name = base + " (" + juce::String (n) + ")";
        shown.add (name);

        PresetEntry entry;
        entry.isValid = true;
        entry.name = name;
        entry.index = category.presets.size();
        entry.categoryIndex = c;
        entry.isUser = category.isUser;
        entry.file = file;
        category.presets.add (entry);

        if (current.isValid && current.categoryIndex == c && entry.file == current.file)
            current = entry;   // its index (or shown name) may have moved
    }
    return true;
}

bool PresetStore::setCurrent (int c, int i)
{
    if (! juce::isPositiveAndBelow (c, categories.size()))
        return false;
    const auto& presets = categories.getReference (c).presets;
    if (! juce::isPositiveAndBelow (i, presets.size()))
        return false;
    current = presets.getReference (i);
    return true;
}

bool PresetStore::selectByName (const juce::String& categoryName, const juce::String& presetName)
{
    for (const auto& category : categories)
        if (category.name == categoryName)
            for (const auto& entry : category.presets)
                if (entry.name == presetName)
                {
                    current = entry;
                    return true;
                }

    current.isValid = false;
    current.name = presetName;
    return false;
}

std::unique_ptr<juce::MemoryBlock> PresetStore::readPresetFile (int c, int i) const
{
    if (! juce::isPositiveAndBelow (c, categories.size()))
        return {};
    const auto& presets = categories.getReference (c).presets;
    if (! juce::isPositiveAndBelow (i, presets.size()))
        return {};

    auto block = std::make_unique<juce::MemoryBlock>();
    if (! presets.getReference (i).file.loadFileAsData (*block))   // false unless read completely
        return {};
    return block;
}

bool PresetStore::isValidPresetFile (const juce::File& file) const
{
    juce::MemoryBlock body;
    return readPresetBody (file, body) == PresetFileFormat::Refusal::none;
}

std::unique_ptr<juce::MemoryBlock> PresetStore::parsePresetData (const void* data, size_t size) const
{
    const unsigned char* body = nullptr;
    size_t bodySize = 0;
    if (! PresetFileFormat::findBody (data, size, body, bodySize))
        return {};
    return std::make_unique<juce::MemoryBlock> (body, bodySize);
}

juce::String PresetStore::nameProblem (const juce::String& name)
{
    if (name.trim().isEmpty())
        return "Type a name";
    if (name.length() < 2)
        return "Two characters at least";
    if (name.startsWithChar ('.'))
        return "Cannot start with a dot";
    if (name.startsWithChar ('~'))
        return "Cannot start with \"~\"";
    if (name.containsAnyOf ("/\\"))
        return "No \"/\" or \"\\\" in a name";
    for (auto p = name.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c < 0x20 || c == 0x7f)
            return "No control characters";
    }
    if ((int) name.getNumBytesAsUTF8() > maxNameBytes)
        return "Name too long";
    return {};
}

int PresetStore::findPresetNamed (int c, const juce::String& name) const
{
    if (! juce::isPositiveAndBelow (c, categories.size()))
        return -1;
    const auto& presets = categories.getReference (c).presets;
    for (const auto& entry : presets)
        if (entry.name == name)
            return entry.index;
    for (const auto& entry : presets)
        if (entry.name.equalsIgnoreCase (name))
            return entry.index;
    return -1;
}

bool PresetStore::writePresetFile (const juce::File& target, const juce::MemoryBlock& body, int c)
{
    unsigned char header[PresetFileFormat::headerSize];
    PresetFileFormat::writeHeader (header, body.getSize());
    juce::MemoryBlock bytes (header, sizeof (header));
    bytes.append (body.getData(), body.getSize());

    if (! writeFileAtomically (target, bytes))
        return false;

    // The preset shown is the file just written, found by that file and nothing else.
    rescanCategory (c);
    if (const auto* written = findByFile (target))
        current = *written;
    return true;
}

bool PresetStore::savePreset (const juce::MemoryBlock& body, const juce::String& typedName, int c)
{
    // "Keep " and "Keep" are one name: spaces at the ends never reach the file name.
    const auto name = typedName.trim();

    if (! juce::isPositiveAndBelow (c, categories.size()) || ! categories.getReference (c).isUser)
        return false;

    // The name becomes the file name as typed: anything that could reach outside the folder or
    // that the lists would show differently is refused rather than changed behind the user's back.
    if (nameProblem (name).isNotEmpty())
        return false;

    const auto existing = findPresetNamed (c, name);
    if (existing >= 0)
        return writePresetFile (categories.getReference (c).presets.getReference (existing).file, body, c);

    auto folder = folders.userFolder;
    for (const auto& piece : juce::StringArray::fromTokens (categories.getReference (c).relativePath, "/", ""))
    {
        folder = folder.getChildFile (piece);
        if (folder.isDirectory())
            continue;
        if (folder.exists())
        {
            std::cout << "Invalid path (pathname is file)" << std::endl;
            return false;
        }
        if (folder.createDirectory().failed())
            return false;
    }

    const auto target = folder.getChildFile (name + "." + fileExtension);
    if (target.getParentDirectory() != folder)   // nothing the checks above let through, but never write elsewhere
        return false;

    return writePresetFile (target, body, c);
}

bool PresetStore::rewritePreset (const juce::MemoryBlock& body, const PresetEntry& entry)
{
    const int c = entry.categoryIndex;
    if (! entry.isValid || ! entry.isUser || ! juce::isPositiveAndBelow (c, categories.size())
        || ! categories.getReference (c).isUser)
        return false;

    // Only a file this store lists in that user category is rewritten.
    const auto* listed = findByFile (entry.file);
    if (listed == nullptr || listed->categoryIndex != c)
        return false;
    if (! entry.file.isAChildOf (folders.userFolder.getChildFile (userFolderName)))
        return false;

    return writePresetFile (entry.file, body, c);
}

juce::String PresetStore::nameFromFileName (const juce::String& fileName, bool keepWhole)
{
    auto text = keepWhole ? fileName : withoutOrderingPrefix (fileName);
    if (text.containsChar ('.'))
        text = text.upToLastOccurrenceOf (".", false, false);   // the extension; inner dots are the name's
    return text;
}

juce::String PresetStore::nameFromFolderName (const juce::String& folderName)
{
    return withoutOrderingPrefix (folderName);
}

bool PresetStore::canDeleteFromList (const PresetEntry& entry) const
{
    return entry.isUser && entry.file.getParentDirectory().getParentDirectory().getFileName() != userFolderName;
}

bool PresetStore::hasNext() const
{
    if (! current.isValid)
        return false;

    const int n = categories.size();
    const int c = current.categoryIndex;
    const int i = current.index;
    const auto presetsIn = [this] (int index) {
        return juce::isPositiveAndBelow (index, categories.size()) ? categories.getReference (index).presets.size() : 0;
    };

    if (c >= n - 1 && i >= presetsIn (n - 1) - 1)
        return false;
    if (c != n - 2)
        return true;   // looks no further, even if the following categories are empty
    if (i < presetsIn (c) - 1)
        return true;
    return presetsIn (n - 1) > 0;
}
