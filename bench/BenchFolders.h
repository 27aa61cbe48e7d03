#pragma once

// Throw-away preset folder roots for a benchmark's processor, deleted with it.

#include "presets/PluginFolders.h"

#include <juce_core/juce_core.h>

namespace bench
{
struct TemporaryRoots
{
    juce::TemporaryFile folder;
    PluginFolders::Roots roots;

    TemporaryRoots()
    {
        folder.getFile().createDirectory();
        roots.user = folder.getFile().getChildFile ("user");
        roots.shared = folder.getFile().getChildFile ("shared");
    }
    ~TemporaryRoots() { folder.getFile().deleteRecursively(); }
};
} // namespace bench
