/*
 * Loads the built VST3 bundle once per test suite through JUCE's VST3 format and keeps its one
 * plug-in description. Each test then makes fresh instances from it at 48 kHz with 512-sample
 * blocks. SetUp fails the test when the bundle did not give exactly one class, so test bodies only
 * run with a description in place. The helpers set a one-in, one-out bus layout, make seeded white
 * noise and render stereo buffers in place.
 */
#pragma once

// The built VST3 bundle loaded through JUCE's VST3 hosting, headless, as a DAW loads it.

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "support/WhiteNoise.h"

#include <memory>
#include <random>

inline constexpr int kOurParameters = 65;
inline constexpr int kBypassIndex = 64;
inline constexpr double kRate = 48000.0;
inline constexpr int kBlock = 512;

// Indices 0–63 are four groups of 16 bands, e.g. 37 / 16 = 2 and 37 % 16 + 1 = 6 give "Width Band
// 6".
inline juce::String expectedParameterName (int index)
{
    if (index == kBypassIndex)
        return "Bypass";
    static const char* const groups[] = { "Haas", "Pan", "Width", "Gain" };
    return juce::String (groups[index / 16]) + " Band " + juce::String (index % 16 + 1);
}

class HostedPlugin : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        formats = std::make_unique<juce::AudioPluginFormatManager>();
        formats->addFormat (new juce::VST3PluginFormat());
        juce::OwnedArray<juce::PluginDescription> found;
        formats->getFormat (0)->findAllTypesForFile (found, BRUME2_TEST_BUNDLE);
        // Any other count leaves description null, which SetUp reports in every test.
        if (found.size() == 1)
            description = std::make_unique<juce::PluginDescription> (*found[0]);
    }

    static void TearDownTestSuite()
    {
        description.reset();
        formats.reset();
    }

    void SetUp() override
    {
        ASSERT_NE (description, nullptr) << "no single VST3 class found in " << BRUME2_TEST_BUNDLE;
    }

    static std::unique_ptr<juce::AudioPluginInstance> createInstance()
    {
        juce::String error;
        auto instance = formats->createPluginInstance (*description, kRate, kBlock, error);
        // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    static bool setLayout (juce::AudioPluginInstance& instance, juce::AudioChannelSet in, juce::AudioChannelSet out)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        // Returns false when the plug-in refuses the layout.
        return instance.setBusesLayout (layout);
    }

    static juce::AudioBuffer<float> whiteNoise (int numSamples) { return ::whiteNoise (numSamples, 1234); }

    // Runs `signal` through the instance block by block, in place.
    static void render (juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& signal)
    {
        juce::MidiBuffer midi;
        for (int start = 0; start < signal.getNumSamples(); start += kBlock)
        {
            // The last block may be short, e.g. 1100 samples are rendered as 512, 512 and 76.
            const int n = std::min (kBlock, signal.getNumSamples() - start);
            // Points at signal's first two channels without copying, so processBlock writes its
            // output back into signal.
            juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), 2, start, n);
            instance.processBlock (block, midi);
        }
    }

    static inline std::unique_ptr<juce::AudioPluginFormatManager> formats;
    static inline std::unique_ptr<juce::PluginDescription> description;
};


