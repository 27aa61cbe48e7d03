#pragma once

// The Brume 2 LV2 bundle loaded through Debian's lilv, the way an LV2 host (Ardour, Carla, ...)
// loads it: only the bundle given is read, the features JUCE's LV2 client requires are offered
// (urid:map, options with the block length, bufs:boundedBlockLength), parameters travel as
// patch:Set messages on the control port, and the state goes through the state interface.
// A plain C++ interface; inside, only JUCE's Base64 (the form of JUCE's state text) is used.
// Owns the lilv world, the instance and every buffer it connects.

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
        std::string uri;     // the patch:Set property
        std::string name;    // rdfs:label, e.g. "Pan Band 3"
    };

    Lv2Plugin();
    ~Lv2Plugin();
    Lv2Plugin (const Lv2Plugin&) = delete;
    Lv2Plugin& operator= (const Lv2Plugin&) = delete;

    // Loads the one plug-in in `bundle` (a folder ending in .lv2) for `sampleRate` and blocks of
    // at most `maxBlockSize` frames, and activates it.
    bool load (const std::string& bundle, double sampleRate, int maxBlockSize, std::string& error);

    const std::string& uri() const { return pluginUri; }
    int numAudioInputs() const { return (int) audioInputs.size(); }
    int numAudioOutputs() const { return (int) audioOutputs.size(); }
    std::vector<std::string> portSymbols() const;

    // The parameters the plug-in declares writable (patch:writable is an RDF set: lilv gives them
    // in no particular order; hosts find them by URI or label).
    const std::vector<Parameter>& parameters() const { return params; }
    int findParameter (const std::string& name) const;   // exact, then ignoring case; -1 if unknown

    // Deactivates and activates the plug-in again, as a host does after it has run a block to
    // read the latency or when the audio device restarts.
    void restart();

    // Sends a new value at the start of the next block, as a host's automation does.
    void setParameter (size_t position, float value);

    // The plug-in's state as a host saves it in a session (lilv's Turtle text), and back.
    bool saveState (std::string& text, std::string& error);
    bool restoreState (const std::string& text, std::string& error);

    // The plug-in's own state block (its parameters first), and back, through the state interface.
    bool getStateBlock (std::vector<uint8_t>& block, std::string& error);
    bool setStateBlock (const void* body, size_t size, std::string& error);

    // Sets a control input port by its symbol (e.g. "enabled", the host's bypass: 0 bypassed,
    // 1 running) for the following blocks; false when there is no such control port.
    bool setControlPort (const std::string& symbol, float value);

    // The values the plug-in reported in the last block (patch:Set on its output ports), by
    // parameter URI, in the order sent.
    std::vector<std::pair<std::string, float>> reportedValues() const;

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
