/*
 * Google Test checks of the processor as a host meets it: its parameter table, bus layouts,
 * program and MIDI answers, the working sample rate, mono input, exact silence, recovery from
 * non-finite input, empty blocks, bypass and the state of a fresh instance. Each test gets a
 * fixture holding temporary roots and a processor built on them; fillNoise writes seeded noise and
 * process runs one processBlock with an empty MIDI buffer. Several tests build further processors
 * on the same roots, feed them identical input and compare their outputs with exact float
 * equality, so they rely on processing being deterministic for equal settings and input.
 */
#include "TestSupport.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace
{
struct ProcessorFixture : ::testing::Test
{
    // Declared before the processor because members are constructed in declaration order and the
    // processor is built from these roots.
    TemporaryRoots roots;
    Brume2AudioProcessor processor { roots.roots() };

    // Draws all of channel 0, then channel 1, from one generator, so the same seed and buffer size
    // always give the same samples; tests pass other seeds when consecutive blocks must differ.
    void fillNoise (juce::AudioBuffer<float>& buffer, unsigned seed = 5)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> d (-0.5f, 0.5f);
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int n = 0; n < buffer.getNumSamples(); ++n)
                buffer.setSample (ch, n, d (rng));
    }

    void process (juce::AudioBuffer<float>& buffer)
    {
        // A new, empty MIDI buffer for each call; none of these tests sends MIDI.
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }
};

using Processor = ProcessorFixture;
} // namespace

TEST_F (Processor, ParametersInTableOrderWithExactIdentifiers)
{
    const auto& params = processor.getParameters();
    // 65 parameters: 16 bands each of Haas, Pan, Width and Gain at indices 0 to 63, then Bypass at
    // 64.
    ASSERT_EQ (params.size(), 65);

    struct Case { int index; const char* id; const char* name; float defaultValue; };
    // Spot cases at the ends of the groups: an identifier is the index in decimal followed by the
    // name, so index 15 gives "15Haas Band 16". Width defaults to 1.0, Bypass to 0.0 and the
    // others to 0.5.
    for (const auto& c : { Case { 0, "0Haas Band 1", "Haas Band 1", 0.5f },
                           Case { 15, "15Haas Band 16", "Haas Band 16", 0.5f },
                           Case { 16, "16Pan Band 1", "Pan Band 1", 0.5f },
                           Case { 32, "32Width Band 1", "Width Band 1", 1.0f },
                           Case { 47, "47Width Band 16", "Width Band 16", 1.0f },
                           Case { 63, "63Gain Band 16", "Gain Band 16", 0.5f },
                           Case { 64, "64Bypass", "Bypass", 0.0f } })
    {
        // Bypass is an AudioParameterFloat too; ASSERT_NE ends the case before a null pointer
        // could be used.
        auto* p = dynamic_cast<juce::AudioParameterFloat*> (params[c.index]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), c.id);
        EXPECT_EQ (p->getName (100), c.name);
        EXPECT_EQ (params[c.index]->getDefaultValue(), c.defaultValue);
        EXPECT_EQ (p->getVersionHint(), 1);
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_EQ (p->getLabel(), "");
    }

    // Checks all 65 against kParameterSpecs: the index prefix of the identifier and, on a fresh
    // processor, a current value equal to the spec's normalised default.
    for (int i = 0; i < 65; ++i)
    {
        auto* p = dynamic_cast<juce::AudioParameterFloat*> (params[i]);
        EXPECT_EQ (p->getParameterID(), juce::String (i) + kParameterSpecs[(size_t) i].name);
        EXPECT_EQ (params[i]->getValue(), kParameterSpecs[(size_t) i].normalisedDefault());
    }
    // Bypass is an ordinary parameter, not one declared to the host as its bypass parameter.
    EXPECT_EQ (processor.getBypassParameter(), nullptr);
}

TEST_F (Processor, BusLayouts)
{
    using Set = juce::AudioChannelSet;
    struct Case { Set in, out; bool supported; };
    // Only a stereo output is accepted, fed by a mono or stereo input; a mono output, surround or
    // LCR buses and a disabled input are refused.
    const Case cases[] = {
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), true },
        { Set::mono(), Set::mono(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::create5point1(), Set::stereo(), false },
        { Set::stereo(), Set::createLCR(), false },
        { Set::disabled(), Set::stereo(), false },
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        // The streamed descriptions name the failing layout, since the loop alone would report
        // only the assertion.
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.supported)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST_F (Processor, AnswersTheHostsQuestions)
{
    EXPECT_EQ (processor.getName(), "Brume 2");
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");   // hosts refuse an unnamed program
    // Switching to a program that does not exist and renaming the only one are both ignored, as
    // the next two checks show.
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "x");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getLatencySamples(), 0);
    EXPECT_TRUE (processor.hasEditor());
}

// Below 44.1 kHz the engine works as if at 44.1 kHz, so the longest Haas delay is 40 ms of the
// working rate: 1764 host samples at 22.05 kHz, 1920 at 48 kHz. The undelayed channel keeps the
// shortest delay, one sample.
TEST_F (Processor, WorkingRateIsAtLeast44100)
{
    // Indices 0 to 15 are the Haas parameters of the 16 bands.
    for (int band = 0; band < 16; ++band)
        processor.getParameterByIndex (band).setValueNotifyingHost (1.0f);   // left delayed fully

    struct Case { double hostRate; double workingRate; };
    for (const auto c : { Case { 22050.0, 44100.0 }, Case { 44100.0, 44100.0 }, Case { 48000.0, 48000.0 }, Case { 192000.0, 192000.0 } })
    {
        SCOPED_TRACE (c.hostRate);
        processor.prepareToPlay (c.hostRate, 512);
        // 50 ms of the working rate, counted in host samples, leaves room past the 40 ms delay:
        // 2205 samples at 22.05 kHz, where the delayed impulse should land near 1764.
        const int length = (int) (0.05 * c.workingRate);
        juce::AudioBuffer<float> buffer (2, length);
        buffer.clear();
        buffer.setSample (0, 0, 1.0f);
        buffer.setSample (1, 0, 1.0f);
        // Fed in slices no longer than the prepared 512, the last one shorter: 2205 samples go as
        // four of 512 and one of 157.
        for (int from = 0; from < length; from += 512)
        {
            // This buffer refers to the same channel data starting at offset from, so the
            // processor writes its output into buffer in place.
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, from, std::min (512, length - from));
            process (block);
        }

        // Index of the first sample louder than 1e-4 in that channel, or -1 if the impulse never
        // comes out.
        auto firstSound = [&] (int ch)
        {
            for (int n = 0; n < length; ++n)
                if (std::abs (buffer.getSample (ch, n)) > 1.0e-4f)
                    return n;
            return -1;
        };
        const double longest = 0.04 * c.workingRate;
        // Accepts from one sample before to two after the truncated longest delay: 1919 to 1922 at
        // 48 kHz.
        EXPECT_GE (firstSound (0), (int) longest - 1);
        EXPECT_LE (firstSound (0), (int) longest + 2);
        // The right channel comes out at sample 1 whatever the host rate.
        EXPECT_EQ (firstSound (1), 1);
    }
}

TEST_F (Processor, MonoInputFeedsBothChannels)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    // ASSERT stops the test if the layout is refused, since the checks below would then mean
    // nothing.
    ASSERT_TRUE (processor.setBusesLayout (layout));
    processor.prepareToPlay (44100.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    fillNoise (buffer);
    // Channel 1 now holds noise up to 500 in magnitude, while only channel 0 is the mono input.
    buffer.applyGain (1, 0, 512, 1000.0f);   // junk in the output-only channel must not leak
    process (buffer);

    float energy = 0.0f;
    for (int n = 0; n < 512; ++n)
    {
        // Both outputs must be bit-identical: the mono input reaches them alike and the amplified
        // junk shows in neither.
        EXPECT_EQ (buffer.getSample (0, n), buffer.getSample (1, n));
        energy += buffer.getSample (1, n) * buffer.getSample (1, n);
    }
    // Sum of squares over the 512 right-channel samples; above 1.0 shows the input was passed on
    // rather than replaced by silence.
    EXPECT_GT (energy, 1.0f);
}

TEST_F (Processor, SilenceInGivesExactSilenceOut)
{
    juce::AudioBuffer<float> buffer (2, 1024);
    fillNoise (buffer);
    process (buffer);   // leave something in the filters and delay lines

    // A different rate and block size from the first block; the silent blocks that follow must be
    // exactly zero whatever the noise left behind.
    processor.prepareToPlay (48000.0, 1024);
    for (int block = 0; block < 8; ++block)
    {
        buffer.clear();
        process (buffer);
        for (int ch = 0; ch < 2; ++ch)
            for (int n = 0; n < buffer.getNumSamples(); ++n)
                ASSERT_EQ (buffer.getSample (ch, n), 0.0f);
    }
}

// A host sending NaN or infinity once must not silence the plug-in for good.
TEST_F (Processor, NonFiniteInputDoesNotPoisonTheFilters)
{
    processor.prepareToPlay (44100.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    fillNoise (buffer);
    // One NaN on the left at sample 10 and one infinity on the right at sample 20.
    buffer.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
    buffer.setSample (1, 20, std::numeric_limits<float>::infinity());
    process (buffer);

    for (int block = 0; block < 4; ++block)
    {
        // Seeds 9 to 12, so each of the four blocks is new noise.
        fillNoise (buffer, (unsigned) block + 9);
        process (buffer);
        for (int ch = 0; ch < 2; ++ch)
            for (int n = 0; n < 256; ++n)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, n)));
    }
    // The input noise has an RMS of about 0.29 (0.5 over the square root of 3); a left-channel RMS
    // above 0.05 in the last block shows sound still passes.
    EXPECT_GT (buffer.getRMSLevel (0, 0, 256), 0.05f);
}

TEST_F (Processor, EmptyBlockLeavesTheGlidesWhereTheyWere)
{
    // A host may send a block of no samples after changing parameters: the glides towards the
    // new values then start with the next real block, exactly as without the empty one.
    Brume2AudioProcessor withoutEmptyBlock { roots.roots() }, unchanged { roots.roots() };
    juce::AudioBuffer<float> input (2, 512);
    fillNoise (input, 21);
    juce::OwnedArray<juce::AudioBuffer<float>> outputs;
    // Outputs are added in the order processor, withoutEmptyBlock, unchanged, so outputs[0], [1]
    // and [2] belong to them.
    for (auto* p : { &processor, &withoutEmptyBlock, &unchanged })
    {
        p->prepareToPlay (44100.0, 512);
        if (p != &unchanged)
        {
            p->getParameterByIndex (kPanFirstIndex).setValueNotifyingHost (0.0f);   // pan band 1 hard left
            // Haas band 6 to 0.9 as a second change; unchanged keeps every default.
            p->getParameterByIndex (kHaasFirstIndex + 5).setValueNotifyingHost (0.9f);
        }
        juce::MidiBuffer midi;
        if (p == &processor)
        {
            // Two channels and no samples, given only to the fixture's processor.
            juce::AudioBuffer<float> empty (2, 0);
            p->processBlock (empty, midi);
        }
        // Each processor works in place on its own copy of the same input.
        outputs.add (new juce::AudioBuffer<float> (input));
        p->processBlock (*outputs.getLast(), midi);
    }
    for (int ch = 0; ch < 2; ++ch)
        for (int n = 0; n < 512; ++n)
            ASSERT_EQ (outputs[0]->getSample (ch, n), outputs[1]->getSample (ch, n)) << "channel " << ch << " sample " << n;
    // ...and the changes are heard within the block.
    float difference = 0.0f;
    for (int n = 0; n < 512; ++n)
        difference = std::max (difference, std::abs (outputs[0]->getSample (1, n) - outputs[2]->getSample (1, n)));
    EXPECT_GT (difference, 1.0e-3f);
}

TEST_F (Processor, BypassedOutputEqualsInputAndMetersStillMove)
{
    processor.prepareToPlay (44100.0, 512);
    // Bypass switched on; the first block then still carries the crossfade, so only the second is
    // compared with its input.
    processor.getParameterByIndex (kBypassParameterIndex).setValueNotifyingHost (1.0f);

    juce::AudioBuffer<float> buffer (2, 512);
    fillNoise (buffer);
    process (buffer);   // the 256-sample crossfade

    // Meters cleared after the crossfade, so a peak seen below comes from the bypassed block
    // alone.
    processor.engine.getMeters().clear();
    fillNoise (buffer, 77);
    // Copy of the input kept for the exact comparison.
    const juce::AudioBuffer<float> input (buffer);
    process (buffer);
    for (int ch = 0; ch < 2; ++ch)
        for (int n = 0; n < 512; ++n)
            ASSERT_EQ (buffer.getSample (ch, n), input.getSample (ch, n));

    // The first left peak meter rises though the output equals the input.
    EXPECT_GT (processor.engine.getMeters().peakLeft[0].load(), 0.0f);
}

// A fresh instance starts settled: its first block sounds as that of an instance which has run
// through a second of silence, past every glide.
TEST_F (Processor, FreshInstanceStartsSettled)
{
    // Not prepared, like the fixture's processor, so both start from the same settings.
    Brume2AudioProcessor runIn { roots.roots() };
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> silence (2, 441);
    // 100 blocks of 441 samples, 44100 samples of silence in all.
    for (int block = 0; block < 100; ++block)
    {
        silence.clear();
        runIn.processBlock (silence, midi);
    }

    juce::AudioBuffer<float> fresh (2, 2048);
    fillNoise (fresh);
    // Both processors receive this same noise, so any difference comes from their state alone.
    juce::AudioBuffer<float> settled (fresh);
    // The fixture's processor has processed nothing before this block.
    process (fresh);
    runIn.processBlock (settled, midi);
    for (int ch = 0; ch < 2; ++ch)
        for (int n = 0; n < 2048; ++n)
            ASSERT_EQ (fresh.getSample (ch, n), settled.getSample (ch, n)) << "channel " << ch << " sample " << n;
}
