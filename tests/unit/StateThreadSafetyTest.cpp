// A host may restore state, and a user click through presets, on another thread while the audio
// thread plays. Here the audio thread is paced like a sound card's and a loader fires over a
// thousand loads at it. No block may be silenced, and once the last load has settled the output is
// exactly that of an instance that had the last state all along. Under ThreadSanitizer
// (tests/ci/30-tsan.sh) any unsynchronised access to the engine is a reported race.

#include "ProcessorRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

TEST (StateThreadSafety, LoadsDuringPlaybackNeverSilenceABlock)
{
    using Clock = std::chrono::steady_clock;
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 256;
    constexpr int kLoads = 1200;
    const auto blockPeriod = std::chrono::microseconds ((int) (1.0e6 * kBlock / kRate));

    // States that differ in every band, made on other instances: only loads touch `playing`.
    std::vector<juce::MemoryBlock> states;
    for (unsigned seed = 0; seed < 8; ++seed)
        states.push_back (hostStateWith (randomBandSettings (seed)));

    ProcessorRig playing;
    playing.processor.prepareToPlay (kRate, kBlock);

    std::atomic<bool> stop { false };
    std::atomic<int> blocksDone { 0 };
    int silentBlocks = 0, nonFiniteBlocks = 0;   // the audio thread's; read after join

    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, kBlock);
        auto deadline = Clock::now();
        for (int block = 0; ! stop.load(); ++block)
        {
            playing.processNoiseBlock (buffer, block);
            if (isSilent (buffer))
                ++silentBlocks;
            if (! allFinite (buffer))
                ++nonFiniteBlocks;
            blocksDone.store (block + 1);
            deadline += blockPeriod;   // paced like a sound card, whatever the load
            std::this_thread::sleep_until (deadline);
        }
    });

    // Loads 0.5 to 10 ms apart, as fast clicking through presets or a host's restore would be.
    std::mt19937 rng (99);
    std::uniform_int_distribution<int> gap (500, 10000);
    for (int load = 0; load < kLoads; ++load)
    {
        playing.load (states[(size_t) load % states.size()]);
        std::this_thread::sleep_for (std::chrono::microseconds (gap (rng)));
    }
    const int lastState = (kLoads - 1) % (int) states.size();

    const int seen = blocksDone.load();
    while (blocksDone.load() < seen + 2)   // the last load has reached a block
        std::this_thread::yield();
    stop = true;
    audio.join();

    EXPECT_EQ (silentBlocks, 0);
    EXPECT_EQ (nonFiniteBlocks, 0);

    // Carry on from where the audio thread stopped, beside an instance that had the last state
    // from the start and heard the same input: after the longest delay (1920 samples) they agree.
    ProcessorRig reference;
    reference.load (states[(size_t) lastState]);
    reference.processor.prepareToPlay (kRate, kBlock);
    juce::AudioBuffer<float> a (2, kBlock), b (2, kBlock);
    const int next = blocksDone.load();
    for (int block = 0; block < next; ++block)
        reference.processNoiseBlock (b, block);
    for (int block = next; block < next + 16; ++block)
    {
        playing.processNoiseBlock (a, block);
        reference.processNoiseBlock (b, block);
        if (block >= next + 8)
        {
            ASSERT_EQ (firstDifference (a, b), -1) << "block " << block - next << " after the audio thread stopped";
        }
    }
}
