#pragma once

// The Brume 2 LV2 bundle loaded through Debian's lilv, the way an LV2 host (Ardour, jalv, ...)
// loads it: only the bundle given is read, the host features offered are chosen (all a full host
// offers, the block length as a 64-bit number as Audacity gives it, or none at all as lv2apply),
// every parameter is a control input port in its unit, and the state goes through the state
// interface. A plain C++ interface; inside, only JUCE's Base64 (the form of the state text) is
// used. Owns the lilv world, the instance and every buffer it connects.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Lv2Plugin
{
public:
    struct Parameter
    {
        std::string symbol;  // lv2:symbol, e.g. "pan_3"
        std::string name;    // lv2:name, e.g. "Pan Band 3"
        uint32_t port = 0;
        float minimum = 0.0f, maximum = 0.0f, defaultValue = 0.0f;
        std::string unit;    // the units:unit IRI, empty for none
    };

    // What the host offers the plug-in when it instantiates it.
    enum class HostFeatures
    {
        full,                // urid:map and unmap, options with a 32-bit block length, bounded blocks
        longBlockLength,     // as full, but the block length an 8-byte atom:Int (Audacity 3.2)
        none                 // no feature at all (lv2apply, the simplest hosts)
    };

    Lv2Plugin();
    ~Lv2Plugin();
    Lv2Plugin (const Lv2Plugin&) = delete;
    Lv2Plugin& operator= (const Lv2Plugin&) = delete;

    // Loads the one plug-in in `bundle` (a folder ending in .lv2) for `sampleRate` and blocks of
    // at most `maxBlockSize` frames, and activates it.
    bool load (const std::string& bundle, double sampleRate, int maxBlockSize, std::string& error,
               HostFeatures offered = HostFeatures::full);

    const std::string& uri() const { return pluginUri; }
    int numAudioInputs() const { return (int) audioInputs.size(); }
    int numAudioOutputs() const { return (int) audioOutputs.size(); }
    std::vector<std::string> portSymbols() const;

    // The parameters: the control input ports in port order, the host's bypass ("enabled") aside.
    const std::vector<Parameter>& parameters() const { return params; }
    int findParameter (const std::string& name) const;   // exact, then ignoring case; -1 if unknown

    // Deactivates and activates the plug-in again, as a host does after it has run a block to
    // read the latency or when the audio device restarts.
    void restart();

    // Sets a parameter's control port for the next block, as a host's automation does: the
    // normalised value in the port's unit (rules/ParameterPorts.h; the plug-in is Brume 2).
    void setParameter (size_t position, float normalised);
    // The value a parameter's control port holds, in its unit.
    float parameterPortValue (size_t position) const;

    // The plug-in's state as a host saves it in a session (lilv's Turtle text: the control ports'
    // values and the plug-in's own state), and back.
    bool saveState (std::string& text, std::string& error);
    bool restoreState (const std::string& text, std::string& error);

    // The plug-in's own state block (its parameters first), and back, through the state interface.
    bool getStateBlock (std::vector<uint8_t>& block, std::string& error);
    bool setStateBlock (const void* body, size_t size, std::string& error);

    // Sets a control input port by its symbol (e.g. "enabled", the host's bypass: 0 bypassed,
    // 1 running) for the following blocks; false when there is no such control port.
    bool setControlPort (const std::string& symbol, float value);

    // Runs one block: `inputs` and `outputs` point to numAudioInputs() / numAudioOutputs()
    // channels of `numFrames` (at most the block size given to load) frames each.
    void process (const float* const* inputs, float* const* outputs, int numFrames);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
    std::string pluginUri;
    std::vector<Parameter> params;
    std::vector<uint32_t> audioInputs, audioOutputs;
};
