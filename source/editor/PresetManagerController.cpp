#include "editor/PresetManagerController.h"

#include "presets/AtomicFileWrite.h"
#include "presets/NativePresetFileChooser.h"
#include "presets/PresetFileReader.h"
#include "presets/PresetNameHash.h"
#include "rules/StateScope.h"

#include <cstring>

#include <sys/stat.h>

namespace
{
constexpr int kModifiedCheckIntervalMs = 100;

// Changes whenever the file is replaced or rewritten: every save renames a new file into place
// (a new inode), and the nanosecond time catches writes in place. JUCE's time has whole seconds.
juce::String fileStamp (const juce::File& file)
{
    struct stat info {};
    if (stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return {};
    return juce::String ((juce::int64) info.st_ino) + " " + juce::String ((juce::int64) info.st_size) + " "
         + juce::String ((juce::int64) info.st_mtim.tv_sec) + "." + juce::String ((juce::int64) info.st_mtim.tv_nsec);
}
} // namespace

PresetManagerController::PresetManagerController (PresetDataProvider& dataProvider, PresetStore& presetStore,
                                                  const PresetBarStyle& style,
                                                  std::unique_ptr<PresetFileChooser> chooser)
    : provider (&dataProvider),
      store (&presetStore),
      view (presetStore, dataProvider.getHostComponent(), this, style),
      fileChooser (chooser != nullptr ? std::move (chooser) : std::make_unique<NativePresetFileChooser>())
{
}

PresetManagerController::~PresetManagerController() = default;

void PresetManagerController::timePassed (int milliseconds)
{
    // Edits arrive as parameter changes from the window or the host; a few checks a second show
    // the mark promptly without reading the preset file more than once per change. Paced by the
    // window's own tick: a timer of its own would wake the message thread ten more times a second.
    sinceModifiedCheckMs += milliseconds;
    if (sinceModifiedCheckMs < kModifiedCheckIntervalMs)
        return;
    sinceModifiedCheckMs = 0;
    updateModifiedMark();
}

void PresetManagerController::updateModifiedMark()
{
    const auto& current = store->getCurrent();
    bool modified = false;

    if (current.isValid)
    {
        const auto stamp = fileStamp (current.file);
        if (referenceBody == nullptr || current.file != referenceFile || stamp != referenceStamp)
        {
            referenceFile = current.file;
            referenceStamp = stamp;
            juce::MemoryBlock bytes;
            referenceBody = current.file.loadFileAsData (bytes) ? store->parsePresetData (bytes.getData(), bytes.getSize())
                                                                : nullptr;
        }

        if (referenceBody != nullptr)
            if (const auto values = provider->getPresetData())
                modified = *values != *referenceBody;
    }

    view.setPresetModified (modified);
}

void PresetManagerController::setFileChooser (std::unique_ptr<PresetFileChooser> chooser)
{
    fileChooser = chooser != nullptr ? std::move (chooser) : std::make_unique<NativePresetFileChooser>();
}

juce::String PresetManagerController::wildcard() const
{
    return "*." + store->fileExtension;
}

bool PresetManagerController::loadPreset (int c, int i)
{
    if (! juce::isPositiveAndBelow (c, store->getCategories().size())
        || ! juce::isPositiveAndBelow (i, store->getCategories().getReference (c).presets.size()))
        return false;

    const auto& category = store->getCategories().getReference (c);
    const auto& entry = category.presets.getReference (i);

    // The file may have changed since the list was made: it is checked again as it is now.
    juce::MemoryBlock body;
    const auto refusal = readPresetBody (entry.file, body);
    if (refusal != PresetFileFormat::Refusal::none)
    {
        view.showRefusal ("\"" + entry.name + "\"", PresetFileFormat::describe (refusal));
        return false;
    }

    const auto& current = store->getCurrent();
    const bool revert = current.isValid && current.categoryIndex == c && current.index == i;
    const auto name = entry.name;
    provider->beginPresetStep ((revert ? "revert to \"" : "load of \"") + name + "\"");
    provider->setPresetData (body.getData(), (int) body.getSize());
    store->setCurrent (c, i);
    provider->endPresetStep();
    provider->presetLoaded (nameHash (category.name), nameHash (name));
    return true;
}

bool PresetManagerController::revertPreset()
{
    const auto& current = store->getCurrent();
    if (! current.isValid)
        return false;
    const int c = current.categoryIndex;
    if (! loadPreset (c, current.index))
        return false;
    view.selectCategory (c);
    return true;
}

std::unique_ptr<juce::MemoryBlock> PresetManagerController::getPresetData()
{
    return provider->getPresetData();
}

void PresetManagerController::pointChooser (bool forExport)
{
    auto folder = lastFolder.isDirectory() ? lastFolder : store->getFolders().userFolder.getChildFile (store->userFolderName);
    if (! folder.isDirectory())
        folder = store->getFolders().userFolder;
    const auto name = juce::File::createLegalFileName (store->getCurrent().name.trim());
    fileChooser->setStartingPoint (forExport && name.isNotEmpty() ? folder.getChildFile (name + "." + store->fileExtension)
                                                                  : folder);
}

void PresetManagerController::importPreset()
{
    pointChooser (false);
    fileChooser->chooseFileToImport (wildcard(), afterDialog ([this] (const juce::File& file)
    {
        if (file == juce::File())
            return;   // cancelled: the browser stays as it is
        lastFolder = file.getParentDirectory();

        // A refused file changes nothing and says why; the browser stays open to pick another.
        if (importFile (file))
            view.closeBrowser();
    }));
}

bool PresetManagerController::importFile (const juce::File& file)
{
    juce::MemoryBlock body;
    const auto refusal = readPresetBody (file, body);
    if (refusal != PresetFileFormat::Refusal::none)
    {
        view.showRefusal ("\"" + file.getFileName() + "\"", PresetFileFormat::describe (refusal));
        return false;
    }

    const auto name = PresetStore::nameFromFileName (file.getFileName(), true);
    provider->beginPresetStep ("import of \"" + name + "\"");
    provider->setPresetData (body.getData(), (int) body.getSize());
    store->markUnsaved (name);
    provider->endPresetStep();
    view.refreshCurrentPreset();
    return true;
}

void PresetManagerController::exportPreset()
{
    const auto body = provider->getPresetData();
    if (body == nullptr)
        return;

    unsigned char header[PresetFileFormat::headerSize];
    PresetFileFormat::writeHeader (header, body->getSize());

    auto presetFile = std::make_shared<juce::MemoryBlock> (header, sizeof (header));
    presetFile->append (body->getData(), body->getSize());

    pointChooser (true);
    fileChooser->chooseFileToExport (wildcard(), afterDialog ([this, presetFile] (const juce::File& chosen)
    {
        if (chosen == juce::File())
            return;
        lastFolder = chosen.getParentDirectory();

        // The panel asked about the name as typed; a file that only the added extension hits
        // is asked about here.
        const auto target = exportTarget (chosen);
        if (target != chosen && target.exists())
            fileChooser->confirmReplace (target, afterDialog ([this, target, presetFile] (bool replace)
            {
                if (replace)
                    exportTo (target, *presetFile);
            }));
        else
            exportTo (target, *presetFile);
    }));
}

juce::File PresetManagerController::exportTarget (const juce::File& file) const
{
    // Appended, not swapped: "Mix v1.2" has no extension to replace.
    if (file == juce::File() || file.hasFileExtension (store->fileExtension))
        return file;
    return file.getSiblingFile (file.getFileName() + "." + store->fileExtension);
}

bool PresetManagerController::exportTo (const juce::File& file, const juce::MemoryBlock& presetFile)
{
    // Written beside the target and renamed over it, so a failed write leaves the old file (or
    // nothing) rather than a partial preset.
    return file != juce::File() && ! file.isDirectory() && writeFileAtomically (file, presetFile);
}

void PresetManagerController::deletePreset (int c, int i)
{
    if (c < 0 || c >= store->getCategories().size() || ! store->getCategories().getReference (c).isUser)
        return;   // factory presets cannot be deleted

    if (store->getCurrent().categoryIndex == c && store->getCurrent().index == i)
        store->markUnsaved();

    const auto& presets = store->getCategories().getReference (c).presets;
    if (i < 0 || i >= presets.size())
        return;

    if (presets.getReference (i).file.deleteFile())
    {
        store->rescanCategory (c);
        view.selectCategory (c);
    }
}

void PresetManagerController::presetMessage (const char* message)
{
    if (message == nullptr)
        return;

    if (std::strcmp (message, "p") == 0)
    {
        const bool wasValid = store->getCurrent().isValid;
        const auto presetName = store->getCurrent().name;
        juce::String categoryName;
        if (wasValid && store->getCurrent().categoryIndex >= 0 && store->getCurrent().categoryIndex < store->getCategories().size())
            categoryName = store->getCategories().getReference (store->getCurrent().categoryIndex).name;

        store->rescan();
        store->selectByName (categoryName, presetName);

        view.rebuildCategoryList();
        view.categoryScroller.setContent (&view.categoryList);
        view.presetScroller.setContent (&view.presetList);
        view.categoryScroller.resized();
        view.presetScroller.resized();
        // Re-list the shown category too: its rows would otherwise still stand for the old scan.
        view.selectCategory (store->getCurrent().isValid ? store->getCurrent().categoryIndex : view.selectedCategory);
        view.showPreset (store->getCurrent());
        return;
    }

    if (std::strcmp (message, "r") == 0)
    {
        const int last = store->getCategories().size() - 1;
        store->rescanCategory (last);
        view.selectCategory (last);
        return;
    }

    juce::MemoryOutputStream decoded;
    if (! juce::Base64::convertFromBase64 (decoded, message))
        return;

    const auto body = store->parsePresetData (decoded.getData(), decoded.getDataSize());
    if (body == nullptr)
        return;

    provider->beginPresetStep ("import");
    provider->setPresetData (body->getData(), (int) body->getSize());
    store->markUnsaved ("** Imported **");
    provider->endPresetStep();
    view.refreshCurrentPreset();
}

void PresetManagerController::showCurrentCategory()
{
    view.selectCategory (store->getCurrent().categoryIndex);
}
