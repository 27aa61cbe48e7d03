#pragma once

#include "dsp/BandEngine.h"
#include "processor/ABCompare.h"
#include "processor/EditHistory.h"
#include "processor/StandaloneQuitOnSignal.h"
#include "dsp/MonitorSwitches.h"
#include "dsp/ScopeTap.h"
#include "processor/ZTGlobalSettings.h"
#include "presets/PluginFolders.h"
#include "presets/PresetStore.h"
#include "presets/PresetNameHash.h"
#include "rules/StateScope.h"
#include "rules/ParameterSpecs.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>

class Brume2AudioProcessor : public juce::AudioProcessor,
                             public juce::ChangeBroadcaster
{
public:
    // The folder roots are the system's in a host; tests point them at a temporary directory.
    explicit Brume2AudioProcessor (const PluginFolders::Roots& folderRoots = PluginFolders::Roots::system());
    ~Brume2AudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorParameter* getBypassParameter() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int) override;
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // State block (rules/PluginStateCodec.h has the byte layout).
    void writeState (juce::MemoryBlock& destination, StateScope scope);
    void readState (const void* data, int size, StateScope scope);

    juce::RangedAudioParameter& getParameterByIndex (int index) const noexcept { return *parameters[(size_t) index]; }

    // The parameters' values sound from the next block's first sample, without a glide, as after
    // a load: for a host that sets every value just before playback starts. Any thread.
    void snapToParametersAtNextBlock() noexcept { engineResetRequests.fetch_add (1, std::memory_order_release); }

    // Sets a parameter as the user does, inside a change gesture (A/B, undo and redo); an equal
    // value is left alone.
    void setParameterWithGesture (int index, float value);

    // The per-user settings ("Brume.settings"); first member, built from the folder roots.
    ZTGlobalSettings globalSettings;

    // Editor view state, kept here so a reopened editor shows the same page and pencil.
    int editorPage = 0;
    bool drawModeEnabled = false;

    BandEngine engine;

    // Solo, mute and the mono check: set by the editor, read by the audio thread at every block.
    // Monitoring only: never in the state, a preset or the undo history; gone with the instance.
    MonitorSwitches monitoring;

    // The output's samples for the window's stereo-field scope, written only while it is open.
    ScopeTap scopeTap;

    // Factory and user presets and the current preset, built from the folder roots.
    PresetStore presetStore;

    // The A/B compare slots and the history of the window's changes: message thread only, never
    // saved, alive as long as the instance.
    ABCompare compare { *this };
    EditHistory history { *this };

    // In the Standalone only: SIGTERM and SIGINT quit as closing the window does, saving the
    // settings. Null in a host, whose signals are its own business.
    std::unique_ptr<StandaloneQuitOnSignal> quitOnSignal;

private:
    // The audio path of both processBlock and processBlockBypassed.
    void processAudio (juce::AudioBuffer<float>& buffer) noexcept;
    // Reads all 65 parameters into parameterSnapshot, a NaN taken as the parameter's default, and
    // Bypass as on while the host bypasses. A parameter whose plain value is the one read last
    // keeps its normalised value: most blocks change none, and the conversion is the costly part.
    void takeParameterSnapshot() noexcept;
    // Re-aims the engine at the parameter values and snaps it there. Only by the engine's owner:
    // the audio thread while prepared, else the constructor and prepareToPlay.
    void resetEngineToParameters() noexcept;

    // A load never touches the engine: it counts a request here, and the audio thread performs the
    // reset before the first sample of its next block. A load therefore never silences a block.
    std::atomic<std::uint32_t> engineResetRequests { 0 };
    std::uint32_t engineResetsDone = 0;   // the audio thread's (or prepareToPlay's) count
    bool bypassedByHost = false;          // the engine owner's: which processBlock the host called last

    std::atomic<double> tailSeconds { BandEngine::kTailSeconds };   // set by prepareToPlay, read by any thread

    std::array<juce::RangedAudioParameter*, kNumParameters> parameters {};   // owned by the AudioProcessor base; all AudioParameterFloat
    // The engine owner's: the snapshot, and the plain values it was converted from (NaN: none yet).
    std::array<float, kNumParameters> parameterSnapshot {};
    std::array<float, kNumParameters> snapshotPlainValues {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Brume2AudioProcessor)
};
