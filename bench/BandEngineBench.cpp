// BandEngine::processBlock alone, 512 frames a call, on each crossover kernel the CPU has:
// digital silence, settled ramps, and ramps re-aimed every call.

#include "BenchSignals.h"

#include "dsp/BandEngine.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace
{
constexpr int kFrames = 512;

enum class Load { silent, settled, moving };

// The run is skipped with an error when useKernel refuses the kernel, so each registered kernel
// and load pair either times or says why. Each iteration times one processBlock of 512 frames plus
// publishMeters.
void engineBlock (benchmark::State& state, BandEngine::Kernel kernel, Load load)
{
    const bool moving = load == Load::moving;
    BandEngine engine;
    if (! engine.useKernel (kernel))
    {
        state.SkipWithError ("this CPU lacks the instruction set");
        return;
    }
    engine.setSampleRate ((float) bench::kRate);
    const auto settled = normalisedDefaults();
    const auto moved = bench::movedValues();
    // Setting the targets to the defaults, snapping them and clearing the filters means the
    // settled and silent loads begin with no ramp running and with empty filter state.
    engine.updateSmoothingTargets (settled.data());
    engine.snapSmoothing();
    engine.clearFilters();

    auto left = bench::noise (kFrames, 1), right = bench::noise (kFrames, 2);
    if (load == Load::silent)
    {
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
    }
    std::vector<float> l (kFrames), r (kFrames);
    juce::ScopedNoDenormals noDenormals;   // as processBlock runs it
    bool flip = false;

    for (auto _ : state)
    {
        // flip starts false, so the first call aims at the moved set, the second goes back to the
        // defaults, and so on. Each call gives every ramp a new target.
        if (moving)
        {
            flip = ! flip;
            engine.updateSmoothingTargets ((flip ? moved : settled).data());
        }
        // processBlock writes its output into l and r, so the input is copied back before each
        // call. Without this, every call after the first would process the previous output.
        std::copy (left.begin(), left.end(), l.begin());
        std::copy (right.begin(), right.end(), r.begin());
        engine.processBlock (l.data(), r.data(), kFrames);
        engine.publishMeters();   // as the processor does after every block
        benchmark::DoNotOptimize (l.data());
        benchmark::DoNotOptimize (r.data());
    }
    bench::reportFrames (state, kFrames);
}
} // namespace

BENCHMARK_CAPTURE (engineBlock, sse2_silent, BandEngine::Kernel::sse2, Load::silent);
BENCHMARK_CAPTURE (engineBlock, sse2_settled, BandEngine::Kernel::sse2, Load::settled);
BENCHMARK_CAPTURE (engineBlock, sse2_moving, BandEngine::Kernel::sse2, Load::moving);
BENCHMARK_CAPTURE (engineBlock, avx2_silent, BandEngine::Kernel::avx2, Load::silent);
BENCHMARK_CAPTURE (engineBlock, avx2_settled, BandEngine::Kernel::avx2, Load::settled);
BENCHMARK_CAPTURE (engineBlock, avx2_moving, BandEngine::Kernel::avx2, Load::moving);
