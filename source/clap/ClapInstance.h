#pragma once

// One CLAP instance of the plug-in: the processor behind CLAP's parameters, in their units
// (rules/ParameterPorts), its state block as the CLAP state, raw, and the host's bypass as a
// parameter of its own that hands the block to the processor's bypass crossfade. Parameter
// events are applied at the start of the block they arrive in, as the other formats do. Changes
// made in the window, by a preset, undo or A/B, go to the host as parameter events with their
// gestures, so the host's controls and automation follow them.

#include "clap/ClapApi.h"
#include "processor/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>

namespace juce
{
class MessageThread;
}

class ClapGui;

class ClapInstance : private juce::AudioProcessorListener
{
public:
    explicit ClapInstance (const clap_host_t* host);
    ~ClapInstance() override;

    bool activate (double sampleRate, uint32_t maxFrames);
    void deactivate();
    void reset() noexcept;
    clap_process_status process (const clap_process_t& process) noexcept;

    // clap.params: our 65 parameters in the product's order, then the host's bypass.
    static constexpr uint32_t kNumClapParameters = (uint32_t) kNumParameters + 1;
    static bool parameterInfo (uint32_t position, clap_param_info_t& info);
    bool parameterValue (clap_id id, double& value) const;
    static bool valueToText (clap_id id, double value, char* text, uint32_t size);
    static bool textToValue (clap_id id, const char* text, double& value);
    void flush (const clap_input_events_t* in, const clap_output_events_t* out) noexcept;

    bool saveState (const clap_ostream_t& stream);
    bool loadState (const clap_istream_t& stream);

    uint32_t tailFrames() const noexcept;

    // clap.gui, on the host's main thread.
    bool createGui();
    void destroyGui();
    ClapGui* gui() noexcept { return window.get(); }
    void onTimer (clap_id timer);

    Brume2AudioProcessor& getProcessor() noexcept { return processor; }

private:
    // What the window asked for a parameter since the host last heard of it.
    enum Pending : uint32_t
    {
        kGestureBegin = 1,
        kValue = 2,
        kGestureEnd = 4
    };

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;
    void noteFromWindow (int index, uint32_t what);

    bool takeEvents (const clap_input_events_t* in) noexcept;
    bool takeHostValue (clap_id id, double value) noexcept;
    void sendWindowChanges (const clap_output_events_t* out) noexcept;

    const clap_host_t* const host;
    const clap_host_params_t* hostParams = nullptr;

    // JUCE's message thread for the processor's own messages; the window's event loop takes it
    // over while a window is open.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    std::unique_ptr<juce::SharedResourcePointer<juce::MessageThread>> messageThread;
    std::unique_ptr<juce::AudioProcessor> ownedProcessor;
    Brume2AudioProcessor& processor;
    std::unique_ptr<ClapGui> window;

    double sampleRate = 0.0;
    std::atomic<bool> hostBypassed { false };
    // Until the first block after activation, unless a state was loaded meanwhile: values the
    // host sets then are the start of playback, not a move, and sound from the first sample.
    std::atomic<bool> startingPlayback { true };
    std::atomic<bool> takenBeforePlayback { false };
    std::array<std::atomic<uint32_t>, kNumParameters> pending {};
    // Gestures the host has been told of and not yet told the end of; audio thread (or the main
    // thread's flush while none runs).
    std::array<bool, kNumParameters> gestureOpen {};
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer noMidi;
};
