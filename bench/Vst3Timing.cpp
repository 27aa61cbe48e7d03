// Times the built VST3 bundle through JUCE's VST3 hosting with the workload of the peer LV2
// harness that tools/bench-side-by-side.sh runs beside it: stereo white noise, uniform in
// [-0.5, 0.5) from xorshift64* with seed 0x5eed1234abcd, 48 kHz, blocks of 512, parameters at their defaults. One untimed
// warm-up run, then timed runs, each on a fresh instance; only the plug-in's processing is timed,
// block by block, with flush-to-zero on as in a host: as in the peer's harness, which hands its
// plug-in the input in place and sets its controls outside the timed run() calls, the host's own
// work (copying the input in, and JUCE's host-side parameter objects for the moving loads) is
// not counted. The values still reach the plug-in in its process call, as a host's automation
// does. Prints ns per stereo frame: median, min, max.
//
// --load picks what the plug-in is given: settled (the harness's workload, the default), silent
// (digital silence in), moving (every parameter set to new values every block, so every ramp and
// Haas glide keeps running) or worst (moving, and the bypass switching every block too).
//
//   brume2_vst3_timing [--bundle PATH] [--seconds S] [--runs R] [--load L]

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace
{
uint64_t rngState = 0x5EED1234ABCDULL;

uint64_t rngNext()
{
    rngState ^= rngState >> 12;
    rngState ^= rngState << 25;
    rngState ^= rngState >> 27;
    return rngState * 2685821657736338717ULL;
}

float rngUniform() { return (float) ((double) (rngNext() >> 11) * (1.0 / 9007199254740992.0)) - 0.5f; }
} // namespace

int main (int argc, char** argv)
{
    juce::String bundle = BRUME2_TIMING_BUNDLE;
    double seconds = 60.0;
    int runs = 5;
    juce::String load = "settled";
    const juce::StringArray loads { "settled", "silent", "moving", "worst" };
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const juce::String option (argv[i]), value (argv[i + 1]);
        if (option == "--bundle") bundle = value;
        else if (option == "--seconds") seconds = value.getDoubleValue();
        else if (option == "--runs") runs = std::max (1, value.getIntValue());
        else if (option == "--load" && loads.contains (value)) load = value;
        else { std::fprintf (stderr, "usage: %s [--bundle PATH] [--seconds S] [--runs R] [--load settled|silent|moving|worst]\n", argv[0]); return 2; }
    }
    const bool moving = load == "moving" || load == "worst";

    juce::ScopedJuceInitialiser_GUI juce;
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 512;
    const int blocks = (int) (seconds * kRate) / kBlock;
    std::vector<float> left ((size_t) blocks * kBlock), right (left.size());
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = load == "silent" ? 0.0f : rngUniform();
        right[i] = load == "silent" ? 0.0f : rngUniform();
    }

    juce::AudioPluginFormatManager formats;
    formats.addFormat (new juce::VST3PluginFormat());
    juce::OwnedArray<juce::PluginDescription> found;
    formats.getFormat (0)->findAllTypesForFile (found, bundle);
    if (found.size() != 1)
    {
        std::fprintf (stderr, "no single VST3 class in %s\n", bundle.toRawUTF8());
        return 1;
    }

    std::vector<double> nsPerFrame;
    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer midi;
    for (int run = -1; run < runs; ++run)
    {
        juce::String error;
        auto instance = formats.createPluginInstance (*found[0], kRate, kBlock, error);
        if (instance == nullptr)
        {
            std::fprintf (stderr, "cannot load %s: %s\n", bundle.toRawUTF8(), error.toRawUTF8());
            return 1;
        }
        instance->prepareToPlay (kRate, kBlock);

        juce::ScopedNoDenormals noDenormals;
        std::chrono::steady_clock::duration busy {};
        auto& parameters = instance->getParameters();
        auto* const bypass = instance->getBypassParameter();
        for (int b = 0; b < blocks; ++b)
        {
            if (moving)   // two sets of values, every band's differing, alternating block by block
            {
                for (int p = 0; p < parameters.size(); ++p)
                    if (parameters[p] != bypass)
                        parameters[p]->setValue (b % 2 == 0 ? 0.15f + 0.7f * (float) ((p * 7) % 16) / 15.0f : 0.5f);
                if (bypass != nullptr && load == "worst")
                    bypass->setValue (b % 2 == 1 ? 1.0f : 0.0f);
            }
            buffer.copyFrom (0, 0, left.data() + (size_t) b * kBlock, kBlock);
            buffer.copyFrom (1, 0, right.data() + (size_t) b * kBlock, kBlock);
            const auto start = std::chrono::steady_clock::now();
            instance->processBlock (buffer, midi);
            busy += std::chrono::steady_clock::now() - start;
        }
        instance->releaseResources();
        if (run >= 0)
            nsPerFrame.push_back (std::chrono::duration<double, std::nano> (busy).count() / ((double) blocks * kBlock));
    }

    std::sort (nsPerFrame.begin(), nsPerFrame.end());
    const double median = nsPerFrame.size() % 2 == 1 ? nsPerFrame[nsPerFrame.size() / 2]
                                                      : 0.5 * (nsPerFrame[nsPerFrame.size() / 2 - 1] + nsPerFrame[nsPerFrame.size() / 2]);
    std::printf ("brume2-vst3 16 bands, %s: %.2f ns/frame median (min %.2f, max %.2f) over %d runs of %.0f s\n",
                 load.toRawUTF8(), median, nsPerFrame.front(), nsPerFrame.back(), runs, seconds);
    return 0;
}
