#pragma once

// The plug-in as brume2-render drives it, whichever format was loaded: the VST3 bundle through
// JUCE's VST3 hosting, the LV2 bundle through lilv or the CLAP file through the CLAP C API.
// Parameters are addressed by their host index (the parameter table's order, the same in every
// format).

#include "rules/ParameterSpecs.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <memory>

class RenderedPlugin
{
public:
    using Values = std::array<float, kNumParameters>;

    virtual ~RenderedPlugin() = default;

    virtual juce::String formatName() const = 0;   // "VST3", "LV2" or "CLAP"

    // Main-bus channel counts; false when the plug-in refuses the layout.
    virtual bool setLayout (int inputChannels, int outputChannels) = 0;

    virtual Values getValues() = 0;
    // The plug-in's own state block (a preset body), as a host restores it.
    virtual bool setStateBlock (const void* body, size_t size, juce::String& error) = 0;
    // All values at once through the state, so rendering starts settled on them.
    bool setValues (const Values& values, juce::String& error);

    // Sends one value as host automation does: it reaches the plug-in with the next block.
    virtual void setParameter (int index, float value) = 0;

    // The tail the plug-in reports; for an LV2, which cannot report one, the same as the VST3's.
    virtual double tailSeconds() = 0;

    virtual void prepare (double sampleRate, int maxBlockSize) = 0;
    // `block` has max(input, output) channels; the input in its first channels, the output
    // replaces it.
    virtual void process (juce::AudioBuffer<float>& block) = 0;
    virtual void release() = 0;
};

// Loads the bundle: a folder ending in .lv2 as LV2, a file ending in .clap as CLAP, anything else
// as VST3. Null with `error` set
// when it cannot.
std::unique_ptr<RenderedPlugin> loadRenderedPlugin (const juce::File& bundle, double sampleRate, int maxBlockSize,
                                                    juce::String& error);
