// The factory library generated from resources/presets into the build tree: every preset must be
// listed, parse, and apply; "Init" of "Stereo Width" must be the table defaults.

#include "PresetTestFiles.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace
{
class FactoryPresets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const juce::File generated (BRUME2_FACTORY_PRESETS_DIR);
        ASSERT_TRUE (generated.isDirectory()) << generated.getFullPathName();
        temp.factoryPresets().getParentDirectory().createDirectory();
        ASSERT_TRUE (generated.copyDirectoryTo (temp.factoryPresets()));
    }

    PresetTestFolders temp;
};

TEST_F (FactoryPresets, NewInstanceLoadsInitWithTheTableDefaults)
{
    Brume2AudioProcessor p (temp.roots);
    ASSERT_TRUE (p.presetStore.getCurrent().isValid);
    EXPECT_EQ (p.presetStore.getCurrent().name, "Init");
    EXPECT_EQ (p.presetStore.getCategories()[p.presetStore.getCurrent().categoryIndex].name, "Stereo Width");
    EXPECT_EQ (p.presetStore.getCurrent().categoryIndex, 0);
    for (const auto& spec : kParameterSpecs)
        EXPECT_EQ (p.getParameterByIndex (spec.index).getValue(), spec.normalisedDefault()) << spec.name;
}

TEST_F (FactoryPresets, EveryPresetParsesAndApplies)
{
    Brume2AudioProcessor p (temp.roots);
    auto& store = p.presetStore;

    int factoryCategories = 0;
    for (const auto& category : store.getCategories())
    {
        if (category.isUser)
            continue;
        ++factoryCategories;
        EXPECT_GE (category.presets.size(), 4) << category.name;
        EXPECT_LE (category.presets.size(), 8) << category.name;

        for (const auto& entry : category.presets)
        {
            SCOPED_TRACE ((category.name + " / " + entry.name).toStdString());
            EXPECT_NE (entry.name, "Unknown name");
            auto file = store.readPresetFile (category.index, entry.index);
            ASSERT_NE (file, nullptr);
            EXPECT_EQ (file->getSize(), PresetFileFormat::fileSize);
            auto body = store.parsePresetData (file->getData(), file->getSize());
            ASSERT_NE (body, nullptr);
            ASSERT_EQ (body->getSize(), PresetFileFormat::rawPresetSize);

            p.readState (body->getData(), (int) body->getSize(), StateScope::Preset);
            ASSERT_TRUE (store.setCurrent (category.index, entry.index));

            juce::MemoryBlock applied;
            p.writeState (applied, StateScope::Preset);
            EXPECT_EQ (applied, *body);   // every stored value is in range and taken as is

            juce::AudioBuffer<float> buffer (2, 256);
            for (int i = 0; i < 256; ++i)
                buffer.setSample (0, i, std::sin ((float) i * 0.2f)), buffer.setSample (1, i, std::sin ((float) i * 0.3f));
            juce::MidiBuffer midi;
            p.processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
        }
    }
    EXPECT_GE (factoryCategories, 5);
}
// ---- loudness --------------------------------------------------------------------------------
// A stereo pink noise standing in for a mix: each channel half shared (correlation 0.5), half its
// own. Pink by Paul Kellet's filter on seeded white noise, so every run hears the same signal.
struct PinkNoise
{
    explicit PinkNoise (juce::int64 seed) : random (seed) {}

    float next()
    {
        const double white = random.nextDouble() * 2.0 - 1.0;
        b0 = 0.99886 * b0 + white * 0.0555179;
        b1 = 0.99332 * b1 + white * 0.0750759;
        b2 = 0.96900 * b2 + white * 0.1538520;
        b3 = 0.86650 * b3 + white * 0.3104856;
        b4 = 0.55000 * b4 + white * 0.5329522;
        b5 = -0.7616 * b5 - white * 0.0168980;
        const double pink = b0 + b1 + b2 + b3 + b4 + b5 + b6 + white * 0.5362;
        b6 = white * 0.115926;
        return (float) (pink * 0.05);
    }

    juce::Random random;
    double b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
};

// The K-weighting of ITU-R BS.1770 at 48 kHz (its published coefficients): loudness as a
// listener hears it, with the low bass counting less.
struct KWeighting
{
    double process (double x)
    {
        const double y1 = 1.53512485958697 * x + s1[0];
        s1[0] = -2.69169618940638 * x + 1.69065929318241 * y1 + s1[1];
        s1[1] = 1.19839281085285 * x - 0.73248077421585 * y1;
        const double y2 = y1 + s2[0];
        s2[0] = -2.0 * y1 + 1.99004745483398 * y2 + s2[1];
        s2[1] = y1 - 0.99007225036621 * y2;
        return y2;
    }

    double s1[2] {}, s2[2] {};
};

// The loudness (dB, ungated, both channels summed as BS.1770 does) of the processor's output on
// the noise, after half a second for the delays and ramps to settle.
double loudnessOf (Brume2AudioProcessor& p)
{
    constexpr double rate = 48000.0;
    constexpr int block = 480;
    constexpr int settleBlocks = 50, measuredBlocks = 400;   // 0.5 s, then 4 s
    p.prepareToPlay (rate, block);

    PinkNoise shared (1), left (2), right (3);
    KWeighting weightLeft, weightRight;
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    double sum = 0;
    for (int n = 0; n < settleBlocks + measuredBlocks; ++n)
    {
        for (int i = 0; i < block; ++i)
        {
            const float common = shared.next();
            buffer.setSample (0, i, (common + left.next()) * 0.7071f);
            buffer.setSample (1, i, (common + right.next()) * 0.7071f);
        }
        p.processBlock (buffer, midi);
        for (int i = 0; i < block; ++i)
        {
            const double l = weightLeft.process (buffer.getSample (0, i));
            const double r = weightRight.process (buffer.getSample (1, i));
            if (n >= settleBlocks)
                sum += l * l + r * r;
        }
    }
    return 10.0 * std::log10 (sum / (measuredBlocks * block));
}

void apply (Brume2AudioProcessor& p, int category, int preset)
{
    auto& store = p.presetStore;
    auto file = store.readPresetFile (category, preset);
    ASSERT_NE (file, nullptr);
    auto body = store.parsePresetData (file->getData(), file->getSize());
    ASSERT_NE (body, nullptr);
    p.readState (body->getData(), (int) body->getSize(), StateScope::Preset);
}

// A preset must not win or lose a comparison by level alone: within 0.5 dB of "Init", unless its
// name says it changes the level.
TEST_F (FactoryPresets, EveryPresetIsAsLoudAsInitUnlessItsNameSaysOtherwise)
{
    Brume2AudioProcessor p (temp.roots);
    auto& store = p.presetStore;
    ASSERT_TRUE (store.selectByName ("Stereo Width", "Init"));
    apply (p, store.getCurrent().categoryIndex, store.getCurrent().index);
    const double init = loudnessOf (p);

    juce::StringArray report;
    for (const auto& category : store.getCategories())
        for (const auto& entry : category.presets)
        {
            if (category.isUser)
                continue;
            apply (p, category.index, entry.index);
            const double difference = loudnessOf (p) - init;
            report.add (juce::String (difference, 2) + " dB  " + category.name + " / " + entry.name);
            if (! entry.name.startsWith ("Mute "))
                EXPECT_NEAR (difference, 0.0, 0.5) << category.name << " / " << entry.name;
            else
                EXPECT_LT (difference, -1.0) << category.name << " / " << entry.name;
        }
    std::cout << report.joinIntoString ("\n") << std::endl;
}

// No two factory presets hold the same values, and no list shows a name twice.
TEST_F (FactoryPresets, NoDuplicates)
{
    Brume2AudioProcessor p (temp.roots);
    std::map<juce::String, juce::String> seen;   // file bytes (Base64) -> where
    for (const auto& category : p.presetStore.getCategories())
    {
        juce::StringArray names;
        for (const auto& entry : category.presets)
        {
            EXPECT_FALSE (names.contains (entry.name)) << category.name << " / " << entry.name;
            names.add (entry.name);
            auto bytes = p.presetStore.readPresetFile (category.index, entry.index);
            ASSERT_NE (bytes, nullptr);
            const auto key = bytes->toBase64Encoding();
            const auto where = category.name + " / " + entry.name;
            EXPECT_EQ (seen.count (key), 0u) << where << " repeats " << seen[key];
            seen.emplace (key, where);
        }
    }
}

// Techniques do not make categories: one for widths (where "Init" is), one per source, one for checks.
TEST_F (FactoryPresets, CategoriesAreWidthSourcesAndUtility)
{
    Brume2AudioProcessor p (temp.roots);
    juce::StringArray names;
    for (const auto& category : p.presetStore.getCategories())
        if (! category.isUser)
            names.add (category.name);
    EXPECT_EQ (names[0], "Stereo Width");
    EXPECT_EQ (names[names.size() - 1], "Utility");
    for (auto* technique : { "Haas Widening", "Tone Tilts", "Mono Check" })
        EXPECT_FALSE (names.contains (technique)) << technique;
}

// The table speaks in ms and dB; what the engine makes of the generated values must be those.
// Each preset is heard beside an instance that takes the same values, except that the ones the
// table gives in units are set from the units by the laws written out here on their own: the two
// must sound the same.
TEST_F (FactoryPresets, TableUnitsArriveInTheEngine)
{
    auto haas = [] (double ms) { return 0.5 + (ms >= 0.0 ? 0.5 : -0.5) * std::pow (std::abs (ms) / 40.0, 0.25); };
    auto gain = [] (double decibels)
    {
        const double g = std::pow (10.0, decibels / 20.0);
        return (g <= 1.0 ? std::sqrt (g) : (g - 1.0) / 2.16227766 + 1.0) / 2.0;
    };

    struct Case
    {
        const char* category;
        const char* preset;
        std::map<int, double> expected;   // parameter index -> normalised value from the table's units
    };
    std::map<int, double> cleanUp, airLift;
    for (int band = 0; band < 16; ++band)
    {
        cleanUp[48 + band] = gain (band == 0 ? -5.75 : band == 1 ? -2.75 : 0.25);   // -6 and -3 dB, all +0.25 dB
        airLift[48 + band] = gain (band >= 12 ? 0.5 * (band - 11) - 0.5 : -0.5);   // bands 13-16 +0.5 to +2 dB, all -0.5 dB
    }
    const Case cases[] {
        { "Guitars", "Subtle Guitar Width", { { 4, haas (2.0) }, { 5, haas (-3.0) } } },   // band 5 +2 ms, band 6 -3 ms
        { "Mix Bus", "Clean Up Below 120 Hz", cleanUp },
        { "Mix Bus", "Air Lift", airLift },
        { "Stereo Width", "Mono Below 240 Hz", { { 32, 0.0 }, { 33, 0.0 }, { 34, 0.0 }, { 35, 1.0 } } },   // bands 1-3 mono
    };

    juce::AudioBuffer<float> noise (2, 4096);
    juce::Random random (7);
    for (int ch = 0; ch < 2; ++ch)
        for (int n = 0; n < noise.getNumSamples(); ++n)
            noise.setSample (ch, n, random.nextFloat() - 0.5f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.preset);
        Brume2AudioProcessor loaded (temp.roots), byUnits (temp.roots);
        auto& store = loaded.presetStore;
        ASSERT_TRUE (store.selectByName (c.category, c.preset));
        auto file = store.readPresetFile (store.getCurrent().categoryIndex, store.getCurrent().index);
        ASSERT_NE (file, nullptr);
        auto body = store.parsePresetData (file->getData(), file->getSize());
        ASSERT_NE (body, nullptr);
        loaded.readState (body->getData(), (int) body->getSize(), StateScope::Preset);

        for (int i = 0; i < kNumParameters; ++i)
        {
            const auto it = c.expected.find (i);
            byUnits.getParameterByIndex (i).setValueNotifyingHost (it != c.expected.end() ? (float) it->second
                                                                                           : loaded.getParameterByIndex (i).getValue());
        }

        // Half a second of silence lets every glide end; then the same noise through both.
        juce::MidiBuffer midi;
        std::vector<juce::AudioBuffer<float>> outputs;
        for (auto* p : { &loaded, &byUnits })
        {
            p->prepareToPlay (48000.0, 512);
            juce::AudioBuffer<float> silence (2, 512);
            for (int block = 0; block < 47; ++block)
            {
                silence.clear();
                p->processBlock (silence, midi);
            }
            outputs.push_back (noise);
            p->processBlock (outputs.back(), midi);
        }
        float largest = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int n = 0; n < noise.getNumSamples(); ++n)
                largest = std::max (largest, std::abs (outputs[0].getSample (ch, n) - outputs[1].getSample (ch, n)));
        EXPECT_LT (largest, 1.0e-4f);

        // ...and the values matter: one of them a step off is heard.
        const auto first = c.expected.begin();
        byUnits.getParameterByIndex (first->first).setValueNotifyingHost ((float) first->second + (first->second < 0.5 ? 0.3f : -0.3f));
        juce::AudioBuffer<float> silence (2, 512);
        for (int block = 0; block < 47; ++block)
        {
            silence.clear();
            byUnits.processBlock (silence, midi);
        }
        juce::AudioBuffer<float> off (noise);
        byUnits.processBlock (off, midi);
        float moved = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int n = 0; n < noise.getNumSamples(); ++n)
                moved = std::max (moved, std::abs (off.getSample (ch, n) - outputs[0].getSample (ch, n)));
        EXPECT_GT (moved, 1.0e-3f);
    }
}
} // namespace
