#include "processor/PluginProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
// Written so that the compiler checks four or eight samples at a time.
bool allFinite (const float* x, int n) noexcept
{
    constexpr std::uint32_t kExponent = 0x7f800000u;   // all ones: an infinity or a NaN
    std::uint32_t nonFinite = 0;
    for (int i = 0; i < n; ++i)
    {
        std::uint32_t bits;
        std::memcpy (&bits, x + i, sizeof (bits));
        nonFinite |= (std::uint32_t) ((bits & kExponent) == kExponent);
    }
    return nonFinite == 0;
}
} // namespace

Brume2AudioProcessor::Brume2AudioProcessor (const PluginFolders::Roots& folderRoots)
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      globalSettings (folderRoots),
      presetStore ("Brume 2", "Factory Presets", "User Presets", "brumepreset", folderRoots)   // the first in a process scans the folders
{
    // engine: constructed at kMinimumWorkingRate with cleared filters, delay lines and meters.
    snapshotPlainValues.fill (std::numeric_limits<float>::quiet_NaN());

    editorPage = 0;
    drawModeEnabled = false;

    for (const auto& spec : kParameterSpecs)
    {
        auto parameter = std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { juce::String (spec.index) + spec.name, 1 },
            spec.name,
            juce::NormalisableRange<float> (spec.minimum, spec.maximum, 0.0f, 1.0f, false),
            spec.defaultValue);
        parameters[(size_t) spec.index] = parameter.get();
        addParameter (parameter.release());
    }

    // A new instance starts from the installed "Init"; without it the table defaults stay.
    if (presetStore.selectByName ("Stereo Width", "Init"))
        if (auto file = presetStore.readPresetFile (presetStore.getCurrent().categoryIndex, presetStore.getCurrent().index))
            if (auto body = presetStore.parsePresetData (file->getData(), file->getSize()))
                readState (body->getData(), (int) body->getSize(), StateScope::Preset);

    if (wrapperType == wrapperType_Standalone)
        quitOnSignal = std::make_unique<StandaloneQuitOnSignal>();

    // Start settled on the parameter values (the table defaults or "Init"): without this the first
    // 0.1 s of audio would glide every band's Haas delay down from 40 ms, the ramps' initial value.
    // Nothing processes yet, so the engine is ours.
    resetEngineToParameters();
}

Brume2AudioProcessor::~Brume2AudioProcessor() = default;

const juce::String Brume2AudioProcessor::getName() const { return "Brume 2"; }

void Brume2AudioProcessor::setParameterWithGesture (int index, float value)
{
    if (! juce::isPositiveAndBelow (index, kNumParameters))
        return;
    auto& parameter = *parameters[(size_t) index];
    value = juce::jlimit (0.0f, 1.0f, value);
    if (parameter.getValue() == value)
        return;
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (value);
    parameter.endChangeGesture();
}

void Brume2AudioProcessor::takeParameterSnapshot() noexcept
{
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        // getValue() is exactly this conversion of the plain value.
        const float plain = static_cast<const juce::AudioParameterFloat*> (parameters[i])->get();
        if (plain == snapshotPlainValues[i])
            continue;
        snapshotPlainValues[i] = plain;
        parameterSnapshot[i] = sanitisedParameterValue ((int) i, parameters[i]->convertTo0to1 (plain));
    }
    // The host's bypass (VST3 bypass switch, LV2 "enabled" port) takes the same crossfade as ours;
    // once the host resumes, the slot is read from the parameter again.
    if (bypassedByHost)
    {
        parameterSnapshot[(size_t) kBypassParameterIndex] = 1.0f;
        snapshotPlainValues[(size_t) kBypassParameterIndex] = std::numeric_limits<float>::quiet_NaN();
    }
}

void Brume2AudioProcessor::resetEngineToParameters() noexcept
{
    // Every request counted so far is served by this reset.
    engineResetsDone = engineResetRequests.load (std::memory_order_acquire);
    takeParameterSnapshot();
    engine.updateSmoothingTargets (parameterSnapshot.data());
    engine.snapSmoothing();
}

void Brume2AudioProcessor::prepareToPlay (double sampleRate, int)
{
    // The host never processes during preparation, so the engine is ours here.
    const double minimumRate = kMinimumWorkingRate;
    const auto rate = static_cast<float> (std::max (minimumRate, sampleRate));
    engine.setSampleRate (rate);
    // Below the minimum the engine runs as if at it, so its delays and ring-out last longer.
    tailSeconds.store (BandEngine::tailSecondsAt (sampleRate), std::memory_order_relaxed);
    resetEngineToParameters();
    engine.snapBypass();   // a render or playback that starts bypassed is bypassed from its first sample
    engine.setMonitoring (monitoring.getSoloMask(), monitoring.getMuteMask(), monitoring.isMonoOn());
    engine.snapMonitoring();
    engine.clearFilters();
}

void Brume2AudioProcessor::releaseResources() {}

void Brume2AudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    bypassedByHost = false;
    processAudio (buffer);
}

// JUCE's default passes the input straight through, a click; the engine fades to the dry
// signal over the same 256 samples as the Bypass parameter, and back when the host resumes.
void Brume2AudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    bypassedByHost = true;
    processAudio (buffer);
}

void Brume2AudioProcessor::processAudio (juce::AudioBuffer<float>& buffer) noexcept
{
    juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    const int numInputs = getTotalNumInputChannels();
    for (int ch = numInputs; ch < getTotalNumOutputChannels(); ++ch)
        buffer.clear (ch, 0, numSamples);

    // A load since the last block: its values sound from this block's first sample, without a glide.
    if (engineResetRequests.load (std::memory_order_acquire) != engineResetsDone)
        resetEngineToParameters();

    takeParameterSnapshot();
    engine.updateSmoothingTargets (parameterSnapshot.data());
    engine.setMonitoring (monitoring.getSoloMask(), monitoring.getMuteMask(), monitoring.isMonoOn());

    if (buffer.getNumChannels() < 2 || numInputs < 1)
        return;

    float* left = buffer.getWritePointer (0);
    float* right = buffer.getWritePointer (1);

    // A mono input feeds both channels. A non-finite or absurd input (1e35 overflows the
    // filters) is taken as silence.
    if (numInputs < 2)
        std::copy (left, left + numSamples, right);
    engine.processInput (left, right, numSamples);

    // Should anything still turn the output non-finite, the host gets silence instead of NaN,
    // and the next block starts from clean filters and delay lines. (A resting engine passed
    // its silent input through; finite correlation sums vouch for every sample.)
    if (! engine.isResting() && ! engine.outputSumsAreFinite()
        && ! (allFinite (left, numSamples) && allFinite (right, numSamples)))
    {
        engine.clearSignal();
        buffer.clear (0, 0, numSamples);
        buffer.clear (1, 0, numSamples);
    }

    scopeTap.write (left, right, numSamples);   // what is heard: after solo, mute, mono and bypass

    engine.publishMeters();
}

// A band's channel can come out up to 40 ms late, and the crossover filters ring on after the
// input stops; a host that stops rendering at the reported tail must not cut either.
double Brume2AudioProcessor::getTailLengthSeconds() const { return tailSeconds.load (std::memory_order_relaxed); }
bool Brume2AudioProcessor::acceptsMidi() const { return false; }
bool Brume2AudioProcessor::producesMidi() const { return false; }
bool Brume2AudioProcessor::isMidiEffect() const { return false; }
juce::AudioProcessorParameter* Brume2AudioProcessor::getBypassParameter() const { return nullptr; }

// createEditor() is defined with the window, in editor/PluginEditor.cpp: the processor sits below it.
bool Brume2AudioProcessor::hasEditor() const { return true; }

int Brume2AudioProcessor::getNumPrograms() { return 1; }
int Brume2AudioProcessor::getCurrentProgram() { return 0; }
void Brume2AudioProcessor::setCurrentProgram (int) {}
// The VST3 wrapper lists this single program, and hosts and conformance checks refuse a program
// without a name.
const juce::String Brume2AudioProcessor::getProgramName (int) { return "Default"; }
void Brume2AudioProcessor::changeProgramName (int, const juce::String&) {}

void Brume2AudioProcessor::getStateInformation (juce::MemoryBlock& destData) { writeState (destData, StateScope::Host); }
void Brume2AudioProcessor::setStateInformation (const void* data, int sizeInBytes) { readState (data, sizeInBytes, StateScope::Host); }

bool Brume2AudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const int in = layouts.inputBuses.isEmpty() ? 0 : layouts.getMainInputChannels();
    const int out = layouts.outputBuses.isEmpty() ? 0 : layouts.getMainOutputChannels();
    return out == 2 && (in == 2 || in == 1);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new Brume2AudioProcessor();
}
