// The engine processes blocks stage by stage on SSE2 or AVX2; its output must be bit for bit that
// of the straightforward per-sample engine, for every input, setting, block size, rate and kernel.

#include "ProcessorRig.h"
#include "dsp/BandEngine.h"
#include "reference/ReferenceBandEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdint>
#include <functional>
#include <iterator>
#include <random>
#include <vector>

namespace
{
using Signal = std::function<float (int n, int channel)>;

std::vector<BandEngine::Kernel> availableKernels()
{
    std::vector<BandEngine::Kernel> kernels { BandEngine::Kernel::sse2 };
    BandEngine probe;
    if (probe.useKernel (BandEngine::Kernel::avx2))
        kernels.push_back (BandEngine::Kernel::avx2);
    return kernels;
}

const char* nameOf (BandEngine::Kernel k) { return k == BandEngine::Kernel::avx2 ? "avx2" : "sse2"; }

// Settings changed between blocks: a function of the block index (nullptr: never changed).
using Automation = std::function<const ParameterValues* (int block)>;

// Solo, mute and mono set between blocks: a function of the block index (nullptr: never set).
struct Switches { std::uint32_t solo, mute; bool mono; };
using Monitoring = std::function<Switches (int block)>;

struct EngineRun
{
    float rate;
    int blockSize;
    int length;
    Signal signal;
    ParameterValues start;
    Automation automation;
    bool mono = false;
    Monitoring monitoring = nullptr;
};

// Same bits, so that a -0.0 where the reference gives +0.0 counts as a difference.
bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

// Runs both engines over the same input and settings, publishing the meters after every block as
// the processor does; returns the first differing sample or -1. `rested`, when given, receives
// whether the block engine rested in each block.
long firstMismatch (const EngineRun& run, BandEngine::Kernel kernel, std::vector<bool>* rested = nullptr)
{
    BandEngine fast;
    ReferenceBandEngine reference;
    EXPECT_TRUE (fast.useKernel (kernel));
    fast.setSampleRate (run.rate);
    reference.setSampleRate (run.rate);
    fast.updateSmoothingTargets (run.start.data());
    reference.updateSmoothingTargets (run.start.data());
    fast.snapSmoothing();
    reference.snapSmoothing();

    std::vector<float> left ((size_t) run.blockSize), right ((size_t) run.blockSize);
    int block = 0;
    for (int start = 0; start < run.length; start += run.blockSize, ++block)
    {
        if (run.automation)
            if (const auto* values = run.automation (block))
            {
                fast.updateSmoothingTargets (values->data());
                reference.updateSmoothingTargets (values->data());
            }
        if (run.monitoring)
        {
            const auto s = run.monitoring (block);
            fast.setMonitoring (s.solo, s.mute, s.mono);
            reference.setMonitoring (s.solo, s.mute, s.mono);
        }
        const int n = std::min (run.blockSize, run.length - start);
        for (int i = 0; i < n; ++i)
        {
            left[(size_t) i] = run.signal (start + i, 0);
            right[(size_t) i] = run.mono ? left[(size_t) i] : run.signal (start + i, 1);
        }
        std::vector<float> refLeft = left, refRight = right;
        fast.processBlock (left.data(), right.data(), n);
        fast.publishMeters();
        if (rested != nullptr)
            rested->push_back (fast.isResting());
        for (int i = 0; i < n; ++i)
            reference.processSample (refLeft[(size_t) i], refRight[(size_t) i]);
        for (int i = 0; i < n; ++i)
            if (! sameBits (left[(size_t) i], refLeft[(size_t) i]) || ! sameBits (right[(size_t) i], refRight[(size_t) i]))
                return start + i;
    }
    return -1;
}

Signal noise (unsigned seed)
{
    auto rng = std::make_shared<std::mt19937> (seed);
    auto table = std::make_shared<std::vector<float>>();
    return [rng, table] (int n, int channel) {
        std::uniform_real_distribution<float> d (-1.0f, 1.0f);
        while ((int) table->size() <= 2 * n + channel)
            table->push_back (d (*rng));
        return (*table)[(size_t) (2 * n + channel)];
    };
}

Signal sweep (float rate)
{
    return [rate] (int n, int channel) {
        const double t = n / (double) rate;   // 20 Hz to 20 kHz over two seconds, right a quarter turn later
        const double phase = 2.0 * 3.14159265358979 * 20.0 * 2.0 / std::log (1000.0) * (std::pow (1000.0, t / 2.0) - 1.0);
        return (float) (0.8 * std::sin (phase + channel * 1.5707963));
    };
}

Signal impulses()
{
    return [] (int n, int channel) { return (n % 3001 == channel * 7) ? 1.0f : 0.0f; };
}
// `count` random band settings from seeds first, first + 1, ...; Bypass on in every `period`-th
// one, starting at `phase`.
std::vector<ParameterValues> settingsWithBypass (unsigned count, unsigned first, unsigned period, unsigned phase)
{
    std::vector<ParameterValues> settings;
    for (unsigned i = 0; i < count; ++i)
    {
        auto v = randomBandSettings (first + i);
        v[(size_t) kBypassParameterIndex] = (i % period == phase) ? 1.0f : 0.0f;
        settings.push_back (v);
    }
    return settings;
}
} // namespace

TEST (BlockEngine, MatchesThePerSampleEngineOnSignalsSettingsAndBlockSizes)
{
    const auto defaults = normalisedDefaults();
    const auto wide = randomBandSettings (21);
    // Every band's Haas delay at its longest, to one side or the other: the oldest slots a read reaches.
    auto longest = randomBandSettings (22);
    for (int b = 0; b < kNumBands; ++b)
        longest[(size_t) (kHaasFirstIndex + b)] = b % 2 == 0 ? 0.0f : 1.0f;
    for (const auto kernel : availableKernels())
    {
        SCOPED_TRACE (nameOf (kernel));
        struct Case { const char* what; EngineRun run; };
        const Case cases[] = {
            { "noise, defaults, 512", { 48000.0f, 512, 48000, noise (1), defaults, nullptr } },
            { "noise, random bands, 1", { 44100.0f, 1, 6000, noise (2), wide, nullptr } },
            { "sweep, random bands, 63", { 48000.0f, 63, 96000, sweep (48000.0f), wide, nullptr } },
            { "impulses, random bands, 64", { 96000.0f, 64, 20000, impulses(), wide, nullptr } },
            { "noise, 4096 at 192 kHz", { 192000.0f, 4096, 40000, noise (3), randomBandSettings (5), nullptr } },
            { "mono noise, 100", { 44100.0f, 100, 20000, noise (4), wide, nullptr, true } },
            { "noise, 65 at 88.2 kHz", { 88200.0f, 65, 20000, noise (6), randomBandSettings (6), nullptr } },
            { "noise, longest delays, 512 at 48 kHz", { 48000.0f, 512, 20000, noise (7), longest, nullptr } },
            { "impulses, longest delays, 1 at 44.1 kHz", { 44100.0f, 1, 12000, impulses(), longest, nullptr } },
            { "noise, longest delays, 100 at 192 kHz", { 192000.0f, 100, 40000, noise (8), longest, nullptr } },
        };
        for (const auto& c : cases)
            EXPECT_EQ (firstMismatch (c.run, kernel), -1) << c.what;
    }
}

TEST (BlockEngine, MatchesThePerSampleEngineWhileEverythingMoves)
{
    // New settings every few blocks (ramps running, then steady but re-aimed), bypass switching now and then.
    const auto settings = settingsWithBypass (40, 100, 5, 3);
    for (const auto kernel : availableKernels())
    {
        SCOPED_TRACE (nameOf (kernel));
        for (const int blockSize : { 1, 17, 64, 256, 1000 })
        {
            SCOPED_TRACE (blockSize);
            EngineRun run { 48000.0f, blockSize, 60000, noise (9), normalisedDefaults(),
                      [&settings, blockSize] (int block) -> const ParameterValues* {
                          // Re-aimed every block, as the processor does; the values change every ~700 samples.
                          const int every = std::max (1, 700 / blockSize);
                          return &settings[(size_t) (block / every) % settings.size()];
                      } };
            EXPECT_EQ (firstMismatch (run, kernel), -1);
        }
    }
}

TEST (BlockEngine, MatchesThePerSampleEngineWhenReaimedEveryBlockUntilTheRampsArrive)
{
    // As in a host: the same values re-aim every ramp at every block, one change in between, and
    // the ramps approach it block by block until they arrive.
    const auto first = randomBandSettings (41), second = randomBandSettings (42);
    for (const auto kernel : availableKernels())
    {
        SCOPED_TRACE (nameOf (kernel));
        EngineRun run { 48000.0f, 256, 200000, noise (43), first,
                        [&] (int block) { return block * 256 < 30000 ? &first : &second; } };
        EXPECT_EQ (firstMismatch (run, kernel), -1);
    }
}

TEST (BlockEngine, MatchesThePerSampleEngineForEveryFactoryPreset)
{
    const juce::File library (BRUME2_FACTORY_PRESETS_DIR);
    const auto files = library.findChildFiles (juce::File::findFiles, true, "*.brumepreset");
    ASSERT_FALSE (files.isEmpty());
    for (const auto kernel : availableKernels())
        for (const auto& file : files)
        {
            SCOPED_TRACE (file.getFileName() + " " + nameOf (kernel));
            juce::MemoryBlock bytes;
            ASSERT_TRUE (file.loadFileAsData (bytes));
            ASSERT_EQ (bytes.getSize(), 16u + 4u * kNumParameters);   // header, then 65 little-endian floats
            ParameterValues values {};
            juce::MemoryInputStream in (bytes, false);
            in.skipNextBytes (16);
            for (auto& v : values)
                v = in.readFloat();
            EXPECT_EQ (firstMismatch ({ 48000.0f, 128, 12000, noise (31), values, nullptr }, kernel), -1);
        }
}

TEST (BlockEngine, RestsInSilenceAndMatchesThePerSampleEngineAcrossEveryTransition)
{
    // Sound, silence, sound, silence at 48 kHz, the filters flushing denormals as the processor
    // has them. The settings change as the first silence starts (Haas glides and every other ramp
    // moving into it) and the bypass switches on as the second starts; the engine may rest only
    // once everything has settled and decayed (re-aimed every block, as in a host, these Haas
    // glides take over two seconds to arrive), and its output must be the reference's, bit for bit, on
    // every block: going to rest, resting, and waking on the first sample of sound.
    constexpr float rate = 48000.0f;
    struct Span { int from, to; };
    const Span sound[] = { { 0, 12000 }, { 156000, 168000 } };
    const Span silence[] = { { 12000, 156000 }, { 168000, 312000 } };
    const auto noisy = noise (71);
    const Signal signal = [&] (int n, int channel) {
        for (const auto& s : sound)
            if (n >= s.from && n < s.to)
                return noisy (n, channel);
        return 0.0f;
    };
    const auto first = randomBandSettings (72);
    const auto second = randomBandSettings (73);
    auto bypassed = randomBandSettings (75);
    bypassed[(size_t) kBypassParameterIndex] = 1.0f;

    // Also with two bands soloed, one of them muted, and the mono check on, all the while.
    const Monitoring monitored = [] (int) { return Switches { 1u << 3 | 1u << 9, 1u << 9, true }; };

    juce::ScopedNoDenormals noDenormals;
    for (const auto kernel : availableKernels())
        for (const int blockSize : { 1, 37, 64, 512, 4096 })
            for (const bool monitoring : { false, true })
            {
                SCOPED_TRACE (std::string (nameOf (kernel)) + ", blocks of " + std::to_string (blockSize) + (monitoring ? ", monitored" : ""));
                EngineRun run { rate, blockSize, 312000, signal, first,
                                [&] (int block) {
                                    const int start = block * blockSize;
                                    return start < silence[0].from ? &first : start < silence[1].from ? &second : &bypassed;
                                },
                                false, monitoring ? monitored : nullptr };
                std::vector<bool> rested;
                EXPECT_EQ (firstMismatch (run, kernel, &rested), -1);
                ASSERT_EQ ((int) rested.size(), (312000 + blockSize - 1) / blockSize);

                for (const auto& s : sound)   // never while sound comes in, and sound wakes it
                    for (int block = s.from / blockSize; block <= (s.to - 1) / blockSize; ++block)
                        EXPECT_FALSE (rested[(size_t) block]) << "block " << block;
                for (const auto& s : silence)
                {
                    // Not before the Haas glide (0.1 s) has ended, and in the last block of the silence
                    // that holds nothing else.
                    EXPECT_FALSE (rested[(size_t) (s.from + 4800) / (size_t) blockSize - 1]) << "silence from " << s.from;
                    EXPECT_TRUE (rested[(size_t) (s.to / blockSize - 1)]) << "silence from " << s.from;
                }
            }
}

TEST (BlockEngine, NeverRestsOnNegativeZerosOrTheSmallestSignals)
{
    // Not digital silence: the full path must run (and match the reference) on each of these.
    const float inputs[] = { -0.0f, 1.0e-45f, -1.0e-45f, 1.0e-30f };
    for (const auto kernel : availableKernels())
        for (const float input : inputs)
        {
            SCOPED_TRACE (std::string (nameOf (kernel)) + ", input " + std::to_string (input));
            const Signal signal = [input] (int n, int) { return n < 20000 ? 0.0f : input; };
            EngineRun run { 48000.0f, 500, 30000, signal, randomBandSettings (74), nullptr };
            std::vector<bool> rested;
            EXPECT_EQ (firstMismatch (run, kernel, &rested), -1);
            EXPECT_TRUE (rested[39]);    // the silence before
            EXPECT_FALSE (rested[40]);
            EXPECT_FALSE (rested[59]);
        }
}

// One channel silent while the other comes in after a pause, or joins it: the engine rests while
// both are digital silence and must wake on the first sample of either, wherever in a block it
// falls (past a block's first 32 samples, in the few it has beyond a multiple of 32).
TEST (BlockEngine, WakesOnSoundInEitherChannelAlone)
{
    constexpr int arrival = 20014;   // block 540 of 37, sample 34; of 512, sample 46
    const auto noisy = noise (76);
    struct Case { const char* what; int leftFrom, rightFrom; bool restsFirst; };
    const Case cases[] = {
        { "left silent, right after a pause", -1, arrival, true },
        { "right silent, left after a pause", arrival, -1, true },
        { "left all along, right after a pause", 0, arrival, false },
    };

    juce::ScopedNoDenormals noDenormals;
    for (const auto kernel : availableKernels())
        for (const auto& c : cases)
            for (const int blockSize : { 1, 37, 512, 4096 })
            {
                SCOPED_TRACE (std::string (nameOf (kernel)) + ", " + c.what + ", blocks of " + std::to_string (blockSize));
                const Signal signal = [&] (int n, int channel) {
                    const int from = channel == 0 ? c.leftFrom : c.rightFrom;
                    return from >= 0 && n >= from ? noisy (n, channel) : 0.0f;
                };
                EngineRun run { 48000.0f, blockSize, 30000, signal, randomBandSettings (77), nullptr };
                std::vector<bool> rested;
                EXPECT_EQ (firstMismatch (run, kernel, &rested), -1);
                const int lastSilent = arrival / blockSize - 1;   // the last block before the sound
                ASSERT_GE (lastSilent, 0);
                EXPECT_EQ (rested[(size_t) lastSilent], c.restsFirst);
                for (size_t block = (size_t) arrival / (size_t) blockSize; block < rested.size(); ++block)
                    EXPECT_FALSE (rested[block]) << "block " << block;
            }
}

TEST (BlockEngine, MatchesThePerSampleEngineWhileSoloMuteAndMonoSwitch)
{
    // Solo, mute and mono change every few blocks, some changes landing inside running crossfades,
    // while the bands' settings move and bypass switches now and then.
    const Switches schedule[] = {
        { 0, 0, false }, { 1u << 3, 0, false }, { 1u << 3 | 1u << 12, 1u << 3, false }, { 0, 0xF0F0, false },
        { 0, 0xF0F0, true }, { 1u << 15, 0, true }, { 0, 0, true }, { 0, 0, false }, { 0xFFFF, 0, false },
    };
    const auto settings = settingsWithBypass (12, 300, 4, 2);
    for (const auto kernel : availableKernels())
    {
        SCOPED_TRACE (nameOf (kernel));
        for (const int blockSize : { 1, 37, 128, 512 })
        {
            SCOPED_TRACE (blockSize);
            const int switchEvery = std::max (1, 300 / blockSize), settingsEvery = std::max (1, 1100 / blockSize);
            EngineRun run { 48000.0f, blockSize, 30000, noise (77), randomBandSettings (299),
                            [&settings, settingsEvery] (int block) { return &settings[(size_t) (block / settingsEvery) % settings.size()]; },
                            false,
                            [&schedule, switchEvery] (int block) {
                                return schedule[(size_t) (block / switchEvery) % std::size (schedule)];
                            } };
            EXPECT_EQ (firstMismatch (run, kernel), -1);
        }
    }
}
