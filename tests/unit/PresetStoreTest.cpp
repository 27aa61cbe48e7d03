/*
 * Tests the preset store against real temporary folders. Covered are the header rules shared by
 * parsePresetData and isValidPresetFile, display names taken from file and folder names, the
 * checks on typed names, and how categories are ordered, sorted and made unique. It also covers
 * the scan one store can share with later stores, hasNext, saving and rewriting with writes that
 * are all or nothing, and a reader that refuses huge files by size. Each test writes files under
 * its own PresetTestFolders, then builds a store with makeStore and checks getCategories() and
 * getCurrent(). The scan-sharing tests compare PresetScanCache's counter with its value before,
 * because the cache lives for the whole process.
 */
#include "PresetTestFiles.h"
#include "presets/PresetFileReader.h"
#include "presets/PresetScanCache.h"
#include "presets/PresetStore.h"
#include "support/NotPresets.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <new>

#include <sys/resource.h>
#include <unistd.h>

namespace
{
using namespace PresetTestFiles;

// Every store in these tests is built with the same folder names and extension. The user root's
// category shows as "User Presets" because of the name passed here.
std::unique_ptr<PresetStore> makeStore (const PresetTestFolders& temp)
{
    return std::make_unique<PresetStore> ("Brume 2", "Factory Presets", "User Presets", "brumepreset", temp.roots);
}

// The display names of a category's presets, in list order.
juce::StringArray namesOf (const PresetCategory& category)
{
    juce::StringArray names;
    for (const auto& entry : category.presets)
        names.add (entry.name);
    return names;
}

juce::StringArray categoryNames (const PresetStore& store)
{
    juce::StringArray names;
    for (const auto& category : store.getCategories())
        names.add (category.name);
    return names;
}

// Counts files in every sub-folder too, so a stray temporary file anywhere below would show.
int countFilesBelow (const juce::File& folder)
{
    return folder.findChildFiles (juce::File::findFiles, true, "*").size();
}

// ---- header rules -------------------------------------------------------------------------

struct HeaderCase
{
    // The label printed by SCOPED_TRACE when a case fails.
    const char* what;
    juce::MemoryBlock bytes;
    bool valid;
    // When valid, the length of the body the parser must return; unused otherwise.
    size_t bodySize;
};

// A block of size bytes, each set to fill. A size of 0 gives an empty block.
juce::MemoryBlock raw (size_t size, unsigned char fill = 0x11)
{
    juce::MemoryBlock block (size);
    if (size > 0)   // an empty block has no data, and JUCE would memset a null pointer
        block.fillWith (fill);
    return block;
}

// The first four bytes of a header for an empty body, which the cases call the magic.
juce::MemoryBlock magicOnly()
{
    auto block = withHeader ({});
    block.setSize (4);
    return block;
}

// A preset is either exactly 260 bytes with no header, or a 16-byte header whose size field equals
// the whole file's size, followed by at least one body byte. For example, 276 bytes with a size
// field of 277 fails. A 244-byte body behind a header also totals 260, but because it starts with
// the magic it is read as a header file with a 244-byte body.
std::vector<HeaderCase> headerCases()
{
    return {
        { "empty", raw (0), false, 0 },
        { "3 bytes", raw (3), false, 0 },
        { "260 raw bytes", raw (260), true, 260 },
        { "259 raw bytes", raw (259), false, 0 },
        { "261 raw bytes", raw (261), false, 0 },
        { "276-byte file", withHeader (body ({})), true, 260 },
        { "276 bytes, size field 277", withHeader (body ({}), 277), false, 0 },
        { "276 bytes, size field 260", withHeader (body ({}), 260), false, 0 },
        { "16-byte header only", withHeader ({}), false, 0 },
        { "header and one byte", withHeader (raw (1)), true, 1 },
        { "the magic alone", magicOnly(), false, 0 },
        { "header and a longer body", withHeader (raw (300)), true, 300 },
        { "260 bytes that start with the magic are a header file", withHeader (raw (244)), true, 244 },
    };
}

TEST (PresetHeaderRules, ParseAndFileCheckAgreeOnEveryCase)
{
    PresetTestFolders temp;
    auto store = makeStore (temp);

    for (const auto& c : headerCases())
    {
        SCOPED_TRACE (c.what);
        // Parsing from memory and checking the written file must reach the same verdict on every
        // case.
        auto parsed = store->parsePresetData (c.bytes.getData(), c.bytes.getSize());
        EXPECT_EQ (parsed != nullptr, c.valid);
        if (parsed != nullptr)
        {
            ASSERT_EQ (parsed->getSize(), c.bodySize);
            // The offset is 16 for a header file and 0 for raw bytes. 276 − 260 = 16.
            const auto offset = c.bytes.getSize() - c.bodySize;   // the body is the tail
            EXPECT_EQ (0, std::memcmp (parsed->getData(), c.bytes.begin() + offset, c.bodySize));
        }

        const auto file = temp.base.getChildFile ("case.brumepreset");
        write (file, c.bytes);
        EXPECT_EQ (store->isValidPresetFile (file), c.valid);
    }
}

// No byte pattern from NotPresets is listed. Patterns larger than maximumFileSize are checked only
// as files, since the parser is given only data within that size.
TEST (PresetHeaderRules, OnlyRealPresetsAreListed)
{
    PresetTestFolders temp;
    auto store = makeStore (temp);
    const auto file = temp.base.getChildFile ("case.brumepreset");
    for (const auto& c : NotPresets::cases())
    {
        SCOPED_TRACE (c.what);
        NotPresets::write (file, c.bytes);
        EXPECT_FALSE (store->isValidPresetFile (file));
        if (c.bytes.getSize() <= PresetFileFormat::maximumFileSize)
        {
            EXPECT_EQ (store->parsePresetData (c.bytes.getData(), c.bytes.getSize()), nullptr);
        }
    }

    // The same check accepts a genuine header-less preset, so the loop above is not refusing every
    // file.
    write (file, NotPresets::genuineHeaderless());
    EXPECT_TRUE (store->isValidPresetFile (file));
}

// A missing file, a folder, and a null pointer with a nonzero size are all refused.
TEST (PresetHeaderRules, MissingFilesAndFoldersAreInvalid)
{
    PresetTestFolders temp;
    auto store = makeStore (temp);
    EXPECT_FALSE (store->isValidPresetFile (temp.base.getChildFile ("absent.brumepreset")));
    EXPECT_FALSE (store->isValidPresetFile (temp.base));
    EXPECT_EQ (store->parsePresetData (nullptr, 260), nullptr);
}

// ---- display names ------------------------------------------------------------------------

TEST (PresetNames, FromFileAndFolderNames)
{
    // Only the extension and a numeric ordering prefix go: a name typed with dots or "_" shows as typed.
    struct Case { const char* fileName; bool keepWhole; const char* expected; };
    // keepWhole true keeps the file name as it is, without its extension. False also drops a
    // prefix of digits and an underscore. "12a_Mix" keeps its prefix because "12a" is not all
    // digits. "01__b" loses only "01_" and shows "_b".
    const Case cases[] = {
        { "03_Wide Drums.brumepreset", false, "Wide Drums" },
        { "Init.brumepreset", false, "Init" },
        { "My_Mix.brumepreset", true, "My_Mix" },
        { "My_Mix.brumepreset", false, "My_Mix" },
        { "12a_Mix.brumepreset", false, "12a_Mix" },
        { "01_My_Mix.brumepreset", false, "My_Mix" },
        { "01_My_Mix.brumepreset", true, "01_My_Mix" },
        { "Wide.Drums.brumepreset", true, "Wide.Drums" },
        { "01_Wide.Drums.brumepreset", false, "Wide.Drums" },
        { "v1.2 Mix.brumepreset", true, "v1.2 Mix" },
        { "Wait....brumepreset", true, "Wait..." },
        { "01__b.brumepreset", false, "_b" },
        { "_x.brumepreset", false, "_x" },
        { "NoExtension", true, "NoExtension" },
        { "", false, "" },
        { "", true, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (PresetStore::nameFromFileName (juce::String::fromUTF8 (c.fileName), c.keepWhole),
                   juce::String::fromUTF8 (c.expected))
            << c.fileName << " keepWhole " << c.keepWhole;

    struct FolderCase { const char* folderName; const char* expected; };
    // Folder names always lose a numeric prefix, the same way file names do when keepWhole is
    // false.
    const FolderCase folders[] = {
        { "01_Stereo Width", "Stereo Width" },
        { "Mix v1.2", "Mix v1.2" },          // a folder has no extension to drop
        { "10_Keys & Pads", "Keys & Pads" },
        { "Live_Sets", "Live_Sets" },
    };
    for (const auto& c : folders)
        EXPECT_EQ (PresetStore::nameFromFolderName (juce::String::fromUTF8 (c.folderName)), juce::String::fromUTF8 (c.expected))
            << c.folderName;
}

// nameProblem returns an empty string for an accepted name, and a reason otherwise. Each case only
// checks that the reason contains a word.
TEST (PresetNames, RefusedNamesSayWhy)
{
    struct Case { juce::String name; const char* reasonContains; };
    const Case cases[] = {
        { "", "name" },
        { "   ", "name" },
        { "A", "Two characters" },
        { ".hidden", "dot" },
        { "..", "dot" },
        { "~x", "~" },
        { "a/b", "/" },
        { "../escape", "dot" },
        { "a\\b", "\\" },
        { "tab\tname", "control" },
        { "line\nbreak", "control" },
        { "del\x7f", "control" },
        { juce::String::repeatedString ("a", PresetStore::maxNameBytes + 1), "too long" },
        { juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), PresetStore::maxNameBytes / 2 + 1), "too long" },
    };
    for (const auto& c : cases)
    {
        const auto why = PresetStore::nameProblem (c.name);
        EXPECT_TRUE (why.containsIgnoreCase (c.reasonContains)) << c.name << ": " << why;
    }

    // Dots inside or at the end, spaces, "_" and letters of any script are names like any other.
    for (auto* name : { "Wait...", "v1.2 Mix", "x..y", "My_Mix", "Caf\xc3\xa9", "Mix (v2)!", "ab" })
        EXPECT_EQ (PresetStore::nameProblem (juce::String::fromUTF8 (name)), "") << name;
    // A name of exactly maxNameBytes one-byte characters is still accepted.
    EXPECT_EQ (PresetStore::nameProblem (juce::String::repeatedString ("a", PresetStore::maxNameBytes)), "");
}

// ---- listing ------------------------------------------------------------------------------

class PresetStoreListing : public ::testing::Test
{
protected:
    // Each test gets fresh, empty folders; the store is made only after the test has written its
    // files.
    PresetTestFolders temp;
};

// Categories come in this order: factory sub-folders, then user sub-folders, then the user root
// last, as "User Presets". So "Mine" is category 2 and the root is category 3.
TEST_F (PresetStoreListing, FactoryThenUserSubFoldersThenUserPresetsLast)
{
    writePreset (temp.factoryPresets().getChildFile ("01_Stereo Width/01_Init.brumepreset"));
    writePreset (temp.factoryPresets().getChildFile ("02_Drums/01_Room.brumepreset"));
    writePreset (temp.userPresets().getChildFile ("01_Mine/01_Lead.brumepreset"));
    writePreset (temp.userPresets().getChildFile ("My_Mix.brumepreset"));

    auto store = makeStore (temp);
    EXPECT_EQ (categoryNames (*store), juce::StringArray ({ "Stereo Width", "Drums", "Mine", "User Presets" }));

    const auto& first = store->getCategories().getReference (0);
    EXPECT_FALSE (first.isUser);
    EXPECT_EQ (first.relativePath, "01_Stereo Width");
    EXPECT_EQ (namesOf (first), juce::StringArray ({ "Init" }));

    const auto& mine = store->getCategories().getReference (2);
    EXPECT_TRUE (mine.isUser);
    EXPECT_EQ (mine.relativePath, "User Presets/01_Mine");
    EXPECT_EQ (mine.index, 2);

    const auto& user = store->getCategories().getLast();
    EXPECT_TRUE (user.isUser);
    EXPECT_EQ (user.relativePath, "User Presets");
    ASSERT_EQ (user.presets.size(), 1);
    const auto& entry = user.presets.getReference (0);
    // A preset directly in the user root keeps its whole name, prefix and all. In sub-folders only
    // a numeric prefix is dropped.
    EXPECT_EQ (entry.name, "My_Mix");   // directly in "User Presets": the whole name
    EXPECT_TRUE (entry.isValid);
    EXPECT_TRUE (entry.isUser);
    EXPECT_EQ (entry.categoryIndex, 3);
    EXPECT_EQ (entry.index, 0);
    EXPECT_EQ (entry.file, temp.userPresets().getChildFile ("My_Mix.brumepreset"));
}

// In a sub-folder "02_Lead" loses its prefix, while "My_Mix" keeps its "_" because "My" is not a
// number. Sorting gives Lead, My_Mix, Pad.
TEST_F (PresetStoreListing, SubFolderPresetsLoseOnlyANumericPrefix)
{
    writePreset (temp.userPresets().getChildFile ("Sub/My_Mix.brumepreset"));
    writePreset (temp.userPresets().getChildFile ("Sub/02_Lead.brumepreset"));
    writePreset (temp.userPresets().getChildFile ("Sub/Pad.brumepreset"));
    auto store = makeStore (temp);
    EXPECT_EQ (namesOf (store->getCategories().getReference (0)), juce::StringArray ({ "Lead", "My_Mix", "Pad" }));
}

// Rows whose display names clash get " (2)", " (3)" in file-name order. "01_Mix", "02_Mix" and
// "Mix" become "Mix", "Mix (2)" and "Mix (3)", and the second row stands for 02_Mix.
TEST_F (PresetStoreListing, NoTwoRowsOfAListShowTheSameName)
{
    // "01_Mix", "02_Mix" and "Mix" would all show as "Mix"; each row must stand for its own file.
    for (auto* name : { "01_Mix", "02_Mix", "Mix" })
        writePreset (temp.factoryPresets().getChildFile ("01_Cat").getChildFile (juce::String (name) + ".brumepreset"));
    writePreset (temp.userPresets().getChildFile ("Sub/01_Mix.brumepreset"));
    writePreset (temp.userPresets().getChildFile ("Sub/Mix.brumepreset"));
    auto store = makeStore (temp);

    for (const auto& category : store->getCategories())
    {
        auto names = namesOf (category);
        const auto count = names.size();
        names.removeDuplicates (false);
        EXPECT_EQ (names.size(), count) << category.name;
    }
    EXPECT_EQ (namesOf (store->getCategories().getReference (0)), juce::StringArray ({ "Mix", "Mix (2)", "Mix (3)" }));
    EXPECT_EQ (store->getCategories().getReference (0).presets.getReference (1).file.getFileName(), "02_Mix.brumepreset");
}

// Category names get the same suffixes. "User Presets" is kept for the root, so a sub-folder of
// that name becomes "User Presets (2)". Sorting by folder name puts "05_Vocals" before "User
// Presets" before "Vocals".
TEST_F (PresetStoreListing, NoTwoCategoriesShowTheSameName)
{
    writePreset (temp.factoryPresets().getChildFile ("01_Vocals/01_A.brumepreset"));
    writePreset (temp.userPresets().getChildFile ("05_Vocals/01_B.brumepreset"));
    writePreset (temp.userPresets().getChildFile ("Vocals/01_C.brumepreset"));
    writePreset (temp.userPresets().getChildFile ("User Presets/01_D.brumepreset"));
    auto store = makeStore (temp);
    EXPECT_EQ (categoryNames (*store), juce::StringArray ({ "Vocals", "Vocals (2)", "User Presets (2)", "Vocals (3)", "User Presets" }));
    EXPECT_EQ (store->getCategories().getLast().relativePath, "User Presets");
}

// Sorting upper-cases the file or folder name and compares code points, prefix included. "10_B"
// comes before "2_A" because '1' < '2'. "b_lower" becomes "B_LOWER" and sorts before "C_UPPER",
// and "_" (0x5F) sorts after every upper-case letter.
TEST_F (PresetStoreListing, SortedCaseInsensitivelyByCodePointNotNumber)
{
    for (auto* name : { "2_A", "10_B", "b_lower", "C_upper", "_under" })
        writePreset (temp.factoryPresets().getChildFile ("01_Cat").getChildFile (juce::String (name) + ".brumepreset"));
    for (auto* folder : { "2_Two", "10_Ten" })
        writePreset (temp.factoryPresets().getChildFile (folder).getChildFile ("01_P.brumepreset"));

    auto store = makeStore (temp);
    // "1" < "2" < letters (upper-cased) < "_"
    EXPECT_EQ (categoryNames (*store), juce::StringArray ({ "Cat", "Ten", "Two", "User Presets" }));
    EXPECT_EQ (namesOf (store->getCategories().getReference (0)), juce::StringArray ({ "B", "A", "b_lower", "C_upper", "_under" }));
}

// "a" and "A" compare equal, so their relative order is not fixed. The test accepts either order
// between "0" and "B".
TEST_F (PresetStoreListing, LettersDifferingOnlyInCaseCompareEqual)
{
    writePreset (temp.userPresets().getChildFile ("a.brumepreset"));
    writePreset (temp.userPresets().getChildFile ("A.brumepreset"));
    writePreset (temp.userPresets().getChildFile ("B.brumepreset"));
    writePreset (temp.userPresets().getChildFile ("0.brumepreset"));
    auto store = makeStore (temp);
    const auto names = namesOf (store->getCategories().getLast());
    ASSERT_EQ (names.size(), 4);
    EXPECT_EQ (names[0], "0");
    EXPECT_TRUE (names[1].equalsIgnoreCase ("a") && names[2].equalsIgnoreCase ("a"));
    EXPECT_EQ (names[3], "B");
}

// 261 raw bytes, a wrong size field and a header with no body all fail the header rules, and
// ".txt" has the wrong extension. Hidden files and a folder named like a preset are still listed.
TEST_F (PresetStoreListing, FilesFailingTheHeaderRulesOrOtherExtensionsAreLeftOut)
{
    const auto folder = temp.userPresets();
    write (folder.getChildFile ("raw.brumepreset"), raw (260));
    write (folder.getChildFile ("long.brumepreset"), raw (261));
    write (folder.getChildFile ("wrongsize.brumepreset"), withHeader (body ({}), 277));
    write (folder.getChildFile ("header.brumepreset"), withHeader ({}));
    writePreset (folder.getChildFile ("other.txt"));
    writePreset (folder.getChildFile (".hidden.brumepreset"));
    folder.getChildFile ("folder.brumepreset").createDirectory();

    auto store = makeStore (temp);
    // a sub-folder is a category even when empty; hidden files are listed (earlier versions saved them)
    EXPECT_EQ (categoryNames (*store), juce::StringArray ({ "folder.brumepreset", "User Presets" }));
    EXPECT_EQ (namesOf (store->getCategories().getLast()), juce::StringArray ({ ".hidden", "raw" }));
}

// The shared folder path is still computed when the folder is absent. With no factory categories,
// only the user root is listed. With no preset chosen, the current name is "missing preset".
TEST_F (PresetStoreListing, WithoutSharedFolderOnlyUserCategories)
{
    temp.roots.shared.deleteRecursively();
    auto store = makeStore (temp);
    EXPECT_EQ (store->getFolders().sharedFolder, temp.roots.shared.getChildFile ("Zuvotone/Brume 2"));
    EXPECT_EQ (categoryNames (*store), juce::StringArray ({ "User Presets" }));
    EXPECT_TRUE (store->getFolders().userFolder.isDirectory());   // created on construction
    EXPECT_FALSE (store->getCurrent().isValid);
    EXPECT_EQ (store->getCurrent().name, "missing preset");
}

// selectByName needs the category name and the preset name to match exactly, including the " (2)"
// suffix. "stereo width" in lower case fails, and the failed attempt leaves "Init" as the shown
// name. rescan then drops the current preset completely, unlike refresh.
TEST_F (PresetStoreListing, RescanForgetsCurrentAndSelectByNameFindsExactMatchesOnly)
{
    writePreset (temp.factoryPresets().getChildFile ("01_Stereo Width/01_Init.brumepreset"));
    writePreset (temp.factoryPresets().getChildFile ("02_Stereo Width/01_Other.brumepreset"));
    writePreset (temp.factoryPresets().getChildFile ("02_Stereo Width/02_Init.brumepreset"));
    auto store = makeStore (temp);

    EXPECT_FALSE (store->selectByName ("stereo width", "Init"));
    EXPECT_FALSE (store->getCurrent().isValid);
    EXPECT_EQ (store->getCurrent().name, "Init");

    // The second folder of the same name is listed as "Stereo Width (2)".
    EXPECT_FALSE (store->selectByName ("Stereo Width", "Other"));
    ASSERT_TRUE (store->selectByName ("Stereo Width (2)", "Other"));
    EXPECT_EQ (store->getCurrent().categoryIndex, 1);
    ASSERT_TRUE (store->selectByName ("Stereo Width", "Init"));
    EXPECT_EQ (store->getCurrent().categoryIndex, 0);

    store->rescan();
    EXPECT_FALSE (store->getCurrent().isValid);
    EXPECT_EQ (store->getCurrent().name, "missing preset");
}

TEST_F (PresetStoreListing, SetCurrentAndReadPresetFileCheckTheirIndices)
{
    writePreset (temp.factoryPresets().getChildFile ("01_A/01_One.brumepreset"), { 0.25f });
    auto store = makeStore (temp);

    // -1 values, an index past the one preset, category 5, and category 1 (the empty user root)
    // are all out of range. Each must be refused without changing the current preset.
    for (auto [c, i] : { std::pair { -1, 0 }, { 0, -1 }, { 0, 1 }, { 5, 0 }, { 1, 0 } })
    {
        EXPECT_FALSE (store->setCurrent (c, i)) << c << "," << i;
        EXPECT_EQ (store->readPresetFile (c, i), nullptr) << c << "," << i;
    }
    EXPECT_FALSE (store->getCurrent().isValid);

    ASSERT_TRUE (store->setCurrent (0, 0));
    EXPECT_EQ (store->getCurrent().name, "One");
    auto bytes = store->readPresetFile (0, 0);
    ASSERT_NE (bytes, nullptr);
    // readPresetFile returns the whole file, header included, not just the body.
    EXPECT_EQ (*bytes, withHeader (body ({ 0.25f })));

    temp.factoryPresets().getChildFile ("01_A/01_One.brumepreset").deleteFile();
    EXPECT_EQ (store->readPresetFile (0, 0), nullptr);
}

// The user root is category 0 here. After "A" is added, rescanCategory moves the current "M" from
// index 0 to 1. A category that does not exist, or whose folder is gone, returns false, and the
// old list of two presets stays.
TEST_F (PresetStoreListing, RescanCategoryRefreshesTheCurrentIndexAndKeepsListsOfMissingFolders)
{
    writePreset (temp.userPresets().getChildFile ("M.brumepreset"));
    auto store = makeStore (temp);
    ASSERT_TRUE (store->setCurrent (0, 0));

    writePreset (temp.userPresets().getChildFile ("A.brumepreset"));
    ASSERT_TRUE (store->rescanCategory (0));
    EXPECT_EQ (namesOf (store->getCategories().getReference (0)), juce::StringArray ({ "A", "M" }));
    EXPECT_EQ (store->getCurrent().name, "M");
    EXPECT_EQ (store->getCurrent().index, 1);

    EXPECT_FALSE (store->rescanCategory (1));
    EXPECT_FALSE (store->rescanCategory (-1));
    temp.userPresets().deleteRecursively();
    EXPECT_FALSE (store->rescanCategory (0));
    EXPECT_EQ (store->getCategories().getReference (0).presets.size(), 2);
}

// ---- hasNext ------------------------------------------------------------------------------

// ---- one scan for a session of instances --------------------------------------------------

// Each instance of the plug-in makes a store; in a session of a hundred, only the first may read
// the folders. A later store lists from that scan while no folder has changed, and any change a
// user can make to the library (a preset added or removed, a category added) shows in the next
// store made, as does a browser refresh.
// "Category: preset, preset" for every category, in order.
juce::StringArray listingOf (const PresetStore& store)
{
    // A category with no presets still gives a row, such as "Sub: ", so empty categories are
    // compared too.
    juce::StringArray rows;
    for (const auto& category : store.getCategories())
        rows.add (category.name + ": " + namesOf (category).joinIntoString (", "));
    return rows;
}

// scansStored counts folder reads for the whole process, so each case compares it with its value
// before the case. The first store reads (+1), and the second reuses that read. After the change,
// the third store reads (+2). After a refresh (+3), a fourth store reuses what the refresh found.
TEST (PresetStoreSharedScan, LaterStoresListFromOneScanUntilAFolderChanges)
{
    struct Case
    {
        const char* what;
        std::function<void (const PresetTestFolders&)> change;
        juce::StringArray listingAfter;   // category: its presets
    };
    const Case cases[] = {
        { "a preset added to a factory category",
          [] (const PresetTestFolders& t) { writePreset (t.factoryPresets().getChildFile ("01_Mix/02_New.brumepreset")); },
          { "Mix: A, New", "Sub: B", "User Presets: Mine" } },
        { "a preset saved into the user folder",
          [] (const PresetTestFolders& t) { writePreset (t.userPresets().getChildFile ("Another.brumepreset")); },
          { "Mix: A", "Sub: B", "User Presets: Another, Mine" } },
        { "a preset deleted from a user sub-folder",
          [] (const PresetTestFolders& t) { t.userPresets().getChildFile ("Sub/B.brumepreset").deleteFile(); },
          { "Mix: A", "Sub: ", "User Presets: Mine" } },
        { "a factory category added",
          [] (const PresetTestFolders& t) { writePreset (t.factoryPresets().getChildFile ("02_Keys/01_K.brumepreset")); },
          { "Mix: A", "Keys: K", "Sub: B", "User Presets: Mine" } },
        { "a user sub-folder added",
          [] (const PresetTestFolders& t) { t.userPresets().getChildFile ("Zed").createDirectory(); },
          { "Mix: A", "Sub: B", "Zed: ", "User Presets: Mine" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PresetTestFolders temp;
        writePreset (temp.factoryPresets().getChildFile ("01_Mix/01_A.brumepreset"));
        writePreset (temp.userPresets().getChildFile ("Mine.brumepreset"));
        writePreset (temp.userPresets().getChildFile ("Sub/B.brumepreset"));

        // A library nobody has touched for a minute (folders changed just before a scan are not
        // trusted, since a second change in the same clock tick would not show).
        auto age = [&temp]
        {
            const auto aMinuteAgo = juce::Time::getCurrentTime() - juce::RelativeTime::minutes (1.0);
            for (const auto& folder : temp.base.findChildFiles (juce::File::findDirectories, true, "*"))
                folder.setLastModificationTime (aMinuteAgo);
        };
        age();

        // Other tests in this process may already have stored scans, so only the growth from this
        // value is checked.
        const int before = PresetScanCache::scansStored();
        const auto first = makeStore (temp);
        EXPECT_EQ (PresetScanCache::scansStored(), before + 1);
        const auto second = makeStore (temp);
        EXPECT_EQ (PresetScanCache::scansStored(), before + 1) << "the second store read the folders";
        EXPECT_EQ (listingOf (*second), juce::StringArray ({ "Mix: A", "Sub: B", "User Presets: Mine" }));
        EXPECT_EQ (second->getCategories().getReference (1).presets.getReference (0).file,
                   temp.userPresets().getChildFile ("Sub/B.brumepreset"));
        EXPECT_FALSE (second->getCurrent().isValid);

        c.change (temp);
        const auto third = makeStore (temp);
        EXPECT_EQ (PresetScanCache::scansStored(), before + 2);
        EXPECT_EQ (listingOf (*third), c.listingAfter);

        // The browser's refresh reads the folders again, and later stores list what it found.
        age();
        second->refresh();
        EXPECT_EQ (PresetScanCache::scansStored(), before + 3);
        EXPECT_EQ (listingOf (*second), c.listingAfter);
        const auto fourth = makeStore (temp);
        EXPECT_EQ (PresetScanCache::scansStored(), before + 3);
        EXPECT_EQ (listingOf (*fourth), c.listingAfter);
    }
}

// Two sets of folders with a shared scan for each. A store for "one" made after one for "two" must
// still list "One".
TEST (PresetStoreSharedScan, StoresOnOtherFoldersNeverShareAListing)
{
    PresetTestFolders one, two;
    writePreset (one.factoryPresets().getChildFile ("01_One/A.brumepreset"));
    writePreset (two.factoryPresets().getChildFile ("01_Two/A.brumepreset"));
    const auto aMinuteAgo = juce::Time::getCurrentTime() - juce::RelativeTime::minutes (1.0);
    for (const auto* temp : { &one, &two })
        for (const auto& folder : temp->base.findChildFiles (juce::File::findDirectories, true, "*"))
            folder.setLastModificationTime (aMinuteAgo);

    EXPECT_EQ (categoryNames (*makeStore (one)), juce::StringArray ({ "One", "User Presets" }));
    EXPECT_EQ (categoryNames (*makeStore (two)), juce::StringArray ({ "Two", "User Presets" }));
    EXPECT_EQ (categoryNames (*makeStore (one)), juce::StringArray ({ "One", "User Presets" }));
}

// hasNext is false with no current preset. At the last preset of an earlier category it is still
// true. At the end of the last factory category it is true only when the user root holds a preset,
// and at the user root's last preset it is false.
TEST (PresetStoreHasNext, FollowsTheCategoryWalk)
{
    // Categories: A (2 presets), B (1 preset), User Presets (0 or 1 preset).
    struct Case { int userPresets; int category; int preset; bool expected; };
    const Case cases[] = {
        { 0, 0, 0, true },
        { 0, 0, 1, true },     // end of an earlier category: looks no further
        { 0, 1, 0, false },    // end of the last factory category, no user preset
        { 1, 1, 0, true },
        { 1, 2, 0, false },    // the very last preset
    };
    for (const auto& c : cases)
    {
        PresetTestFolders temp;
        writePreset (temp.factoryPresets().getChildFile ("01_A/01_x.brumepreset"));
        writePreset (temp.factoryPresets().getChildFile ("01_A/02_y.brumepreset"));
        writePreset (temp.factoryPresets().getChildFile ("02_B/01_z.brumepreset"));
        if (c.userPresets > 0)
            writePreset (temp.userPresets().getChildFile ("u.brumepreset"));
        auto store = makeStore (temp);

        EXPECT_FALSE (store->hasNext());
        ASSERT_TRUE (store->setCurrent (c.category, c.preset));
        EXPECT_EQ (store->hasNext(), c.expected) << c.userPresets << " " << c.category << "," << c.preset;
    }
}

// ---- saving -------------------------------------------------------------------------------

class PresetStoreSaving : public ::testing::Test
{
protected:
    // Gives the store three categories: "Stereo Width" (0), the empty user sub-folder "Sub" (1)
    // and the user root (2). "Init" is current, so each test can check whether a save changed it.
    void SetUp() override
    {
        writePreset (temp.factoryPresets().getChildFile ("01_Stereo Width/01_Init.brumepreset"));
        temp.userPresets().getChildFile ("Sub").createDirectory();
        store = makeStore (temp);
        ASSERT_TRUE (store->selectByName ("Stereo Width", "Init"));
    }

    // The user root is always the last category.
    int userCategory() const { return store->getCategories().size() - 1; }

    PresetTestFolders temp;
    std::unique_ptr<PresetStore> store;
};

// The file is the header plus the body, 276 bytes, and the saved preset becomes the current user
// preset in the root category.
TEST_F (PresetStoreSaving, WritesAHeaderedFileAndMakesItCurrent)
{
    ASSERT_TRUE (store->savePreset (body ({ 0.1f, 0.2f }), "Mix", userCategory()));

    const auto file = temp.userPresets().getChildFile ("Mix.brumepreset");
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    EXPECT_EQ (bytes, withHeader (body ({ 0.1f, 0.2f })));
    EXPECT_EQ (bytes.getSize(), 276u);

    EXPECT_TRUE (store->getCurrent().isValid);
    EXPECT_EQ (store->getCurrent().name, "Mix");
    EXPECT_EQ (store->getCurrent().categoryIndex, userCategory());
    EXPECT_TRUE (store->getCurrent().isUser);
    // only the preset itself is left in the folder: no temporary file
    EXPECT_EQ (temp.userPresets().findChildFiles (juce::File::findFiles, false, "*").size(), 1);
}

// A second save under the same name replaces the file's bytes without adding a row.
TEST_F (PresetStoreSaving, SavingTwiceOverwritesAndLeavesOneEntry)
{
    ASSERT_TRUE (store->savePreset (body ({ 0.1f }), "Mix", userCategory()));
    ASSERT_TRUE (store->savePreset (body ({ 0.9f }), "Mix", userCategory()));

    EXPECT_EQ (namesOf (store->getCategories().getLast()), juce::StringArray ({ "Mix" }));
    EXPECT_EQ (store->getCurrent().name, "Mix");
    auto bytes = store->readPresetFile (userCategory(), 0);
    ASSERT_NE (bytes, nullptr);
    EXPECT_EQ (*bytes, withHeader (body ({ 0.9f })));
    EXPECT_EQ (temp.userPresets().findChildFiles (juce::File::findFiles, false, "*").size(), 1);
}

TEST_F (PresetStoreSaving, InAUserSubFolderCategoryItLandsThereAndBecomesCurrent)
{
    ASSERT_EQ (store->getCategories().getReference (1).name, "Sub");
    ASSERT_TRUE (store->savePreset (body ({ 0.3f }), "Mix", 1));

    const auto file = temp.userPresets().getChildFile ("Sub/Mix.brumepreset");
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_FALSE (temp.userPresets().getChildFile ("Mix.brumepreset").exists());
    EXPECT_TRUE (store->getCurrent().isValid);
    EXPECT_EQ (store->getCurrent().file, file);
    EXPECT_EQ (store->getCurrent().categoryIndex, 1);
    EXPECT_EQ (namesOf (store->getCategories().getReference (1)), juce::StringArray ({ "Mix" }));
}

// Category 0 is a factory category, and -1 and 99 do not exist. Nothing is written under the user
// folders, and "Init" stays current.
TEST_F (PresetStoreSaving, FactoryAndUnknownCategoriesAreRefused)
{
    for (int c : { 0, -1, 99 })
        EXPECT_FALSE (store->savePreset (body ({}), "Mix", c)) << c;
    EXPECT_EQ (countFilesBelow (temp.roots.user), 0);
    EXPECT_EQ (store->getCurrent().name, "Init");
}

TEST_F (PresetStoreSaving, UnsafeNamesWriteNothingAndKeepCurrent)
{
    // These names fail the name checks: "x" is one character too short, and the others hold a path
    // separator, a leading dot or "~", a control character, or only spaces. "/tmp/abs" is also
    // checked outside the folders.
    const char* unsafe[] = { "../escape", "a/b", "/tmp/abs", "a\\b", "..", ".", ".hidden", "", "   ", "x",
                             "tab\tname", "line\nbreak", "bell\x07", "del\x7f", "~evil", "~" };
    for (auto* name : unsafe)
    {
        EXPECT_FALSE (store->savePreset (body ({}), juce::String::fromUTF8 (name), userCategory())) << name;
        EXPECT_EQ (store->getCurrent().name, "Init") << name;
        EXPECT_TRUE (store->getCurrent().isValid) << name;
    }
    EXPECT_FALSE (store->savePreset (body ({}), juce::String::repeatedString ("a", PresetStore::maxNameBytes + 1), userCategory()));
    // The one file is the factory "Init" written in SetUp.
    EXPECT_EQ (countFilesBelow (temp.base), 1);   // the factory Init only
    EXPECT_FALSE (juce::File ("/tmp/abs.brumepreset").exists());
}

// Each accepted name becomes the file name plus the extension, and the current name is exactly as
// typed. That holds even for "01_Numbered", since the user root keeps whole names. Every save adds
// a row, so 11 names give 11 rows.
TEST_F (PresetStoreSaving, EveryAcceptedNameIsListedExactlyAsTypedAndBecomesCurrent)
{
    const juce::String names[] = { "Mix (v2)!", juce::String::fromUTF8 ("Caf\xc3\xa9 Cr\xc3\xa8me"), "with  spaces",
                                   "a-b+c=d's #1", "_under_score_", "v1.2 Mix", "Wait...", "x..y", "My.Mix", "01_Numbered",
                                   juce::String::repeatedString ("n", PresetStore::maxNameBytes) };
    for (const auto& typed : names)
    {
        ASSERT_TRUE (store->savePreset (body ({}), typed, userCategory())) << typed;
        EXPECT_TRUE (temp.userPresets().getChildFile (typed + ".brumepreset").existsAsFile()) << typed;
        EXPECT_TRUE (store->getCurrent().isValid) << typed;
        EXPECT_EQ (store->getCurrent().name, typed);
        EXPECT_EQ (store->getCurrent().file, temp.userPresets().getChildFile (typed + ".brumepreset"));
    }
    EXPECT_EQ (store->getCategories().getLast().presets.size(), (int) std::size (names));
}

// A name matching an existing file when case is ignored overwrites that file under its first
// spelling, "My Smile". No second file is made.
TEST_F (PresetStoreSaving, ANameDifferingOnlyInCaseOverwritesThatPreset)
{
    ASSERT_TRUE (store->savePreset (body ({ 0.1f }), "My Smile", userCategory()));
    ASSERT_TRUE (store->savePreset (body ({ 0.7f }), "my smile", userCategory()));

    // One preset, under its first name, holding what was saved last; it is the current one.
    const auto files = temp.userPresets().findChildFiles (juce::File::findFiles, false, "*");
    ASSERT_EQ (files.size(), 1);
    EXPECT_EQ (files[0].getFileName(), "My Smile.brumepreset");
    juce::MemoryBlock bytes;
    ASSERT_TRUE (files[0].loadFileAsData (bytes));
    EXPECT_EQ (bytes, withHeader (body ({ 0.7f })));
    EXPECT_EQ (store->getCurrent().file, files[0]);
    EXPECT_EQ (store->getCurrent().name, "My Smile");
}

TEST_F (PresetStoreSaving, TheCurrentPresetIsTheFileWrittenEvenWhenNamesDifferOnlyInCase)
{
    // Left by an older version: two files differing only in case. Each save must land on, and
    // show, the one whose name was typed exactly.
    writePreset (temp.userPresets().getChildFile ("My Smile.brumepreset"), { 0.1f });
    writePreset (temp.userPresets().getChildFile ("my smile.brumepreset"), { 0.2f });
    store->rescan();

    ASSERT_TRUE (store->savePreset (body ({ 0.9f }), "my smile", userCategory()));
    EXPECT_EQ (store->getCurrent().file.getFileName(), "my smile.brumepreset");
    EXPECT_EQ (store->getCurrent().name, "my smile");

    juce::MemoryBlock upper;
    ASSERT_TRUE (temp.userPresets().getChildFile ("My Smile.brumepreset").loadFileAsData (upper));
    EXPECT_EQ (upper, withHeader (body ({ 0.1f })));
}

// "01_Lead" and "Lead" both show as "Lead". By file-name order, "Lead (2)" is
// Sub/Lead.brumepreset. A rewrite must write that entry's own file and keep its row name.
TEST_F (PresetStoreSaving, RewriteWritesThePresetsOwnFileWhereverItLives)
{
    writePreset (temp.userPresets().getChildFile ("Sub/01_Lead.brumepreset"), { 0.1f });
    writePreset (temp.userPresets().getChildFile ("Sub/Lead.brumepreset"), { 0.2f });
    store->rescan();
    const auto& sub = store->getCategories().getReference (1);
    ASSERT_EQ (namesOf (sub), juce::StringArray ({ "Lead", "Lead (2)" }));
    ASSERT_TRUE (store->setCurrent (1, 1));

    ASSERT_TRUE (store->rewritePreset (body ({ 0.8f }), store->getCurrent()));
    juce::MemoryBlock bytes;
    ASSERT_TRUE (temp.userPresets().getChildFile ("Sub/Lead.brumepreset").loadFileAsData (bytes));
    EXPECT_EQ (bytes, withHeader (body ({ 0.8f })));
    bytes.reset();
    ASSERT_TRUE (temp.userPresets().getChildFile ("Sub/01_Lead.brumepreset").loadFileAsData (bytes));
    EXPECT_EQ (bytes, withHeader (body ({ 0.1f })));
    EXPECT_EQ (countFilesBelow (temp.userPresets()), 2);
    EXPECT_EQ (store->getCurrent().file, temp.userPresets().getChildFile ("Sub/Lead.brumepreset"));
    EXPECT_EQ (store->getCurrent().name, "Lead (2)");

    // Factory presets, presets no longer listed and invalid entries are never written.
    ASSERT_TRUE (store->setCurrent (0, 0));
    EXPECT_FALSE (store->rewritePreset (body ({}), store->getCurrent()));
    PresetEntry stranger = store->getCategories().getReference (1).presets.getReference (0);
    stranger.file = temp.userPresets().getChildFile ("Sub/Stranger.brumepreset");
    EXPECT_FALSE (store->rewritePreset (body ({}), stranger));
    EXPECT_FALSE (stranger.file.exists());
    EXPECT_EQ (countFilesBelow (temp.base), 3);
}

// refresh finds the current preset again by its file. The new "Added" category pushes the user
// root from index 2 to 3, and "Another" sorts before "Mine", making it index 1.
TEST_F (PresetStoreSaving, RefreshFindsTheCurrentPresetAgainByItsFile)
{
    ASSERT_TRUE (store->savePreset (body ({}), "Mine", userCategory()));
    writePreset (temp.userPresets().getChildFile ("Added/01_New.brumepreset"));   // a new category before "User Presets"
    writePreset (temp.userPresets().getChildFile ("Another.brumepreset"));

    store->refresh();
    EXPECT_EQ (categoryNames (*store), juce::StringArray ({ "Stereo Width", "Added", "Sub", "User Presets" }));
    EXPECT_TRUE (store->getCurrent().isValid);
    EXPECT_EQ (store->getCurrent().categoryIndex, 3);
    EXPECT_EQ (store->getCurrent().index, 1);
    EXPECT_EQ (store->getCurrent().file, temp.userPresets().getChildFile ("Mine.brumepreset"));

    temp.userPresets().getChildFile ("Mine.brumepreset").deleteFile();
    // After the file is deleted, refresh leaves no current preset but keeps its name. A name set
    // by markUnsaved survives a refresh the same way.
    store->refresh();
    EXPECT_FALSE (store->getCurrent().isValid);
    EXPECT_EQ (store->getCurrent().name, "Mine");

    store->markUnsaved ("** Imported **");
    store->refresh();
    EXPECT_FALSE (store->getCurrent().isValid);
    EXPECT_EQ (store->getCurrent().name, "** Imported **");
}

TEST_F (PresetStoreSaving, AFailedWriteLeavesThePreviousFileWholeAndTheCurrentPresetAlone)
{
    ASSERT_TRUE (store->savePreset (body ({ 0.1f }), "Mix", userCategory()));
    const auto before = filesBelow (temp.base);
    const auto current = store->getCurrent();

    {
        // Inside this block each of the three writes fails, and none may change files, rows or the
        // current preset.
        ScopedFileSizeLimit fullDisk (100);   // the 276-byte file cannot be written whole
        EXPECT_FALSE (store->savePreset (body ({ 0.9f }), "Mix", userCategory()));
        EXPECT_FALSE (store->rewritePreset (body ({ 0.9f }), store->getCurrent()));
        EXPECT_FALSE (store->savePreset (body ({ 0.9f }), "Other", userCategory()));
    }

    EXPECT_EQ (filesBelow (temp.base), before);   // same files, same bytes, no temporary file left
    EXPECT_EQ (store->getCurrent().file, current.file);
    EXPECT_TRUE (store->getCurrent().isValid);
    EXPECT_EQ (namesOf (store->getCategories().getLast()), juce::StringArray ({ "Mix" }));
}

// A 3-byte file sits where the user folder should be. The save fails, and the file is neither
// replaced nor removed.
TEST_F (PresetStoreSaving, AFileWhereTheFolderShouldBeStopsTheSave)
{
    temp.userPresets().deleteRecursively();
    write (temp.userPresets(), raw (3));
    EXPECT_FALSE (store->savePreset (body ({}), "Mix", userCategory()));
    EXPECT_EQ (store->getCurrent().name, "Init");
    EXPECT_EQ (temp.userPresets().getSize(), 3);
}

// The save creates a user folder that was deleted and writes into it.
TEST_F (PresetStoreSaving, AMissingUserFolderIsCreated)
{
    temp.userPresets().deleteRecursively();
    EXPECT_TRUE (store->savePreset (body ({}), "Mix", userCategory()));
    EXPECT_TRUE (temp.userPresets().getChildFile ("Mix.brumepreset").existsAsFile());
}
} // namespace

// ---- files far too large ------------------------------------------------------------------

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define BRUME2_TEST_UNDER_SANITIZER 1
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  // Defined when an address or thread sanitizer is on, detected either by GCC's macros or by
  // Clang's __has_feature.
  #define BRUME2_TEST_UNDER_SANITIZER 1
 #endif
#endif

#ifndef BRUME2_TEST_UNDER_SANITIZER
namespace
{
// Reads the file as every preset load does, with room for 512 MiB more than the process holds:
// 0 when it is refused as too large and nothing was read, 1 when otherwise, 2 when the limit could
// not be set, 3 when the reader ran out of memory.
int readWithLittleMemory (const juce::File& file)
{
    // The first number in /proc/self/statm is the process's total size in pages. 0 is kept when
    // the file cannot be read.
    long pages = 0;
    if (auto* statm = std::fopen ("/proc/self/statm", "r"))
    {
        if (std::fscanf (statm, "%ld", &pages) != 1)
            pages = 0;
        std::fclose (statm);
    }
    // The cap is the current size in bytes plus 512 MiB. At 50,000 pages of 4096 bytes, that is
    // about 195 MiB + 512 MiB.
    const rlim_t limit = (rlim_t) pages * (rlim_t) sysconf (_SC_PAGESIZE) + (rlim_t (512) << 20);
    const rlimit addressSpace { limit, limit };
    // RLIMIT_AS caps the address space, so an allocation beyond the cap fails, and operator new
    // reports that as std::bad_alloc.
    if (pages == 0 || setrlimit (RLIMIT_AS, &addressSpace) != 0)
        return 2;
    try
    {
        juce::MemoryBlock body;
        const auto refusal = readPresetBody (file, body);
        // Only a refusal as too large, with nothing read into the body, counts as success.
        return refusal == PresetFileFormat::Refusal::tooLarge && body.isEmpty() ? 0 : 1;
    }
    catch (const std::bad_alloc&)
    {
        return 3;   // it tried to hold the whole file
    }
}
} // namespace
#endif

TEST (PresetFileReader, RefusesAHugeFileByItsSizeWithoutReadingIt)
{
#ifdef BRUME2_TEST_UNDER_SANITIZER
    GTEST_SKIP() << "the sanitizers reserve more address space than the limit below allows";
#else
    // A sparse file that claims 4 GiB (it takes no disk space). Reading it whole would need 4 GiB
    // of memory: in a child process whose address space may grow by only 512 MiB, the reader must
    // refuse it by its size alone, as too large, and never try.
    PresetTestFolders temp;
    const auto file = temp.base.getChildFile ("huge.brumepreset");
    ASSERT_TRUE (file.create());
    // 4 << 30 is 4,294,967,296 bytes. resize_file extends the file without writing data.
    std::filesystem::resize_file (file.getFullPathName().toStdString(), std::uintmax_t (4) << 30);
    ASSERT_EQ (file.getSize(), juce::int64 (4) << 30);

    // In the "threadsafe" style the child runs the test binary again up to this point, so it
    // builds its own temporary folder. std::_Exit runs no destructors, so the child removes that
    // folder itself before exiting.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    // The child runs the test again up to here, in a folder of its own, which it removes.
    EXPECT_EXIT (
        {
            const int result = readWithLittleMemory (file);
            temp.base.deleteRecursively();
            std::_Exit (result);
        },
        ::testing::ExitedWithCode (0), "");
#endif
}
