// A state load clears the delay lines on the audio thread, so it clears only the slots a read can
// reach before they are written again. That must sound exactly like clearing whole lines.

#include "dsp/BandEngine.h"
#include "dsp/HaasDelayLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

TEST (HaasDelayLine, ClearingTheReachableSlotsSoundsLikeClearingEverything)
{
    for (const float rate : { 44100.0f, 48000.0f, 96000.0f, 192000.0f, 600000.0f })
    {
        SCOPED_TRACE (rate);
        BandEngine engine;
        engine.setSampleRate (rate);
        const int reach = engine.reachableDelaySlots();

        // The longest delay the engine can ask for: 40 ms at the Haas ramp's peak of 1.000001,
        // held below the line's capacity.
        const double longest = std::min (HaasDelayLine::capacity - 1.0, 0.04 * rate * std::pow (1.000001, 4.0));
        ASSERT_GE (reach, std::min (HaasDelayLine::capacity, (int) longest + 2))
            << "the older tap of the longest delay must be cleared";

        HaasDelayLine partly, wholly;
        std::mt19937 rng (static_cast<unsigned> (rate));
        std::uniform_real_distribution<float> sample (-1.0f, 1.0f);
        std::uniform_real_distribution<float> anyDelay (1.0f, (float) longest);
        auto randomVec = [&] { return Vec4 (sample (rng), sample (rng), sample (rng), sample (rng)); };

        // A full line of history, with the write position anywhere.
        const int history = HaasDelayLine::capacity + (int) (rate / 7.0f) % 5000;
        for (int n = 0; n < history; ++n)
        {
            const Vec4 d (anyDelay (rng), anyDelay (rng), anyDelay (rng), anyDelay (rng));
            const Vec4 in = randomVec();
            partly.setDelay (d);
            wholly.setDelay (d);
            partly.process (in);
            wholly.process (in);
        }

        partly.clear (reach);
        wholly.clear();

        // Then a line's worth of new input at delays that jump, hold (the taps follow) and sit at
        // the longest delay in some lanes.
        Vec4 d (1.0f);
        for (int n = 0; n < 2 * HaasDelayLine::capacity; ++n)
        {
            if (n % 97 == 0)
                d = Vec4 ((float) longest, anyDelay (rng), std::floor (anyDelay (rng)), (n % 2 == 0) ? (float) longest : 1.0f);
            partly.setDelay (d);
            wholly.setDelay (d);
            const Vec4 in = randomVec();
            const Vec4 a = partly.process (in), b = wholly.process (in);
            for (int lane = 0; lane < 4; ++lane)
                ASSERT_EQ (a.lane (lane), b.lane (lane)) << "sample " << n << " lane " << lane;
        }
    }
}
