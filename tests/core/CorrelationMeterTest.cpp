// The correlation meters, overall and per band, against the textbook measure computed here in
// double precision: sum(w L R) / sqrt(sum(w L L) sum(w R R)) with weights falling by e every
// 0.3 s into the past, over the output (overall) or over each band's own signals (per band).

#include "BandSignals.h"
#include "dsp/BandEngine.h"
#include "rules/ParameterLaws.h"
#include "rules/ParameterSpecs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <xmmintrin.h>
#include <functional>
#include <random>
#include <vector>

namespace
{
constexpr float kRate = 48000.0f;
constexpr double kPi = 3.14159265358979323846;

using Params = std::array<float, kNumParameters>;


// The engine at the test rate, settled on these values.
void settle (BandEngine& engine, const Params& params = normalisedDefaults())
{
    engine.setSampleRate (kRate);
    engine.updateSmoothingTargets (params.data());
    engine.snapSmoothing();
}

// The Haas value that delays the left channel by `samples` (the right keeps the shortest delay).
float haasDelayingLeft (double samples)
{
    const double share = std::pow (samples / (ParameterLaws::kMaxHaasMs / 1000.0 * kRate), 0.25);
    return (float) (0.5 + (share - 1.0e-6) / 2.0);
}

double weightedCorrelation (const std::vector<double>& left, const std::vector<double>& right)
{
    const double window = 0.3 * kRate;
    double xy = 0.0, xx = 0.0, yy = 0.0;
    const size_t n = left.size();
    for (size_t i = 0; i < n; ++i)
    {
        const double w = std::exp (-(double) (n - 1 - i) / window);
        xy += w * left[i] * right[i];
        xx += w * left[i] * left[i];
        yy += w * right[i] * right[i];
    }
    return xy / std::sqrt (xx * yy);
}

struct Run
{
    std::vector<double> left, right;   // the engine's output
    std::array<float, kNumBands> bands {};
    float overall = 0.0f;
};

Run render (const Params& params, const std::vector<float>& inLeft, const std::vector<float>& inRight, int block = 32)
{
    BandEngine engine;
    settle (engine, params);

    Run run;
    std::vector<float> l = inLeft, r = inRight;
    for (size_t start = 0; start < l.size(); start += (size_t) block)
    {
        const int n = (int) std::min ((size_t) block, l.size() - start);
        engine.processBlock (l.data() + start, r.data() + start, n);
        engine.publishMeters();
    }
    run.left.assign (l.begin(), l.end());
    run.right.assign (r.begin(), r.end());
    for (int b = 0; b < kNumBands; ++b)
        run.bands[(size_t) b] = engine.getMeters().correlation[(size_t) BandMeters::elementForBand (b)].load();
    run.overall = engine.getMeters().outputCorrelation.load();
    return run;
}

std::vector<float> noise (size_t length, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> d (-0.5f, 0.5f);
    std::vector<float> s (length);
    for (auto& x : s)
        x = d (rng);
    return s;
}

std::vector<float> sine (size_t length, double frequency)
{
    std::vector<float> s (length);
    for (size_t n = 0; n < length; ++n)
        s[n] = (float) (0.5 * std::sin (2.0 * kPi * frequency * (double) n / kRate));
    return s;
}

std::vector<double> bandOf (const BandSignals& bands, int b, size_t delay = 0)
{
    std::vector<double> out (bands.size(), 0.0);
    for (size_t n = delay; n < bands.size(); ++n)
        out[n] = bands[n - delay][(size_t) b];
    return out;
}

double rms (const std::vector<double>& x)
{
    double sum = 0.0;
    for (const double v : x)
        sum += v * v;
    return std::sqrt (sum / (double) x.size());
}
} // namespace

TEST (CorrelationMeter, TestSignalsOverallAndPerBand)
{
    const size_t length = (size_t) kRate;   // 1 s: the start weighs under 4 % after 0.3 s constants
    const auto a = noise (length, 1), b = noise (length, 2);
    std::vector<float> inverted (length);
    for (size_t n = 0; n < length; ++n)
        inverted[n] = -a[n];

    struct Case { const char* what; const std::vector<float>& left; const std::vector<float>& right; double expected; double tolerance; };
    const Case cases[] = {
        { "in phase", a, a, 1.0, 1.0e-4 },
        { "inverted", a, inverted, -1.0, 1.0e-4 },
        { "uncorrelated", a, b, 0.0, 0.05 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto run = render (normalisedDefaults(), c.left, c.right);
        EXPECT_NEAR (run.overall, c.expected, c.tolerance);
        EXPECT_NEAR (run.overall, weightedCorrelation (run.left, run.right), 0.01);

        // Each band's own signals, split here by the per-sample filter bank.
        const auto bandsLeft = splitIntoBands (c.left, kRate), bandsRight = splitIntoBands (c.right, kRate);
        for (int band = 0; band < kNumBands; ++band)
        {
            SCOPED_TRACE (band + 1);
            const double independent = weightedCorrelation (bandOf (bandsLeft, band), bandOf (bandsRight, band));
            EXPECT_NEAR (run.bands[(size_t) band], independent, 0.01);
            if (c.expected != 0.0)
                EXPECT_NEAR (run.bands[(size_t) band], c.expected, c.tolerance);
        }
    }
}

// A 1 kHz tone with the left channel delayed by d samples correlates as cos(2 pi f d), in every
// band that carries the tone and overall.
TEST (CorrelationMeter, HaasDelayedToneFollowsTheDelaysPhase)
{
    const size_t length = 2 * (size_t) kRate;
    const auto tone = sine (length, 1000.0);
    const auto bandsOfTone = splitIntoBands (tone, kRate);

    for (const double delay : { 0.0, 6.0, 8.0, 12.0, 16.0, 24.0 })
    {
        SCOPED_TRACE (delay);
        auto params = normalisedDefaults();
        for (int b = 0; b < kNumBands; ++b)
            params[(size_t) (kHaasFirstIndex + b)] = haasDelayingLeft (1.0 + delay);
        const auto run = render (params, tone, tone, 64);

        const double expected = std::cos (2.0 * kPi * 1000.0 * delay / kRate);
        EXPECT_NEAR (run.overall, expected, 0.02);
        EXPECT_NEAR (run.overall, weightedCorrelation (run.left, run.right), 0.01);
        for (int band = 0; band < kNumBands; ++band)
        {
            const auto own = bandOf (bandsOfTone, band);
            if (rms (own) < 1.0e-3)
                continue;   // the tone hardly reaches this band
            SCOPED_TRACE (band + 1);
            EXPECT_NEAR (run.bands[(size_t) band], expected, 0.02);
            EXPECT_NEAR (run.bands[(size_t) band],
                         weightedCorrelation (bandOf (bandsOfTone, band, (size_t) delay), own), 0.01);
        }
    }
}

TEST (CorrelationMeter, SilenceReadsAsSilenceAndAResetForgetsThePast)
{
    const size_t length = 24000;
    const auto a = noise (length, 5);
    std::vector<float> inverted (length), silence (length, 0.0f);
    for (size_t n = 0; n < length; ++n)
        inverted[n] = -a[n];

    // Denormals flushed, as the processor runs the engine: the filters' ring-out stays fast.
    const unsigned int savedCsr = _mm_getcsr();
    _mm_setcsr (savedCsr | 0x8040);

    BandEngine engine;
    settle (engine);
    auto play = [&] (std::vector<float> l, std::vector<float> r) {
        for (size_t start = 0; start < l.size(); start += 512)
        {
            engine.processBlock (l.data() + start, r.data() + start, (int) std::min<size_t> (512, l.size() - start));
            engine.publishMeters();
        }
    };
    play (a, inverted);
    EXPECT_NEAR (engine.getMeters().outputCorrelation.load(), -1.0f, 1.0e-4f);

    // Ten seconds of silence: the sums fall below the silence floor, and the meters read silence,
    // not 0, which would claim unrelated channels.
    for (int i = 0; i < 20; ++i)
        play (silence, silence);
    EXPECT_TRUE (BandMeters::isSilence (engine.getMeters().outputCorrelation.load()));
    for (int band = 0; band < kNumBands; ++band)
        EXPECT_TRUE (BandMeters::isSilence (engine.getMeters().correlation[(size_t) band].load())) << band;

    // One channel alone has nothing to correlate with either; sound on both reads a figure again.
    play (a, silence);
    EXPECT_TRUE (BandMeters::isSilence (engine.getMeters().outputCorrelation.load()));
    play (a, a);
    EXPECT_FALSE (BandMeters::isSilence (engine.getMeters().outputCorrelation.load()));
    for (int band = 0; band < kNumBands; ++band)
        EXPECT_FALSE (BandMeters::isSilence (engine.getMeters().correlation[(size_t) band].load())) << band;

    // A fresh engine has heard nothing yet.
    EXPECT_TRUE (BandMeters::isSilence (BandEngine().getMeters().outputCorrelation.load()));

    // After a clear, in-phase input reads +1 at once, with nothing left of the inverted past.
    play (a, inverted);
    engine.clearSignal();
    play (std::vector<float> (a.begin(), a.begin() + 4096), std::vector<float> (a.begin(), a.begin() + 4096));
    EXPECT_NEAR (engine.getMeters().outputCorrelation.load(), 1.0f, 1.0e-4f);
    _mm_setcsr (savedCsr);
}

// Where either channel is silent, below -100 dBFS over the meter's 0.3 s, there is nothing to
// correlate: the overall meter and every band's read silence, however loud the other channel, and
// a quiet channel above that floor still reads its figure.
TEST (CorrelationMeter, OneSilentChannelReadsSilence)
{
    const size_t length = 24000;
    const auto a = noise (length, 21);
    auto scaled = [&a] (float gain) {
        std::vector<float> s (a.size());
        for (size_t n = 0; n < a.size(); ++n)
            s[n] = gain * a[n];
        return s;
    };
    const std::vector<float> silence (length, 0.0f);
    const auto far = scaled (1.0e-6f), quiet = scaled (1.0e-3f);   // -131 and -71 dBFS of noise

    struct Case { const char* what; const std::vector<float>& left; const std::vector<float>& right; bool silent; };
    const Case cases[] = {
        { "right digital silence", a, silence, true },
        { "left digital silence", silence, a, true },
        { "right far below the floor, in phase", a, far, true },
        { "left far below the floor, in phase", far, a, true },
        { "right quiet, in phase", a, quiet, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto run = render (normalisedDefaults(), c.left, c.right);
        if (c.silent)
        {
            EXPECT_TRUE (BandMeters::isSilence (run.overall)) << run.overall;
            for (int band = 0; band < kNumBands; ++band)
                EXPECT_TRUE (BandMeters::isSilence (run.bands[(size_t) band])) << "band " << band + 1 << ": " << run.bands[(size_t) band];
        }
        else
        {
            EXPECT_NEAR (run.overall, 1.0f, 1.0e-3f);
        }
    }
}

// The right channel comes in after a pause while the left plays on, in phase: silence while it is
// away, then the weighted measure of what came out, which counts the left's lone past against it.
// Also after both channels were silent long enough for the engine to rest: the right alone reads
// silence, and the left joining it reads the measure again.
TEST (CorrelationMeter, AChannelArrivingAfterAPauseReadsTheWeightedMeasure)
{
    const unsigned int savedCsr = _mm_getcsr();
    _mm_setcsr (savedCsr | 0x8040);   // denormals flushed, as the processor runs the engine

    const size_t second = (size_t) kRate;
    const auto a = noise (3 * second, 31);
    struct Segment { size_t length; bool left, right; };
    struct Case { const char* what; std::vector<Segment> segments; };
    const Case cases[] = {
        { "left alone, then both", { { second, true, false }, { 2 * second, true, true } } },
        { "rest, right alone, then both", { { 3 * second, false, false }, { second, false, true }, { second, true, true } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        BandEngine engine;
        settle (engine);
        std::vector<double> outLeft, outRight;
        size_t at = 0;
        for (const auto& segment : c.segments)
        {
            const bool bothPlay = segment.left && segment.right;
            for (size_t start = 0; start < segment.length; start += 480)
            {
                std::vector<float> l (480, 0.0f), r (480, 0.0f);
                for (size_t i = 0; i < 480; ++i)
                {
                    const float x = a[(at + i) % a.size()];
                    l[i] = segment.left ? x : 0.0f;
                    r[i] = segment.right ? x : 0.0f;
                }
                engine.processBlock (l.data(), r.data(), 480);
                engine.publishMeters();
                outLeft.insert (outLeft.end(), l.begin(), l.end());
                outRight.insert (outRight.end(), r.begin(), r.end());
                at += 480;

                const float shown = engine.getMeters().outputCorrelation.load();
                const double measured = weightedCorrelation (outLeft, outRight);
                if (bothPlay)
                    ASSERT_NEAR (shown, measured, 0.01) << "at " << at;
                else if (segment.left || segment.right)
                    ASSERT_TRUE (BandMeters::isSilence (shown)) << "at " << at << ": " << shown;
            }
            if (! segment.left && ! segment.right)
                EXPECT_TRUE (engine.isResting());
        }
        // The measure climbs from the lone channel's past towards +1.
        EXPECT_GT (weightedCorrelation (outLeft, outRight), 0.9);
    }
    _mm_setcsr (savedCsr);
}

// Blocks of changing length forget by their own length: in phase for 1 s, then inverted for
// 0.4 s, played in blocks of 32, 480, 7, 512 and 100 frames in turn, reads what the weighted
// measure gives for the output (a decay kept from the first block's length would still read the
// in-phase past, far above it).
TEST (CorrelationMeter, BlocksOfChangingLengthForgetByTheirOwnLength)
{
    const size_t inPhase = (size_t) kRate, inverted = (size_t) (0.4f * kRate);
    const auto a = noise (inPhase + inverted, 11);
    std::vector<float> left = a, right = a;
    for (size_t n = inPhase; n < right.size(); ++n)
        right[n] = -a[n];

    BandEngine engine;
    settle (engine);
    const int lengths[] = { 32, 480, 7, 512, 100 };
    size_t start = 0;
    for (int i = 0; start < left.size(); ++i)
    {
        const int n = (int) std::min ((size_t) lengths[i % 5], left.size() - start);
        engine.processBlock (left.data() + start, right.data() + start, n);
        engine.publishMeters();
        start += (size_t) n;
    }
    const double expected = weightedCorrelation (std::vector<double> (left.begin(), left.end()),
                                                 std::vector<double> (right.begin(), right.end()));
    ASSERT_LT (expected, -0.2);
    EXPECT_NEAR (engine.getMeters().outputCorrelation.load(), expected, 0.01);
}

// The meter follows a change within about its time constant: from -1 to above +0.9 in 0.6 s.
TEST (CorrelationMeter, FollowsAChangeWithinAboutItsTimeConstant)
{
    const auto a = noise (48000, 8);
    std::vector<float> inverted (a.size());
    for (size_t n = 0; n < a.size(); ++n)
        inverted[n] = -a[n];

    BandEngine engine;
    settle (engine);
    std::vector<float> l = a, r = inverted;
    for (size_t start = 0; start < l.size(); start += 480)
    {
        engine.processBlock (l.data() + start, r.data() + start, 480);
        engine.publishMeters();
    }
    ASSERT_NEAR (engine.getMeters().outputCorrelation.load(), -1.0f, 1.0e-3f);

    l = a;
    r = a;
    std::vector<float> readings;
    for (size_t start = 0; start < l.size(); start += 480)
    {
        engine.processBlock (l.data() + start, r.data() + start, 480);
        engine.publishMeters();
        readings.push_back (engine.getMeters().outputCorrelation.load());
    }
    // After 0.1 s the past still dominates (the sums weigh e^-1/3 = 0.72 of it against 0.28 of the
    // new signal: (0.28 - 0.72) = -0.44); after 0.6 s (e^-2 = 0.14) it reads 0.73 and rising.
    EXPECT_NEAR (readings[9], 1.0 - 2.0 * std::exp (-0.1 / 0.3), 0.05);
    EXPECT_NEAR (readings[59], 1.0 - 2.0 * std::exp (-0.6 / 0.3), 0.05);
    EXPECT_GT (readings.back(), 0.9f);
}
