// JUCE's Linux message thread needs the X headers of juce_gui_basics.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "ClapInstance.h"

#include "clap/ClapGui.h"
#include "formats/StereoBlock.h"
#include "rules/ParameterPorts.h"
#include "rules/ParameterText.h"

#include <juce_audio_plugin_client/utility/juce_CreatePluginFilter.h>
#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace
{
// Gives the processor made in the constructor as Brume2AudioProcessor through a static_cast, with
// no runtime type check.
Brume2AudioProcessor& asBrume (juce::AudioProcessor* processor)
{
    return *static_cast<Brume2AudioProcessor*> (processor);
}

// The thread inside process() or flush(): the host must not be called back from it.
thread_local bool inAudioCall = false;

// Marks the scope of process() or flush(), so listener callbacks fired while parameters are set
// there skip request_flush in noteFromWindow.
struct AudioCall
{
    AudioCall() noexcept { inAudioCall = true; }
    ~AudioCall() { inAudioCall = false; }
};

// Our ids are the parameter indices 0 to kNumParameters - 1; callers test the host bypass id
// before this.
bool isOurParameter (clap_id id) noexcept { return id < (clap_id) kNumParameters; }

// Truncates to size - 1 bytes and always terminates. For example, "Host Bypass" (11 chars) into
// size 8 gives 7 chars plus '\0'. A size of 0 writes nothing.
void copyText (const std::string& text, char* destination, uint32_t size)
{
    if (size == 0)
        return;
    const auto length = std::min<size_t> (text.size(), size - 1);
    std::memcpy (destination, text.data(), length);
    destination[length] = '\0';
}

const char* pageName (int index)
{
    static const char* const pages[] = { "Haas", "Pan", "Width", "Gain" };
    // Band parameters name their page as the CLAP module; all others get an empty module.
    return isBandParameter (index) ? pages[pageOf (index)] : "";
}
} // namespace

// Members start in declaration order, so the JUCE initialiser and message thread exist before the
// processor is created, and the processor reference is bound last.
ClapInstance::ClapInstance (const clap_host_t* h)
    : host (h),
      messageThread (std::make_unique<juce::SharedResourcePointer<juce::MessageThread>>()),
      ownedProcessor (juce::createPluginFilterOfType (juce::AudioProcessor::wrapperType_Undefined)),
      processor (asBrume (ownedProcessor.get()))
{
    // hostParams stays null when the host has no params extension; every use checks it.
    if (host != nullptr && host->get_extension != nullptr)
        hostParams = static_cast<const clap_host_params_t*> (host->get_extension (host, CLAP_EXT_PARAMS));
    processor.enableAllBuses();
    for (auto& flags : pending)
        flags.store (0, std::memory_order_relaxed);
    // Registered last: from here on, every parameter change is queued in pending.
    processor.addListener (this);
}

// Order matters. The window, which holds the processor's editor, goes first. The listener is
// removed before the processor is destroyed. The message thread is released last, so the
// processor's teardown still has it.
ClapInstance::~ClapInstance()
{
    window.reset();
    processor.removeListener (this);
    ownedProcessor.reset();
    messageThread.reset();
}

bool ClapInstance::activate (double rate, uint32_t maxFrames)
{
    // A full reset, as a DAW's restart of its audio engine gives.
    sampleRate = rate;
    // JUCE takes int block sizes, so maxFrames is clamped; UINT32_MAX becomes INT_MAX.
    const int maxBlock = (int) std::min<uint32_t> (maxFrames, (uint32_t) std::numeric_limits<int>::max());
    processor.setPlayConfigDetails (2, 2, rate, maxBlock);
    processor.setRateAndBufferSizeDetails (rate, maxBlock);
    processor.prepareToPlay (rate, maxBlock);
    // Arms the first-block snap that process() applies when values changed before or in that
    // block.
    startingPlayback.store (true, std::memory_order_relaxed);
    return true;
}

void ClapInstance::deactivate() { processor.releaseResources(); }

void ClapInstance::reset() noexcept { processor.snapToParametersAtNextBlock(); }

clap_process_status ClapInstance::process (const clap_process_t& block) noexcept
{
    const AudioCall audioCall;
    // Events are applied before the snap check, so the first block snaps to values that arrived
    // with it.
    const bool taken = takeEvents (block.in_events);
    // exchange clears what an earlier flush() recorded, so it counts in this block only.
    const bool takenEarlier = takenBeforePlayback.exchange (false, std::memory_order_relaxed);
    // Snaps only on the first block after activate, and only if some value really changed; host
    // bypass changes never count.
    if (startingPlayback.exchange (false, std::memory_order_relaxed) && (taken || takenEarlier))
        processor.snapToParametersAtNextBlock();
    // Window edits go out before the audio checks, so the host gets them even when this block is
    // refused below.
    sendWindowChanges (block.out_events);

    // The output must be a 32-bit port with at least two channels; otherwise the block fails after
    // its events were taken.
    if (block.audio_outputs_count < 1 || block.audio_outputs == nullptr || block.audio_outputs[0].data32 == nullptr
        || block.audio_outputs[0].channel_count < 2)
        return CLAP_PROCESS_ERROR;
    const float* inLeft = nullptr;
    const float* inRight = nullptr;
    // With no usable input port, both input pointers stay null.
    if (block.audio_inputs_count > 0 && block.audio_inputs != nullptr && block.audio_inputs[0].data32 != nullptr
        && block.audio_inputs[0].channel_count > 0)
    {
        // The port is stereo; a host that hands a single channel gives a mono signal.
        inLeft = block.audio_inputs[0].data32[0];
        inRight = block.audio_inputs[0].channel_count > 1 ? block.audio_inputs[0].data32[1] : nullptr;
    }
    auto* const* outputs = block.audio_outputs[0].data32;
    StereoBlock::run (processor, buffer, noMidi, inLeft, inRight, outputs[0], outputs[1], block.frames_count,
                      hostBypassed.load (std::memory_order_relaxed));
    return CLAP_PROCESS_CONTINUE;
}

void ClapInstance::flush (const clap_input_events_t* in, const clap_output_events_t* out) noexcept
{
    const AudioCall audioCall;
    // flush() applies changes at once; if playback has not started, it records them so the first
    // process() snaps.
    if (takeEvents (in) && startingPlayback.load (std::memory_order_relaxed))
        takenBeforePlayback.store (true, std::memory_order_relaxed);
    sendWindowChanges (out);
}

bool ClapInstance::takeEvents (const clap_input_events_t* in) noexcept
{
    // A queue missing its functions counts as no events.
    if (in == nullptr || in->size == nullptr || in->get == nullptr)
        return false;
    bool taken = false;
    const uint32_t count = in->size (in);
    for (uint32_t i = 0; i < count; ++i)
    {
        const auto* header = in->get (in, i);
        // Only core param-value events are taken; modulation, notes and other events are skipped.
        if (header == nullptr || header->space_id != CLAP_CORE_EVENT_SPACE_ID || header->type != CLAP_EVENT_PARAM_VALUE)
            continue;
        const auto& event = *reinterpret_cast<const clap_event_param_value_t*> (header);
        // takeHostValue comes first so that every event is applied even after an earlier one
        // returned true.
        taken = takeHostValue (event.param_id, event.value) || taken;
    }
    return taken;
}

bool ClapInstance::takeHostValue (clap_id id, double value) noexcept
{
    // The host bypass is no processor parameter and reports no change, so it never causes the
    // first-block snap.
    if (id == ClapIds::kHostBypassId)
    {
        hostBypassed.store (value >= 0.5, std::memory_order_relaxed);
        return false;
    }
    if (! isOurParameter (id))
        return false;
    const int index = (int) id;
    // setValue, not setValueNotifyingHost: the value comes from the host, which needs no news of it.
    auto& parameter = static_cast<juce::AudioProcessorParameter&> (processor.getParameterByIndex (index));
    // Host values are in the parameter's own units; the processor holds normalised ones.
    const float normalised = ParameterPorts::toNormalised (index, (float) value);
    // A value equal to the current one is skipped and reports no change.
    if (parameter.getValue() == normalised)
        return false;
    parameter.setValue (normalised);
    return true;
}

void ClapInstance::sendWindowChanges (const clap_output_events_t* out) noexcept
{
    if (out == nullptr || out->try_push == nullptr)
        return;
    // Each parameter's bits are taken and cleared in one exchange; whatever cannot be pushed is
    // ORed back at the end.
    for (int index = 0; index < kNumParameters; ++index)
    {
        const uint32_t what = pending[(size_t) index].exchange (0, std::memory_order_acq_rel);
        if (what == 0)
            continue;
        auto& open = gestureOpen[(size_t) index];
        clap_event_param_gesture_t gesture {};
        // One gesture event is built as BEGIN here and reused: its type becomes END further down.
        gesture.header = { sizeof (gesture), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_GESTURE_BEGIN, 0 };
        gesture.param_id = (clap_id) index;
        uint32_t unsent = 0;
        // A begin is sent only when none is open, so a repeated begin is dropped.
        if ((what & kGestureBegin) != 0 && ! open)
        {
            if (out->try_push (out, &gesture.header))
                open = true;
            else
                unsent |= kGestureBegin;
        }
        if ((what & kValue) != 0)
        {
            clap_event_param_value_t event {};
            event.header = { sizeof (event), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
            event.param_id = (clap_id) index;
            // -1 for note, port, channel and key makes the value apply to the whole parameter.
            event.note_id = -1;
            event.port_index = event.channel = event.key = -1;
            // Sends the value now, not at the time of the edit, so several edits since the last
            // block reach the host as one event.
            event.value = ParameterPorts::fromNormalised (index, processor.getParameterByIndex (index).getValue());
            if (! out->try_push (out, &event.header))
                unsent |= kValue;
        }
        // The end waits until its value is out. For example, if begin, value and end are pending
        // and the queue fills after the begin, the value and end are kept and sent next block
        // behind the already-open gesture. An end with no open gesture is dropped.
        if ((what & kGestureEnd) != 0 && open && (unsent & kValue) == 0)
        {
            gesture.header.type = CLAP_EVENT_PARAM_GESTURE_END;
            if (out->try_push (out, &gesture.header))
                open = false;
            else
                unsent |= kGestureEnd;
        }
        else if ((what & kGestureEnd) != 0 && open)
            unsent |= kGestureEnd;
        // A full queue keeps the rest for the next block.
        if (unsent != 0)
            pending[(size_t) index].fetch_or (unsent, std::memory_order_acq_rel);
    }
}

void ClapInstance::noteFromWindow (int index, uint32_t what)
{
    // Indices outside our parameters are ignored.
    if (index < 0 || index >= kNumParameters)
        return;
    // fetch_or merges with bits not yet sent; sendWindowChanges takes them.
    pending[(size_t) index].fetch_or (what, std::memory_order_acq_rel);
    // The host then calls process() or, while none runs, flush(). Never from the audio thread.
    if (! inAudioCall && hostParams != nullptr && hostParams->request_flush != nullptr)
        hostParams->request_flush (host);
}

void ClapInstance::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float)
{
    noteFromWindow (index, kValue);
}

void ClapInstance::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    noteFromWindow (index, kGestureBegin);
}

void ClapInstance::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    noteFromWindow (index, kGestureEnd);
}

bool ClapInstance::parameterInfo (uint32_t position, clap_param_info_t& info)
{
    // Positions 0 to kNumParameters - 1 are our parameters; position kNumParameters is the host
    // bypass.
    if (position >= kNumClapParameters)
        return false;
    // Zeroing leaves the cookie and the bypass's module empty.
    info = {};
    if (position == (uint32_t) kNumParameters)
    {
        info.id = ClapIds::kHostBypassId;
        info.flags = CLAP_PARAM_IS_BYPASS | CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_AUTOMATABLE;
        copyText ("Host Bypass", info.name, sizeof (info.name));
        info.min_value = 0.0;
        info.max_value = 1.0;
        info.default_value = 0.0;
        return true;
    }
    const int index = (int) position;
    const auto range = ParameterPorts::rangeOf (index);
    info.id = (clap_id) index;
    info.flags = CLAP_PARAM_IS_AUTOMATABLE;
    if (range.unit == ParameterPorts::Unit::toggle)
        info.flags |= CLAP_PARAM_IS_STEPPED;
    copyText (kParameterSpecs[(size_t) index].name, info.name, sizeof (info.name));
    copyText (pageName (index), info.module, sizeof (info.module));
    info.min_value = range.minimum;
    info.max_value = range.maximum;
    info.default_value = range.defaultValue;
    return true;
}

bool ClapInstance::parameterValue (clap_id id, double& value) const
{
    if (id == ClapIds::kHostBypassId)
    {
        // Reported as exactly 0 or 1, matching the 0.5 threshold in takeHostValue.
        value = hostBypassed.load (std::memory_order_relaxed) ? 1.0 : 0.0;
        return true;
    }
    if (! isOurParameter (id))
        return false;
    value = ParameterPorts::fromNormalised ((int) id, processor.getParameterByIndex ((int) id).getValue());
    return true;
}

bool ClapInstance::valueToText (clap_id id, double value, char* text, uint32_t size)
{
    if (text == nullptr)
        return false;
    if (id == ClapIds::kHostBypassId)
    {
        copyText (value >= 0.5 ? "on" : "off", text, size);
        return true;
    }
    if (! isOurParameter (id))
        return false;
    // The text is formatted from a normalised value, so the host's value is converted first.
    copyText (ParameterText::format ((int) id, ParameterPorts::toNormalised ((int) id, (float) value)), text, size);
    return true;
}

bool ClapInstance::textToValue (clap_id id, const char* text, double& value)
{
    if (text == nullptr)
        return false;
    if (id == ClapIds::kHostBypassId)
    {
        // The same words as our own Bypass.
        const auto reading = ParameterText::parse (kBypassParameterIndex, text, ParameterText::PlainNumber::inUnit);
        if (! reading.value.has_value())
            return false;
        // The parsed value is normalised; 0.5 or above counts as on.
        value = *reading.value >= 0.5f ? 1.0 : 0.0;
        return true;
    }
    if (! isOurParameter (id))
        return false;
    const auto reading = ParameterText::parse ((int) id, text, ParameterText::PlainNumber::inUnit);
    if (! reading.value.has_value())
        return false;
    // The parser gives a normalised value, which is handed back in the parameter's own units.
    value = ParameterPorts::fromNormalised ((int) id, *reading.value);
    return true;
}

bool ClapInstance::saveState (const clap_ostream_t& stream)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    const auto* data = static_cast<const char*> (block.getData());
    size_t written = 0;
    // Writes may be partial, so the loop runs until every byte is out; it fails on a zero or
    // negative count rather than looping forever.
    while (written < block.getSize())
    {
        const int64_t n = stream.write (&stream, data + written, block.getSize() - written);
        if (n <= 0)
            return false;
        written += (size_t) n;
    }
    return true;
}

bool ClapInstance::loadState (const clap_istream_t& stream)
{
    juce::MemoryBlock block;
    char chunk[4096];
    for (;;)
    {
        // Reads in 4096-byte chunks until the stream returns 0; a negative count fails before the
        // processor is touched.
        const int64_t n = stream.read (&stream, chunk, sizeof (chunk));
        if (n < 0)
            return false;
        if (n == 0)
            break;
        block.append (chunk, (size_t) n);
    }
    // An empty stream is refused and never reaches setStateInformation.
    if (block.isEmpty())
        return false;
    processor.setStateInformation (block.getData(), (int) block.getSize());
    // A loaded state ends the start-of-playback window, so the next block does not snap.
    startingPlayback.store (false, std::memory_order_relaxed);
    takenBeforePlayback.store (false, std::memory_order_relaxed);
    // The host reads the loaded values itself; they are no edits to record.
    for (auto& flags : pending)
        flags.fetch_and (~(uint32_t) kValue, std::memory_order_acq_rel);
    // Values and texts are rescanned, so the host reads the loaded state itself.
    if (hostParams != nullptr && hostParams->rescan != nullptr)
        hostParams->rescan (host, CLAP_PARAM_RESCAN_VALUES | CLAP_PARAM_RESCAN_TEXT);
    return true;
}

uint32_t ClapInstance::tailFrames() const noexcept
{
    // Rounded to whole frames; for example, a 0.5 s tail at 48000 Hz gives 24000 frames, and
    // before activate the rate is 0, giving 0.
    return (uint32_t) std::lround (processor.getTailLengthSeconds() * sampleRate);
}

bool ClapInstance::createGui()
{
    // A second create keeps the existing window and succeeds.
    if (window != nullptr)
        return true;
    window = ClapGui::create (processor, host);
    // False when ClapGui::create refuses because there is no timer support or no editor.
    return window != nullptr;
}

void ClapInstance::destroyGui() { window.reset(); }

void ClapInstance::onTimer (clap_id timer)
{
    // Timers that arrive while no window exists are ignored.
    if (window != nullptr)
        window->onTimer (timer);
}
