// The built CLAP file as a CLAP host sees it through our own host on the CLAP C API: identity,
// ports, the parameters in their units with the plug-in's own text, output equal to the VST3's
// for the same settings and the same automation, the state, the host's bypass, and processing
// that allocates nothing.

#include "FormatComparison.h"
#include "render/ClapPlugin.h"
#include "rules/ParameterSpecs.h"
#include "rules/ParameterText.h"
#include "support/LoadedBundleLeakCheck.h"
#include "support/RealtimeCounters.h"
#include "support/SilenceThenSound.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace FormatComparison;

namespace
{
// Published: hosts keep them in their sessions, so they never change.
const std::string kClapId = "com.zuvotone.brume2";
constexpr uint32_t kHostBypassId = 0x62797073;   // 'byps'
// CLAP's parameter flags, as the CLAP headers number them.
constexpr uint32_t kIsStepped = 1u << 0, kIsBypass = 1u << 4, kIsAutomatable = 1u << 5;

std::unique_ptr<ClapPlugin> loadClap (int maxBlock = kBlock)
{
    auto plugin = std::make_unique<ClapPlugin>();
    std::string error;
    EXPECT_TRUE (plugin->load (BRUME2_TEST_CLAP_FILE, kRate, maxBlock, error)) << error;
    return plugin;
}

// Every value as a parameter event for the next block at `time`, in its unit, by the
// parameter's name.
void sendAll (ClapPlugin& plugin, const Values& values, uint32_t time = 0)
{
    for (int i = 0; i < kOurParameters; ++i)
    {
        const int position = plugin.findParameter (expectedParameterName (i));
        ASSERT_GE (position, 0) << expectedParameterName (i);
        plugin.setParameter (plugin.parameters()[(size_t) position].id, ParameterPorts::fromNormalised (i, values[(size_t) i]), time);
    }
}

void loadSettings (ClapPlugin& plugin, const Values& values)
{
    const auto body = stateBody (values);
    const auto* bytes = static_cast<const uint8_t*> (body.getData());
    std::string error;
    ASSERT_TRUE (plugin.loadState (std::vector<uint8_t> (bytes, bytes + body.getSize()), error)) << error;
}

// Inputs and outputs are separate buffers here (brume2-render runs the plug-in in place).
template <typename BeforeBlock>
juce::AudioBuffer<float> renderClap (ClapPlugin& plugin, const juce::AudioBuffer<float>& input, BeforeBlock before,
                                     int blockSize = kBlock)
{
    return renderInBlocks (input, blockSize, before, [&] (const float* const* in, float* const* out, int n) { plugin.process (in, out, n); });
}

juce::AudioBuffer<float> renderClap (ClapPlugin& plugin, const juce::AudioBuffer<float>& input)
{
    return renderClap (plugin, input, [] (int) {});
}
} // namespace

TEST (ClapPlugin, DescribesItselfWithItsPermanentIdentity)
{
    auto plugin = loadClap();
    const auto& d = plugin->descriptor();
    EXPECT_EQ (d.id, kClapId);
    EXPECT_EQ (d.name, "Brume 2");
    EXPECT_EQ (d.vendor, "Zuvotone");
    EXPECT_EQ (d.version, BRUME2_TEST_VERSION);
    EXPECT_FALSE (d.url.empty());
    for (const char* feature : { "audio-effect", "stereo" })
        EXPECT_NE (std::find (d.features.begin(), d.features.end(), feature), d.features.end()) << feature;

    // One stereo input, one stereo output, both the main ones.
    for (const auto* ports : { &plugin->audioInputs(), &plugin->audioOutputs() })
    {
        ASSERT_EQ (ports->size(), 1u);
        EXPECT_EQ ((*ports)[0].channels, 2u);
        EXPECT_EQ ((*ports)[0].type, "stereo");
        EXPECT_NE ((*ports)[0].flags & 1u, 0u);   // CLAP_AUDIO_PORT_IS_MAIN
    }

    // No latency, and the tail the VST3 reports (0.12 s at this rate), in frames.
    EXPECT_EQ (plugin->latency(), 0u);
    juce::String error;
    auto vst3 = loadRenderedPlugin (juce::File (BRUME2_TEST_BUNDLE), kRate, kBlock, error);
    ASSERT_NE (vst3, nullptr) << error;
    vst3->prepare (kRate, kBlock);
    EXPECT_EQ (plugin->tail(), (uint32_t) std::lround (vst3->tailSeconds() * kRate));
    EXPECT_NEAR (plugin->tail() / kRate, 0.12, 0.005);
}

// What a host shows for each parameter: the name, the range in its unit and the default a user
// reads in the window, in the product's order, with the index as its id; and the host's bypass
// after them, flagged as such, apart from the plug-in's own Bypass.
TEST (ClapPlugin, ListsTheParametersInProductOrderInTheirUnits)
{
    struct Page { const char* module; double minimum, maximum, defaultValue; };
    const Page pages[] = {
        { "Haas", -40.0, 40.0, 0.0 },      // ms, L below zero, R above
        { "Pan", -100.0, 100.0, 0.0 },     // %, full left to full right
        { "Width", 0.0, 100.0, 100.0 },    // %, mono to unchanged
        { "Gain", -90.0, 10.0, 0.0 },      // dB, silence at the bottom
    };
    auto plugin = loadClap();
    const auto& parameters = plugin->parameters();
    ASSERT_EQ ((int) parameters.size(), kOurParameters + 1);
    for (int i = 0; i < kOurParameters; ++i)
    {
        const auto& parameter = parameters[(size_t) i];
        SCOPED_TRACE (expectedParameterName (i));
        EXPECT_EQ (parameter.id, (uint32_t) i);
        EXPECT_EQ (parameter.name, expectedParameterName (i));
        EXPECT_NE (parameter.flags & kIsAutomatable, 0u);
        EXPECT_EQ (parameter.flags & kIsBypass, 0u);
        double value = -1.0;
        ASSERT_TRUE (plugin->parameterValue (parameter.id, value));
        if (i == kOurParameters - 1)
        {
            EXPECT_NE (parameter.flags & kIsStepped, 0u);
            EXPECT_EQ (parameter.minimum, 0.0);
            EXPECT_EQ (parameter.maximum, 1.0);
            EXPECT_EQ (parameter.defaultValue, 0.0);
            EXPECT_EQ (value, 0.0);
            continue;
        }
        const auto& page = pages[i / 16];
        EXPECT_EQ (parameter.module, page.module);
        EXPECT_NEAR (parameter.minimum, page.minimum, 1.0e-4);
        EXPECT_NEAR (parameter.maximum, page.maximum, 1.0e-4);
        EXPECT_EQ (parameter.defaultValue, page.defaultValue);
        // Before anything plays, the host reads the default.
        EXPECT_EQ (value, page.defaultValue);
    }
    const auto& hostBypass = parameters.back();
    EXPECT_EQ (hostBypass.id, kHostBypassId);
    EXPECT_EQ (hostBypass.name, "Host Bypass");
    EXPECT_EQ (hostBypass.flags & (kIsBypass | kIsStepped | kIsAutomatable), kIsBypass | kIsStepped | kIsAutomatable);
    EXPECT_EQ (hostBypass.minimum, 0.0);
    EXPECT_EQ (hostBypass.maximum, 1.0);
}

// Text a user types in a host's field gives the value in the unit, and the plug-in's own text for
// a value reads back as that value; a text that is no value is refused.
TEST (ClapPlugin, ValuesAsTextInTheirUnits)
{
    // `within`: how close the text shown reads back (the window shows whole percent).
    struct Case { const char* parameter; const char* typed; double value; const char* shownWith; double within; };
    const Case cases[] = {
        { "Haas Band 3", "12 ms L", -12.0, "ms L", 0.01 },
        { "Haas Band 14", "0.25 ms R", 0.25, "R", 0.01 },
        { "Haas Band 1", "0 ms", 0.0, "0", 0.01 },
        { "Pan Band 5", "30% R", 30.0, "% R", 0.01 },
        { "Pan Band 6", "100% L", -100.0, "% L", 0.01 },
        { "Width Band 9", "37.5%", 37.5, "%", 0.5 },
        { "Gain Band 7", "-6 dB", -6.0, "dB", 0.01 },
        { "Gain Band 8", "+10 dB", 10.0, "dB", 0.01 },
        { "Gain Band 9", "-inf", -90.0, "-inf", 0.01 },
        { "Bypass", "on", 1.0, "on", 0.0 },
        { "Host Bypass", "on", 1.0, "on", 0.0 },
        { "Host Bypass", "off", 0.0, "off", 0.0 },
    };
    auto plugin = loadClap();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.parameter) + " \"" + c.typed + "\"");
        const int position = plugin->findParameter (c.parameter);
        ASSERT_GE (position, 0);
        const uint32_t id = plugin->parameters()[(size_t) position].id;
        double value = 1.0e9;
        ASSERT_TRUE (plugin->textToValue (id, c.typed, value));
        EXPECT_NEAR (value, c.value, 1.0e-4);
        std::string shown;
        ASSERT_TRUE (plugin->valueToText (id, c.value, shown));
        EXPECT_NE (shown.find (c.shownWith), std::string::npos) << shown;
        double back = 1.0e9;
        ASSERT_TRUE (plugin->textToValue (id, shown, back)) << shown;
        EXPECT_NEAR (back, c.value, c.within) << shown;
    }
    double value = 0.0;
    EXPECT_FALSE (plugin->textToValue (0, "loud", value));
    EXPECT_FALSE (plugin->textToValue (1000, "0 ms", value));
    std::string shown;
    EXPECT_FALSE (plugin->valueToText (1000, 0.0, shown));
}

TEST (ClapPlugin, OutputEqualsTheVst3sForTheSameSettings)
{
    expectTheVst3sOutputForTheSameSettings ([] (std::optional<Values> settings, const juce::AudioBuffer<float>& input)
    {
        auto clap = loadClap();
        if (settings)
            loadSettings (*clap, *settings);
        return renderClap (*clap, input);
    });
}

// From settled settings, every parameter moves with the second block, by events at its start or
// later in it: both are applied at the block's start, as the VST3 applies a host's changes, and
// glide the same way.
TEST (ClapPlugin, ParameterEventsActLikeVst3Automation)
{
    const auto input = whiteNoise (30 * kBlock);
    const auto start = randomSettings (11), target = asUnitsCarryThem (randomSettings (12));
    const auto expected = renderVst3 (start, target, input);
    for (const uint32_t time : { 0u, 200u, (uint32_t) kBlock - 1 })
    {
        SCOPED_TRACE ("events at frame " + std::to_string (time));
        auto clap = loadClap();
        loadSettings (*clap, start);
        const auto output = renderClap (*clap, input, [&] (int block) { if (block == 1) sendAll (*clap, target, time); });
        expectSameSamples (output, expected);
    }
    // ...and the glide really happened: the settled start alone sounds different.
    auto settled = loadClap();
    loadSettings (*settled, start);
    const auto unchanged = renderClap (*settled, input);
    bool differs = false;
    for (int i = 0; i < input.getNumSamples() && ! differs; ++i)
        differs = unchanged.getSample (0, i) != expected.getSample (0, i);
    EXPECT_TRUE (differs);
}

// A host that sets values before playback (through flush, or with the first block) hears them
// from the first sample, as after loading them.
TEST (ClapPlugin, ValuesSetBeforePlaybackSoundFromTheFirstSample)
{
    const auto input = whiteNoise (10 * kBlock);
    const auto values = asUnitsCarryThem (randomSettings (21));
    const auto expected = renderVst3 (values, {}, input);
    {
        SCOPED_TRACE ("flushed");
        auto clap = loadClap();
        sendAll (*clap, values);
        clap->flush();
        double haas = 0.0;
        ASSERT_TRUE (clap->parameterValue (0, haas));
        EXPECT_EQ (haas, ParameterPorts::fromNormalised (0, values[0]));
        expectSameSamples (renderClap (*clap, input), expected);
    }
    {
        SCOPED_TRACE ("with the first block");
        auto clap = loadClap();
        expectSameSamples (renderClap (*clap, input, [&] (int block) { if (block == 0) sendAll (*clap, values); }), expected);
    }
}

// The state is the plug-in's own state block, byte for byte: saved, loaded into a second
// instance (in whatever pieces the host's stream gives) and saved again, it is the same, the
// host reads the values back, and the second instance sounds as the VST3 does with them.
TEST (ClapPlugin, StateRoundTripsBitForBit)
{
    const auto values = asUnitsCarryThem (randomSettings (7));
    const auto input = whiteNoise (20 * kBlock);
    std::string error;
    std::vector<uint8_t> saved;
    {
        auto first = loadClap();
        juce::AudioBuffer<float> silence (2, kBlock);
        silence.clear();
        renderClap (*first, silence, [&] (int) { sendAll (*first, values); });
        ASSERT_TRUE (first->saveState (saved, error)) << error;
    }
    // It starts with the values, as every format's state block does.
    ASSERT_GE (saved.size(), (size_t) kOurParameters * 4);
    juce::MemoryInputStream in (saved.data(), saved.size(), false);
    for (int i = 0; i < kOurParameters; ++i)
        EXPECT_EQ (in.readFloat(), values[(size_t) i]) << i;

    for (const size_t chunk : { (size_t) 1 << 20, (size_t) 7 })
    {
        SCOPED_TRACE ("read in pieces of " + std::to_string (chunk));
        auto second = loadClap();
        ASSERT_TRUE (second->loadState (saved, error, chunk)) << error;
        std::vector<uint8_t> savedAgain;
        ASSERT_TRUE (second->saveState (savedAgain, error)) << error;
        EXPECT_EQ (savedAgain, saved);
        for (int i = 0; i < kOurParameters; ++i)
        {
            double value = 0.0;
            ASSERT_TRUE (second->parameterValue ((uint32_t) i, value));
            EXPECT_EQ (value, ParameterPorts::fromNormalised (i, values[(size_t) i])) << i;
        }
        // Loading a state asks for no edit to be recorded.
        EXPECT_TRUE (second->takeOutputEvents().empty());
        expectSameSamples (renderClap (*second, input), renderVst3 (values, {}, input));
    }
    auto third = loadClap();
    EXPECT_FALSE (third->loadState ({}, error));
}

// The host's bypass fades like the Bypass parameter: a 100 Hz sine through every band muted,
// switched ten times; the largest step from one sample to the next stays within the sine's own
// step plus a 256-sample fade's.
TEST (ClapPlugin, HostBypassCrossfadesWithoutAClick)
{
    constexpr int kSwitchEvery = 1000;
    const auto input = sine100Hz (12 * kSwitchEvery);
    auto plugin = loadClap (kSwitchEvery / 2);
    sendAll (*plugin, mutedSettings());
    const auto output = renderClap (*plugin, input, [&] (int block)
    {
        const int start = block * kSwitchEvery / 2;
        if (start > 0 && start % kSwitchEvery == 0)
            plugin->setParameter (kHostBypassId, (start / kSwitchEvery) % 2 == 1 ? 1.0 : 0.0);
    }, kSwitchEvery / 2);

    EXPECT_LT (largestStep (output), largestClicklessStep());
    // It did switch: silent while running, the dry sine once bypassed.
    EXPECT_LT (std::abs (output.getSample (0, 620)), 1.0e-3f);
    EXPECT_NEAR (output.getSample (0, kSwitchEvery + 620), input.getSample (0, kSwitchEvery + 620), 1.0e-6f);
    double bypassed = -1.0;
    ASSERT_TRUE (plugin->parameterValue (kHostBypassId, bypassed));
    EXPECT_EQ (bypassed, 1.0);   // the last switch, at 11000 frames, bypassed it
}

// A host that hands a mono source to the stereo input port as one channel hears it on both
// sides, as if both input channels carried it.
TEST (ClapPlugin, AOneChannelInputFeedsBothSides)
{
    auto noise = whiteNoise (20 * kBlock);
    noise.copyFrom (1, 0, noise, 0, 0, noise.getNumSamples());
    const auto values = randomSettings (31);
    auto stereo = loadClap(), mono = loadClap();
    loadSettings (*stereo, values);
    loadSettings (*mono, values);
    const auto expected = renderClap (*stereo, noise);
    // Behind the one channel lies other sound, which the plug-in must not read.
    const auto other = ::whiteNoise (kBlock, 5);
    const auto output = renderInBlocks (noise, kBlock, [] (int) {}, [&] (const float* const* in, float* const* out, int n)
    {
        const float* oneChannel[] = { in[0], other.getReadPointer (1) };
        mono->process (oneChannel, out, n, 1);
    });
    expectSameSamples (output, expected);
    EXPECT_GT (energy (output, 1), 1.0);
}

// The plug-in never allocates on the audio thread: every parameter moving by events, both
// bypasses switching, at several block sizes, then a long silence and sound again.
TEST (ClapPlugin, ProcessingAllocatesNothing)
{
    using namespace realtime_counters;
    // The plug-in's own calls must reach the counters, or this test proves nothing.
    ASSERT_TRUE (seenByLoadedLibraries()) << "the test program does not export its operator new";
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> uniform (0.0f, 1.0f);
    for (const int blockSize : { 1, 64, 512, 1024 })
    {
        SCOPED_TRACE (blockSize);
        auto plugin = loadClap (blockSize);
        juce::AudioBuffer<float> buffer (2, blockSize);
        float* channels[] = { buffer.getWritePointer (0), buffer.getWritePointer (1) };
        auto processCounted = [&]
        {
            CountedRegion region;
            plugin->process (channels, channels, blockSize);
        };
        constexpr int kBlocks = 200;
        reset();
        for (int block = 0; block < kBlocks; ++block)
        {
            for (int i = 0; i < kOurParameters - 1; ++i)
                plugin->setParameter ((uint32_t) i, ParameterPorts::fromNormalised (i, uniform (rng)), (uint32_t) (i % blockSize));
            plugin->setParameter ((uint32_t) kOurParameters - 1, (block / 20) % 2 == 0 ? 0.0 : 1.0);
            plugin->setParameter (kHostBypassId, (block / 30) % 2 == 0 ? 0.0 : 1.0);
            for (int ch = 0; ch < 2; ++ch)
                for (int n = 0; n < blockSize; ++n)
                    buffer.setSample (ch, n, uniform (rng) - 0.5f);
            processCounted();
        }
        silenceThenSound (buffer, kRate, rng, processCounted);
        EXPECT_EQ (allocations.load(), 0);
    }
}

TEST (ClapPlugin, RefusesAFileThatIsNoClap)
{
    TemporaryFolder folder;
    const auto notClap = folder.getFile().getChildFile ("Other.clap");
    ASSERT_TRUE (notClap.replaceWithText ("not a plug-in"));
    ClapPlugin plugin;
    std::string error;
    EXPECT_FALSE (plugin.load (notClap.getFullPathName().toStdString(), kRate, kBlock, error));
    EXPECT_NE (error.find ("cannot load"), std::string::npos) << error;
}
