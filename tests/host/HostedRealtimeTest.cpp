// The plug-in neither allocates nor waits on the audio thread, seen from a host: the built bundle
// runs through JUCE's VST3 hosting, so the plug-in wrapper's own work around our processBlock is
// counted too. The program's counting operator new/delete and pthread_mutex_lock are exported,
// so the bundle's calls land in them (support/RealtimeCounters).
//
// Allocations are counted for the whole processing call, host side included. Locks are counted
// only where the bundle's code takes them (JUCE's hosting takes its own around the call): the one
// allowed is the wrapper's per-block callback lock, which only AudioProcessor::suspendProcessing
// takes elsewhere and which this plug-in never calls, so it is never contended and never waits.

#include "HostedPluginFixture.h"
#include "support/RealtimeCounters.h"
#include "support/SilenceThenSound.h"

using namespace realtime_counters;

TEST_F (HostedPlugin, ProcessingThroughTheVst3InterfaceNeitherAllocatesNorLocks)
{
    // The bundle's own calls must reach the counters, or this test proves nothing.
    ASSERT_TRUE (seenByLoadedLibraries()) << "the test program does not export its operator new";
    const auto bundleBinary = juce::File (BRUME2_TEST_BUNDLE).getChildFile ("Contents/x86_64-linux/Brume 2.so");

    std::mt19937 rng (7);
    std::uniform_real_distribution<float> value (0.0f, 1.0f);

    for (const bool mono : { false, true })
    {
        for (const int blockSize : { 1, 32, 256, 512, 1024 })
        {
            SCOPED_TRACE (juce::String (blockSize) + (mono ? " mono" : " stereo"));
            // A fresh instance per layout and size, prepared as a host prepares it.
            juce::String error;
            auto instance = formats->createPluginInstance (*description, kRate, blockSize, error);
            ASSERT_NE (instance, nullptr) << error;
            ASSERT_TRUE (setLayout (*instance, mono ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo(),
                                    juce::AudioChannelSet::stereo()));
            instance->prepareToPlay (kRate, blockSize);

            auto& parameters = instance->getParameters();
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;

            // A few blocks first: a host's first calls may set things up.
            for (int block = 0; block < 4; ++block)
            {
                buffer.clear();
                instance->processBlock (buffer, midi);
            }

            ASSERT_TRUE (watchLibrary (bundleBinary.getFullPathName().toRawUTF8()));
            constexpr int kBlocks = 200;
            reset();
            for (int block = 0; block < kBlocks; ++block)
            {
                // Every parameter moves between blocks; Bypass switches every 20 blocks...
                for (int i = 0; i < kOurParameters - 1; ++i)
                    parameters[i]->setValue (value (rng));
                parameters[kBypassIndex]->setValue ((block / 20) % 2 == 0 ? 0.0f : 1.0f);
                // ...and the host's own bypass (processBlockBypassed) every 30.
                instance->getBypassParameter()->setValue ((block / 30) % 2 == 0 ? 0.0f : 1.0f);
                for (int ch = 0; ch < 2; ++ch)
                    for (int n = 0; n < blockSize; ++n)
                        buffer.setSample (ch, n, value (rng) - 0.5f);

                CountedRegion region;
                instance->processBlock (buffer, midi);
            }

            silenceThenSound (buffer, kRate, rng, [&]
            {
                CountedRegion region;
                instance->processBlock (buffer, midi);
            });
            EXPECT_EQ (allocations.load(), 0);
            // 0 where locks are not counted (ThreadSanitizer)
            EXPECT_LE (locksFromWatchedLibrary.load(), kBlocks + 3 * (int) kRate / blockSize + 1);
            instance->releaseResources();
        }
    }
}
