#pragma once

// A CLAP plug-in file (Brume 2.clap) loaded the way a CLAP host loads it, on the CLAP C API alone:
// the entry point, the factory's one plug-in, its parameters (plain values in their units, with
// the plug-in's own text for them), parameter events sent with the blocks, events the plug-in
// sends back, and its state through memory streams. A plain C++ interface; the process call
// allocates nothing (the event lists are reserved ahead), so it can be measured for the plug-in's
// allocations. Owns the loaded library and the plug-in.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ClapPlugin
{
public:
    struct Descriptor
    {
        std::string id, name, vendor, url, version;
        std::vector<std::string> features;
    };

    struct Parameter
    {
        uint32_t id = 0;
        uint32_t flags = 0;   // CLAP_PARAM_IS_*
        std::string name, module;
        double minimum = 0.0, maximum = 0.0, defaultValue = 0.0;
    };

    // An event the plug-in sent the host: a value (in its unit), or a gesture's begin or end.
    struct OutputEvent
    {
        enum class Kind { value, gestureBegin, gestureEnd } kind = Kind::value;
        uint32_t id = 0;
        double value = 0.0;
    };

    struct AudioPort
    {
        std::string name, type;
        uint32_t channels = 0, flags = 0;
    };

    ClapPlugin();
    ~ClapPlugin();
    ClapPlugin (const ClapPlugin&) = delete;
    ClapPlugin& operator= (const ClapPlugin&) = delete;

    // Loads the plug-in in `file` (a .clap), creates and initialises it, activates it for
    // `sampleRate` and blocks of at most `maxBlockSize` frames and starts processing.
    bool load (const std::string& file, double sampleRate, int maxBlockSize, std::string& error);

    const Descriptor& descriptor() const { return desc; }
    const std::vector<AudioPort>& audioInputs() const { return inputs; }
    const std::vector<AudioPort>& audioOutputs() const { return outputs; }
    const std::vector<Parameter>& parameters() const { return params; }
    int findParameter (const std::string& name) const;   // exact, then ignoring case; -1 if unknown

    bool parameterValue (uint32_t id, double& value) const;
    bool valueToText (uint32_t id, double value, std::string& text) const;
    bool textToValue (uint32_t id, const std::string& text, double& value) const;
    uint32_t latency() const;
    uint32_t tail() const;   // frames; 0 without the tail extension

    // A parameter event for the next block (process() or flush()), at frame `time` in it.
    void setParameter (uint32_t id, double value, uint32_t time = 0);
    // Hands the queued events to params.flush, as a host does while no audio runs.
    void flush();
    // What the plug-in sent since the last call; and whether it asked for a flush.
    std::vector<OutputEvent> takeOutputEvents();
    bool flushRequested();

    bool saveState (std::vector<uint8_t>& bytes, std::string& error) const;
    // `chunkSize`: at most this many bytes per read, as hosts reading from a file may give them.
    bool loadState (const std::vector<uint8_t>& bytes, std::string& error, size_t chunkSize = 1 << 20);

    // Runs one block: `inputChannels` input (2, or 1 as a host with a mono source may hand
    // them) and two output channels of `numFrames` frames (at most the block size given to load);
    // `inputs` may be the same buffers as `outputs`.
    void process (const float* const* inputs, float* const* outputs, int numFrames, uint32_t inputChannels = 2);

    // The plug-in's window (clap.gui, embedded X11) inside the X11 window `parent`, at the size it
    // gives (in pixels); false when it offers none. Its messages run only while runTimers() is
    // called, on this thread, as a host's timers would run them.
    bool openEditor (unsigned long parent, uint32_t& width, uint32_t& height);
    void closeEditor();
    void runTimers();
    // The size the window last asked the host for (request_resize), 0 x 0 before it asked.
    void requestedSize (uint32_t& width, uint32_t& height) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
    Descriptor desc;
    std::vector<AudioPort> inputs, outputs;
    std::vector<Parameter> params;
};
