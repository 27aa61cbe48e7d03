#pragma once

// The Brume 2 bundle loaded through JUCE's VST3 hosting, as a DAW loads it. Owns the format
// manager and the plug-in instance; the caller's thread must be JUCE's message thread.

#include "rules/ParameterSpecs.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

class HostedPlugin
{
public:
    static constexpr int kNumOwnParameters = kNumParameters;   // ours first; JUCE's host bypass may follow

    HostedPlugin();
    ~HostedPlugin();

    // The first Brume 2.vst3 of: ~/.vst3, <prefix>/lib/vst3 beside this program,
    // /usr/local/lib/vst3, /usr/lib/vst3 (~/.vst3's when there is none).
    static juce::File defaultBundle();

    bool load (const juce::File& bundle, double sampleRate, int blockSize, juce::String& error);

    // Main-bus channel counts; false when the plug-in refuses the layout.
    bool setLayout (int inputChannels, int outputChannels);

    std::array<float, kNumOwnParameters> getValues() const;

    // Hands `body` to the plug-in as its component state, inside JUCE's hosting wrapper, exactly
    // where a saved project keeps the plug-in's own block.
    bool setComponentState (const void* body, size_t size, juce::String& error);

    juce::AudioPluginInstance& instance() { return *pluginInstance; }

private:
    juce::AudioPluginFormatManager formats;
    std::unique_ptr<juce::AudioPluginInstance> pluginInstance;
};
