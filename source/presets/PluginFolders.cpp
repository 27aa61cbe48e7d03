/*
 * Resolves the plug-in's folders from $HOME, the XDG variables and the install prefix.
 * Roots::system() picks the roots, and the constructor appends <maker>/<product> to each one and
 * creates the user folder.
 */
#include "presets/PluginFolders.h"

#include <cstdlib>

#ifndef BRUME2_INSTALL_PREFIX
 #define BRUME2_INSTALL_PREFIX "/usr/local"
#endif

namespace
{
// An unset variable gives an empty string, which isAbsolutePath rejects, so the fallback is used.
juce::String environment (const char* name)
{
    const char* value = std::getenv (name);
    return value != nullptr ? juce::String::fromUTF8 (value) : juce::String();
}

// The XDG rule: a variable counts only when set to an absolute path; otherwise the default.
juce::File xdgFolder (const char* variable, const juce::File& fallback)
{
    const auto value = environment (variable);
    return juce::File::isAbsolutePath (value) ? juce::File (value) : fallback;
}

juce::File home()
{
    const auto value = environment ("HOME");
    return juce::File::isAbsolutePath (value) ? juce::File (value)
                                              : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

// An empty File and duplicates are skipped, and the first occurrence keeps its place in the search
// order.
void addOnce (juce::Array<juce::File>& folders, const juce::File& folder)
{
    if (folder != juce::File() && ! folders.contains (folder))
        folders.add (folder);
}
} // namespace

PluginFolders::Roots PluginFolders::Roots::system()
{
    const auto homeFolder = home();
    const auto dotConfig = homeFolder.getChildFile (".config");

    Roots roots;
    roots.user = xdgFolder ("XDG_DATA_HOME", homeFolder.getChildFile (".local/share"));
    roots.config = xdgFolder ("XDG_CONFIG_HOME", dotConfig);

    juce::Array<juce::File> shared;
    addOnce (shared, juce::File (BRUME2_INSTALL_PREFIX).getChildFile ("share"));
    addOnce (shared, roots.user);
    addOnce (shared, homeFolder.getChildFile (".local/share"));   // `cmake --install --prefix ~/.local`, whatever XDG_DATA_HOME says

    auto dataDirs = environment ("XDG_DATA_DIRS");
    // An empty or whitespace-only value counts as unset.
    if (dataDirs.trim().isEmpty())
        dataDirs = "/usr/local/share:/usr/share";
    // Relative entries, and the empty tokens left by "::", are dropped.
    for (const auto& folder : juce::StringArray::fromTokens (dataDirs, ":", ""))
        if (juce::File::isAbsolutePath (folder))
            addOnce (shared, juce::File (folder));

    addOnce (shared, juce::File ("/opt"));   // where earlier versions installed the library

    // For example, with the default prefix and no XDG variables set, /usr/local/share comes first,
    // and its second appearance from the XDG_DATA_DIRS default is dropped by addOnce.
    roots.shared = shared.getFirst();
    shared.remove (0);
    roots.moreShared = shared;

    // Earlier versions kept user presets below JUCE's application-data folder, ~/.config.
    if (roots.user != dotConfig)
        roots.legacyUser.add (dotConfig);
    return roots;
}

PluginFolders::PluginFolders (const juce::String& makerName, const juce::String& productName, const Roots& roots)
{
    // An empty root stays empty, so an unset config or shared root never becomes a relative path.
    const auto productIn = [&] (const juce::File& root) {
        return root == juce::File() ? juce::File() : root.getChildFile (makerName).getChildFile (productName);
    };

    userFolder = productIn (roots.user);
    if (! userFolder.isDirectory())
        userFolder.createDirectory();   // creates the maker folder too

    // A root that was left empty falls back to the user root, so settings then live next to user
    // presets.
    configFolder = productIn (roots.config != juce::File() ? roots.config : roots.user);

    addOnce (sharedFolders, productIn (roots.shared));
    for (const auto& root : roots.moreShared)
        addOnce (sharedFolders, productIn (root));
    // With no shared roots, getFirst() gives an empty File.
    sharedFolder = sharedFolders.getFirst();

    for (const auto& root : roots.legacyUser)
        if (productIn (root) != userFolder)
            addOnce (legacyUserFolders, productIn (root));
}
