// The built LV2 bundle as an LV2 host sees it through Debian's lilv: identity, ports, the 65
// parameters as control ports in their units, output equal to the VST3's for the same settings,
// the hosts' different offers at instantiation, and the state in a second instance.

#include "FormatComparison.h"
#include "support/RealtimeCounters.h"
#include "render/Lv2Plugin.h"
#include "rules/ParameterPorts.h"
#include "rules/ParameterSpecs.h"
#include "rules/ParameterText.h"
#include "support/LoadedBundleLeakCheck.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <set>

using namespace FormatComparison;

namespace
{
const std::string kLv2Uri = "https://zuvotone.example/plugins/brume2";   // published: never changes

std::unique_ptr<Lv2Plugin> loadLv2 (Lv2Plugin::HostFeatures offered = Lv2Plugin::HostFeatures::full)
{
    auto plugin = std::make_unique<Lv2Plugin>();
    std::string error;
    EXPECT_TRUE (plugin->load (BRUME2_TEST_LV2_BUNDLE, kRate, kBlock, error, offered)) << error;
    return plugin;
}

// Every value on its control port for the next block, found by the parameter's name.
void sendAll (Lv2Plugin& plugin, const Values& values)
{
    for (int i = 0; i < kOurParameters; ++i)
    {
        const int position = plugin.findParameter (expectedParameterName (i));
        ASSERT_GE (position, 0) << expectedParameterName (i);
        plugin.setParameter ((size_t) position, values[(size_t) i]);
    }
}

template <typename BeforeBlock>
juce::AudioBuffer<float> renderLv2 (Lv2Plugin& plugin, const juce::AudioBuffer<float>& input, BeforeBlock before)
{
    return renderInBlocks (input, kBlock, before, [&] (const float* const* in, float* const* out, int n) { plugin.process (in, out, n); });
}

juce::AudioBuffer<float> renderLv2 (Lv2Plugin& plugin, const juce::AudioBuffer<float>& input)
{
    return renderLv2 (plugin, input, [] (int) {});
}
} // namespace

TEST (Lv2Plugin, LoadsWithItsPermanentUriAndStereoPorts)
{
    auto plugin = loadLv2();
    EXPECT_EQ (plugin->uri(), kLv2Uri);
    EXPECT_EQ (plugin->numAudioInputs(), 2);
    EXPECT_EQ (plugin->numAudioOutputs(), 2);

    const auto symbols = plugin->portSymbols();
    const std::set<std::string> present (symbols.begin(), symbols.end());
    for (const char* symbol : { "in_l", "in_r", "out_l", "out_r", "enabled" })
        EXPECT_EQ (present.count (symbol), 1u) << symbol;
    // Audio, the 65 controls and the host's bypass: nothing a simple host could not connect.
    EXPECT_EQ (symbols.size(), 4u + (size_t) kOurParameters + 1u);
}

// What a host shows for each control: the name, the unit, the range and the default a user reads
// in the window, in the product's order, with symbols that sessions keep.
TEST (Lv2Plugin, DeclaresTheParametersAsControlPortsInUnitsInProductOrder)
{
    struct Expected { const char* symbolPrefix; const char* unit; float minimum, maximum, defaultValue; };
    const std::string units = "http://lv2plug.in/ns/extensions/units#";
    const Expected pages[] = {
        { "haas_", "ms", -40.0f, 40.0f, 0.0f },    // L below zero, R above, up to 40 ms
        { "pan_", "pc", -100.0f, 100.0f, 0.0f },   // full left to full right
        { "width_", "pc", 0.0f, 100.0f, 100.0f },  // mono to unchanged
        { "gain_", "db", -90.0f, 10.0f, 0.0f },    // silence at the bottom to +10 dB
    };
    auto plugin = loadLv2();
    const auto& parameters = plugin->parameters();
    ASSERT_EQ ((int) parameters.size(), kOurParameters);
    for (int i = 0; i < kOurParameters; ++i)
    {
        const auto& parameter = parameters[(size_t) i];
        SCOPED_TRACE (parameter.symbol);
        EXPECT_EQ (parameter.name, expectedParameterName (i));
        EXPECT_EQ (plugin->findParameter (expectedParameterName (i)), i);
        if (i > 0)
        {
            EXPECT_GT (parameter.port, parameters[(size_t) i - 1].port);
        }
        if (i == kOurParameters - 1)
        {
            EXPECT_EQ (parameter.symbol, "bypass");
            EXPECT_EQ (parameter.unit, "");
            EXPECT_EQ (parameter.minimum, 0.0f);
            EXPECT_EQ (parameter.maximum, 1.0f);
            EXPECT_EQ (parameter.defaultValue, 0.0f);
            continue;
        }
        const auto& page = pages[i / 16];
        EXPECT_EQ (parameter.symbol, page.symbolPrefix + std::to_string (i % 16 + 1));
        EXPECT_EQ (parameter.unit, units + page.unit);
        EXPECT_NEAR (parameter.minimum, page.minimum, 1.0e-4f);
        EXPECT_NEAR (parameter.maximum, page.maximum, 1.0e-4f);
        EXPECT_EQ (parameter.defaultValue, page.defaultValue);
        // A host starts a control at its default: the processor's own start.
        EXPECT_EQ (plugin->parameterPortValue ((size_t) i), page.defaultValue);
    }
}

TEST (Lv2Plugin, OutputEqualsTheVst3sForTheSameSettings)
{
    expectTheVst3sOutputForTheSameSettings ([] (std::optional<Values> settings, const juce::AudioBuffer<float>& input)
    {
        auto lv2 = loadLv2();
        if (settings)
        {
            std::string error;
            const auto body = stateBody (*settings);
            EXPECT_TRUE (lv2->setStateBlock (body.getData(), body.getSize(), error)) << error;
        }
        return renderLv2 (*lv2, input);
    });
}

TEST (Lv2Plugin, ControlPortChangesActLikeVst3Automation)
{
    // From settled settings (a state load takes effect with the next block), every control moves
    // before the second block: both formats glide the same way to the new values.
    const auto input = whiteNoise (30 * kBlock);
    const auto start = randomSettings (11), target = asUnitsCarryThem (randomSettings (12));
    auto lv2 = loadLv2();
    std::string error;
    const auto body = stateBody (start);
    ASSERT_TRUE (lv2->setStateBlock (body.getData(), body.getSize(), error)) << error;
    const auto output = renderLv2 (*lv2, input, [&] (int block) { if (block == 1) sendAll (*lv2, target); });

    expectSameSamples (output, renderVst3 (start, target, input));
    // ...and the glide really happened: the settled start alone sounds different.
    auto settled = loadLv2();
    ASSERT_TRUE (settled->setStateBlock (body.getData(), body.getSize(), error)) << error;
    const auto unchanged = renderLv2 (*settled, input);
    bool differs = false;
    for (int i = 0; i < input.getNumSamples() && ! differs; ++i)
        differs = unchanged.getSample (0, i) != output.getSample (0, i);
    EXPECT_TRUE (differs);
}

// A value a host sets in the control's unit is the value the window gives that text: the same
// audio as the VST3 given the text's normalised value.
TEST (Lv2Plugin, AValueInItsUnitIsTheValueTheEngineUses)
{
    struct Case { const char* parameter; float portValue; const char* sameAs; };
    const Case cases[] = {
        { "Haas Band 3", -12.0f, "12 ms L" },
        { "Haas Band 14", 0.25f, "0.25 ms R" },
        { "Pan Band 5", 30.0f, "30% R" },
        { "Pan Band 6", -100.0f, "100% L" },
        { "Width Band 1", 0.0f, "0%" },
        { "Width Band 9", 37.5f, "37.5%" },
        { "Gain Band 7", -6.0f, "-6 dB" },
        { "Gain Band 8", 10.0f, "+10 dB" },
        { "Gain Band 9", -90.0f, "-inf" },
    };
    const auto input = whiteNoise (12 * kBlock);
    auto lv2 = loadLv2();
    Values values {};
    for (int i = 0; i < kOurParameters; ++i)
        values[(size_t) i] = kParameterSpecs[(size_t) i].normalisedDefault();
    for (const auto& c : cases)
    {
        const int index = ParameterText::findParameter (c.parameter);
        ASSERT_GE (index, 0) << c.parameter;
        const auto reading = ParameterText::parse (index, c.sameAs, ParameterText::PlainNumber::inUnit);
        ASSERT_TRUE (reading.value.has_value()) << reading.error;
        values[(size_t) index] = *reading.value;
        ASSERT_TRUE (lv2->setControlPort (ParameterPorts::symbolOf (index), c.portValue)) << c.parameter;
    }
    expectSameSamples (renderLv2 (*lv2, input), renderVst3 (values, {}, input));
}

// Hosts differ in what they offer: Audacity gives the block length as an 8-byte number, lv2apply
// and the simplest hosts give nothing at all. The plug-in starts and sounds the same in each.
TEST (Lv2Plugin, InstantiatesWithWhatEveryHostOffers)
{
    const auto input = whiteNoise (10 * kBlock);
    Values values {};
    for (int i = 0; i < kOurParameters; ++i)
        values[(size_t) i] = kParameterSpecs[(size_t) i].normalisedDefault();
    values[20] = ParameterPorts::toNormalised (20, -60.0f);   // Pan Band 5 at 60% L: no copy of the input
    const auto expected = renderVst3 (values, {}, input);
    const std::pair<const char*, Lv2Plugin::HostFeatures> offers[] = {
        { "a full host", Lv2Plugin::HostFeatures::full },
        { "a 64-bit block length", Lv2Plugin::HostFeatures::longBlockLength },
        { "no feature at all", Lv2Plugin::HostFeatures::none },
    };
    for (const auto& [what, offered] : offers)
    {
        SCOPED_TRACE (what);
        auto lv2 = loadLv2 (offered);
        ASSERT_TRUE (lv2->setControlPort ("pan_5", -60.0f));
        expectSameSamples (renderLv2 (*lv2, input), expected);
    }
}

TEST (Lv2Plugin, StateRestoresInASecondInstance)
{
    const auto values = asUnitsCarryThem (randomSettings (7));
    const auto input = whiteNoise (20 * kBlock);
    std::string error, saved;
    {
        // The first instance is set the way a host automates it, then saved as a session saves it.
        auto first = loadLv2();
        auto silence = juce::AudioBuffer<float> (2, kBlock);
        silence.clear();
        renderLv2 (*first, silence, [&] (int) { sendAll (*first, values); });
        ASSERT_TRUE (first->saveState (saved, error)) << error;
    }
    EXPECT_NE (saved.find (kLv2Uri), std::string::npos) << saved;
    // The session holds the controls' values by symbol, as every host restores them.
    EXPECT_NE (saved.find ("haas_1"), std::string::npos) << saved;

    auto second = loadLv2();
    ASSERT_TRUE (second->restoreState (saved, error)) << error;
    // lilv keeps a session's control values as decimal text, a few digits short of a float.
    for (int i = 0; i < kOurParameters; ++i)
        EXPECT_NEAR (second->parameterPortValue ((size_t) i), ParameterPorts::fromNormalised (i, values[(size_t) i]), 1.0e-5f) << i;
    std::string savedAgain;
    ASSERT_TRUE (second->saveState (savedAgain, error)) << error;
    EXPECT_EQ (savedAgain, saved);

    // The restored instance sounds as the VST3 does with those values.
    expectSameSamples (renderLv2 (*second, input), renderVst3 (values, {}, input));
}

// Sessions saved before the parameters were control ports hold only the plug-in's state block;
// the host then has every control at its default. The block's values stand.
TEST (Lv2Plugin, ASessionWithOnlyTheStateBlockOpensWithItsValues)
{
    const auto values = randomSettings (5);
    const auto input = whiteNoise (20 * kBlock);
    std::string error, saved;
    {
        auto first = loadLv2();
        const auto body = stateBody (values);
        ASSERT_TRUE (first->setStateBlock (body.getData(), body.getSize(), error)) << error;
        ASSERT_TRUE (first->saveState (saved, error)) << error;
    }
    auto second = loadLv2();
    ASSERT_TRUE (second->restoreState (saved, error)) << error;
    expectSameSamples (renderLv2 (*second, input), renderVst3 (values, {}, input));
}

// A state restored while the host holds a control away from its default: the host's value is the
// session's and wins from the next block, even when the host never moved it since.
TEST (Lv2Plugin, AControlTheHostHoldsWinsOverARestoredState)
{
    const auto input = whiteNoise (20 * kBlock);
    auto values = randomSettings (9);
    auto lv2 = loadLv2();
    ASSERT_TRUE (lv2->setControlPort ("haas_3", -12.0f));
    juce::AudioBuffer<float> silence (2, kBlock);
    silence.clear();
    renderLv2 (*lv2, silence);   // the host's value taken
    std::string error;
    const auto body = stateBody (values);
    ASSERT_TRUE (lv2->setStateBlock (body.getData(), body.getSize(), error)) << error;
    values[2] = ParameterPorts::toNormalised (2, -12.0f);
    expectSameSamples (renderLv2 (*lv2, input), renderVst3 (values, {}, input));
}

TEST (Lv2Plugin, RefusesAFolderWithoutThePlugin)
{
    Lv2Plugin plugin;
    std::string error;
    const auto empty = juce::File::createTempFile ("lv2");
    ASSERT_TRUE (empty.createDirectory());
    EXPECT_FALSE (plugin.load (empty.getFullPathName().toStdString(), kRate, kBlock, error));
    EXPECT_NE (error.find ("no LV2 plug-in"), std::string::npos) << error;
    empty.deleteRecursively();
}

// What hosts read from the bundle's description: a spatial effect (in the manifest too, which
// some hosts read alone), a release version above 2.2, the last with unitless parameters (LV2
// calls an odd minor version a development one), the maker's e-mail as a mailto: address, and no
// preset that would do nothing.
TEST (Lv2Plugin, DescribesItselfAsAReleasedSpatialEffect)
{
    const juce::File bundle (BRUME2_TEST_LV2_BUNDLE);
    const auto manifest = bundle.getChildFile ("manifest.ttl").loadFileAsString().toStdString();
    const auto description = bundle.getChildFile ("dsp.ttl").loadFileAsString().toStdString();
    ASSERT_FALSE (description.empty());

    for (const auto* text : { &description, &manifest })
        EXPECT_TRUE (std::regex_search (*text, std::regex ("\\ba lv2:Plugin , lv2:SpatialPlugin\\b"))) << text->substr (0, 2000);
    std::smatch minor;
    ASSERT_TRUE (std::regex_search (description, minor, std::regex ("lv2:minorVersion ([0-9]+)")));
    EXPECT_EQ (std::stoi (minor[1]) % 2, 0) << "minor version " << minor[1];
    EXPECT_GT (std::stoi (minor[1]), 2);
    EXPECT_TRUE (std::regex_search (description, std::regex ("foaf:mbox <mailto:[^>@ ]+@[^> ]+>")));
    EXPECT_EQ (manifest.find ("pset:Preset"), std::string::npos) << manifest;
}

// The host's bypass (the "enabled" port) fades like the Bypass parameter: the same 100 Hz sine
// through every band muted as for the VST3, switched ten times; the largest step from one sample
// to the next stays within the sine's own step plus a 256-sample fade's.
TEST (Lv2Plugin, EnabledPortCrossfadesLikeTheBypassParameter)
{
    constexpr int kSwitchEvery = 1000;
    const auto input = sine100Hz (12 * kSwitchEvery);

    Lv2Plugin plugin;
    std::string error;
    ASSERT_TRUE (plugin.load (BRUME2_TEST_LV2_BUNDLE, kRate, kSwitchEvery / 2, error)) << error;
    sendAll (plugin, mutedSettings());

    juce::AudioBuffer<float> output (2, input.getNumSamples());
    for (int start = 0; start < input.getNumSamples(); start += kSwitchEvery / 2)
    {
        if (start > 0 && start % kSwitchEvery == 0)
        {
            ASSERT_TRUE (plugin.setControlPort ("enabled", (start / kSwitchEvery) % 2 == 1 ? 0.0f : 1.0f));
        }
        const float* in[] = { input.getReadPointer (0, start), input.getReadPointer (1, start) };
        float* out[] = { output.getWritePointer (0, start), output.getWritePointer (1, start) };
        plugin.process (in, out, kSwitchEvery / 2);
    }

    EXPECT_LT (largestStep (output), largestClicklessStep());

    // It did switch: silent while enabled, the dry sine once disabled.
    EXPECT_LT (std::abs (output.getSample (0, 620)), 1.0e-3f);
    EXPECT_NEAR (output.getSample (0, kSwitchEvery + 620), input.getSample (0, kSwitchEvery + 620), 1.0e-6f);
}

// The audio thread of an LV2 host: every control moving between blocks, the host's bypass
// switching, sound and silence long enough for the engine to rest. Nothing the plug-in does in
// run() allocates, and none of its own code takes a lock.
TEST (Lv2Plugin, RunAllocatesNothingAndTakesNoLock)
{
    using namespace realtime_counters;
    if (! seenByLoadedLibraries())
        GTEST_SKIP() << "this build's operator new is not the one the bundle resolves to";
    std::mt19937 rng (9);
    for (const int blockSize : { 1, 64, 512 })
    {
        SCOPED_TRACE (blockSize);
        Lv2Plugin plugin;
        std::string error;
        ASSERT_TRUE (plugin.load (BRUME2_TEST_LV2_BUNDLE, kRate, blockSize, error)) << error;
        ASSERT_TRUE (watchLibrary ("libBrume 2.so"));
        const auto& parameters = plugin.parameters();
        juce::AudioBuffer<float> input (2, blockSize), output (2, blockSize);
        const float* in[] = { input.getReadPointer (0), input.getReadPointer (1) };
        float* out[] = { output.getWritePointer (0), output.getWritePointer (1) };
        const int blocks = 200, silentBlocks = 3 * (int) kRate / blockSize;
        reset();
        for (int block = 0; block < blocks + silentBlocks; ++block)
        {
            const bool sounding = block < blocks;
            for (size_t i = 0; sounding && i < parameters.size(); ++i)
                plugin.setControlPort (parameters[i].symbol,
                                       std::uniform_real_distribution<float> (parameters[i].minimum, parameters[i].maximum) (rng));
            plugin.setControlPort ("enabled", (block / 30) % 2 == 0 ? 1.0f : 0.0f);
            for (int ch = 0; ch < 2; ++ch)
                for (int n = 0; n < blockSize; ++n)
                    input.setSample (ch, n, sounding ? std::uniform_real_distribution<float> (-0.5f, 0.5f) (rng) : 0.0f);
            CountedRegion region;
            plugin.process (in, out, blockSize);
        }
        EXPECT_EQ (allocations.load(), 0);
        EXPECT_EQ (locksFromWatchedLibrary.load(), 0);
    }
}
