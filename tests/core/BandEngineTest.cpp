#include "BandSignals.h"
#include "dsp/BandEngine.h"
#include "rules/ParameterLaws.h"
#include "rules/ParameterSpecs.h"
#include "support/StereoNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include <xmmintrin.h>

namespace
{

// An engine settled on `params` (as after a state load), run over `input`.
Stereo render (const std::array<float, kNumParameters>& params, const Stereo& input, float rate = 44100.0f)
{
    BandEngine engine;
    engine.setSampleRate (rate);
    engine.updateSmoothingTargets (params.data());
    engine.snapSmoothing();

    Stereo out = input;
    for (size_t n = 0; n < input.left.size(); ++n)
        engine.processBlock (&out.left[n], &out.right[n], 1);
    return out;
}

// Expected output of a stage whose band b is delayed by delay[b] samples (fractions interpolated
// linearly) and scaled by gain[b], per channel, with centred pan: the band signals rebuilt by hand.
std::vector<float> rebuild (const BandSignals& bands,
                            const std::array<double, kNumBands>& delay, const std::array<double, kNumBands>& gain)
{
    auto at = [&] (long n, int b) { return n < 0 ? 0.0 : (double) bands[(size_t) n][(size_t) b]; };
    std::vector<float> out (bands.size(), 0.0f);
    for (size_t n = 0; n < bands.size(); ++n)
    {
        double sum = 0.0;
        for (int b = 0; b < kNumBands; ++b)
        {
            const double d = delay[(size_t) b];
            const long whole = (long) d;
            const double fraction = d - (double) whole;
            sum += gain[(size_t) b] * ((1.0 - fraction) * at ((long) n - whole, b) + fraction * at ((long) n - whole - 1, b));
        }
        out[n] = (float) sum;
    }
    return out;
}

void expectClose (const std::vector<float>& actual, const std::vector<float>& expected, float tolerance, const char* what)
{
    ASSERT_EQ (actual.size(), expected.size());
    float worst = 0.0f;
    size_t where = 0;
    for (size_t n = 0; n < actual.size(); ++n)
        if (std::abs (actual[n] - expected[n]) > worst)
        {
            worst = std::abs (actual[n] - expected[n]);
            where = n;
        }
    EXPECT_LE (worst, tolerance) << what << ": worst difference at sample " << where;
}

constexpr double kUnityWidth = 2.0 * 0.707f * 0.707f;   // 0.999698
constexpr int kHaasBand = 6;
} // namespace

TEST (BandEngine, DefaultsDelayEveryBandOneSampleAtUnityWidthLevel)
{
    const auto input = noise (4096);
    const auto out = render (normalisedDefaults(), input);

    std::array<double, kNumBands> delay;
    delay.fill (1.0);
    std::array<double, kNumBands> gain;
    gain.fill (kUnityWidth);
    expectClose (out.left, rebuild (splitIntoBands (input.left), delay, gain), 1e-5f, "left");
    expectClose (out.right, rebuild (splitIntoBands (input.right), delay, gain), 1e-5f, "right");
}

// Haas above 0.5 delays the band's left channel, below 0.5 its right channel, by up to 40 ms.
TEST (BandEngine, HaasExtremesDelayOneChannelByFortyMilliseconds)
{
    struct Case { float haas; float rate; int delayedChannel; };
    for (const auto c : { Case { 1.0f, 44100.0f, 0 }, Case { 0.0f, 44100.0f, 1 }, Case { 1.0f, 48000.0f, 0 } })
    {
        auto params = normalisedDefaults();
        params[kHaasBand] = c.haas;
        const auto input = noise (45000, 7);   // longer than the delay buffer: the taps wrap around
        const auto out = render (params, input, c.rate);

        // 0.04 s (1764 samples at 44100 Hz); the Haas target carries a 1e-6 offset, hence the power.
        const double longDelay = 0.04 * c.rate * std::pow (1.000001, 4.0);
        std::array<double, kNumBands> gain;
        gain.fill (kUnityWidth);
        std::array<double, kNumBands> shortDelays;
        shortDelays.fill (1.0);
        auto longDelays = shortDelays;
        longDelays[kHaasBand] = longDelay;

        const bool leftDelayed = c.delayedChannel == 0;
        expectClose (out.left, rebuild (splitIntoBands (input.left, c.rate), leftDelayed ? longDelays : shortDelays, gain), 3e-5f, "left");
        expectClose (out.right, rebuild (splitIntoBands (input.right, c.rate), leftDelayed ? shortDelays : longDelays, gain), 3e-5f, "right");
    }
}

// Pan, width and gain of one band, checked on that band alone: a signal inside one band is not
// possible, so the other bands are silenced with gain 0 and the band is compared with its own signal.
TEST (BandEngine, BalanceWidthAndGainMappings)
{
    constexpr int band = 9;
    struct Case
    {
        const char* what;
        float pan, width, gain;
        double leftFromLeft, leftFromRight, rightFromLeft, rightFromRight;   // output = a * L1band + b * R1band
    };
    const double w = 0.707f, w2 = w * w;
    const Case cases[] = {
        { "defaults", 0.5f, 1.0f, 0.5f, 2 * w2, 0, 0, 2 * w2 },
        { "pan hard left silences the right", 0.0f, 1.0f, 0.5f, 2 * w2, 0, 0, 0 },
        { "pan hard right silences the left", 1.0f, 1.0f, 0.5f, 0, 0, 0, 2 * w2 },
        { "pan 0.25 halves the right", 0.25f, 1.0f, 0.5f, 2 * w2, 0, 0, w2 },
        { "width 0 makes both sides the mid", 0.5f, 0.0f, 0.5f, w2, w2, w2, w2 },
        { "gain 0 silences", 0.5f, 1.0f, 0.0f, 0, 0, 0, 0 },
        { "gain 0.25 is a quarter", 0.5f, 1.0f, 0.25f, 0.25 * 2 * w2, 0, 0, 0.25 * 2 * w2 },
        { "gain 1 is +10 dB", 0.5f, 1.0f, 1.0f, 3.16227766 * 2 * w2, 0, 0, 3.16227766 * 2 * w2 },
    };

    const auto input = noise (2048, 3);
    const auto bandsLeft = splitIntoBands (input.left);
    const auto bandsRight = splitIntoBands (input.right);

    for (const auto& c : cases)
    {
        auto params = normalisedDefaults();
        for (int b = 0; b < kNumBands; ++b)
            params[48 + (size_t) b] = 0.0f;
        params[16 + band] = c.pan;
        params[32 + band] = c.width;
        params[48 + band] = c.gain;
        const auto out = render (params, input);

        std::vector<float> expectedLeft (input.left.size(), 0.0f), expectedRight = expectedLeft;
        for (size_t n = 1; n < input.left.size(); ++n)
        {
            const double l = bandsLeft[n - 1][band], r = bandsRight[n - 1][band];
            expectedLeft[n] = (float) (c.leftFromLeft * l + c.leftFromRight * r);
            expectedRight[n] = (float) (c.rightFromLeft * l + c.rightFromRight * r);
        }
        SCOPED_TRACE (c.what);
        expectClose (out.left, expectedLeft, 1e-5f, "left");
        expectClose (out.right, expectedRight, 1e-5f, "right");
    }
}

TEST (BandEngine, BypassReachesDryAfterExactly256SamplesAndDoesNotRestart)
{
    // Bypass fades from the processed sound to the dry input over 256 samples, and back over 256.
    // A second engine that is never bypassed hears the same input, so its output is the processed
    // sound the crossfade starts from and returns to.
    BandEngine engine, plain;
    auto params = normalisedDefaults();
    for (auto* e : { &engine, &plain })
    {
        e->updateSmoothingTargets (params.data());
        e->snapSmoothing();
    }

    params[kBypassParameterIndex] = 1.0f;
    engine.updateSmoothingTargets (params.data());

    constexpr size_t kBack = 600;   // bypass comes off here
    const auto input = noise (kBack + 400, 11);
    std::vector<float> outLeft (input.left.size()), outRight (input.left.size());
    std::vector<float> plainLeft (input.left.size()), plainRight (input.left.size());
    for (size_t n = 0; n < input.left.size(); ++n)
    {
        if (n == 100)
        {
            params[kBypassParameterIndex] = 0.7f;   // still bypassed: the crossfade runs on
            engine.updateSmoothingTargets (params.data());
        }
        if (n == kBack)
        {
            params[kBypassParameterIndex] = 0.2f;   // off
            engine.updateSmoothingTargets (params.data());
        }
        outLeft[n] = input.left[n];
        outRight[n] = input.right[n];
        engine.processBlock (&outLeft[n], &outRight[n], 1);
        plainLeft[n] = input.left[n];
        plainRight[n] = input.right[n];
        plain.processBlock (&plainLeft[n], &plainRight[n], 1);
    }

    for (size_t n = 255; n < kBack; ++n)
    {
        ASSERT_EQ (outLeft[n], input.left[n]) << n;
        ASSERT_EQ (outRight[n], input.right[n]) << n;
    }
    EXPECT_NE (outLeft[254], input.left[254]);

    // Back from bypass over 256 samples as well: step i (from 0) of the fade weighs the dry input
    // by 1 - (i + 1) / 256, and from the 256th on the output is the processed sound itself.
    for (size_t i = 0; i < 255; ++i)
    {
        const size_t n = kBack + i;
        const double dry = 1.0 - (double) (i + 1) / 256.0;
        EXPECT_NEAR (outLeft[n], dry * input.left[n] + (1.0 - dry) * plainLeft[n], 1.0e-5) << "fade step " << i;
        EXPECT_NEAR (outRight[n], dry * input.right[n] + (1.0 - dry) * plainRight[n], 1.0e-5) << "fade step " << i;
    }
    EXPECT_NE (outLeft[kBack + 254], plainLeft[kBack + 254]);
    for (size_t n = kBack + 255; n < input.left.size(); ++n)
    {
        ASSERT_EQ (outLeft[n], plainLeft[n]) << n;
        ASSERT_EQ (outRight[n], plainRight[n]) << n;
    }
}

// A change glides: the output moves away from the old sound during the glide (the Haas law is
// quartic, so its first steps are far below a sample) and reaches the sound of an engine settled
// on the new value exactly when the glide ends, 0.1 s of the working rate for a
// Haas delay and 256 samples for the others, and stays with it.
TEST (BandEngine, GlidesEndAfterTheirLengthAtTheWorkingRate)
{
    struct Case { const char* what; int index; float value; double seconds; int samples; };
    const Case changes[] {
        { "Haas band 5 to the left extreme", 4, 1.0f, 0.1, 0 },
        { "Haas band 9 to the right extreme", 8, 0.0f, 0.1, 0 },
        { "pan band 1 hard right", 16, 1.0f, 0.0, 256 },
        { "width band 12 to mono", 32 + 11, 0.0f, 0.0, 256 },
        { "gain band 3 up", 48 + 2, 0.9f, 0.0, 256 },
    };
    for (const float rate : { 44100.0f, 48000.0f, 96000.0f })
        for (const auto& c : changes)
        {
            SCOPED_TRACE (testing::Message() << c.what << " at " << rate);
            const int glide = c.samples > 0 ? c.samples : (int) (c.seconds * rate);
            const auto input = noise ((size_t) glide + 4000, 3);

            auto before = normalisedDefaults(), after = normalisedDefaults();
            after[(size_t) c.index] = c.value;
            const auto settled = render (after, input, rate);
            const auto unchanged = render (before, input, rate);

            BandEngine engine;
            engine.setSampleRate (rate);
            engine.updateSmoothingTargets (before.data());
            engine.snapSmoothing();
            engine.updateSmoothingTargets (after.data());   // the change arrives with the first sample

            int firstChange = -1, lastDifference = -1;
            for (size_t n = 0; n < input.left.size(); ++n)
            {
                float l = input.left[n], r = input.right[n];
                engine.processBlock (&l, &r, 1);
                if (firstChange < 0 && (l != unchanged.left[n] || r != unchanged.right[n]))
                    firstChange = (int) n;
                if (l != settled.left[n] || r != settled.right[n])
                    lastDifference = (int) n;
            }
            EXPECT_GE (firstChange, 0);
            EXPECT_LT (firstChange, glide);
            // The last step lands on the target (or one rounding short of it, put right one sample later).
            EXPECT_GE (lastDifference, glide - 2);
            EXPECT_LE (lastDifference, glide);
        }
}

TEST (BandEngine, SnapSmoothingUsesTargetsAtOnce)
{
    // Snapped, an engine sounds from its first sample as one that glided to the same values long
    // ago (through silence, so its filters and delay lines are as quiet as the snapped one's).
    auto params = normalisedDefaults();
    params[kHaasFirstIndex + 6] = 0.8f;    // Haas band 7
    params[kPanFirstIndex + 9] = 0.2f;     // pan band 10
    params[kWidthFirstIndex + 3] = 0.25f;  // width band 4
    params[kGainFirstIndex + 3] = 0.9f;    // gain band 4
    const auto input = noise (4096, 12);

    auto run = [&input] (BandEngine& engine)
    {
        Stereo out = input;
        for (size_t n = 0; n < input.left.size(); ++n)
            engine.processBlock (&out.left[n], &out.right[n], 1);
        return out;
    };

    BandEngine snapped;
    snapped.updateSmoothingTargets (params.data());
    snapped.snapSmoothing();

    BandEngine glided;
    glided.updateSmoothingTargets (params.data());
    for (int n = 0; n < 22050; ++n)   // 0.5 s: past the 0.1 s Haas glide and the 256-sample ones
    {
        float l = 0.0f, r = 0.0f;
        glided.processBlock (&l, &r, 1);
    }

    BandEngine untouched;   // the defaults: the values above must be heard
    untouched.updateSmoothingTargets (normalisedDefaults().data());
    untouched.snapSmoothing();

    const auto a = run (snapped), b = run (glided), c = run (untouched);
    EXPECT_EQ (a.left, b.left);
    EXPECT_EQ (a.right, b.right);
    EXPECT_NE (a.left, c.left);
    EXPECT_NE (a.right, c.right);
}

TEST (BandEngine, MetersSeeOneSidedBandsAndClearOnSnap)
{
    auto params = normalisedDefaults();
    BandEngine engine;
    engine.updateSmoothingTargets (params.data());
    engine.snapSmoothing();

    // A 40 Hz sine in the left channel only: band 0 has a left peak, no right peak, and L - R swings both ways.
    for (int n = 0; n < 4410; ++n)
    {
        float l = std::sin (6.2831853f * 40.0f * (float) n / 44100.0f), r = 0.0f;
        engine.processBlock (&l, &r, 1);
    }
    engine.publishMeters();

    auto& m = engine.getMeters();
    const int e = BandMeters::elementForBand (0);
    EXPECT_GT (m.peakLeft[e].load(), 0.5f);
    EXPECT_EQ (m.peakRight[e].load(), 0.0f);
    EXPECT_GT (m.sideMaximum[e].load(), 0.5f);
    EXPECT_LT (m.sideMinimum[e].load(), -0.5f);

    engine.snapSmoothing();
    EXPECT_EQ (m.peakLeft[e].load(), 0.0f);
    EXPECT_EQ (m.sideMaximum[e].load(), 0.0f);
}

// The side meters follow L - R: a step that comes up in one channel only drives the difference
// towards that channel's side (the lowest band settles at the step; the ring-out barely crosses).
TEST (BandEngine, SideMetersLeanTowardsTheLouderChannel)
{
    struct Case { float left, right; };
    for (const auto c : { Case { 0.5f, 0.0f }, Case { 0.0f, 0.5f } })
    {
        SCOPED_TRACE (c.left > 0.0f ? "left step" : "right step");
        auto params = normalisedDefaults();
        BandEngine engine;
        engine.updateSmoothingTargets (params.data());
        engine.snapSmoothing();
        for (int n = 0; n < 22050; ++n)
        {
            float l = c.left, r = c.right;
            engine.processBlock (&l, &r, 1);
        }
        engine.publishMeters();

        auto& m = engine.getMeters();
        const float towards = c.left - c.right;   // +0.5 for a left step, -0.5 for a right one
        const float maximum = m.sideMaximum[0].load(), minimum = m.sideMinimum[0].load();   // band 0
        EXPECT_NEAR (towards > 0.0f ? maximum : -minimum, 0.5f, 0.05f);
        EXPECT_LT (towards > 0.0f ? -minimum : maximum, 0.1f);
    }
}

// Whatever non-finite value got into the engine, clearSignal leaves nothing of it: the next samples
// are those of an engine that never saw it (same settings, clean filters and delay lines).
TEST (BandEngine, ClearSignalLeavesNothingOfANonFiniteValue)
{
    auto params = normalisedDefaults();
    for (int b = 0; b < 16; ++b)
        params[(size_t) b] = (b % 2 == 0) ? 0.9f : 0.2f;   // delays on both channels

    BandEngine poisoned, fresh;
    for (auto* e : { &poisoned, &fresh })
    {
        e->setSampleRate (48000.0f);
        e->updateSmoothingTargets (params.data());
        e->snapSmoothing();
    }
    const auto input = noise (6000, 8);
    for (size_t n = 0; n < 3000; ++n)
    {
        float l = input.left[n], r = input.right[n];
        poisoned.processBlock (&l, &r, 1);
    }
    float l = std::numeric_limits<float>::quiet_NaN(), r = std::numeric_limits<float>::infinity();
    poisoned.processBlock (&l, &r, 1);
    ASSERT_FALSE (std::isfinite (l));

    poisoned.clearSignal();
    for (size_t n = 3000; n < 6000; ++n)
    {
        float pl = input.left[n], pr = input.right[n], fl = pl, fr = pr;
        poisoned.processBlock (&pl, &pr, 1);
        fresh.processBlock (&fl, &fr, 1);
        ASSERT_EQ (pl, fl) << n;
        ASSERT_EQ (pr, fr) << n;
    }
}

// The processor looks at the output's samples only when the correlation sums are not finite, so
// a non-finite output sample anywhere in a block (in the engine's four-at-a-time part or in the
// rest of an odd-length block, through the bands or through the dry path) must show in them, and
// ordinary audio must not.
TEST (BandEngine, OutputSumsAreFiniteOnlyWhileTheOutputIs)
{
    struct Case { const char* name; bool bypassed; int blockLength, at; bool inLeft; float value; };
    const Case cases[] {
        { "NaN in the left channel, through the bands", false, 512, 100, true, std::numeric_limits<float>::quiet_NaN() },
        { "+inf in the right channel, through the bands", false, 509, 3, false, std::numeric_limits<float>::infinity() },
        { "-inf dry, the last sample of an odd block", true, 509, 508, true, -std::numeric_limits<float>::infinity() },
        { "NaN dry, the first sample", true, 64, 0, false, std::numeric_limits<float>::quiet_NaN() },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto params = normalisedDefaults();
        params[(size_t) kBypassParameterIndex] = c.bypassed ? 1.0f : 0.0f;
        BandEngine engine;
        engine.setSampleRate (48000.0f);
        engine.updateSmoothingTargets (params.data());
        engine.snapSmoothing();
        engine.snapBypass();

        auto music = noise ((size_t) c.blockLength, 3);
        engine.processBlock (music.left.data(), music.right.data(), c.blockLength);
        EXPECT_TRUE (engine.outputSumsAreFinite()) << "ordinary audio";
        engine.publishMeters();

        auto poisoned = noise ((size_t) c.blockLength, 4);
        (c.inLeft ? poisoned.left : poisoned.right)[(size_t) c.at] = c.value;
        engine.processBlock (poisoned.left.data(), poisoned.right.data(), c.blockLength);
        bool anyNonFinite = false;
        for (int n = 0; n < c.blockLength; ++n)
            anyNonFinite = anyNonFinite || ! std::isfinite (poisoned.left[(size_t) n]) || ! std::isfinite (poisoned.right[(size_t) n]);
        ASSERT_TRUE (anyNonFinite) << "the case must reach the output";
        EXPECT_FALSE (engine.outputSumsAreFinite());

        // Cleared and published, the next ordinary block is vouched for again.
        engine.clearSignal();
        engine.publishMeters();
        auto after = noise ((size_t) c.blockLength, 5);
        engine.processBlock (after.left.data(), after.right.data(), c.blockLength);
        EXPECT_TRUE (engine.outputSumsAreFinite()) << "after clearing";
    }
}

TEST (BandEngine, EditsWhileNothingSoundsEndWhereAFreshEngineStarts)
{
    // A host with its transport stopped: the window drags Haas band 1 over a few values and then
    // either its undo puts the value back or the last one stays, while the host runs no blocks,
    // empty ones or silent ones (the engine resting or not). Once the glides this starts are over,
    // the next sound must be that of an engine settled on the final values from the start: no
    // glide may end short, stay frozen in the silence, or replay when the sound comes.
    struct Case { const char* what; int blocksBetween, blockLength; bool restedBefore; };
    const Case cases[] {
        { "no blocks between the edits", 0, 512, true },
        { "an empty block after each edit", 1, 0, true },
        { "a silent block after each edit", 1, 512, true },
        { "ten silent blocks after each edit", 10, 512, true },
        { "ten silent blocks after each edit, sound just before", 10, 512, false },
        { "a long silent block after each edit", 1, 6000, true },
    };
    constexpr float kRate = 48000.0f;
    constexpr int kBlock = 512;
    auto values = normalisedDefaults();
    values[kHaasFirstIndex + 2] = (float) ParameterLaws::haasFromMs (-12.0);   // 12 ms L
    values[kPanFirstIndex + 4] = (float) ParameterLaws::panFromPercent (30.0);
    values[kWidthFirstIndex + 0] = (float) ParameterLaws::widthFromPercent (0.0);
    values[kGainFirstIndex + 6] = (float) ParameterLaws::gainFromFactor (std::pow (10.0, -6.0 / 20.0));
    const double dragMs[] = { -0.18, -2.0, -8.0, -30.0 };

    // The processor's floating-point mode: flush-to-zero and denormals-are-zero.
    const unsigned savedMode = _mm_getcsr();
    _mm_setcsr (savedMode | 0x8040);

    using Values = std::array<float, kNumParameters>;
    // Blocks of `length` samples from `signal`, each after the values are read, as the processor runs them.
    auto run = [] (BandEngine& engine, const Values& v, Stereo& signal, int blocks, int length)
    {
        for (int b = 0; b < blocks; ++b)
        {
            engine.updateSmoothingTargets (v.data());
            engine.processInput (&signal.left[(size_t) (b * length)], &signal.right[(size_t) (b * length)], length);
            engine.publishMeters();
        }
    };
    auto silence = [] (int length) { return Stereo { std::vector<float> ((size_t) length + 1), std::vector<float> ((size_t) length + 1) }; };
    auto settledOn = [] (const Values& v)
    {
        auto engine = std::make_unique<BandEngine>();
        engine->setSampleRate (kRate);
        engine->updateSmoothingTargets (v.data());
        engine->snapSmoothing();
        return engine;
    };
    const auto sound = noise (48 * kBlock, 21);

    for (const bool undone : { true, false })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << c.what << (undone ? ", undone" : ", kept"));
            auto edited = settledOn (values);
            auto before = sound;
            run (*edited, values, before, 48, kBlock);
            auto quiet = silence (400 * kBlock);
            run (*edited, values, quiet, c.restedBefore ? 400 : 2, kBlock);

            auto moved = values;
            for (const double ms : dragMs)
            {
                moved[kHaasFirstIndex] = (float) ParameterLaws::haasFromMs (ms);
                edited->updateSmoothingTargets (moved.data());
                auto between = silence (c.blocksBetween * c.blockLength);
                run (*edited, moved, between, c.blocksBetween, c.blockLength);
            }
            const Values& final = undone ? values : moved;
            // The host idles for 4 s, past every glide.
            auto idle = silence (375 * kBlock);
            run (*edited, final, idle, 375, kBlock);

            auto expected = sound, actual = sound;
            run (*settledOn (final), final, expected, 48, kBlock);
            run (*edited, final, actual, 48, kBlock);
            EXPECT_EQ (actual.left, expected.left);
            EXPECT_EQ (actual.right, expected.right);
        }
    _mm_setcsr (savedMode);
}
