// processBlock must neither allocate nor take a lock (counted by support/RealtimeCounters), also
// while solo, mute and the mono check switch.

#include "TestSupport.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include "support/RealtimeCounters.h"

#include <mutex>
#include <random>

using namespace realtime_counters;

TEST (RealtimeSafety, CountersSeeAllocationsAndLocks)
{
    reset();
    {
        CountedRegion region;
        static int* volatile sink;   // keeps the compiler from eliding the pair
        sink = new int (3);
        delete sink;
        std::mutex m;
        m.lock();
        m.unlock();
    }
    EXPECT_EQ (allocations.load(), 2);   // the new and the delete
    EXPECT_EQ (locks.load(), countsLocks() ? 1 : 0);
}

TEST (RealtimeSafety, ProcessBlockNeitherAllocatesNorLocks)
{
    TemporaryRoots roots;
    Brume2AudioProcessor processor (roots.roots());
    std::mt19937 rng (42);
    std::uniform_real_distribution<float> value (0.0f, 1.0f);

    for (const auto kernel : { BandEngine::Kernel::sse2, BandEngine::Kernel::avx2 })
    for (const bool mono : { false, true })
    {
        if (! processor.engine.useKernel (kernel))
            continue;   // this CPU lacks AVX2
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (mono ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        ASSERT_TRUE (processor.setBusesLayout (layout));

        for (const int blockSize : { 1, 17, 64, 512, 4096 })
        {
            processor.prepareToPlay (48000.0, blockSize);
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;

            reset();
            for (int block = 0; block < 40; ++block)
            {
                // Host automation between blocks, all parameters moving, bypass switching now and then.
                for (int i = 0; i < kNumParameters - 1; ++i)
                    processor.getParameterByIndex (i).setValueNotifyingHost (value (rng));
                processor.getParameterByIndex (kBypassParameterIndex).setValueNotifyingHost (block % 10 < 5 ? 0.0f : 1.0f);
                // Solo, mute and the mono check switching as a user clicks them, fades overlapping.
                processor.monitoring.setSoloMask (block % 7 < 3 ? 0u : 1u << (block % 16));
                processor.monitoring.setMuteMask (block % 3 == 0 ? 0x0F0Fu : 0u);
                processor.monitoring.setMono (block % 4 == 1);
                for (int ch = 0; ch < 2; ++ch)
                    for (int n = 0; n < blockSize; ++n)
                        buffer.setSample (ch, n, value (rng) - 0.5f);

                CountedRegion region;
                processor.processBlock (buffer, midi);
            }

            // Then digital silence with the parameters held, until the engine rests, and sound
            // again to wake it: the resting path and the way in and out of it.
            bool rested = false;
            for (int block = 0; block < 3 * 48000 / blockSize; ++block)
            {
                buffer.clear();
                CountedRegion region;
                processor.processBlock (buffer, midi);
                rested = rested || processor.engine.isResting();
            }
            EXPECT_TRUE (rested) << "block size " << blockSize;
            for (int ch = 0; ch < 2; ++ch)
                for (int n = 0; n < blockSize; ++n)
                    buffer.setSample (ch, n, value (rng) - 0.5f);
            {
                CountedRegion region;
                processor.processBlock (buffer, midi);
            }
            EXPECT_FALSE (processor.engine.isResting());

            const char* kernelName = kernel == BandEngine::Kernel::avx2 ? " avx2" : " sse2";
            EXPECT_EQ (allocations.load(), 0) << "block size " << blockSize << (mono ? " mono" : " stereo") << kernelName;
            EXPECT_EQ (locks.load(), 0) << "block size " << blockSize << (mono ? " mono" : " stereo") << kernelName;
        }
    }
}
