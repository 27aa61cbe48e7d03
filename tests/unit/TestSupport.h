#pragma once

// Small helpers shared by the unit tests.

#include "presets/PluginFolders.h"
#include "support/TemporaryFolder.h"

#include <juce_core/juce_core.h>

// A temporary folder standing in for both data-folder roots; removed when the object goes.
struct TemporaryRoots
{
    TemporaryFolder folder;

    TemporaryRoots()
    {
        user().createDirectory();
        shared().createDirectory();
    }

    juce::File user() const { return folder.getFile().getChildFile ("user"); }
    juce::File shared() const { return folder.getFile().getChildFile ("shared"); }
    // Settings then live below the user root too; nothing else (no older folders) is searched.
    PluginFolders::Roots roots() const
    {
        PluginFolders::Roots r;
        r.user = user();
        r.shared = shared();
        return r;
    }
};
