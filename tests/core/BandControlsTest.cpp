#include "dsp/BandControls.h"
#include "rules/ParameterSpecs.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace
{
void advance (BandControls& c, int samples)
{
    for (int n = 0; n < samples; ++n)
        for (auto& kind : c.ramps)
            for (auto& r : kind)
                r.next();
}

bool sameBits (Vec4 a, Vec4 b)
{
    alignas (16) float x[4], y[4];
    a.store (x);
    b.store (y);
    return std::memcmp (x, y, sizeof (x)) == 0;
}
} // namespace

// A block that brings no new value leaves ramps that hold their targets un-aimed. Every value the
// ramps then give must be what aiming them again, as every block used to, gives: whether they are
// settled, half way through a Haas glide or a pan ramp, or just past their last step.
TEST (BandControls, UnchangedValuesGiveWhatAimingAgainGives)
{
    constexpr int kBlock = 64;
    struct Case { const char* what; int parameter; float value; int samplesSinceChange; };
    const Case cases[] = {
        { "settled", -1, 0.0f, 0 },
        { "Haas glide half way", kHaasFirstIndex + 4, 0.9f, 2048 },
        { "Haas glide past its length", kHaasFirstIndex + 9, 0.1f, 4800 + 3 * kBlock },
        { "pan ramp half way", kPanFirstIndex + 2, 0.85f, 128 },
        { "gain ramp just past its last step", kGainFirstIndex + 15, 0.3f, 320 },
        { "width ramp settled again", kWidthFirstIndex + 7, 0.6f, 2048 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        BandControls start;
        start.setSampleRate (48000.0f);
        auto values = normalisedDefaults();
        start.updateSmoothingTargets (values.data());
        start.snapBandRamps();
        if (c.parameter >= 0)
            values[(size_t) c.parameter] = c.value;
        for (int done = 0; done < c.samplesSinceChange; done += kBlock)
        {
            start.updateSmoothingTargets (values.data());
            advance (start, kBlock);
        }

        BandControls kept = start, aimed = start;
        for (int block = 0; block < 120; ++block)
        {
            kept.updateSmoothingTargets (values.data());
            aimed.aimBandRamps (values.data());
            for (int n = 0; n < kBlock; ++n)
                for (int kind = 0; kind < BandControls::numRampKinds; ++kind)
                    for (int k = 0; k < 4; ++k)
                        ASSERT_TRUE (sameBits (kept.ramps[kind][k].next(), aimed.ramps[kind][k].next()))
                            << "block " << block << ", sample " << n << ", ramp kind " << kind << ", vector " << k;
        }
    }
}
