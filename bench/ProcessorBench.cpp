// Brume2AudioProcessor::processBlock at 64 and 512 frames: digital silence, settled, and every
// parameter changed every block so all ramps keep running.

#include "BenchFolders.h"
#include "BenchSignals.h"

#include "processor/PluginProcessor.h"

namespace
{
// silent and settled never touch a parameter. moving and worst change them inside the timed loop,
// so the parameter writes are counted in the time too.
enum class Load { silent, settled, moving, worst };

// moving: every parameter changes every block; worst: the bypass also flips every block, so the
// crossfade never ends either.
void processBlock (benchmark::State& state, BandEngine::Kernel kernel, Load load)
{
    // The block size is the benchmark argument, 64 or 512, from the Arg calls in the registrations
    // below.
    const int blockSize = (int) state.range (0);
    bench::TemporaryRoots temporary;
    Brume2AudioProcessor processor (temporary.roots);
    // The kernel is chosen before prepareToPlay. On a CPU without it, the run ends with an error
    // rather than a timing.
    if (! processor.engine.useKernel (kernel))
    {
        state.SkipWithError ("this CPU lacks the instruction set");
        return;
    }
    processor.prepareToPlay (bench::kRate, blockSize);
    const bool moving = load == Load::moving || load == Load::worst;

    auto left = bench::noise ((size_t) blockSize, 1), right = bench::noise ((size_t) blockSize, 2);
    if (load == Load::silent)   // digital silence: most tracks of a song, most of the time
    {
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
    }
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    const auto settled = normalisedDefaults();
    const auto moved = bench::movedValues();
    bool flip = false;

    for (auto _ : state)
    {
        if (moving)
        {
            flip = ! flip;
            const auto& values = flip ? moved : settled;
            // Every index is written, the bypass included, so in moving the bypass follows the
            // chosen set too: 0.3 in the moved set, the default in the other.
            for (int i = 0; i < bench::kParameters; ++i)
                processor.getParameterByIndex (i).setValue (values[(size_t) i]);
            // worst then overrides the bypass: 1 with the moved set and 0 with the defaults, so
            // every block switches it.
            if (load == Load::worst)
                processor.getParameterByIndex (kBypassParameterIndex).setValue (flip ? 1.0f : 0.0f);
        }
        // processBlock works in place on buffer, so the same noise or silence is copied in before
        // each call instead of the last output being fed back.
        buffer.copyFrom (0, 0, left.data(), blockSize);
        buffer.copyFrom (1, 0, right.data(), blockSize);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    // The frame count is iterations times blockSize: 1000 iterations at 64 frames count 64000
    // frames toward per_frame and x_realtime.
    bench::reportFrames (state, blockSize);
}
} // namespace

BENCHMARK_CAPTURE (processBlock, avx2_silent, BandEngine::Kernel::avx2, Load::silent)->Arg (64)->Arg (512);
BENCHMARK_CAPTURE (processBlock, avx2_settled, BandEngine::Kernel::avx2, Load::settled)->Arg (64)->Arg (512);
BENCHMARK_CAPTURE (processBlock, avx2_moving, BandEngine::Kernel::avx2, Load::moving)->Arg (64)->Arg (512);
BENCHMARK_CAPTURE (processBlock, avx2_worst, BandEngine::Kernel::avx2, Load::worst)->Arg (64)->Arg (512);
BENCHMARK_CAPTURE (processBlock, sse2_silent, BandEngine::Kernel::sse2, Load::silent)->Arg (64)->Arg (512);
BENCHMARK_CAPTURE (processBlock, sse2_settled, BandEngine::Kernel::sse2, Load::settled)->Arg (64)->Arg (512);
BENCHMARK_CAPTURE (processBlock, sse2_moving, BandEngine::Kernel::sse2, Load::moving)->Arg (64)->Arg (512);
BENCHMARK_CAPTURE (processBlock, sse2_worst, BandEngine::Kernel::sse2, Load::worst)->Arg (64)->Arg (512);
