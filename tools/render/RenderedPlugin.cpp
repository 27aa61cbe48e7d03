/*
 * Puts the VST3, LV2 and CLAP hosts behind one interface: `loadRenderedPlugin` picks a host by the
 * bundle's extension, loads it and returns null with `error` set when that fails. The VST3 host
 * forwards each call to a `HostedPlugin` and its JUCE processor. The LV2 and CLAP hosts share
 * `StereoPortsPlugin`, which moves the state as raw bytes and copies a mono input to both ports.
 * At load they also map each entry of the parameter table to the plug-in's own parameter position.
 * `setValues` sets every parameter through one state block and then reads the values back to
 * confirm them.
 */
#include "RenderedPlugin.h"

#include "ClapPlugin.h"
#include "HostedPlugin.h"
#include "Lv2Plugin.h"

#include "dsp/BandEngine.h"
#include "rules/ParameterPorts.h"

// Writes the values as consecutive floats and passes them to the format's `setStateBlock`. It then
// reads them back through `getValues` and compares each one within 1e-6, naming the first
// parameter that differs. A `StereoPortsPlugin` whose state cannot be read gives all zeros, so
// such a failure shows up as a mismatch on the first nonzero value.
bool RenderedPlugin::setValues (const Values& values, juce::String& error)
{
    // A block of exactly 65 little-endian floats sets the parameters and nothing else.
    juce::MemoryBlock body;
    {
        // The inner scope destroys the stream before `body` is read, so the block's size is
        // settled at the bytes written.
        juce::MemoryOutputStream out (body, false);
        for (float value : values)
            out.writeFloat (value);
    }
    if (! setStateBlock (body.getData(), body.getSize(), error))
        return false;

    const auto applied = getValues();
    for (size_t i = 0; i < values.size(); ++i)
        if (std::abs (applied[i] - values[i]) > 1.0e-6f)
        {
            error = juce::String ("the plug-in did not take the value of \"") + kParameterSpecs[i].name + "\"";
            return false;
        }
    return true;
}

namespace
{
// The values in a state block: it starts with the parameters' normalised values.
RenderedPlugin::Values valuesInStateBlock (const void* block, size_t size)
{
    // Reads one float per parameter, in table order, from the start of the block and ignores any
    // bytes after them.
    RenderedPlugin::Values values {};
    juce::MemoryInputStream in (block, size, false);
    for (auto& value : values)
        value = in.readFloat();
    return values;
}

// Forwards each call to `HostedPlugin`; the MIDI buffer stays empty and is passed with every
// block.
class Vst3RenderedPlugin final : public RenderedPlugin
{
public:
    bool load (const juce::File& bundle, double rate, int block, juce::String& error)
    {
        return plugin.load (bundle, rate, block, error);
    }

    juce::String formatName() const override { return "VST3"; }
    bool setLayout (int in, int out) override { return plugin.setLayout (in, out); }
    Values getValues() override { return plugin.getValues(); }

    bool setStateBlock (const void* body, size_t size, juce::String& error) override
    {
        return plugin.setComponentState (body, size, error);
    }

    // The host index goes straight into the processor's parameter list, and the value stays
    // normalised.
    void setParameter (int index, float value) override { plugin.instance().getParameters()[index]->setValue (value); }
    double tailSeconds() override { return plugin.instance().getTailLengthSeconds(); }

    void prepare (double rate, int block) override
    {
        // Marks processing as offline before preparing, so the processor is told before
        // `prepareToPlay` runs.
        plugin.instance().setNonRealtime (true);
        plugin.instance().prepareToPlay (rate, block);
    }

    void process (juce::AudioBuffer<float>& block) override { plugin.instance().processBlock (block, midi); }
    void release() override { plugin.instance().releaseResources(); }

private:
    HostedPlugin plugin;
    juce::MidiBuffer midi;
};

// A format whose plug-in has stereo ports only and whose state block travels as bytes (the LV2
// and the CLAP): what both do alike.
class StereoPortsPlugin : public RenderedPlugin
{
public:
    // Stereo ports only: a mono input feeds both, as the VST3 does with a mono bus.
    bool setLayout (int in, int out) override
    {
        // The mono flag is recorded even when the layout is refused. For example, (1, 2) is
        // accepted with mono spreading, while (2, 1) returns false.
        monoInput = in == 1;
        return (in == 1 || in == 2) && out == 2;
    }

    Values getValues() override
    {
        std::vector<uint8_t> block;
        std::string error;
        // A failed read gives all-zero values rather than an error.
        if (! readStateBlock (block, error))
            return {};
        return valuesInStateBlock (block.data(), block.size());
    }

    bool setStateBlock (const void* body, size_t size, juce::String& error) override
    {
        std::string message;
        if (writeStateBlock (body, size, message))
            return true;
        error = message;
        return false;
    }

    void prepare (double, int) override {}   // the plug-in is active from load on
    void release() override {}

protected:
    virtual bool readStateBlock (std::vector<uint8_t>& block, std::string& error) = 0;
    virtual bool writeStateBlock (const void* body, size_t size, std::string& error) = 0;

    // Our parameters by name, as a host lists them: `find` gives a name's position in the
    // plug-in's list, -1 when it lacks it.
    template <typename Find>
    bool findOurParameters (const juce::File& file, std::array<int, kNumParameters>& positions, juce::String& error, Find find)
    {
        // Fills `positions` in table order and stops at the first missing name, so later entries
        // keep their earlier contents.
        for (size_t i = 0; i < kParameterSpecs.size(); ++i)
        {
            positions[i] = find (kParameterSpecs[i].name);
            if (positions[i] < 0)
            {
                error = file.getFullPathName() + " lacks the parameter \"" + kParameterSpecs[i].name + "\"";
                return false;
            }
        }
        return true;
    }

    void spreadMonoInput (juce::AudioBuffer<float>& block) const
    {
        // Copies channel 0 over channel 1, which relies on the block having at least two channels;
        // output is always stereo here.
        if (monoInput)
            block.copyFrom (1, 0, block, 0, 0, block.getNumSamples());
    }

    // Set by each subclass's `load` and used to turn tails into seconds.
    double sampleRate = 0.0;

private:
    bool monoInput = false;
};

class Lv2RenderedPlugin final : public StereoPortsPlugin
{
public:
    bool load (const juce::File& bundle, double rate, int block, juce::String& error)
    {
        sampleRate = rate;
        std::string message;
        if (! plugin.load (bundle.getFullPathName().toStdString(), rate, block, message))
        {
            error = message;
            return false;
        }
        // Accepts only plug-ins with exactly two audio inputs and two audio outputs.
        if (plugin.numAudioInputs() != 2 || plugin.numAudioOutputs() != 2)
        {
            error = bundle.getFullPathName() + " is not the stereo Brume 2 LV2 plug-in";
            return false;
        }
        // A separate output buffer, sized to the maximum block, receives the ports' output. Each
        // call to `process` must therefore pass no more samples than that.
        output.setSize (2, block);
        return findOurParameters (bundle, positions, error, [this] (const char* name) { return plugin.findParameter (name); });
    }

    juce::String formatName() const override { return "LV2"; }

    // Maps the host index to the LV2 parameter position and passes the value through unchanged.
    void setParameter (int index, float value) override { plugin.setParameter ((size_t) positions[(size_t) index], value); }
    // LV2 has no way to report a tail, but this host knows the plug-in it loads: the tail the
    // VST3 reports at this rate.
    double tailSeconds() override { return BandEngine::tailSecondsAt (sampleRate); }

    void process (juce::AudioBuffer<float>& block) override
    {
        const int n = block.getNumSamples();
        spreadMonoInput (block);
        const float* in[] = { block.getReadPointer (0), block.getReadPointer (1) };
        float* out[] = { output.getWritePointer (0), output.getWritePointer (1) };
        // Output goes to `output`, not in place, and is copied back over the input channels
        // afterwards.
        plugin.process (in, out, n);
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, output, ch, 0, n);
    }

private:
    bool readStateBlock (std::vector<uint8_t>& block, std::string& error) override { return plugin.getStateBlock (block, error); }
    bool writeStateBlock (const void* body, size_t size, std::string& error) override
    {
        return plugin.setStateBlock (body, size, error);
    }

    Lv2Plugin plugin;
    std::array<int, kNumParameters> positions {};
    juce::AudioBuffer<float> output;
};

class ClapRenderedPlugin final : public StereoPortsPlugin
{
public:
    bool load (const juce::File& file, double rate, int block, juce::String& error)
    {
        sampleRate = rate;
        std::string message;
        if (! plugin.load (file.getFullPathName().toStdString(), rate, block, message))
        {
            error = message;
            return false;
        }
        const auto& in = plugin.audioInputs();
        const auto& out = plugin.audioOutputs();
        // Requires exactly one input port and one output port, each with two channels.
        if (in.size() != 1 || out.size() != 1 || in[0].channels != 2 || out[0].channels != 2)
        {
            error = file.getFullPathName() + " is not the stereo Brume 2 CLAP plug-in";
            return false;
        }
        return findOurParameters (file, positions, error, [this] (const char* name) { return plugin.findParameter (name); });
    }

    juce::String formatName() const override { return "CLAP"; }

    // A CLAP host sends plain values, in the parameter's unit.
    void setParameter (int index, float value) override
    {
        // Looks up the CLAP parameter id through the position found at load, then converts the
        // normalised value into the parameter's unit for that host index.
        const auto id = plugin.parameters()[(size_t) positions[(size_t) index]].id;
        plugin.setParameter (id, ParameterPorts::fromNormalised (index, value));
    }

    // The plug-in reports its tail in samples; for example, 48000 samples at 48000 Hz gives 1.0
    // second.
    double tailSeconds() override { return (double) plugin.tail() / sampleRate; }

    void process (juce::AudioBuffer<float>& block) override
    {
        spreadMonoInput (block);
        // In place, as CLAP allows for the in-place pair of ports.
        float* channels[] = { block.getWritePointer (0), block.getWritePointer (1) };
        plugin.process (channels, channels, block.getNumSamples());
    }

private:
    bool readStateBlock (std::vector<uint8_t>& block, std::string& error) override { return plugin.saveState (block, error); }
    bool writeStateBlock (const void* body, size_t size, std::string& error) override
    {
        const auto* bytes = static_cast<const uint8_t*> (body);
        // The bytes are copied into a vector because `loadState` takes one.
        return plugin.loadState (std::vector<uint8_t> (bytes, bytes + size), error);
    }

    ClapPlugin plugin;
    std::array<int, kNumParameters> positions {};
};
} // namespace

// The extension check ignores case, so "Band.LV2" loads as LV2. A path that exists with any other
// extension is tried as VST3.
std::unique_ptr<RenderedPlugin> loadRenderedPlugin (const juce::File& bundle, double sampleRate, int maxBlockSize,
                                                    juce::String& error)
{
    if (! bundle.exists())
    {
        error = "no plug-in at " + bundle.getFullPathName();
        return nullptr;
    }
    if (bundle.getFileExtension().equalsIgnoreCase (".lv2"))
    {
        auto lv2 = std::make_unique<Lv2RenderedPlugin>();
        if (! lv2->load (bundle, sampleRate, maxBlockSize, error))
            return nullptr;
        return lv2;
    }
    if (bundle.getFileExtension().equalsIgnoreCase (".clap"))
    {
        auto clap = std::make_unique<ClapRenderedPlugin>();
        if (! clap->load (bundle, sampleRate, maxBlockSize, error))
            return nullptr;
        return clap;
    }
    auto vst3 = std::make_unique<Vst3RenderedPlugin>();
    if (! vst3->load (bundle, sampleRate, maxBlockSize, error))
        return nullptr;
    return vst3;
}
