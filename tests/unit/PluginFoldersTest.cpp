// Where the plug-in keeps and looks for its files on Linux: the XDG base directories with their
// variables set and unset, the factory library's search order, and presets left by earlier
// versions. HOME and the XDG variables point into a temporary folder: the real home is never used.

#include "PresetTestFiles.h"
#include "processor/ZTGlobalSettings.h"
#include "presets/PresetStore.h"

#include <gtest/gtest.h>

namespace
{
using namespace PresetTestFiles;

class PluginFoldersXdg : public ::testing::Test
{
protected:
    juce::File home() const { return temp.folder.getFile().getChildFile ("home"); }

    TemporaryRoots temp;
    ScopedEnvironment homeVariable { "HOME", temp.folder.getFile().getChildFile ("home").getFullPathName() };
    ScopedEnvironment dataHome { "XDG_DATA_HOME", std::nullopt };
    ScopedEnvironment configHome { "XDG_CONFIG_HOME", std::nullopt };
    ScopedEnvironment dataDirs { "XDG_DATA_DIRS", std::nullopt };
    juce::File base = temp.folder.getFile();
};

TEST_F (PluginFoldersXdg, WithTheVariablesUnsetTheDefaultsBelowHomeAreUsed)
{
    const auto roots = PluginFolders::Roots::system();
    EXPECT_EQ (roots.user, home().getChildFile (".local/share"));
    EXPECT_EQ (roots.config, home().getChildFile (".config"));

    const PluginFolders folders ("Zuvotone", "Brume 2", roots);
    EXPECT_EQ (folders.userFolder, home().getChildFile (".local/share/Zuvotone/Brume 2"));
    EXPECT_EQ (folders.configFolder, home().getChildFile (".config/Zuvotone/Brume 2"));
    EXPECT_TRUE (folders.userFolder.isDirectory());

    // The install prefix's share folder first, then the user's data folder, the XDG defaults, and /opt.
    juce::Array<juce::File> expected { juce::File (BRUME2_TEST_INSTALL_PREFIX).getChildFile ("share"),
                                       home().getChildFile (".local/share") };
    for (auto* folder : { "/usr/local/share", "/usr/share", "/opt" })
        if (! expected.contains (juce::File (folder)))
            expected.add (juce::File (folder));
    juce::Array<juce::File> searched;
    for (const auto& folder : folders.sharedFolders)
        searched.add (folder.getParentDirectory().getParentDirectory());
    EXPECT_EQ (searched, expected);

    // Presets of earlier versions are looked for in ~/.config.
    EXPECT_EQ (folders.legacyUserFolders, juce::Array<juce::File> { home().getChildFile (".config/Zuvotone/Brume 2") });
}

TEST_F (PluginFoldersXdg, TheVariablesAreHonouredAndRelativeValuesIgnored)
{
    const auto data = base.getChildFile ("data");
    const auto config = base.getChildFile ("conf");
    {
        ScopedEnvironment a ("XDG_DATA_HOME", data.getFullPathName());
        ScopedEnvironment b ("XDG_CONFIG_HOME", config.getFullPathName());
        ScopedEnvironment c ("XDG_DATA_DIRS", base.getChildFile ("d1").getFullPathName() + ":relative/dir::"
                                                  + base.getChildFile ("d2").getFullPathName());
        const auto roots = PluginFolders::Roots::system();
        EXPECT_EQ (roots.user, data);
        EXPECT_EQ (roots.config, config);

        const PluginFolders folders ("Zuvotone", "Brume 2", roots);
        juce::Array<juce::File> searched;
        for (const auto& folder : folders.sharedFolders)
            searched.add (folder.getParentDirectory().getParentDirectory());
        juce::Array<juce::File> expected { juce::File (BRUME2_TEST_INSTALL_PREFIX).getChildFile ("share"), data,
                                           home().getChildFile (".local/share"), base.getChildFile ("d1"),
                                           base.getChildFile ("d2"), juce::File ("/opt") };
        EXPECT_EQ (searched, expected);

        // The settings file follows the configuration folder, the presets the data folder.
        ZTGlobalSettings settings (roots);
        EXPECT_EQ (settings.getFile(), config.getChildFile ("Zuvotone/Brume 2/Brume.settings"));
        PresetStore store ("Brume 2", "Factory Presets", "User Presets", "brumepreset", roots);
        ASSERT_TRUE (store.savePreset (body ({}), "Mine", store.getCategories().size() - 1));
        EXPECT_TRUE (data.getChildFile ("Zuvotone/Brume 2/User Presets/Mine.brumepreset").existsAsFile());
    }
    {
        ScopedEnvironment a ("XDG_DATA_HOME", "relative/data");
        ScopedEnvironment b ("XDG_CONFIG_HOME", "");
        const auto roots = PluginFolders::Roots::system();
        EXPECT_EQ (roots.user, home().getChildFile (".local/share"));
        EXPECT_EQ (roots.config, home().getChildFile (".config"));
    }
    EXPECT_FALSE (home().getChildFile (".config/Zuvotone").exists());   // settings are not written until changed
}

// ---- the factory library's search --------------------------------------------------------

TEST (FactoryLibrarySearch, TheFirstFolderHoldingALibraryIsReadAndNoOtherMixesIn)
{
    TemporaryRoots temp;
    const auto base = temp.folder.getFile();
    PluginFolders::Roots roots;
    roots.user = temp.user();
    roots.shared = base.getChildFile ("prefix-share");   // nothing installed here
    roots.moreShared = { base.getChildFile ("usr-local-share"), base.getChildFile ("usr-share") };

    const auto library = [] (const juce::File& root) { return root.getChildFile ("Zuvotone/Brume 2/Factory Presets"); };
    writePreset (library (roots.moreShared[1]).getChildFile ("01_Stereo Width/01_Init.brumepreset"));
    writePreset (library (roots.moreShared[1]).getChildFile ("02_Old Category/01_Old.brumepreset"));

    {
        PresetStore store ("Brume 2", "Factory Presets", "User Presets", "brumepreset", roots);
        ASSERT_EQ (store.getCategories().size(), 3);
        EXPECT_EQ (store.getCategories()[1].name, "Old Category");
        ASSERT_TRUE (store.selectByName ("Stereo Width", "Init"));
        EXPECT_TRUE (store.getCurrent().file.isAChildOf (roots.moreShared[1]));
    }

    // A library installed earlier in the search order wins as a whole.
    writePreset (library (roots.moreShared[0]).getChildFile ("01_Stereo Width/01_Init.brumepreset"));
    PresetStore store ("Brume 2", "Factory Presets", "User Presets", "brumepreset", roots);
    ASSERT_EQ (store.getCategories().size(), 2);
    ASSERT_TRUE (store.selectByName ("Stereo Width", "Init"));
    EXPECT_TRUE (store.getCurrent().file.isAChildOf (roots.moreShared[0]));

    // One installed while the plug-in runs is found by the next re-listing.
    writePreset (library (roots.shared).getChildFile ("01_Stereo Width/01_Init.brumepreset"));
    store.refresh();
    ASSERT_TRUE (store.selectByName ("Stereo Width", "Init"));
    EXPECT_TRUE (store.getCurrent().file.isAChildOf (roots.shared));
}

// ---- presets saved by earlier versions ---------------------------------------------------

TEST (LegacyUserPresets, AreMovedIntoTheNewFolderWithoutLosingOne)
{
    TemporaryRoots temp;
    const auto base = temp.folder.getFile();
    PluginFolders::Roots roots;
    roots.user = base.getChildFile ("data");
    roots.shared = temp.shared();
    roots.legacyUser = { base.getChildFile ("config") };

    const auto oldPresets = base.getChildFile ("config/Zuvotone/Brume 2/User Presets");
    const auto newPresets = base.getChildFile ("data/Zuvotone/Brume 2/User Presets");
    writePreset (oldPresets.getChildFile ("Old Mix.brumepreset"), { 0.1f });
    writePreset (oldPresets.getChildFile ("Sub/01_Lead.brumepreset"), { 0.2f });
    writePreset (oldPresets.getChildFile ("Both.brumepreset"), { 0.3f });       // also saved since, differently
    writePreset (oldPresets.getChildFile ("Same.brumepreset"), { 0.4f });       // also present, identical
    write (oldPresets.getChildFile ("notes.txt"), juce::MemoryBlock (5, true));                   // not a preset: left alone
    writePreset (newPresets.getChildFile ("Both.brumepreset"), { 0.5f });
    writePreset (newPresets.getChildFile ("Same.brumepreset"), { 0.4f });
    write (base.getChildFile ("config/Zuvotone/Brume 2/Brume.settings"), juce::MemoryBlock (7, true));

    PresetStore store ("Brume 2", "Factory Presets", "User Presets", "brumepreset", roots);

    const auto moved = filesBelow (newPresets);
    const std::map<juce::String, juce::MemoryBlock> expected {
        { "Old Mix.brumepreset", withHeader (body ({ 0.1f })) },
        { "Sub/01_Lead.brumepreset", withHeader (body ({ 0.2f })) },
        { "Both.brumepreset", withHeader (body ({ 0.5f })) },
        { "Both (2).brumepreset", withHeader (body ({ 0.3f })) },
        { "Same.brumepreset", withHeader (body ({ 0.4f })) },
    };
    EXPECT_EQ (moved, expected);

    // Listed at once; what is not a preset, and the settings file, stay where they were.
    EXPECT_EQ (store.getCategories().size(), 2);
    EXPECT_EQ (store.getCategories().getLast().presets.size(), 4);
    EXPECT_TRUE (oldPresets.getChildFile ("notes.txt").existsAsFile());
    EXPECT_FALSE (oldPresets.getChildFile ("Sub").exists());
    EXPECT_TRUE (base.getChildFile ("config/Zuvotone/Brume 2/Brume.settings").existsAsFile());

    // A second start finds nothing more to move.
    PresetStore again ("Brume 2", "Factory Presets", "User Presets", "brumepreset", roots);
    EXPECT_EQ (filesBelow (newPresets), expected);
}
} // namespace
