/*
 * Hosts one CLAP plug-in from a shared library. load() opens the library, runs clap_entry's init,
 * takes the factory's single plug-in, creates and initialises it, queries its extensions, copies
 * its port and parameter descriptions, then activates and starts it. Impl owns every C handle and
 * the host-side tables the plug-in calls back into, and those tables reach Impl through host_data
 * or ctx. Parameter events wait in inEvents until the next process() or flush(). Events the
 * plug-in pushes back collect in outEvents until takeOutputEvents(). Impl's destructor undoes the
 * set-up in reverse order.
 */
#include "ClapPlugin.h"

#include "ParameterByName.h"

#include "clap/ClapApi.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <dlfcn.h>

namespace
{
// Both event vectors are reserved to this many entries up front. setParameter and try_push refuse
// events beyond this capacity, so the vectors never grow while processing.
constexpr size_t kEventCapacity = 4096;

// A cursor over saved state bytes for loadState's clap_istream; chunkSize caps each read.
struct MemoryReader
{
    const std::vector<uint8_t>& bytes;
    size_t position, chunkSize;
};
} // namespace

struct ClapPlugin::Impl
{
    void* library = nullptr;
    const clap_plugin_entry_t* entry = nullptr;
    const clap_plugin_t* plugin = nullptr;
    const clap_plugin_params_t* params = nullptr;
    const clap_plugin_state_t* state = nullptr;
    const clap_plugin_latency_t* latency = nullptr;
    const clap_plugin_tail_t* tail = nullptr;
    const clap_plugin_audio_ports_t* audioPorts = nullptr;
    double sampleRate = 0.0;
    uint32_t maxBlock = 0;
    bool active = false, processing = false;

    clap_host_t host {};
    clap_host_params_t hostParams {};
    clap_host_gui_t hostGui {};
    clap_host_timer_support_t hostTimers {};
    // It is atomic because CLAP lets the plug-in call request_flush from any thread.
    // flushRequested() reads and clears it in one exchange.
    std::atomic<bool> flushRequested { false };
    // Ids handed out by register_timer and not yet unregistered; runTimers() fires each of them.
    std::vector<clap_id> timers;
    // Starts at 1 and only counts up, so an id is never handed out twice by one Impl.
    clap_id nextTimer = 1;
    uint32_t requestedWidth = 0, requestedHeight = 0;
    const clap_plugin_gui_t* gui = nullptr;
    const clap_plugin_timer_support_t* timerSupport = nullptr;
    bool editorOpen = false;

    std::vector<clap_event_param_value_t> inEvents;
    std::vector<OutputEvent> outEvents;
    clap_input_events_t inList {};
    clap_output_events_t outList {};

    Impl()
    {
        inEvents.reserve (kEventCapacity);
        outEvents.reserve (kEventCapacity);
        host.clap_version = CLAP_VERSION_INIT;
        host.host_data = this;
        host.name = "brume2 CLAP host";
        host.vendor = "Zuvotone";
        host.url = "";
        host.version = "1";
        // Only the params, gui and timer-support host extensions are offered. For any other id the
        // plug-in gets null.
        host.get_extension = [] (const clap_host_t* h, const char* id) -> const void*
        {
            auto* self = static_cast<Impl*> (h->host_data);
            if (std::strcmp (id, CLAP_EXT_PARAMS) == 0)
                return &self->hostParams;
            if (std::strcmp (id, CLAP_EXT_GUI) == 0)
                return &self->hostGui;
            if (std::strcmp (id, CLAP_EXT_TIMER_SUPPORT) == 0)
                return &self->hostTimers;
            return nullptr;
        };
        // Restart, process and callback requests are accepted and ignored, because the caller
        // drives activation and blocks itself.
        host.request_restart = [] (const clap_host_t*) {};
        host.request_process = [] (const clap_host_t*) {};
        host.request_callback = [] (const clap_host_t*) {};
        hostParams.rescan = [] (const clap_host_t*, clap_param_rescan_flags) {};
        hostParams.clear = [] (const clap_host_t*, clap_id, clap_param_clear_flags) {};
        hostParams.request_flush = [] (const clap_host_t* h)
        { static_cast<Impl*> (h->host_data)->flushRequested.store (true); };

        hostGui.resize_hints_changed = [] (const clap_host_t*) {};
        // Only records the size for requestedSize(). Nothing here resizes a window, yet returning
        // true tells the plug-in the request was accepted.
        hostGui.request_resize = [] (const clap_host_t* h, uint32_t width, uint32_t height) -> bool
        {
            auto* self = static_cast<Impl*> (h->host_data);
            self->requestedWidth = width;
            self->requestedHeight = height;
            return true;
        };
        // Show and hide requests are refused; only the caller opens and closes the editor.
        hostGui.request_show = [] (const clap_host_t*) -> bool { return false; };
        hostGui.request_hide = [] (const clap_host_t*) -> bool { return false; };
        hostGui.closed = [] (const clap_host_t*, bool) {};
        hostTimers.register_timer = [] (const clap_host_t* h, uint32_t, clap_id* id) -> bool
        {
            auto* self = static_cast<Impl*> (h->host_data);
            *id = self->nextTimer++;
            self->timers.push_back (*id);
            return true;
        };
        hostTimers.unregister_timer = [] (const clap_host_t* h, clap_id id) -> bool
        {
            auto& registered = static_cast<Impl*> (h->host_data)->timers;
            const auto found = std::find (registered.begin(), registered.end(), id);
            if (found == registered.end())
                return false;
            registered.erase (found);
            return true;
        };

        inList.ctx = this;
        inList.size = [] (const clap_input_events_t* list) -> uint32_t
        { return (uint32_t) static_cast<Impl*> (list->ctx)->inEvents.size(); };
        inList.get = [] (const clap_input_events_t* list, uint32_t index) -> const clap_event_header_t*
        {
            auto& events = static_cast<Impl*> (list->ctx)->inEvents;
            // An index past the end yields null rather than reading beyond the queue.
            return index < events.size() ? &events[index].header : nullptr;
        };
        outList.ctx = this;
        outList.try_push = [] (const clap_output_events_t* list, const clap_event_header_t* header) -> bool
        {
            auto& events = static_cast<Impl*> (list->ctx)->outEvents;
            // Refuses an event once the reserved capacity is reached, so push_back below never
            // reallocates. Events outside the core event space are refused too.
            if (events.size() == events.capacity() || header->space_id != CLAP_CORE_EVENT_SPACE_ID)
                return false;
            OutputEvent event;
            // Only value and gesture events are kept; any other type returns false to the plug-in.
            switch (header->type)
            {
                case CLAP_EVENT_PARAM_VALUE:
                {
                    const auto& value = *reinterpret_cast<const clap_event_param_value_t*> (header);
                    event = { OutputEvent::Kind::value, value.param_id, value.value };
                    break;
                }
                case CLAP_EVENT_PARAM_GESTURE_BEGIN:
                case CLAP_EVENT_PARAM_GESTURE_END:
                {
                    const auto& gesture = *reinterpret_cast<const clap_event_param_gesture_t*> (header);
                    event = { header->type == CLAP_EVENT_PARAM_GESTURE_BEGIN ? OutputEvent::Kind::gestureBegin
                                                                             : OutputEvent::Kind::gestureEnd,
                              gesture.param_id, 0.0 };
                    break;
                }
                default:
                    return false;
            }
            events.push_back (event);
            return true;
        };
    }

    // Runs in reverse of set-up. The editor goes before the plug-in, and processing stops before
    // deactivation. The plug-in is destroyed before the entry's deinit, and the library is closed
    // last because the callbacks above are its code.
    ~Impl()
    {
        if (editorOpen)
            gui->destroy (plugin);
        if (plugin != nullptr)
        {
            if (processing)
                plugin->stop_processing (plugin);
            if (active)
                plugin->deactivate (plugin);
            plugin->destroy (plugin);
        }
        if (entry != nullptr)
            entry->deinit();
        if (library != nullptr)
            dlclose (library);
    }

    // Valid only once plugin exists; yields null for an extension the plug-in does not provide.
    template <typename Extension>
    const Extension* extension (const char* id) const
    {
        return static_cast<const Extension*> (plugin->get_extension (plugin, id));
    }

    bool start()
    {
        // Activates for blocks of 1 to maxBlock frames. start_processing is tried only after a
        // successful activation, and the two flags tell the destructor what to undo.
        active = plugin->activate (plugin, sampleRate, 1, maxBlock);
        processing = active && plugin->start_processing (plugin);
        return processing;
    }

};

ClapPlugin::ClapPlugin() : impl (std::make_unique<Impl>()) {}
ClapPlugin::~ClapPlugin() = default;

bool ClapPlugin::load (const std::string& file, double sampleRate, int maxBlockSize, std::string& error)
{
    auto& i = *impl;
    i.library = dlopen (file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (i.library == nullptr)
    {
        const char* why = dlerror();
        error = "cannot load " + file + ": " + (why != nullptr ? why : "unknown error");
        return false;
    }
    i.entry = static_cast<const clap_plugin_entry_t*> (dlsym (i.library, "clap_entry"));
    if (i.entry == nullptr || ! clap_version_is_compatible (i.entry->clap_version))
    {
        error = file + " is no CLAP plug-in (no compatible clap_entry)";
        return false;
    }
    if (! i.entry->init (file.c_str()))
    {
        // Cleared so the destructor does not call deinit for an entry whose init failed.
        i.entry = nullptr;
        error = file + ": the CLAP entry refused to start";
        return false;
    }
    const auto* factory = static_cast<const clap_plugin_factory_t*> (i.entry->get_factory (CLAP_PLUGIN_FACTORY_ID));
    // A factory with zero or several plug-ins is refused, because everything below uses descriptor
    // index 0.
    if (factory == nullptr || factory->get_plugin_count (factory) != 1)
    {
        error = file + " does not hold exactly one CLAP plug-in";
        return false;
    }
    const auto* d = factory->get_plugin_descriptor (factory, 0);
    if (d == nullptr || d->id == nullptr)
    {
        error = file + ": the plug-in has no descriptor";
        return false;
    }
    auto text = [] (const char* s) { return std::string (s != nullptr ? s : ""); };
    // Null strings in the descriptor become empty, so Descriptor never holds a null.
    desc = { text (d->id), text (d->name), text (d->vendor), text (d->url), text (d->version), {} };
    // features is a null-terminated array, and a null array leaves the list empty.
    for (auto** feature = d->features; feature != nullptr && *feature != nullptr; ++feature)
        desc.features.emplace_back (*feature);

    i.plugin = factory->create_plugin (factory, &i.host, d->id);
    if (i.plugin == nullptr || ! i.plugin->init (i.plugin))
    {
        error = file + ": the plug-in could not be created";
        return false;
    }
    i.params = i.extension<clap_plugin_params_t> (CLAP_EXT_PARAMS);
    i.state = i.extension<clap_plugin_state_t> (CLAP_EXT_STATE);
    i.latency = i.extension<clap_plugin_latency_t> (CLAP_EXT_LATENCY);
    i.tail = i.extension<clap_plugin_tail_t> (kClapExtTail);
    i.audioPorts = i.extension<clap_plugin_audio_ports_t> (CLAP_EXT_AUDIO_PORTS);
    i.gui = i.extension<clap_plugin_gui_t> (CLAP_EXT_GUI);
    i.timerSupport = i.extension<clap_plugin_timer_support_t> (CLAP_EXT_TIMER_SUPPORT);

    // Inputs are listed before outputs. A port whose get() fails is skipped, so positions in
    // inputs and outputs can differ from the plug-in's port indices.
    if (i.audioPorts != nullptr)
        for (const bool isInput : { true, false })
            for (uint32_t port = 0; port < i.audioPorts->count (i.plugin, isInput); ++port)
            {
                clap_audio_port_info_t info {};
                if (i.audioPorts->get (i.plugin, port, isInput, &info))
                    (isInput ? inputs : outputs).push_back ({ info.name, text (info.port_type), info.channel_count, info.flags });
            }
    if (i.params != nullptr)
        for (uint32_t index = 0; index < i.params->count (i.plugin); ++index)
        {
            clap_param_info_t info {};
            // In the same way, a parameter whose info cannot be read is left out of params.
            if (i.params->get_info (i.plugin, index, &info))
                params.push_back ({ info.id, info.flags, info.name, info.module, info.min_value, info.max_value, info.default_value });
        }

    // Stored before start(), which reads them for activate().
    i.sampleRate = sampleRate;
    i.maxBlock = (uint32_t) maxBlockSize;
    if (! i.start())
    {
        error = file + ": the plug-in could not be activated";
        return false;
    }
    return true;
}

int ClapPlugin::findParameter (const std::string& name) const { return findParameterByName (params, name); }

bool ClapPlugin::parameterValue (uint32_t id, double& value) const
{
    // Gives the plug-in's current value in its own units; false without the params extension.
    return impl->params != nullptr && impl->params->get_value (impl->plugin, id, &value);
}

bool ClapPlugin::valueToText (uint32_t id, double value, std::string& text) const
{
    // Zero-filled, so a plug-in that reports success but writes nothing yields an empty string.
    // Longer text is limited to this buffer's size.
    char buffer[256] = {};
    if (impl->params == nullptr || ! impl->params->value_to_text (impl->plugin, id, value, buffer, sizeof (buffer)))
        return false;
    text = buffer;
    return true;
}

bool ClapPlugin::textToValue (uint32_t id, const std::string& text, double& value) const
{
    return impl->params != nullptr && impl->params->text_to_value (impl->plugin, id, text.c_str(), &value);
}

uint32_t ClapPlugin::latency() const { return impl->latency != nullptr ? impl->latency->get (impl->plugin) : 0; }
uint32_t ClapPlugin::tail() const { return impl->tail != nullptr ? impl->tail->get (impl->plugin) : 0; }

void ClapPlugin::setParameter (uint32_t id, double value, uint32_t time)
{
    auto& events = impl->inEvents;
    // With the queue full the event is dropped silently, which keeps the vector's storage fixed.
    if (events.size() == events.capacity())
        return;
    clap_event_param_value_t event {};
    event.header = { sizeof (event), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
    event.param_id = id;
    // A -1 in note_id, port, channel and key means the value applies to every note, port and
    // channel.
    event.note_id = -1;
    event.port_index = event.channel = event.key = -1;
    event.value = value;
    // In time order, as CLAP wants them; within capacity, so no allocation.
    const auto at = std::upper_bound (events.begin(), events.end(), time,
                                      [] (uint32_t t, const clap_event_param_value_t& e) { return t < e.header.time; });
    // upper_bound places the new event after any with the same time, so events at one frame keep
    // the order they were set in. For example, times 0 and 64 plus a new 0 become 0, new 0, 64.
    events.insert (at, event);
}

void ClapPlugin::flush()
{
    // Without the params extension nothing is flushed, but the queue is still emptied so its
    // events do not reach the next block.
    if (impl->params != nullptr)
        impl->params->flush (impl->plugin, &impl->inList, &impl->outList);
    impl->inEvents.clear();
}

std::vector<ClapPlugin::OutputEvent> ClapPlugin::takeOutputEvents()
{
    // Returns a copy and clears outEvents, which keeps its reserved capacity for later blocks.
    std::vector<OutputEvent> taken (impl->outEvents.begin(), impl->outEvents.end());
    impl->outEvents.clear();
    return taken;
}

// exchange returns the pending request and resets it in one step, so a request that arrives in
// between is not lost.
bool ClapPlugin::flushRequested() { return impl->flushRequested.exchange (false); }

bool ClapPlugin::saveState (std::vector<uint8_t>& bytes, std::string& error) const
{
    // Earlier contents are discarded. On failure, bytes holds whatever the plug-in wrote before it
    // stopped.
    bytes.clear();
    clap_ostream_t stream {};
    stream.ctx = &bytes;
    stream.write = [] (const clap_ostream_t* s, const void* data, uint64_t size) -> int64_t
    {
        auto& out = *static_cast<std::vector<uint8_t>*> (s->ctx);
        const auto* begin = static_cast<const uint8_t*> (data);
        out.insert (out.end(), begin, begin + size);
        // Every byte is accepted in one call.
        return (int64_t) size;
    };
    if (impl->state == nullptr || ! impl->state->save (impl->plugin, &stream))
    {
        error = "the plug-in did not save its state";
        return false;
    }
    return true;
}

bool ClapPlugin::loadState (const std::vector<uint8_t>& bytes, std::string& error, size_t chunkSize)
{
    // A chunkSize of 0 becomes 1 so that reads still make progress.
    MemoryReader reader { bytes, 0, std::max<size_t> (chunkSize, 1) };
    clap_istream_t stream {};
    stream.ctx = &reader;
    stream.read = [] (const clap_istream_t* s, void* data, uint64_t size) -> int64_t
    {
        auto& r = *static_cast<MemoryReader*> (s->ctx);
        // Each read gives at most the size asked for, the chunk size and what is left. For
        // example, 3 MiB with the default 1 MiB chunk arrive in three reads, and then 0 signals
        // the end.
        const size_t n = std::min ({ (size_t) size, r.chunkSize, r.bytes.size() - r.position });
        if (n == 0)
            return 0;
        std::memcpy (data, r.bytes.data() + r.position, n);
        r.position += n;
        return (int64_t) n;
    };
    if (impl->state == nullptr || ! impl->state->load (impl->plugin, &stream))
    {
        error = "the plug-in did not load the state";
        return false;
    }
    return true;
}

void ClapPlugin::process (const float* const* in, float* const* out, int numFrames, uint32_t inputChannels)
{
    auto& i = *impl;
    clap_audio_buffer_t input {}, output {};
    // The const_cast only fits the C struct's non-const field type.
    input.data32 = const_cast<float**> (in);
    input.channel_count = inputChannels;
    output.data32 = const_cast<float**> (out);
    // Always one output port of two channels, so the caller must supply two output buffers.
    output.channel_count = 2;
    clap_process_t block {};
    // -1 tells the plug-in that no steady sample clock is available.
    block.steady_time = -1;
    block.frames_count = (uint32_t) numFrames;
    block.audio_inputs = &input;
    block.audio_outputs = &output;
    block.audio_inputs_count = 1;
    block.audio_outputs_count = 1;
    block.in_events = &i.inList;
    block.out_events = &i.outList;
    // The process status is not checked. The queued input events belong to this block alone and
    // are cleared after it.
    i.plugin->process (i.plugin, &block);
    i.inEvents.clear();
}

bool ClapPlugin::openEditor (unsigned long parent, uint32_t& width, uint32_t& height)
{
    auto& i = *impl;
    // Only embedded (non-floating) X11 is used. A second call while the editor is open, or a
    // plug-in without that API, returns false before anything is created.
    if (i.gui == nullptr || i.editorOpen || ! i.gui->is_api_supported (i.plugin, CLAP_WINDOW_API_X11, false)
        || ! i.gui->create (i.plugin, CLAP_WINDOW_API_X11, false))
        return false;
    // Set right after create, so closeEditor and the destructor destroy the GUI even if sizing,
    // parenting or showing fails below.
    i.editorOpen = true;
    clap_window_t window {};
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = parent;
    return i.gui->get_size (i.plugin, &width, &height) && i.gui->set_parent (i.plugin, &window) && i.gui->show (i.plugin);
}

void ClapPlugin::closeEditor()
{
    auto& i = *impl;
    if (! i.editorOpen)
        return;
    // Hides, then destroys, then marks the editor closed, so a second call does nothing.
    i.gui->hide (i.plugin);
    i.gui->destroy (i.plugin);
    i.editorOpen = false;
}

void ClapPlugin::runTimers()
{
    auto& i = *impl;
    if (i.timerSupport == nullptr)
        return;
    const auto timers = i.timers;   // a timer may unregister itself
    // Ids fire in registration order, and a timer registered during this loop first fires on the
    // next call.
    for (const auto id : timers)
        i.timerSupport->on_timer (i.plugin, id);
}

void ClapPlugin::requestedSize (uint32_t& width, uint32_t& height) const
{
    // Both stay 0 until the plug-in has called request_resize.
    width = impl->requestedWidth;
    height = impl->requestedHeight;
}
