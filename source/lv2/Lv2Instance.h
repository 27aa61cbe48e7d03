#pragma once

// One LV2 instance of the plug-in: the processor behind plain control ports. The host owns the
// port values; each block takes the ones that changed (Lv2HostValues), runs the processor in
// place on the output buffers, and hands the host's bypass (the "enabled" port) to the
// processor's own crossfade. The plug-in's state block travels through state:interface under
// the key earlier versions used, so their sessions open with their values.

#include "lv2/Lv2HostValues.h"
#include "lv2/Lv2Ports.h"
#include "processor/PluginProcessor.h"

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>

namespace juce
{
class MessageThread;
}

class Lv2Instance
{
public:
    // `map` may be null (a host that offers no urid:map cannot save or restore the state block).
    Lv2Instance (double sampleRate, int maxBlockLength, const LV2_URID_Map* map);
    ~Lv2Instance();

    void connect (uint32_t port, void* data) noexcept;
    void activate();
    void run (uint32_t numFrames) noexcept;

    LV2_State_Status save (LV2_State_Store_Function store, LV2_State_Handle handle);
    LV2_State_Status restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

    Brume2AudioProcessor& getProcessor() noexcept { return processor; }
    Lv2HostValues& getHostValues() noexcept { return hostValues; }

    // The block length a host offers in its options (an atom:Int of 4 or 8 bytes, or an
    // atom:Long); `fallback` when it offers none.
    static int findMaxBlockLength (const LV2_Feature* const* features, const LV2_URID_Map* map, int fallback);

private:
    // JUCE's message thread for the processor's own messages; the window's thread takes it over
    // while a window is open.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    std::unique_ptr<juce::SharedResourcePointer<juce::MessageThread>> messageThread;
    std::unique_ptr<juce::AudioProcessor> ownedProcessor;
    Brume2AudioProcessor& processor;
    Lv2HostValues hostValues { processor };

    const double sampleRate;
    const int maxBlockLength;
    LV2_URID stateKey = 0, stringType = 0;

    std::array<void*, Lv2Ports::kNumPorts> ports {};
    // The audio thread's: each control's value at the last block, so that an unchanged one costs
    // a comparison; a restore asks for every control to be looked at again.
    std::array<float, kNumParameters> lastPortValues {};
    std::atomic<bool> recheckPorts { true };
    // Until the first block after activation, unless a state was restored meanwhile: values taken
    // then are the start of playback, not a move.
    std::atomic<bool> startingPlayback { true };
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer noMidi;
};
