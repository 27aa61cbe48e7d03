/*
 * Checks how Brume2AudioProcessor writes and reads its state block. In Preset scope the block
 * holds only the parameter values, four little-endian bytes each. In Host scope those values are
 * followed by the draw-mode byte, the editor page and three zero words, and then, when a preset is
 * current, hashes of its listed category and preset names. Each test builds processors on a
 * temporary folder that the fixture fills with a small factory library, writes blocks, edits their
 * bytes with the helpers at the top and reads them into other instances. Short, overlong and
 * out-of-range blocks must set only what they hold and leave nothing non-finite for processBlock.
 */
#include "PresetTestFiles.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace PresetTestFiles;

// Reads the word through the preset file format's own reader, so the test decodes bytes exactly as
// the plug-in does; the caller keeps offset + 4 within the block.
std::uint32_t readLE32 (const juce::MemoryBlock& block, size_t offset)
{
    return PresetFileFormat::readLE32 (static_cast<const unsigned char*> (block.getData()) + offset);
}

float readFloatAt (const juce::MemoryBlock& block, size_t offset)
{
    // The float is rebuilt from the stored bits with memcpy, which avoids aliasing rules, so signs
    // and NaN bits survive for the comparisons below.
    const auto bits = readLE32 (block, offset);
    float value;
    std::memcpy (&value, &bits, 4);
    return value;
}

// Overwrites four bytes in place, which is how the tests forge hashes and pages in a block that
// was already written.
void putLE32 (juce::MemoryBlock& block, size_t offset, std::uint32_t value)
{
    PresetFileFormat::writeLE32 (static_cast<unsigned char*> (block.getData()) + offset, value);
}

void putFloat (juce::MemoryBlock& block, size_t offset, float value)
{
    // Stores the float's exact bit pattern, so NaN, infinities and denormals can be planted where
    // a parameter value belongs.
    std::uint32_t bits;
    std::memcpy (&bits, &value, 4);
    putLE32 (block, offset, bits);
}

// Category and preset names are the display names; the factory tree uses numeric prefixes.
class PluginState : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Init sets its first two values to 0.3 and 0.7; every other value, here and in the other
        // three presets, is writePreset's default, read back as 0.5 below.
        writePreset (temp.factoryPresets().getChildFile ("01_Stereo Width/01_Init.brumepreset"), { 0.3f, 0.7f });
        writePreset (temp.factoryPresets().getChildFile ("01_Stereo Width/02_Mono Bass.brumepreset"));
        writePreset (temp.factoryPresets().getChildFile ("02_Drums/01_Room.brumepreset"));
        writePreset (temp.factoryPresets().getChildFile ("02_Drums/02_Wide.brumepreset"));
    }

    // Each processor is built on the fixture's temporary roots, so it finds this library and
    // nothing else.
    std::unique_ptr<Brume2AudioProcessor> makeProcessor() { return std::make_unique<Brume2AudioProcessor> (temp.roots); }

    static void setDistinctValues (Brume2AudioProcessor& p)
    {
        // Gives parameter i the value i / 100 + 0.001, for example 0.101 for parameter 10, so each
        // word differs and a misplaced or swapped word shows up.
        for (int i = 0; i < kNumParameters; ++i)
            p.getParameterByIndex (i).setValueNotifyingHost ((float) i / 100.0f + 0.001f);
    }

    static juce::MemoryBlock stateOf (Brume2AudioProcessor& p, StateScope scope)
    {
        // The block starts empty, so the result holds only the state; WriteAppendsToTheDestination
        // covers a block that does not.
        juce::MemoryBlock block;
        p.writeState (block, scope);
        return block;
    }

    static void restore (Brume2AudioProcessor& p, const juce::MemoryBlock& block, StateScope scope = StateScope::Host)
    {
        // Host scope is the default, as when a host restores a project.
        p.readState (block.getData(), (int) block.getSize(), scope);
    }

    static float value (Brume2AudioProcessor& p, int i) { return p.getParameterByIndex (i).getValue(); }

    PresetTestFolders temp;
};

TEST (NameHash, IsTheFrameworksCodePointHash)
{
    // nameHash folds h = 31 * h + code point over the string: "ab" gives 97 * 31 + 98 = 3105, and
    // the empty string leaves 0.
    EXPECT_EQ (nameHash ("a"), 97);
    EXPECT_EQ (nameHash ("ab"), 3105);
    EXPECT_EQ (nameHash (""), 0);
    EXPECT_EQ (nameHash (juce::String::fromUTF8 ("\xc3\xa9")), 233);   // a code point, not its UTF-8 bytes

    // The same sum is done by hand in unsigned arithmetic, where overflow wraps instead of being
    // undefined, and compared after the cast to int.
    std::uint32_t h = 0;   // wraps modulo 2^32
    for (char c : std::string ("Stereo Width"))
        h = 31u * h + (std::uint32_t) c;
    EXPECT_EQ (nameHash ("Stereo Width"), (int) h);
}

TEST_F (PluginState, NewInstanceStartsFromInstalledInit)
{
    auto p = makeProcessor();
    // Init is found and loaded at construction: values 0 and 1 come from its file and value 2 is
    // its 0.5.
    EXPECT_TRUE (p->presetStore.getCurrent().isValid);
    EXPECT_EQ (p->presetStore.getCurrent().name, "Init");
    EXPECT_FLOAT_EQ (value (*p, 0), 0.3f);
    EXPECT_FLOAT_EQ (value (*p, 1), 0.7f);
    EXPECT_FLOAT_EQ (value (*p, 2), 0.5f);
}

TEST_F (PluginState, WithoutInitTheTableDefaultsStay)
{
    // With no library the store keeps the name it looked for but marks it invalid, and every
    // parameter keeps its table default.
    temp.factoryPresets().deleteRecursively();
    auto p = makeProcessor();
    EXPECT_FALSE (p->presetStore.getCurrent().isValid);
    EXPECT_EQ (p->presetStore.getCurrent().name, "Init");
    for (const auto& spec : kParameterSpecs)
        EXPECT_EQ (value (*p, spec.index), spec.normalisedDefault()) << spec.name;
}

TEST_F (PluginState, HostBlockLayout)
{
    auto p = makeProcessor();
    setDistinctValues (*p);
    p->drawModeEnabled = true;
    p->editorPage = 2;

    // markUnsaved leaves no preset current, so the block stops after the zero words: 260 bytes of
    // values, the draw byte at 260, the page at 261 and zeros at 265, 269 and 273, 277 bytes in
    // all.
    p->presetStore.markUnsaved();
    const auto withoutPreset = stateOf (*p, StateScope::Host);
    ASSERT_EQ (withoutPreset.getSize(), 277u);
    for (int i = 0; i < kNumParameters; ++i)
        EXPECT_EQ (readFloatAt (withoutPreset, 4 * (size_t) i), value (*p, i)) << i;
    // The draw flag is written as the byte 1.
    EXPECT_EQ (withoutPreset[260], 1);
    EXPECT_EQ (readLE32 (withoutPreset, 261), 2u);
    for (size_t offset : { 265u, 269u, 273u })
        EXPECT_EQ (readLE32 (withoutPreset, offset), 0u);

    // With a preset current, the same 277 bytes are followed by the category hash at 277 and the
    // preset hash at 281, 285 bytes in all.
    ASSERT_TRUE (p->presetStore.selectByName ("Drums", "Wide"));
    const auto withPreset = stateOf (*p, StateScope::Host);
    ASSERT_EQ (withPreset.getSize(), 285u);
    EXPECT_EQ (0, std::memcmp (withPreset.getData(), withoutPreset.getData(), 277));
    EXPECT_EQ ((int) readLE32 (withPreset, 277), nameHash ("Drums"));
    EXPECT_EQ ((int) readLE32 (withPreset, 281), nameHash ("Wide"));
}

TEST_F (PluginState, WriteAppendsToTheDestination)
{
    auto p = makeProcessor();
    // writeState appends after what the block already holds: 3 + 260 = 263 bytes, with the first
    // three unchanged.
    juce::MemoryBlock block ("xyz", 3);
    p->writeState (block, StateScope::Preset);
    ASSERT_EQ (block.getSize(), 263u);
    EXPECT_EQ (0, std::memcmp (block.getData(), "xyz", 3));
}

TEST_F (PluginState, PresetBlockIsAlwaysTheValuesOnly)
{
    auto p = makeProcessor();
    setDistinctValues (*p);
    p->drawModeEnabled = true;
    p->editorPage = 3;
    ASSERT_TRUE (p->presetStore.getCurrent().isValid);

    // Preset scope leaves out editor state and identity even with a valid preset current; its 260
    // bytes match the start of the Host block.
    const auto block = stateOf (*p, StateScope::Preset);
    ASSERT_EQ (block.getSize(), 260u);
    EXPECT_EQ (0, std::memcmp (block.getData(), stateOf (*p, StateScope::Host).getData(), 260));
}

TEST_F (PluginState, HostBlockRestoresIntoASecondInstance)
{
    auto a = makeProcessor();
    setDistinctValues (*a);
    a->drawModeEnabled = true;
    a->editorPage = 1;
    ASSERT_TRUE (a->presetStore.selectByName ("Drums", "Wide"));
    const auto block = stateOf (*a, StateScope::Host);

    auto b = makeProcessor();
    // b starts on Init, so only the block can move it to Drums/Wide, which is category 1 and
    // preset 1 in listing order.
    ASSERT_EQ (b->presetStore.getCurrent().name, "Init");
    restore (*b, block);

    for (int i = 0; i < kNumParameters; ++i)
        EXPECT_EQ (value (*b, i), value (*a, i)) << i;
    EXPECT_TRUE (b->drawModeEnabled);
    EXPECT_EQ (b->editorPage, 1);
    EXPECT_TRUE (b->presetStore.getCurrent().isValid);
    EXPECT_EQ (b->presetStore.getCurrent().categoryIndex, 1);
    EXPECT_EQ (b->presetStore.getCurrent().index, 1);
    EXPECT_EQ (b->presetStore.getCurrent().name, "Wide");
    // Writing b's state again gives a byte-identical block, so the round trip loses and reorders
    // nothing.
    EXPECT_EQ (stateOf (*b, StateScope::Host), block);
}

TEST_F (PluginState, PresetBlockRoundTripsTheValuesOnly)
{
    auto a = makeProcessor();
    setDistinctValues (*a);
    auto b = makeProcessor();
    b->editorPage = 3;
    b->drawModeEnabled = true;
    // A Preset block sets only values: b keeps its page 3, its draw mode and Init.
    restore (*b, stateOf (*a, StateScope::Preset), StateScope::Preset);

    for (int i = 0; i < kNumParameters; ++i)
        EXPECT_EQ (value (*b, i), value (*a, i)) << i;
    EXPECT_EQ (b->editorPage, 3);
    EXPECT_TRUE (b->drawModeEnabled);
    EXPECT_EQ (b->presetStore.getCurrent().name, "Init");
}

TEST_F (PluginState, IdentityOfADeletedPresetLeavesNoPresetCurrent)
{
    auto a = makeProcessor();
    ASSERT_TRUE (a->presetStore.selectByName ("Drums", "Wide"));
    const auto block = stateOf (*a, StateScope::Host);

    // The hashes name a file that is gone by the time b restores, so no listed preset matches
    // them.
    temp.factoryPresets().getChildFile ("02_Drums/02_Wide.brumepreset").deleteFile();
    auto b = makeProcessor();
    restore (*b, block);
    EXPECT_FALSE (b->presetStore.getCurrent().isValid);
    EXPECT_EQ (b->presetStore.getCurrent().name, "Init");   // the name stays
}

TEST_F (PluginState, BlockWithoutIdentityKeepsTheCurrentPreset)
{
    auto a = makeProcessor();
    a->presetStore.markUnsaved();
    const auto block = stateOf (*a, StateScope::Host);
    // A 277-byte block has no identity, so b keeps its own current preset instead of dropping it.
    ASSERT_EQ (block.getSize(), 277u);

    auto b = makeProcessor();
    restore (*b, block);
    EXPECT_TRUE (b->presetStore.getCurrent().isValid);
    EXPECT_EQ (b->presetStore.getCurrent().name, "Init");
}

TEST_F (PluginState, HostBlockReadInPresetScopeIgnoresTheHashes)
{
    auto a = makeProcessor();
    setDistinctValues (*a);
    a->editorPage = 2;
    ASSERT_TRUE (a->presetStore.selectByName ("Drums", "Room"));

    auto b = makeProcessor();
    // The page carried in the Host block is still applied, but the identity is skipped, so b stays
    // on Init.
    restore (*b, stateOf (*a, StateScope::Host), StateScope::Preset);
    EXPECT_EQ (value (*b, 10), value (*a, 10));
    EXPECT_EQ (b->editorPage, 2);
    EXPECT_EQ (b->presetStore.getCurrent().name, "Init");
}

TEST_F (PluginState, FoldersOfTheSameNameAreToldApartByTheirListedNames)
{
    // Listed as "Dup", "Dup (2)" and "Dup (3)", so each restores to its own folder.
    writePreset (temp.factoryPresets().getChildFile ("03_Dup/01_Other.brumepreset"));
    // The three folders are listed as Dup, Dup (2) and Dup (3), and only the last two hold Target,
    // so a hash of the bare folder name could not tell them apart.
    writePreset (temp.factoryPresets().getChildFile ("04_Dup/01_Target.brumepreset"));
    writePreset (temp.factoryPresets().getChildFile ("05_Dup/01_Target.brumepreset"));
    auto p = makeProcessor();

    auto block = stateOf (*p, StateScope::Host);
    // Init is current, so the block has identity bytes that can be overwritten.
    ASSERT_EQ (block.getSize(), 285u);
    for (auto [category, folder] : { std::pair { "Dup (2)", "04_Dup" }, { "Dup (3)", "05_Dup" } })
    {
        // Forges the identity for each listed name; the restore has to land in the folder of that
        // listing.
        putLE32 (block, 277, (std::uint32_t) nameHash (category));
        putLE32 (block, 281, (std::uint32_t) nameHash ("Target"));
        restore (*p, block);
        EXPECT_TRUE (p->presetStore.getCurrent().isValid) << category;
        EXPECT_EQ (p->presetStore.getCategories()[p->presetStore.getCurrent().categoryIndex].relativePath, folder);
    }

    putLE32 (block, 277, (std::uint32_t) nameHash ("Dup"));
    restore (*p, block);
    EXPECT_FALSE (p->presetStore.getCurrent().isValid);   // "Dup" holds no "Target"
}

// ---- short, long and foreign blocks -------------------------------------------------------

TEST_F (PluginState, ShortBlocksSetOnlyWhatTheyHold)
{
    auto source = makeProcessor();
    setDistinctValues (*source);
    source->drawModeEnabled = true;
    source->editorPage = 3;
    const auto full = stateOf (*source, StateScope::Host);

    // Each case reads only the first size bytes of a full block. parametersSet counts the values
    // that are at least partly present: 10 bytes hold values 0 and 1 whole and two bytes of value
    // 2, which becomes 0.0, so 3 are set.
    struct Case { size_t size; int parametersSet; bool editorState; };
    const Case cases[] = {
        { 0, 0, false },
        { 1, 1, false },      // a partial value counts as 0.0
        { 10, 3, false },
        { 259, 65, false },
        { 260, 65, false },   // exactly the values: editor state untouched
        { 261, 65, true },    // draw byte only: the page reads as 0
        { 263, 65, true },
        { 277, 65, true },
        { 280, 65, true },    // part of the identity: no match, no preset current
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.size);
        auto p = makeProcessor();
        // Page 1 before the read tells an untouched page apart from one set to 0 or 3.
        p->editorPage = 1;
        // Value 64 lies beyond every block shorter than 260 bytes; it is compared with its value
        // from before the read.
        const float untouched = value (*p, 64);
        p->readState (full.getData(), (int) c.size, StateScope::Host);

        const int whole = (int) c.size / 4;
        for (int i = 0; i < kNumParameters; ++i)
        {
            const float expected = i < whole ? value (*source, i)
                                 : i < c.parametersSet ? 0.0f
                                 : i == 64 ? untouched
                                 : value (*p, i);
            EXPECT_EQ (value (*p, i), expected) << i;
        }
        EXPECT_EQ (p->drawModeEnabled, c.editorState);
        // The page needs all four of its bytes: from 265 bytes it reads 3, from 261 to 264 it
        // reads 0, and below 261 it stays 1.
        EXPECT_EQ (p->editorPage, ! c.editorState ? 1 : c.size >= 265 ? 3 : 0);
        // Up to 277 bytes there is no identity and Init stays current; 280 bytes hold only three
        // of the eight hash bytes, which match nothing.
        EXPECT_EQ (p->presetStore.getCurrent().isValid, c.size <= 277);
    }
}

TEST_F (PluginState, BytesAfterTheIdentityAreIgnored)
{
    auto a = makeProcessor();
    setDistinctValues (*a);
    ASSERT_TRUE (a->presetStore.selectByName ("Drums", "Room"));
    auto block = stateOf (*a, StateScope::Host);
    // 23 bytes after the 285-byte block; the reader stops at the identity.
    block.append ("garbage-after-the-block", 23);

    auto b = makeProcessor();
    restore (*b, block);
    EXPECT_EQ (b->presetStore.getCurrent().name, "Room");
    EXPECT_EQ (value (*b, 20), value (*a, 20));
}

TEST_F (PluginState, ForeignValuesAreMadeSafe)
{
    auto p = makeProcessor();
    auto block = stateOf (*p, StateScope::Host);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case { int parameter; float stored; float expected; };
    // NaN of either sign falls back to the parameter's table default, infinities and out-of-range
    // values clamp to 0..1, and a denormal that is in range is kept as it is.
    const Case cases[] = {
        { 0, nan, 0.5f },          // NaN: the table default
        { 33, -nan, 1.0f },
        { 64, nan, 0.0f },
        { 1, inf, 1.0f },
        { 2, -inf, 0.0f },
        { 48, 2.0f, 1.0f },
        { 49, -1.0f, 0.0f },
        { 50, 0.25f, 0.25f },
        { 51, std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::denorm_min() },
    };
    for (const auto& c : cases)
        putFloat (block, 4 * (size_t) c.parameter, c.stored);
    block[260] = 7;   // any non-zero byte is "on"

    struct PageCase { int stored; int expected; };
    // The page is clamped to 0..3: 7 gives 3, and -5 and INT32_MIN give 0.
    for (const auto& page : { PageCase { 7, 3 }, PageCase { -5, 0 }, PageCase { 2, 2 }, PageCase { INT32_MIN, 0 } })
    {
        putLE32 (block, 261, (std::uint32_t) page.stored);
        restore (*p, block);
        EXPECT_EQ (p->editorPage, page.expected) << page.stored;
    }
    EXPECT_TRUE (p->drawModeEnabled);
    for (const auto& c : cases)
        EXPECT_EQ (value (*p, c.parameter), c.expected) << c.parameter;

    // Nothing non-finite reaches the sound.
    juce::AudioBuffer<float> buffer (2, 512);
    // A sine and a cosine give finite input on both channels, so any non-finite output would come
    // from the restored values.
    for (int i = 0; i < 512; ++i)
        buffer.setSample (0, i, std::sin ((float) i * 0.1f)), buffer.setSample (1, i, std::cos ((float) i * 0.07f));
    juce::MidiBuffer midi;
    p->processBlock (buffer, midi);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
}

TEST_F (PluginState, LoadSoundsAtOnceWithoutAGlide)
{
    // One instance loads a new width while prepared (the reset waits for its next block); the other
    // had that width before it was prepared. Their first block is the same: no glide.
    auto loaded = makeProcessor();
    auto settled = makeProcessor();
    loaded->getParameterByIndex (kBypassParameterIndex).setValueNotifyingHost (0.0f);   // this folder's Init bypasses (all 0.5)
    // loaded is prepared before its width changes and settled after, so the two differ only in
    // when the new width arrived.
    loaded->prepareToPlay (48000.0, 256);
    const auto plain = stateOf (*loaded, StateScope::Preset);
    auto block = plain;
    // Parameter 32 is changed in the copy only; plain keeps the old width for the comparison
    // further down.
    putFloat (block, 4 * 32, 0.25f);   // width band 1
    restore (*loaded, block, StateScope::Preset);
    restore (*settled, block, StateScope::Preset);
    settled->prepareToPlay (48000.0, 256);

    juce::AudioBuffer<float> a (2, 256), b (2, 256);
    for (int i = 0; i < 256; ++i)
        for (int ch = 0; ch < 2; ++ch)
            a.setSample (ch, i, std::sin ((float) i * (ch == 0 ? 0.013f : 0.021f)));
    b.makeCopyOf (a);
    juce::MidiBuffer midi;
    // The first blocks must match sample for sample; a width gliding in loaded would make them
    // differ.
    loaded->processBlock (a, midi);
    settled->processBlock (b, midi);
    for (int i = 0; i < 256; ++i)
        for (int ch = 0; ch < 2; ++ch)
            ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << "channel " << ch << " sample " << i;

    // ...and it is not the sound of the old width.
    auto untouched = makeProcessor();
    // plain carries the same bypass setting but the old width, and its output must differ from
    // loaded's on channel 0, so the match above is not two instances ignoring the width.
    restore (*untouched, plain, StateScope::Preset);
    untouched->prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> c (2, 256);
    for (int i = 0; i < 256; ++i)
        for (int ch = 0; ch < 2; ++ch)
            c.setSample (ch, i, std::sin ((float) i * (ch == 0 ? 0.013f : 0.021f)));
    untouched->processBlock (c, midi);
    bool differs = false;
    for (int i = 0; i < 256 && ! differs; ++i)
        differs = c.getSample (0, i) != a.getSample (0, i);
    EXPECT_TRUE (differs);
}
} // namespace
