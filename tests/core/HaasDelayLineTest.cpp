// A state load clears the delay lines on the audio thread, so it clears only the slots a read can
// reach before they are written again. That must sound exactly like clearing whole lines.
// A line has eight lanes (a band vector's left and right channels); the cases below drive the two
// halves with different delays and inputs, so that a lane read from the wrong half shows.

#include "dsp/BandEngine.h"
#include "dsp/HaasDelayLine.h"
#include "reference/PerSampleDelayLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
// Both kernels of the line's run where the CPU has them: each must sound the same.
struct Kernel { const char* name; HaasDelayLine::KernelFunction run; };
std::vector<Kernel> kernels()
{
    std::vector<Kernel> k { { "sse2", HaasDelayLine::sse2Kernel() } };
    if (cpuHasAvx2())
        k.push_back ({ "avx2", HaasDelayLine::avx2Kernel() });
    return k;
}

// One sample's eight lanes: [low half | high half].
struct Eight
{
    float lane[HaasDelayLine::kLanes];

    Eight() : lane {} {}
    Eight (Vec4 low, Vec4 high)
    {
        low.store (lane);
        high.store (lane + 4);
    }
    Vec4 low() const { return Vec4 (lane[0], lane[1], lane[2], lane[3]); }
    Vec4 high() const { return Vec4 (lane[4], lane[5], lane[6], lane[7]); }
};
static_assert (sizeof (Eight) == sizeof (float) * HaasDelayLine::kLanes, "Eight lanes side by side, sample after sample");

// One sample through a line at `delay`, as the engine runs a block of one.
Eight runOne (const Kernel& kernel, HaasDelayLine& line, const Eight& delay, const Eight& input)
{
    Eight out;
    kernel.run (line, delay.lane, 0, input.lane, HaasDelayLine::kLanes, out.lane, 1);
    return out;
}

// False, with the first differing lane reported, where a and b differ.
bool same (const Eight& a, const Eight& b, int n)
{
    for (int lane = 0; lane < HaasDelayLine::kLanes; ++lane)
        if (a.lane[lane] != b.lane[lane])
        {
            ADD_FAILURE() << "sample " << n << " lane " << lane << ": " << a.lane[lane] << " against " << b.lane[lane];
            return false;
        }
    return true;
}
} // namespace

TEST (HaasDelayLine, ClearingTheReachableSlotsSoundsLikeClearingEverything)
{
    for (const auto& kernel : kernels())
        for (const float rate : { 44100.0f, 48000.0f, 96000.0f, 192000.0f, 600000.0f })
        {
            SCOPED_TRACE (testing::Message() << kernel.name << " " << rate);
            BandEngine engine;
            engine.setSampleRate (rate);
            const int reach = engine.reachableDelaySlots();

            // The longest delay the engine can ask for: 40 ms at the Haas ramp's peak of 1.000001,
            // held below the line's capacity.
            const double longest = std::min (HaasDelayLine::capacity - 1.0, 0.04 * rate * std::pow (1.000001, 4.0));
            ASSERT_GE (reach, std::min (HaasDelayLine::capacity, (int) longest + 2))
                << "the older tap of the longest delay must be cleared";

            HaasDelayLine partly, wholly;
            partly.setSize (HaasDelayLine::capacity);
            wholly.setSize (HaasDelayLine::capacity);
            std::mt19937 rng (static_cast<unsigned> (rate));
            std::uniform_real_distribution<float> sample (-1.0f, 1.0f);
            std::uniform_real_distribution<float> anyDelay (1.0f, (float) longest);
            auto randomVec = [&] { return Vec4 (sample (rng), sample (rng), sample (rng), sample (rng)); };
            auto randomDelay = [&] { return Vec4 (anyDelay (rng), anyDelay (rng), anyDelay (rng), anyDelay (rng)); };

            // A full line of history, with the write position anywhere.
            const int history = HaasDelayLine::capacity + (int) (rate / 7.0f) % 5000;
            for (int n = 0; n < history; ++n)
            {
                const Eight d (randomDelay(), randomDelay());
                const Eight in (randomVec(), randomVec());
                runOne (kernel, partly, d, in);
                runOne (kernel, wholly, d, in);
            }

            partly.clear (reach);
            wholly.clear();

            // Then a line's worth of new input at delays that jump, hold (the taps follow) and sit at
            // the longest delay in some lanes.
            Eight d (Vec4 (1.0f), Vec4 (1.0f));
            for (int n = 0; n < 2 * HaasDelayLine::capacity; ++n)
            {
                if (n % 97 == 0)
                    d = Eight (Vec4 ((float) longest, anyDelay (rng), std::floor (anyDelay (rng)), (n % 2 == 0) ? (float) longest : 1.0f),
                               Vec4 (anyDelay (rng), (n % 2 == 0) ? 1.0f : (float) longest, (float) longest, std::floor (anyDelay (rng))));
                const Eight in (randomVec(), randomVec());
                if (! same (runOne (kernel, partly, d, in), runOne (kernel, wholly, d, in), n))
                    return;
            }
        }
}

// A state load clears the lines while the delays usually stay where they were (the same preset
// loaded again, or one that changes only levels). After clear() a line must sound exactly like a
// new one at that delay: silence for the delay's length, then the new input, never the old taps.
TEST (HaasDelayLine, ClearedLineAtAHeldDelaySoundsLikeANewLine)
{
    struct Case { Eight delay; int history; bool block; };
    const Eight atOne (Vec4 (1.0f), Vec4 (1.0f));
    const Eight whole (Vec4 (1.0f, 2.0f, 17.0f, 1919.0f), Vec4 (1919.0f, 3.0f, 1.0f, 250.0f));
    const Eight fractional (Vec4 (1.5f, 2.25f, 37.75f, 1919.9f), Vec4 (700.5f, 1.75f, 1919.9f, 2.5f));
    const Case cases[] {
        { atOne, 50, false },
        { whole, 3000, false },
        { fractional, HaasDelayLine::capacity + 333, false },
        { atOne, 50, true },
        { whole, 3000, true },
        { fractional, HaasDelayLine::capacity + 333, true },
    };
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> sample (-1.0f, 1.0f);

    for (const auto& kernel : kernels())
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << kernel.name << ", history " << c.history << (c.block ? " in blocks" : " sample by sample"));
            HaasDelayLine used, fresh;
            used.setSize (HaasDelayLine::capacity);
            fresh.setSize (HaasDelayLine::capacity);
            std::vector<Eight> in ((size_t) (c.history + 4000));
            for (auto& v : in)
                for (auto& x : v.lane)
                    x = sample (rng);

            // Drives a line over `n` samples of `input` at the case's held delay.
            auto drive = [&c, &kernel] (HaasDelayLine& line, const Eight* input, int n, Eight* out)
            {
                if (c.block)
                {
                    for (int done = 0; done < n; done += 256)
                        kernel.run (line, c.delay.lane, 0, input[done].lane, HaasDelayLine::kLanes, out[done].lane,
                                    std::min (256, n - done));
                    return;
                }
                for (int i = 0; i < n; ++i)
                    out[i] = runOne (kernel, line, c.delay, input[i]);
            };

            std::vector<Eight> scratch ((size_t) c.history), a (4000), b (4000);
            drive (used, in.data(), c.history, scratch.data());
            used.clear();

            const Eight* after = in.data() + c.history;
            drive (used, after, 4000, a.data());
            drive (fresh, after, 4000, b.data());
            for (int i = 0; i < 4000; ++i)
                if (! same (a[(size_t) i], b[(size_t) i], i))
                    return;
        }
}

// The engine sizes its lines for the rate: the slots a read can reach. Such a line, run in blocks
// of one sample and of many, must sound exactly like the straightforward per-sample line of full
// capacity (one for each half), for delays that jump, glide and hold anywhere up to the longest at
// that rate, over histories that wrap the short line many times and the full one too.
TEST (HaasDelayLine, ALineSizedForItsRateSoundsLikeAFullOne)
{
    for (const auto& kernel : kernels())
        for (const float rate : { 44100.0f, 48000.0f, 96000.0f, 192000.0f })
            for (const bool block : { false, true })
            {
                SCOPED_TRACE (testing::Message() << kernel.name << " " << rate << (block ? " in blocks" : " sample by sample"));
                BandEngine engine;
                engine.setSampleRate (rate);
                const int reach = engine.reachableDelaySlots();
                // 40 ms at the Haas ramp's peak of 1.000001, as in the engine.
                const float longest = (float) (0.04 * rate * std::pow (1.000001, 4.0));

                HaasDelayLine sized;
                PerSampleDelayLine fullLow, fullHigh;
                sized.setSize (reach);
                ASSERT_EQ (sized.getSize(), reach);

                std::mt19937 rng (static_cast<unsigned> (rate) + (block ? 1u : 0u));
                std::uniform_real_distribution<float> sample (-1.0f, 1.0f), anyDelay (1.0f, longest);
                const int length = 2 * HaasDelayLine::capacity + 777;
                std::vector<Eight> in ((size_t) length);
                for (auto& v : in)
                    for (auto& x : v.lane)
                        x = sample (rng);

                // Held stretches at random delays, the longest and the shortest, and glides between
                // them; the high half on its own schedule, offset from the low half's.
                auto schedule = [&] (int offset)
                {
                    std::vector<Vec4> delays ((size_t) length);
                    Vec4 from (1.0f), to (longest);
                    for (int n = 0; n < length; ++n)
                    {
                        const int phase = (n + offset) % 1500;
                        if (phase == 0)
                        {
                            from = to;
                            const int pick = ((n + offset) / 1500) % 3;
                            to = pick == 0 ? Vec4 (anyDelay (rng), anyDelay (rng), anyDelay (rng), anyDelay (rng))
                               : pick == 1 ? Vec4 (longest, 1.0f, longest, anyDelay (rng))
                                           : Vec4 (1.0f, longest, std::floor (anyDelay (rng)), longest);
                        }
                        const float t = std::min (1.0f, (float) phase / 700.0f);
                        delays[(size_t) n] = from + (to - from) * Vec4 (t);
                    }
                    return delays;
                };
                const auto low = schedule (0), high = schedule (800);
                std::vector<Eight> delays ((size_t) length);
                for (size_t n = 0; n < delays.size(); ++n)
                    delays[n] = Eight (low[n], high[n]);

                std::vector<Eight> a ((size_t) length), b ((size_t) length);
                for (int n = 0; n < length; ++n)
                {
                    fullLow.setDelay (low[(size_t) n]);
                    fullHigh.setDelay (high[(size_t) n]);
                    b[(size_t) n] = Eight (fullLow.process (in[(size_t) n].low()), fullHigh.process (in[(size_t) n].high()));
                }
                if (block)
                    for (int done = 0; done < length; done += 300)
                    {
                        // One delay for the whole block where it holds, as the engine passes it.
                        const int n = std::min (300, length - done);
                        bool held = true;
                        for (int i = 1; i < n; ++i)
                            held = held && std::equal (delays[(size_t) (done + i)].lane, delays[(size_t) (done + i)].lane + 8,
                                                       delays[(size_t) done].lane);
                        kernel.run (sized, delays[(size_t) done].lane, held ? 0 : 1, in[(size_t) done].lane, HaasDelayLine::kLanes,
                                    a[(size_t) done].lane, n);
                    }
                else
                    for (int n = 0; n < length; ++n)
                        a[(size_t) n] = runOne (kernel, sized, delays[(size_t) n], in[(size_t) n]);

                for (int n = 0; n < length; ++n)
                    if (! same (a[(size_t) n], b[(size_t) n], n))
                        return;
            }
}
