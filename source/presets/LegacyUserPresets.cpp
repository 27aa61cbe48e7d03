/*
 * Moves preset files folder by folder, from the deepest folders up, then removes each source
 * folder once it is empty.
 */
#include "presets/LegacyUserPresets.h"

namespace
{
// A file that cannot be read counts as different, so it gets a numbered name instead of being
// deleted.
bool sameContent (const juce::File& a, const juce::File& b)
{
    juce::MemoryBlock x, y;
    return a.loadFileAsData (x) && b.loadFileAsData (y) && x == y;
}

void moveFolder (const juce::File& from, const juce::File& to, const juce::String& wildcard)
{
    // Sub-folders are handled first, so that their own deleteFile() can remove them before this
    // folder tries to.
    for (const auto& folder : from.findChildFiles (juce::File::findDirectories, false, "*"))
        moveFolder (folder, to.getChildFile (folder.getFileName()), wildcard);

    const auto files = from.findChildFiles (juce::File::findFiles, false, wildcard);
    if (! files.isEmpty() && ! to.isDirectory() && to.createDirectory().failed())
        return;

    for (const auto& file : files)
    {
        auto target = to.getChildFile (file.getFileName());
        if (target.exists())
        {
            if (sameContent (file, target))
            {
                file.deleteFile();
                continue;
            }
            // For example, "Warm.preset" becomes "Warm (2).preset", or "Warm (3).preset" if that
            // name is also taken.
            for (int n = 2; target.exists(); ++n)
                target = to.getChildFile (file.getFileNameWithoutExtension() + " (" + juce::String (n) + ")"
                                          + file.getFileExtension());
        }
        // rename, or copy then delete across file systems; the original stays if that fails
        file.moveFileTo (target);
    }

    from.deleteFile();   // removes the folder only when empty
}
} // namespace

void moveLegacyUserPresets (const juce::File& from, const juce::File& to, const juce::String& wildcard)
{
    // If either folder lies inside the other, the recursion would walk into its own output, so
    // nothing is moved.
    if (from == to || ! from.isDirectory() || to.isAChildOf (from) || from.isAChildOf (to))
        return;
    moveFolder (from, to, wildcard);
}
