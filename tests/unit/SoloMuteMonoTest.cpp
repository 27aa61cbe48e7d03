// Solo, mute and the mono check: what they play (to the bit, against settings that silence the
// same bands), that they switch without a click and leave nothing behind, that Bypass wins, and
// that none of it is a setting.

#include "ProcessorRig.h"
#include "dsp/BandEngine.h"
#include "dsp/MonitorSwitches.h"
#include "support/StereoNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace
{
constexpr float kRate = 48000.0f;
constexpr int kBlock = 256;

// The block engine settled on `values` with the switches at their targets, run over `input`.
Stereo render (const ParameterValues& values, std::uint32_t solo, std::uint32_t mute, bool mono, const Stereo& input,
               BandEngine::Kernel kernel = BandEngine::Kernel::sse2)
{
    BandEngine engine;
    engine.useKernel (kernel);
    engine.setSampleRate (kRate);
    engine.updateSmoothingTargets (values.data());
    engine.snapSmoothing();
    engine.snapBypass();
    engine.setMonitoring (solo, mute, mono);
    engine.snapMonitoring();

    Stereo out = input;
    for (size_t start = 0; start < out.left.size(); start += kBlock)
    {
        const int n = (int) std::min<size_t> (kBlock, out.left.size() - start);
        engine.processBlock (out.left.data() + start, out.right.data() + start, n);
    }
    return out;
}

// The first sample whose bits differ, or -1.
long firstBitDifference (const Stereo& a, const Stereo& b)
{
    for (size_t n = 0; n < a.left.size(); ++n)
        if (std::memcmp (&a.left[n], &b.left[n], sizeof (float)) != 0
            || std::memcmp (&a.right[n], &b.right[n], sizeof (float)) != 0)
            return (long) n;
    return -1;
}

ParameterValues withGainsOnlyFor (ParameterValues values, std::uint32_t keptBands)
{
    for (int b = 0; b < kNumBands; ++b)
        if ((keptBands & (1u << b)) == 0)
            values[(size_t) (kGainFirstIndex + b)] = 0.0f;   // silence
    return values;
}

std::vector<BandEngine::Kernel> kernels()
{
    std::vector<BandEngine::Kernel> k { BandEngine::Kernel::sse2 };
    if (BandEngine().useKernel (BandEngine::Kernel::avx2))
        k.push_back (BandEngine::Kernel::avx2);
    return k;
}
} // namespace

TEST (SoloMute, PlaysExactlyTheBandsThatTheirGainsAloneWouldKeep)
{
    const auto input = noise (6000, 3);
    const auto settings = randomBandSettings (17);   // delays, pans, widths and gains all set

    struct Case { std::uint32_t solo, mute, kept; };
    std::vector<Case> cases;
    for (int b = 0; b < kNumBands; ++b)
    {
        cases.push_back ({ 1u << b, 0, 1u << b });                  // solo band b
        cases.push_back ({ 0, 1u << b, 0xFFFFu & ~(1u << b) });     // mute band b: the complement
    }
    cases.push_back ({ 1u << 2 | 1u << 7 | 1u << 15, 0, 1u << 2 | 1u << 7 | 1u << 15 });   // several soloed
    cases.push_back ({ 1u << 4, 1u << 4 | 1u << 5, 1u << 4 });                             // solo wins over mute
    cases.push_back ({ 0, 0x00FF, 0xFF00 });                                               // several muted
    cases.push_back ({ 0, 0xFFFF, 0 });                                                    // all muted: silence

    for (const auto kernel : kernels())
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << "solo " << c.solo << " mute " << c.mute
                                             << (kernel == BandEngine::Kernel::avx2 ? " avx2" : " sse2"));
            const auto monitored = render (settings, c.solo, c.mute, false, input, kernel);
            const auto bySettings = render (withGainsOnlyFor (settings, c.kept), 0, 0, false, input, kernel);
            EXPECT_EQ (firstBitDifference (monitored, bySettings), -1);
        }
}

TEST (SoloMute, SoloAndMuteOfABandAddUpToTheWholeOutput)
{
    const auto input = noise (4000, 4);
    const auto settings = randomBandSettings (18);
    const auto whole = render (settings, 0, 0, false, input);
    for (const int band : { 0, 5, 15 })
    {
        const auto solo = render (settings, 1u << band, 0, false, input);
        const auto mute = render (settings, 0, 1u << band, false, input);
        double worst = 0.0;
        for (size_t n = 0; n < whole.left.size(); ++n)
        {
            worst = std::max (worst, std::abs ((double) solo.left[n] + mute.left[n] - whole.left[n]));
            worst = std::max (worst, std::abs ((double) solo.right[n] + mute.right[n] - whole.right[n]));
        }
        EXPECT_LT (worst, 1.0e-5) << "band " << band + 1;
    }
}

TEST (MonoCheck, PlaysTheHalfSumOnBothChannels)
{
    const auto input = noise (4000, 5);
    const auto settings = randomBandSettings (19);
    const auto stereo = render (settings, 0, 0, false, input);
    const auto mono = render (settings, 0, 0, true, input);
    for (size_t n = 0; n < input.left.size(); ++n)
    {
        const float expected = (stereo.left[n] + stereo.right[n]) * 0.5f;
        ASSERT_EQ (mono.left[n], expected) << n;
        ASSERT_EQ (mono.right[n], expected) << n;
    }

    // Together with a solo: the soloed band's own half sum.
    const auto soloStereo = render (settings, 1u << 9, 0, false, input);
    const auto soloMono = render (settings, 1u << 9, 0, true, input);
    for (size_t n = 0; n < input.left.size(); ++n)
        ASSERT_EQ (soloMono.left[n], (soloStereo.left[n] + soloStereo.right[n]) * 0.5f) << n;
}

TEST (SoloMuteMono, BypassWinsOverAllOfThem)
{
    const auto input = noise (3000, 6);
    auto settings = randomBandSettings (20);
    settings[(size_t) kBypassParameterIndex] = 1.0f;
    struct Case { std::uint32_t solo, mute; bool mono; };
    for (const auto c : { Case { 1u << 3, 0, false }, Case { 0, 0xFFFF, false }, Case { 0, 0, true }, Case { 1u, 1u, true } })
    {
        const auto out = render (settings, c.solo, c.mute, c.mono, input);
        EXPECT_EQ (firstBitDifference (out, input), -1);
    }
}

namespace
{
// A 20 Hz tone of 0.5, almost all in band 1, left and right in opposite phase: switching band 1
// off, or to mono, at once would jump by up to 0.5 from one sample to the next.
void fillTone (juce::AudioBuffer<float>& buffer, int startSample)
{
    for (int n = 0; n < buffer.getNumSamples(); ++n)
    {
        const float v = 0.5f * (float) std::sin (2.0 * 3.14159265358979 * 20.0 * (startSample + n) / kRate);
        buffer.setSample (0, n, v);
        buffer.setSample (1, n, -v);
    }
}

struct SwitchCase
{
    const char* what;
    std::function<void (MonitorSwitches&)> on;
};

const SwitchCase kSwitchCases[] = {
    { "solo band 16", [] (MonitorSwitches& m) { m.setSoloed (15, true); } },
    { "solo band 2", [] (MonitorSwitches& m) { m.setSoloed (1, true); } },
    { "mute band 1", [] (MonitorSwitches& m) { m.setMuted (0, true); } },
    { "mono", [] (MonitorSwitches& m) { m.setMono (true); } },
    { "solo band 3, mute band 1, mono", [] (MonitorSwitches& m) { m.setSoloed (2, true); m.setMuted (0, true); m.setMono (true); } },
};

// Runs `blocks` blocks of the tone; switches on before block `onAt`, clears before `offAt`.
std::vector<float> playTone (ProcessorRig& rig, const SwitchCase* c, int onAt, int offAt, int blocks, int blockSize)
{
    rig.processor.prepareToPlay (kRate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    std::vector<float> out;
    for (int block = 0; block < blocks; ++block)
    {
        if (c != nullptr && block == onAt)
            c->on (rig.processor.monitoring);
        if (c != nullptr && block == offAt)
        {
            rig.processor.monitoring.clearSoloAndMute();
            rig.processor.monitoring.setMono (false);
        }
        fillTone (buffer, block * blockSize);
        rig.process (buffer);
        for (int n = 0; n < blockSize; ++n)
        {
            out.push_back (buffer.getSample (0, n));
            out.push_back (buffer.getSample (1, n));
        }
    }
    return out;
}

float largestStep (const std::vector<float>& interleaved, size_t from, size_t to)
{
    float worst = 0.0f;
    for (size_t i = std::max<size_t> (from, 2); i < to; ++i)
        worst = std::max (worst, std::abs (interleaved[i] - interleaved[i - 2]));
    return worst;
}
} // namespace

TEST (SoloMuteMono, SwitchesWithoutAClickAndLeavesNoTraceWhenCleared)
{
    constexpr int blockSize = 100, blocks = 120, onAt = 40, offAt = 80;
    ProcessorRig plain;
    const auto untouched = playTone (plain, nullptr, 0, 0, blocks, blockSize);
    // The tone's own steps, and what a 256-sample fade of the whole 0.5 adds to them.
    const float bound = largestStep (untouched, 0, untouched.size()) + 0.5f / 256.0f * 1.05f;

    for (const auto& c : kSwitchCases)
    {
        SCOPED_TRACE (c.what);
        ProcessorRig rig;
        const auto switched = playTone (rig, &c, onAt, offAt, blocks, blockSize);
        EXPECT_LE (largestStep (switched, 0, switched.size()), bound);

        // It did switch: the output differs while on...
        float difference = 0.0f;
        for (size_t i = (size_t) (onAt * blockSize + 300) * 2; i < (size_t) offAt * blockSize * 2; ++i)
            difference = std::max (difference, std::abs (switched[i] - untouched[i]));
        EXPECT_GT (difference, 0.1f);

        // ...and 256 samples after the clear it is, to the bit, the output that never switched.
        const size_t settled = ((size_t) offAt * blockSize + 256) * 2;
        EXPECT_EQ (std::memcmp (switched.data() + settled, untouched.data() + settled,
                                (switched.size() - settled) * sizeof (float)), 0);
    }
}

TEST (SoloMuteMono, NeverReachTheStateOrTheParameters)
{
    ProcessorRig rig;
    rig.set (randomBandSettings (23));
    const auto before = rig.hostState();
    const int parameterCount = rig.processor.getParameters().size();

    auto& m = rig.processor.monitoring;
    m.setSoloed (4, true);
    m.setMuted (9, true);
    m.setMono (true);
    juce::AudioBuffer<float> buffer (2, 512);
    rig.processor.prepareToPlay (kRate, 512);
    rig.processNoiseBlock (buffer, 0);
    const auto during = rig.hostState();
    EXPECT_EQ (during, before);
    EXPECT_EQ (rig.processor.getParameters().size(), parameterCount);

    // Loading a state or preset leaves the monitoring as it is: it is no part of either.
    rig.load (before);
    EXPECT_TRUE (m.isSoloed (4));
    EXPECT_TRUE (m.isMuted (9));
    EXPECT_TRUE (m.isMonoOn());

    // A new instance (the same session reopened) starts with nothing soloed, muted or mono.
    ProcessorRig reopened;
    reopened.load (during);
    EXPECT_EQ (reopened.processor.monitoring.getSoloMask(), 0u);
    EXPECT_EQ (reopened.processor.monitoring.getMuteMask(), 0u);
    EXPECT_FALSE (reopened.processor.monitoring.isMonoOn());
}

TEST (MonitorSwitches, SoloWinsOverMuteAndBandsOutsideTheRangeAreIgnored)
{
    struct Case { std::uint32_t solo, mute; int band; bool heard; };
    const Case cases[] = {
        { 0, 0, 0, true }, { 0, 1u << 3, 3, false }, { 0, 1u << 3, 4, true },
        { 1u << 3, 0, 3, true }, { 1u << 3, 0, 2, false }, { 1u << 3, 1u << 3, 3, true },
        { 1u << 3, 1u << 2, 2, false }, { 1u << 15 | 1u, 0, 15, true }, { 1u << 15 | 1u, 0, 7, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (MonitorSwitches::isHeard (c.band, c.solo, c.mute), c.heard) << c.solo << " " << c.mute << " " << c.band;

    MonitorSwitches m;
    m.setSoloed (16, true);
    m.setMuted (-1, true);
    m.setSoloMask (0xFFFFFFFFu);
    EXPECT_EQ (m.getSoloMask(), 0xFFFFu);
    EXPECT_EQ (m.getMuteMask(), 0u);
    m.setSoloed (3, false);
    EXPECT_FALSE (m.isSoloed (3));
    EXPECT_TRUE (m.isSoloed (4));
    m.clearSoloAndMute();
    EXPECT_FALSE (m.anySoloOrMute());
}
