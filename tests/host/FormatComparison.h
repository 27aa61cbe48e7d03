#pragma once

// What the LV2 and CLAP tests compare a format with: the built VST3 bundle through JUCE's VST3
// hosting, given the same settings and the same automation, and the settings the comparisons use.

#include "render/RenderedPlugin.h"
#include "rules/ParameterPorts.h"
#include "support/PresetBytes.h"
#include "support/RandomSettings.h"
#include "support/WhiteNoise.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <random>
#include <string>

namespace FormatComparison
{
constexpr int kOurParameters = 65;
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

using Values = std::array<float, kOurParameters>;

// The names the product gives its parameters, in its order.
inline std::string expectedParameterName (int index)
{
    if (index == kOurParameters - 1)
        return "Bypass";
    static const char* const groups[] = { "Haas", "Pan", "Width", "Gain" };
    return std::string (groups[index / 16]) + " Band " + std::to_string (index % 16 + 1);
}

// Every parameter away from its default, Bypass off; fixed seed.
inline Values randomSettings (unsigned seed) { return randomBandSettings (seed); }

// The defaults as the VST3 host test lists them: centre, full width, unity gain, Bypass off.
inline Values defaultSettings()
{
    Values values {};
    for (int i = 0; i < kOurParameters; ++i)
        values[(size_t) i] = (i >= 32 && i < 48) ? 1.0f : (i == kOurParameters - 1 ? 0.0f : 0.5f);
    return values;
}

// Every band silent (gain at its bottom), the rest at its default.
inline Values mutedSettings()
{
    auto values = defaultSettings();
    for (int i = 48; i < 64; ++i)
        values[(size_t) i] = 0.0f;
    return values;
}

// The values a control in its unit can carry: a host sets a value in ms, % or dB, so a
// normalised value is what the nearest value in its unit stands for.
inline Values asUnitsCarryThem (Values values)
{
    for (int i = 0; i < kOurParameters; ++i)
        values[(size_t) i] = ParameterPorts::toNormalised (i, ParameterPorts::fromNormalised (i, values[(size_t) i]));
    return values;
}

inline juce::AudioBuffer<float> whiteNoise (int numSamples) { return ::whiteNoise (numSamples, 99); }

inline juce::MemoryBlock stateBody (const Values& values)
{
    return PresetBytes::body (std::vector<float> (values.begin(), values.end()));
}

// The VST3 bundle through JUCE's VST3 hosting, `values` in place before the first sample; then,
// when given, `automated` sent as parameter changes ahead of the second block, as a host automates.
inline juce::AudioBuffer<float> renderVst3 (const Values& values, std::optional<Values> automated,
                                            const juce::AudioBuffer<float>& input)
{
    juce::String error;
    juce::AudioBuffer<float> output (input);
    auto vst3 = loadRenderedPlugin (juce::File (BRUME2_TEST_BUNDLE), kRate, kBlock, error);
    if (vst3 == nullptr || vst3->formatName() != "VST3" || ! vst3->setLayout (2, 2) || ! vst3->setValues (values, error))
    {
        ADD_FAILURE() << error;
        return output;
    }
    vst3->prepare (kRate, kBlock);
    for (int start = 0; start < output.getNumSamples(); start += kBlock)
    {
        if (automated && start == kBlock)
            for (int i = 0; i < kOurParameters; ++i)
                vst3->setParameter (i, (*automated)[(size_t) i]);
        const int n = std::min (kBlock, output.getNumSamples() - start);
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, n);
        vst3->process (block);
    }
    vst3->release();
    return output;
}

// `input` through `process (inputs, outputs, frames)` in blocks of `blockSize` into a new buffer,
// `before (block)` ahead of every block (for parameter messages); returns the whole output.
template <typename BeforeBlock, typename Process>
juce::AudioBuffer<float> renderInBlocks (const juce::AudioBuffer<float>& input, int blockSize, BeforeBlock before, Process process)
{
    juce::AudioBuffer<float> output (2, input.getNumSamples());
    for (int start = 0, block = 0; start < input.getNumSamples(); start += blockSize, ++block)
    {
        const int n = std::min (blockSize, input.getNumSamples() - start);
        before (block);
        const float* in[] = { input.getReadPointer (0, start), input.getReadPointer (1, start) };
        float* out[] = { output.getWritePointer (0, start), output.getWritePointer (1, start) };
        process (in, out, n);
    }
    return output;
}

inline void expectSameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    ASSERT_EQ (a.getNumSamples(), b.getNumSamples());
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << "channel " << ch << " sample " << i;
}

inline double energy (const juce::AudioBuffer<float>& buffer, int channel)
{
    double sum = 0.0;
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        sum += juce::square ((double) buffer.getSample (channel, i));
    return sum;
}

// A format's output is the VST3's for the same settings: the defaults and two random settings,
// on white noise with a short last block. `render (settings, input)` gives a fresh instance's
// output, the settings loaded as its state (none: as it starts).
template <typename Render>
void expectTheVst3sOutputForTheSameSettings (Render render)
{
    const auto input = whiteNoise (40 * kBlock + 100);
    {
        SCOPED_TRACE ("defaults");
        expectSameSamples (render (std::optional<Values>(), input), renderVst3 (defaultSettings(), {}, input));
    }
    for (const unsigned seed : { 1u, 2u })
    {
        SCOPED_TRACE ("random settings, seed " + std::to_string (seed));
        const auto values = randomSettings (seed);
        const auto output = render (std::optional<Values> (values), input);
        expectSameSamples (output, renderVst3 (values, {}, input));
        EXPECT_GT (energy (output, 0), 1.0);
        EXPECT_GT (energy (output, 1), 1.0);
    }
}

// A 100 Hz sine at half scale on both channels.
inline juce::AudioBuffer<float> sine100Hz (int numSamples)
{
    juce::AudioBuffer<float> input (2, numSamples);
    for (int i = 0; i < numSamples; ++i)
        for (int ch = 0; ch < 2; ++ch)
            input.setSample (ch, i, (float) (0.5 * std::sin (juce::MathConstants<double>::twoPi * 100.0 * i / kRate)));
    return input;
}

// The largest step from one sample to the next a 100 Hz sine at half scale switched between
// silence and itself may take through a 256-sample fade: the sine's own step plus the fade's.
inline double largestClicklessStep()
{
    const double sineStep = 0.5 * juce::MathConstants<double>::twoPi * 100.0 / kRate;
    const double fadeStep = 0.5 * juce::MathConstants<double>::halfPi / 256.0;
    return sineStep + fadeStep + 1.0e-4;
}

inline double largestStep (const juce::AudioBuffer<float>& output)
{
    double largest = 0.0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 1; i < output.getNumSamples(); ++i)
            largest = std::max (largest, (double) std::abs (output.getSample (ch, i) - output.getSample (ch, i - 1)));
    return largest;
}
} // namespace FormatComparison
