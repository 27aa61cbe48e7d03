#pragma once

// Preset files and folders for the tests; the bytes come from support/PresetBytes.h.

#include "TestSupport.h"
#include "rules/PresetFileFormat.h"
#include "support/PresetBytes.h"

#include <juce_core/juce_core.h>

#include <csignal>
#include <map>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <vector>

#include <sys/resource.h>

// Temporary data-folder roots with the preset folders below them.
struct PresetTestFolders
{
    juce::File userPresets() const { return roots.user.getChildFile ("Zuvotone/Brume 2/User Presets"); }
    juce::File factoryPresets() const { return roots.shared.getChildFile ("Zuvotone/Brume 2/Factory Presets"); }

    TemporaryRoots temporary;
    juce::File base = temporary.folder.getFile();
    PluginFolders::Roots roots = temporary.roots();
};

namespace PresetTestFiles
{
using PresetBytes::body;
using PresetBytes::withHeader;
using PresetBytes::write;

// A valid 276-byte preset file whose values are all `fill` except those given.
inline void writePreset (const juce::File& file, const std::vector<float>& values = {}, float fill = 0.5f)
{
    write (file, withHeader (body (values, fill)));
}
} // namespace PresetTestFiles

// Makes every file write beyond `bytes` fail, as a full disk would; it binds root too, where a
// read-only folder would not. The signal the limit raises is ignored, so the write just fails.
struct ScopedFileSizeLimit
{
    explicit ScopedFileSizeLimit (rlim_t bytes)
    {
        getrlimit (RLIMIT_FSIZE, &saved);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        auto limit = saved;
        limit.rlim_cur = bytes;
        setrlimit (RLIMIT_FSIZE, &limit);
    }

    ~ScopedFileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &saved);
        std::signal (SIGXFSZ, previousHandler);
    }

    rlimit saved {};
    void (*previousHandler) (int) = SIG_DFL;
};

// Sets (or, with no value, removes) an environment variable and puts the old value back.
struct ScopedEnvironment
{
    ScopedEnvironment (const char* variableName, std::optional<juce::String> value) : name (variableName)
    {
        if (const char* old = std::getenv (name))
            saved = juce::String::fromUTF8 (old);
        if (value.has_value())
            setenv (name, value->toRawUTF8(), 1);
        else
            unsetenv (name);
    }

    ~ScopedEnvironment()
    {
        if (saved.has_value())
            setenv (name, saved->toRawUTF8(), 1);
        else
            unsetenv (name);
    }

    const char* name;
    std::optional<juce::String> saved;
};

// Every file below a folder with its bytes, by path relative to the folder.
inline std::map<juce::String, juce::MemoryBlock> filesBelow (const juce::File& folder)
{
    std::map<juce::String, juce::MemoryBlock> files;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, true, "*"))
        file.loadFileAsData (files[file.getRelativePathFrom (folder)]);
    return files;
}

namespace juce
{
// Readable failure messages for name lists.
inline void PrintTo (const StringArray& names, std::ostream* os)
{
    *os << "{ \"" << names.joinIntoString ("\", \"") << "\" }";
}
} // namespace juce
