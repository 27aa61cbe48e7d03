// What a DAW sees of the built bundle: description, parameters, layouts, audio and state.

#include "HostedPluginFixture.h"
#include "support/CrossoverModel.h"
#include "support/ThreadWakeUps.h"

#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <cmath>
#include <cstring>

// Loaded with its window closed, the plug-in lets the machine sleep. Until an editor opens, its
// JUCE serves the plug-in's messages on a thread of its own, which must wait for work rather than
// look for it every millisecond (about a thousand wake-ups a second, with nothing to do).
TEST_F (HostedPlugin, AnInstanceWithItsWindowClosedLetsTheMachineSleep)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (kRate, kBlock);
    juce::Thread::sleep (200);

    const auto self = juce::String ((juce::int64) gettid());
    const auto others = [&self] (const juce::File& task) { return task.getFileName() != self; };
    const long before = threadWakeUps (others);
    juce::Thread::sleep (1000);
    const long woken = threadWakeUps (others) - before;
    // The plug-in's thread looks again every 50 ms at most (20 a second); the host's JUCE timer
    // thread adds a few, its messages waiting for a loop this test does not run.
    EXPECT_LT (woken, 200) << "wake-ups of the other threads in one idle second";
    instance->releaseResources();
}

TEST_F (HostedPlugin, DescribesItselfAsZuvotoneBrume2Effect)
{
    EXPECT_EQ (description->pluginFormatName, "VST3");
    EXPECT_EQ (description->name, "Brume 2");
    EXPECT_EQ (description->manufacturerName, "Zuvotone");
    EXPECT_EQ (description->version, BRUME2_PROJECT_VERSION);
    EXPECT_TRUE (description->category.contains ("Fx")) << description->category;
    EXPECT_FALSE (description->isInstrument);
    EXPECT_EQ (description->numInputChannels, 2);
    EXPECT_EQ (description->numOutputChannels, 2);

    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->getName(), "Brume 2");
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
    EXPECT_EQ (instance->getLatencySamples(), 0);
}

// JUCE's wrapper publishes a program list holding our one program; a host reading it (and the
// VST3 conformance suite) refuses a program without a name.
TEST_F (HostedPlugin, PublishesItsOneProgramWithAName)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    struct Visitor : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } visitor;
    instance->getExtensions (visitor);
    ASSERT_NE (visitor.component, nullptr);

    Steinberg::Vst::IUnitInfo* units = nullptr;
    ASSERT_EQ (visitor.component->queryInterface (Steinberg::Vst::IUnitInfo::iid, (void**) &units), Steinberg::kResultOk);
    ASSERT_NE (units, nullptr);

    ASSERT_EQ (units->getProgramListCount(), 1);
    Steinberg::Vst::ProgramListInfo list {};
    ASSERT_EQ (units->getProgramListInfo (0, list), Steinberg::kResultOk);
    ASSERT_EQ (list.programCount, 1);
    Steinberg::Vst::String128 name {};
    ASSERT_EQ (units->getProgramName (list.id, 0, name), Steinberg::kResultOk);
    EXPECT_EQ (juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name))), "Default");
    units->release();
}

TEST_F (HostedPlugin, ReportsATailThatCoversTheLongestDelayAndTheRingOut)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (setLayout (*instance, juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo()));
    // Every band delayed by the full 40 ms, on the left (Haas 1) and the right (Haas 0) alternately.
    for (int band = 0; band < 16; ++band)
        instance->getParameters()[band]->setValue (band % 2 == 0 ? 1.0f : 0.0f);
    instance->prepareToPlay (kRate, kBlock);

    const double tail = instance->getTailLengthSeconds();
    EXPECT_GE (tail, 0.04);
    EXPECT_LE (tail, 0.5);

    // Half a second of noise, then silence: what comes out after the input stops must be below
    // -120 dBFS once the reported tail has passed, and well above it 40 ms after the end.
    const int inputLength = (int) kRate / 2;
    auto signal = whiteNoise (inputLength + (int) kRate);
    signal.clear (0, inputLength, (int) kRate);
    signal.clear (1, inputLength, (int) kRate);
    render (*instance, signal);
    instance->releaseResources();

    int lastAudible = inputLength;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = inputLength; i < signal.getNumSamples(); ++i)
            if (std::abs (signal.getSample (ch, i)) > 1.0e-6f)
                lastAudible = std::max (lastAudible, i);
    EXPECT_GT (lastAudible - inputLength, (int) (0.04 * kRate)) << "the delayed bands should sound past 40 ms";
    EXPECT_LE (lastAudible - inputLength, (int) (tail * kRate)) << "audio after the reported tail";
}

TEST_F (HostedPlugin, ListsOurParametersFirstInTableOrder)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    const auto& parameters = instance->getParameters();
    // JUCE's wrapper appends its own host-bypass parameter because ours is not announced as one;
    // a host's list must tell it from our "Bypass".
    ASSERT_GE (parameters.size(), kOurParameters);
    ASSERT_LE (parameters.size(), kOurParameters + 1);
    if (parameters.size() > kOurParameters)
    {
        EXPECT_EQ (parameters[kOurParameters]->getName (100), "Host Bypass");
    }

    for (int i = 0; i < kOurParameters; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (parameters[i]->getName (100), expectedParameterName (i));
        const float expectedDefault = (i >= 32 && i < 48) ? 1.0f : (i == kBypassIndex ? 0.0f : 0.5f);
        EXPECT_FLOAT_EQ (parameters[i]->getValue(), expectedDefault);
        EXPECT_TRUE (parameters[i]->isAutomatable());
    }
}

TEST_F (HostedPlugin, AcceptsStereoAndMonoIntoStereoOnly)
{
    using Set = juce::AudioChannelSet;
    struct Case { Set in, out; bool supported; const char* what; };
    const Case cases[] = {
        { Set::stereo(), Set::stereo(), true, "stereo -> stereo" },
        { Set::mono(), Set::stereo(), true, "mono -> stereo" },
        { Set::mono(), Set::mono(), false, "mono -> mono" },
        { Set::stereo(), Set::mono(), false, "stereo -> mono" },
        { Set::quadraphonic(), Set::stereo(), false, "quad -> stereo" },
        { Set::stereo(), Set::create5point1(), false, "stereo -> 5.1" },
        { Set::createLCR(), Set::createLCR(), false, "3 -> 3" },
    };

    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (setLayout (*instance, c.in, c.out), c.supported);
        if (c.supported)
        {
            EXPECT_EQ (instance->getMainBusNumInputChannels(), c.in.size());
            EXPECT_EQ (instance->getMainBusNumOutputChannels(), c.out.size());
        }
    }
}

TEST_F (HostedPlugin, BypassedOutputEqualsInputOnceCrossfadeIsDone)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (setLayout (*instance, juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo()));
    instance->prepareToPlay (kRate, kBlock);

    // Playing, then switched to bypass ahead of the third block.
    const auto input = whiteNoise (6 * kBlock);
    auto output = input;
    juce::MidiBuffer midi;
    for (int block = 0; block < 6; ++block)
    {
        if (block == 2)
            instance->getParameters()[kBypassIndex]->setValue (1.0f);
        juce::AudioBuffer<float> part (output.getArrayOfWritePointers(), 2, block * kBlock, kBlock);
        instance->processBlock (part, midi);
    }
    instance->releaseResources();

    // The 256-sample crossfade starts with that block and ends within it; the output is then the input.
    const int switched = 2 * kBlock;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = switched + 256; i < input.getNumSamples(); ++i)
            ASSERT_EQ (output.getSample (ch, i), input.getSample (ch, i)) << "channel " << ch << " sample " << i;

    // ...and while it runs, the output is not simply the input.
    bool differs = false;
    for (int i = switched; i < switched + 256 && ! differs; ++i)
        differs = output.getSample (0, i) != input.getSample (0, i);
    EXPECT_TRUE (differs);
}

// The host's own bypass switch (the VST3 bypass parameter JUCE's wrapper adds after ours) fades
// like our Bypass: a 100 Hz sine through every band muted, switched between the muted sound and the
// dry sine ten times at different points of its cycle. A hard switch would jump by up to the
// sine's amplitude (0.5); a 256-sample crossfade moves at most 0.5 / 256 per sample on top of the
// sine's own largest step (0.5 * 2 pi * 100 / 48000 = 0.0065).
TEST_F (HostedPlugin, HostBypassCrossfadesLikeTheBypassParameter)
{
    constexpr double kAmplitude = 0.5;
    constexpr int kSwitchEvery = 1000, kSwitchBlock = 500;
    const double sineStep = kAmplitude * juce::MathConstants<double>::twoPi * 100.0 / kRate;
    const double fadeStep = kAmplitude * juce::MathConstants<double>::halfPi / 256.0;   // even a quarter-sine fade
    juce::AudioBuffer<float> input (2, 12 * kSwitchEvery);
    for (int i = 0; i < input.getNumSamples(); ++i)
        for (int ch = 0; ch < 2; ++ch)
            input.setSample (ch, i, (float) (kAmplitude * std::sin (juce::MathConstants<double>::twoPi * 100.0 * i / kRate)));

    struct Case { const char* what; bool hostSwitch; };
    for (const Case c : { Case { "the host's bypass", true }, Case { "the Bypass parameter", false } })
    {
        SCOPED_TRACE (c.what);
        auto instance = createInstance();
        ASSERT_NE (instance, nullptr);
        ASSERT_TRUE (setLayout (*instance, juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo()));
        auto* hostBypass = instance->getBypassParameter();
        ASSERT_NE (hostBypass, nullptr);
        ASSERT_NE (hostBypass, instance->getParameters()[kBypassIndex]) << "the host bypass is JUCE's, not ours";
        auto* bypass = c.hostSwitch ? hostBypass : instance->getParameters()[kBypassIndex];
        for (int band = 0; band < 16; ++band)
            instance->getParameters()[48 + band]->setValue (0.0f);   // every band's gain at -inf dB
        instance->prepareToPlay (kRate, kSwitchBlock);

        auto output = input;
        juce::MidiBuffer midi;
        for (int start = 0; start < output.getNumSamples(); start += kSwitchBlock)
        {
            if (start > 0 && start % kSwitchEvery == 0)
                bypass->setValue ((start / kSwitchEvery) % 2 == 1 ? 1.0f : 0.0f);
            juce::AudioBuffer<float> part (output.getArrayOfWritePointers(), 2, start, kSwitchBlock);
            instance->processBlock (part, midi);
        }
        instance->releaseResources();

        double largestStep = 0.0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 1; i < output.getNumSamples(); ++i)
                largestStep = std::max (largestStep, (double) std::abs (output.getSample (ch, i) - output.getSample (ch, i - 1)));
        EXPECT_LT (largestStep, sineStep + fadeStep + 1.0e-4);

        // It did switch: silent while processing, the dry sine once bypassed.
        const int processing = 500, bypassed = kSwitchEvery + 500;
        EXPECT_LT (std::abs (output.getSample (0, processing + 120)), 1.0e-3f);
        EXPECT_NEAR (output.getSample (0, bypassed + 120), input.getSample (0, bypassed + 120), 1.0e-6f);
    }
}

// Prepared while bypassed, as a render or playback that starts bypassed is: the input from the
// first sample, with no fade from a processed sound that never played.
TEST_F (HostedPlugin, PreparedWhileBypassedPassesTheInputFromTheFirstSample)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (setLayout (*instance, juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo()));
    instance->getParameters()[kBypassIndex]->setValue (1.0f);
    instance->prepareToPlay (kRate, kBlock);
    const auto input = whiteNoise (2 * kBlock);
    auto output = input;
    render (*instance, output);
    instance->releaseResources();
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (output.getSample (ch, i), input.getSample (ch, i)) << "channel " << ch << " sample " << i;
}

TEST_F (HostedPlugin, DefaultsKeepWhiteNoiseEnergyUpToTheCrossoverRipple)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (setLayout (*instance, juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo()));
    instance->prepareToPlay (kRate, kBlock);

    const auto input = whiteNoise ((int) kRate * 2);
    auto output = input;
    render (*instance, output);
    instance->releaseResources();

    // Each four-way split sums to an allpass, but the tier-2 groups carry different phases where
    // they meet at the tier-1 crossovers, so the summed bank dips there (deepest about -1.9 dB near
    // 3.1 kHz). Over a flat spectrum it passes the mean of |H|^2, computed here from the filters'
    // transfer functions; unity width (0.707 for 1/sqrt 2, twice) scales the level by 2 * 0.707^2.
    // The waveform changes a lot.
    const double expectedEnergy = CrossoverModel::whiteNoiseEnergyRatio (kRate) * juce::square (2.0 * 0.707 * 0.707);
    for (int ch = 0; ch < 2; ++ch)
    {
        SCOPED_TRACE (ch);
        double inEnergy = 0.0, outEnergy = 0.0, difference = 0.0;
        for (int i = 0; i < input.getNumSamples(); ++i)
        {
            inEnergy += juce::square ((double) input.getSample (ch, i));
            outEnergy += juce::square ((double) output.getSample (ch, i));
            difference += juce::square ((double) output.getSample (ch, i) - input.getSample (ch, i));
        }
        EXPECT_NEAR (outEnergy / inEnergy, expectedEnergy, 0.005);
        EXPECT_GT (difference / inEnergy, 0.01);
    }
}

TEST_F (HostedPlugin, MonoInputReachesBothOutputs)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (setLayout (*instance, juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo()));
    instance->prepareToPlay (kRate, kBlock);

    auto signal = whiteNoise (4 * kBlock);
    signal.clear (1, 0, signal.getNumSamples());   // only channel 0 is an input
    render (*instance, signal);
    instance->releaseResources();

    double left = 0.0, right = 0.0;
    for (int i = 0; i < signal.getNumSamples(); ++i)
    {
        left += juce::square ((double) signal.getSample (0, i));
        right += juce::square ((double) signal.getSample (1, i));
        ASSERT_FLOAT_EQ (signal.getSample (0, i), signal.getSample (1, i)) << i;
    }
    EXPECT_GT (left, 1.0);
    EXPECT_NEAR (right / left, 1.0, 1e-6);
}

TEST_F (HostedPlugin, StateRestoresEveryParameterIntoASecondInstance)
{
    auto first = createInstance();
    ASSERT_NE (first, nullptr);
    const auto& firstParameters = first->getParameters();
    std::array<float, kOurParameters> values {};
    for (int i = 0; i < kOurParameters; ++i)
    {
        values[(size_t) i] = (float) ((i * 37) % 101) / 100.0f;   // every parameter away from its default
        firstParameters[i]->setValue (values[(size_t) i]);
    }
    first->prepareToPlay (kRate, kBlock);
    juce::AudioBuffer<float> block (2, kBlock);
    block.clear();
    juce::MidiBuffer midi;
    first->processBlock (block, midi);   // as in a host, the values reach the plug-in with a block

    juce::MemoryBlock state;
    first->getStateInformation (state);
    first->releaseResources();
    ASSERT_GT (state.getSize(), 0u);

    auto second = createInstance();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (state.getData(), (int) state.getSize());
    const auto& secondParameters = second->getParameters();
    for (int i = 0; i < kOurParameters; ++i)
        EXPECT_FLOAT_EQ (secondParameters[i]->getValue(), values[(size_t) i]) << expectedParameterName (i);
}

// A user install, `cmake --install build --prefix ~/.local`, gives a plug-in that finds its
// factory presets: a new instance starts from the installed "Stereo Width" / "Init". (HOME is a
// temporary folder here; the installed Init is marked so that it is told from the defaults.)
TEST_F (HostedPlugin, AUserInstallFindsItsFactoryPresets)
{
    const juce::File home (juce::SystemStats::getEnvironmentVariable ("HOME", {}));
    ASSERT_TRUE (home.isAChildOf (juce::File::getSpecialLocation (juce::File::tempDirectory)) || home.getFullPathName().startsWith ("/tmp/"));
    const auto systemLibrary = juce::File (BRUME2_INSTALL_PREFIX).getChildFile ("share/Zuvotone/Brume 2/Factory Presets");
    if (systemLibrary.isDirectory())
        GTEST_SKIP() << "a library installed in " << systemLibrary.getFullPathName() << " comes first";
    // An absolute destination (a build configured by tools/setup.sh for the user's own folders)
    // ignores --prefix: installing would write outside this test's temporary home.
    if (juce::File::isAbsolutePath (BRUME2_FACTORY_PRESETS_INSTALL_DIR))
        GTEST_SKIP() << "this build installs its presets into " << BRUME2_FACTORY_PRESETS_INSTALL_DIR
                     << ", not below a prefix; run the test in a build folder of its own";

    juce::ChildProcess install;
    ASSERT_TRUE (install.start (juce::StringArray { BRUME2_CMAKE_COMMAND, "--install", BRUME2_BUILD_DIR, "--prefix",
                                                    home.getChildFile (".local").getFullPathName(),
                                                    "--component", "factory_presets" }));
    const auto output = install.readAllProcessOutput();
    ASSERT_EQ (install.getExitCode(), 0u) << output;

    const auto init = home.getChildFile (".local/share/Zuvotone/Brume 2/Factory Presets/01_Stereo Width/01_Init.brumepreset");
    juce::MemoryBlock bytes;
    ASSERT_TRUE (init.loadFileAsData (bytes)) << output;
    ASSERT_EQ (bytes.getSize(), 276u);
    constexpr int kGainBand1 = 48;
    constexpr float kMarker = 0.3f;
    std::memcpy (static_cast<char*> (bytes.getData()) + 16 + 4 * kGainBand1, &kMarker, 4);   // little-endian host
    ASSERT_TRUE (init.replaceWithData (bytes.getData(), bytes.getSize()));

    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    EXPECT_FLOAT_EQ (instance->getParameters()[kGainBand1]->getValue(), kMarker);
    instance.reset();
    home.getChildFile (".local").deleteRecursively();
}
