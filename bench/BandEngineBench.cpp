// BandEngine::processBlock alone, 512 frames a call, on each crossover kernel the CPU has:
// settled ramps, and ramps re-aimed every call.

#include "BenchSignals.h"

#include "dsp/BandEngine.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace
{
constexpr int kFrames = 512;

void engineBlock (benchmark::State& state, BandEngine::Kernel kernel, bool moving)
{
    BandEngine engine;
    if (! engine.useKernel (kernel))
    {
        state.SkipWithError ("this CPU lacks the instruction set");
        return;
    }
    engine.setSampleRate ((float) bench::kRate);
    const auto settled = bench::defaultValues();
    const auto moved = bench::movedValues();
    engine.updateSmoothingTargets (settled.data());
    engine.snapSmoothing();
    engine.clearFilters();

    const auto left = bench::noise (kFrames, 1), right = bench::noise (kFrames, 2);
    std::vector<float> l (kFrames), r (kFrames);
    juce::ScopedNoDenormals noDenormals;   // as processBlock runs it
    bool flip = false;

    for (auto _ : state)
    {
        if (moving)
        {
            flip = ! flip;
            engine.updateSmoothingTargets ((flip ? moved : settled).data());
        }
        std::copy (left.begin(), left.end(), l.begin());
        std::copy (right.begin(), right.end(), r.begin());
        engine.processBlock (l.data(), r.data(), kFrames);
        benchmark::DoNotOptimize (l.data());
        benchmark::DoNotOptimize (r.data());
    }
    bench::reportFrames (state, kFrames);
}
} // namespace

BENCHMARK_CAPTURE (engineBlock, sse2_settled, BandEngine::Kernel::sse2, false);
BENCHMARK_CAPTURE (engineBlock, sse2_moving, BandEngine::Kernel::sse2, true);
BENCHMARK_CAPTURE (engineBlock, avx2_settled, BandEngine::Kernel::avx2, false);
BENCHMARK_CAPTURE (engineBlock, avx2_moving, BandEngine::Kernel::avx2, true);
