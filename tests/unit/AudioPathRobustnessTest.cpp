// What a host can throw at the audio path during a live mix: NaN parameter values, absurd input,
// automation in short blocks, a state load mid-stream. The sound must stay finite and arrive
// exactly where a freshly loaded instance is.

#include "ProcessorRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr double kRate = 48000.0;
} // namespace

// A NaN written to a parameter (a host's text field accepts "nan") is taken as the parameter's
// default, and the block in which the value is valid again sounds as if the NaN had never been.
TEST (AudioPath, NaNParameterValueSoundsAsTheDefaultAndLeavesNoTrace)
{
    struct Case { const char* what; int parameter; float validValue; };
    const Case cases[] = {
        { "Haas band 3", 2, 0.95f },
        { "Haas band 16", 15, 0.1f },
        { "Pan band 1", 16, 0.2f },
        { "Width band 7", 38, 0.3f },
        { "Gain band 12", 59, 0.8f },
        { "Bypass", kBypassParameterIndex, 1.0f },
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr int kBlock = 128;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ProcessorRig poisoned, clean;   // `clean` gets the default where `poisoned` gets NaN
        poisoned.processor.prepareToPlay (kRate, kBlock);
        clean.processor.prepareToPlay (kRate, kBlock);
        juce::AudioBuffer<float> a (2, kBlock), b (2, kBlock);

        int block = 0;
        for (; block < 4; ++block)
        {
            poisoned.processor.getParameterByIndex (c.parameter).setValue (nan);
            poisoned.processNoiseBlock (a, block);
            clean.processNoiseBlock (b, block);
            ASSERT_TRUE (allFinite (a)) << "block " << block;
            ASSERT_EQ (firstDifference (a, b), -1) << "block " << block;
        }

        // Valid again: from this very block on, both instances are the same.
        poisoned.processor.getParameterByIndex (c.parameter).setValue (c.validValue);
        clean.processor.getParameterByIndex (c.parameter).setValue (c.validValue);
        for (; block < 12; ++block)
        {
            poisoned.processNoiseBlock (a, block);
            clean.processNoiseBlock (b, block);
            ASSERT_TRUE (allFinite (a)) << "block " << block;
            ASSERT_EQ (firstDifference (a, b), -1) << "block " << block;
        }
    }
}

// Two instances with the same band settings, prepared, that have played the same noise blocks:
// `hit` is then given an absurd input, `clean` silence in its place.
struct AbsurdInputPair
{
    ProcessorRig hit, clean;
    juce::AudioBuffer<float> a, b;   // hit's block, clean's block

    AbsurdInputPair (unsigned seed, int blockSize, int blocksPlayed) : a (2, blockSize), b (2, blockSize)
    {
        const auto settings = randomBandSettings (seed);
        for (auto* rig : { &hit, &clean })
        {
            rig->set (settings);
            rig->processor.prepareToPlay (kRate, blockSize);
        }
        for (int block = 0; block < blocksPlayed; ++block)
        {
            hit.processNoiseBlock (a, block);
            clean.processNoiseBlock (b, block);
        }
    }

    // Processes a and b as they are: the output must be the same and finite, and so must that of
    // the noise blocks that follow.
    void expectTheSameFromNowOn (int nextBlock)
    {
        hit.process (a);
        clean.process (b);
        ASSERT_TRUE (allFinite (a));
        ASSERT_EQ (firstDifference (a, b), -1);
        for (int block = nextBlock; block < nextBlock + 8; ++block)
        {
            hit.processNoiseBlock (a, block);
            clean.processNoiseBlock (b, block);
            ASSERT_EQ (firstDifference (a, b), -1) << "block " << block;
        }
    }
};

// Absurd input (finite, but enough to overflow the filters for good) counts as silence, like a
// non-finite one: the output is what silence in its place gives, then and afterwards.
TEST (AudioPath, AbsurdInputCountsAsSilence)
{
    constexpr int kBlock = 256;
    const float inf = std::numeric_limits<float>::infinity();
    for (const float absurd : { 1.0e35f, -3.0e38f, std::numeric_limits<float>::max(), 2.0e10f, inf })
    {
        SCOPED_TRACE (absurd);
        AbsurdInputPair pair (3, kBlock, 3);
        for (int ch = 0; ch < 2; ++ch)
            for (int n = 0; n < kBlock; ++n)
                pair.a.setSample (ch, n, (n % 2 == 0) ? absurd : -absurd);
        pair.b.clear();
        pair.expectTheSameFromNowOn (4);
    }
}

// One absurd sample among real ones counts as silence wherever it falls: at the block's start,
// inside, or among the last samples of a block that is not a whole number of vectors. The other
// instance gets a zero in its place.
TEST (AudioPath, OneAbsurdSampleAnywhereInABlockCountsAsSilence)
{
    constexpr int kBlock = 203;
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case { int channel, position; float value; };
    const Case cases[] = {
        { 0, 0, nan }, { 1, 0, -inf }, { 0, 7, 2.0e10f }, { 1, 96, -1.0e35f }, { 0, 199, nan },
        { 1, 200, inf }, { 0, 202, -2.0e10f }, { 1, 202, nan },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.channel) + " " + juce::String (c.position) + " " + juce::String (c.value));
        AbsurdInputPair pair (5, kBlock, 2);
        fillNoiseBlock (pair.a, 2);
        fillNoiseBlock (pair.b, 2);
        pair.a.setSample (c.channel, c.position, c.value);
        pair.b.setSample (c.channel, c.position, 0.0f);
        pair.expectTheSameFromNowOn (3);
    }
}

// A real signal far above full scale is still processed: only absurd values count as silence.
TEST (AudioPath, LoudButRealInputIsProcessed)
{
    ProcessorRig rig;
    rig.processor.prepareToPlay (kRate, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    fillNoiseBlock (buffer, 0);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::multiply (buffer.getWritePointer (ch), 1000.0f, 512);   // +60 dBFS
    rig.process (buffer);
    EXPECT_TRUE (allFinite (buffer));
    EXPECT_GT (buffer.getMagnitude (0, 0, 512), 100.0f);
}

// Automation in blocks shorter than the ramps re-aims them every block; they must still arrive,
// so that the mix sounds as it will when the project is reopened (a fresh load of the same values).
TEST (AudioPath, RampsRearmedEveryShortBlockArriveExactlyAtTheLoadedSound)
{
    for (const int blockSize : { 16, 64, 100, 480 })
    {
        SCOPED_TRACE (blockSize);
        const auto target = randomBandSettings ((unsigned) blockSize);

        ProcessorRig automated, reopened;
        automated.processor.prepareToPlay (kRate, blockSize);
        reopened.load (hostStateWith (target));
        reopened.processor.prepareToPlay (kRate, blockSize);

        juce::AudioBuffer<float> a (2, blockSize), b (2, blockSize);
        const int blocks = (int) (2.0 * kRate) / blockSize;   // 2 s: far longer than any approach
        for (int block = 0; block < blocks; ++block)
        {
            if (block == 5)
                automated.set (target);
            automated.processNoiseBlock (a, block);
            reopened.processNoiseBlock (b, block);
        }
        // Both have filtered and delayed the same input all along; only the ramps could differ.
        for (int block = blocks; block < blocks + 20; ++block)
        {
            automated.processNoiseBlock (a, block);
            reopened.processNoiseBlock (b, block);
            ASSERT_EQ (firstDifference (a, b), -1) << "block " << block;
        }
    }
}

// A state load during playback sounds at once, without a glide, from the next block on; once the
// longest delay has passed, the output is exactly that of an instance that had the state all along.
TEST (AudioPath, StateLoadedMidStreamSoundsLikeAnInstanceThatHadItAllAlong)
{
    constexpr int kBlock = 256;
    const auto before = randomBandSettings (11), after = randomBandSettings (12);

    ProcessorRig playing, reference;
    playing.set (before);
    playing.processor.prepareToPlay (kRate, kBlock);
    reference.load (hostStateWith (after));
    reference.processor.prepareToPlay (kRate, kBlock);

    juce::AudioBuffer<float> a (2, kBlock), b (2, kBlock);
    int block = 0;
    for (; block < 40; ++block)
    {
        playing.processNoiseBlock (a, block);
        reference.processNoiseBlock (b, block);
    }
    playing.load (hostStateWith (after));

    // 40 ms at 48 kHz is 1920 samples: from block 8 after the load every read is of new input.
    for (int k = 0; k < 24; ++k, ++block)
    {
        playing.processNoiseBlock (a, block);
        reference.processNoiseBlock (b, block);
        if (k >= 8)
        {
            ASSERT_EQ (firstDifference (a, b), -1) << "block " << k << " after the load";
        }
    }
}

// Hosts stop an offline render at the reported tail; below 44.1 kHz everything runs slower.
TEST (AudioPath, TailCoversTheLongestDelayAtEveryRate)
{
    ProcessorRig rig;
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        rig.processor.prepareToPlay (rate, 256);
        EXPECT_GE (rig.processor.getTailLengthSeconds(), 0.04 + 0.05) << rate;
        EXPECT_LE (rig.processor.getTailLengthSeconds(), 0.25) << rate;
    }
    rig.processor.prepareToPlay (48000.0, 256);
    const double atFullRate = rig.processor.getTailLengthSeconds();
    rig.processor.prepareToPlay (22050.0, 256);
    EXPECT_DOUBLE_EQ (rig.processor.getTailLengthSeconds(), 2.0 * atFullRate);
}

// Prepared while bypassed (a render or playback that starts so), the output is the input from the
// first sample: there is no earlier output to fade from. Switched during playback, it still fades.
TEST (AudioPath, PreparedWhileBypassedStartsBypassed)
{
    ProcessorRig rig;
    rig.processor.getParameterByIndex (kBypassParameterIndex).setValueNotifyingHost (1.0f);
    rig.processor.prepareToPlay (kRate, 512);
    juce::AudioBuffer<float> buffer (2, 512), input (2, 512);
    fillNoiseBlock (input, 0);
    buffer.makeCopyOf (input);
    rig.process (buffer);
    EXPECT_EQ (firstDifference (buffer, input), -1);

    rig.processor.getParameterByIndex (kBypassParameterIndex).setValueNotifyingHost (0.0f);
    fillNoiseBlock (input, 1);
    buffer.makeCopyOf (input);
    rig.process (buffer);
    // The first sample of the fade back is still 255/256 dry: not the processed sound yet.
    const float dry = input.getSample (0, 0);
    EXPECT_NEAR (buffer.getSample (0, 0), dry, 0.02f * std::abs (dry) + 0.01f);
    EXPECT_NE (firstDifference (buffer, input), -1);
}

// The host's own bypass (VST3 bypass switch, LV2 "enabled" port) fades to the dry signal and,
// once the host resumes, back: from then on the output is an instance's that was never bypassed.
TEST (AudioPath, HostBypassEndsWhenTheHostResumes)
{
    constexpr int kBlock = 256;   // the crossfade's length: one block each way
    const auto settings = randomBandSettings (9);
    ProcessorRig resumed, never;
    for (auto* rig : { &resumed, &never })
    {
        rig->set (settings);
        rig->processor.prepareToPlay (kRate, kBlock);
    }
    juce::AudioBuffer<float> a (2, kBlock), b (2, kBlock);
    for (int block = 0; block < 4; ++block)
    {
        fillNoiseBlock (a, block);
        const juce::AudioBuffer<float> input (a);
        resumed.processor.processBlockBypassed (a, resumed.midi);
        never.processNoiseBlock (b, block);
        if (block > 0)
        {
            ASSERT_EQ (firstDifference (a, input), -1) << "block " << block << " is not the dry input";
        }
    }
    for (int block = 4; block < 10; ++block)
    {
        resumed.processNoiseBlock (a, block);
        never.processNoiseBlock (b, block);
        if (block == 4)
            continue;   // the fade back
        for (int ch = 0; ch < 2; ++ch)
            for (int n = 0; n < kBlock; ++n)
                ASSERT_NEAR (a.getSample (ch, n), b.getSample (ch, n), 1.0e-6f) << "block " << block << ", channel " << ch << ", sample " << n;
    }
}
