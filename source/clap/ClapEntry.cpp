// The CLAP entry point: a factory of one plug-in, and the plug-in's functions and extensions,
// each handing over to its ClapInstance (created in init, on the host's main thread).

#include "clap/ClapGui.h"
#include "clap/ClapInstance.h"

#include <cstring>
#include <memory>

namespace
{
// CLAP reads the feature list up to its null entry, which must stay last.
const char* const kFeatures[] = { CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_STEREO, nullptr };

// The fields follow clap_plugin_descriptor_t in order: CLAP version, id, name, vendor, url, manual
// url, support url, version, description and features. The id is the one the factory compares in
// create_plugin.
const clap_plugin_descriptor_t kDescriptor {
    CLAP_VERSION_INIT,
    ClapIds::kPluginId,
    JucePlugin_Name,
    JucePlugin_Manufacturer,
    JucePlugin_ManufacturerWebsite,
    "",
    JucePlugin_ManufacturerWebsite,
    JucePlugin_VersionString,
    "The stereo image in 16 bands: Haas delay, pan, width and gain",
    const_cast<const char**> (kFeatures) };

// There is one of these per created plug-in. clap.plugin_data points back to this struct, which is
// how every callback finds its host and its instance.
struct Plugin
{
    clap_plugin_t clap {};
    const clap_host_t* host = nullptr;
    // This stays empty until the host calls init. Every callback that goes through instanceOf
    // relies on init having run first.
    std::unique_ptr<ClapInstance> instance;
};

Plugin& self (const clap_plugin_t* plugin) { return *static_cast<Plugin*> (plugin->plugin_data); }
ClapInstance& instanceOf (const clap_plugin_t* plugin) { return *self (plugin).instance; }

// ---- extensions -------------------------------------------------------------------------------
const clap_plugin_audio_ports_t kAudioPorts {
    [] (const clap_plugin_t*, bool) -> uint32_t { return 1; },
    [] (const clap_plugin_t*, uint32_t index, bool isInput, clap_audio_port_info_t* info) -> bool
    {
        // Only port 0 exists in each direction, since the count callback answers 1 for inputs and
        // outputs alike.
        if (index != 0 || info == nullptr)
            return false;
        *info = {};
        info->id = 0;
        // The info is zeroed first and at most size minus one characters are copied, so the name
        // stays terminated.
        std::strncpy (info->name, isInput ? "Input" : "Output", sizeof (info->name) - 1);
        info->flags = CLAP_AUDIO_PORT_IS_MAIN;
        info->channel_count = 2;
        info->port_type = CLAP_PORT_STEREO;
        info->in_place_pair = 0;   // the output may share the input's buffers
        return true;
    } };

// Parameter info and the text and value conversions are static on ClapInstance and need no
// instance. Reading a value and flushing do go through the instance.
const clap_plugin_params_t kParams {
    [] (const clap_plugin_t*) -> uint32_t { return ClapInstance::kNumClapParameters; },
    [] (const clap_plugin_t*, uint32_t index, clap_param_info_t* info) -> bool
    { return info != nullptr && ClapInstance::parameterInfo (index, *info); },
    [] (const clap_plugin_t* p, clap_id id, double* value) -> bool
    { return value != nullptr && instanceOf (p).parameterValue (id, *value); },
    [] (const clap_plugin_t*, clap_id id, double value, char* text, uint32_t size) -> bool
    { return ClapInstance::valueToText (id, value, text, size); },
    [] (const clap_plugin_t*, clap_id id, const char* text, double* value) -> bool
    { return value != nullptr && ClapInstance::textToValue (id, text, *value); },
    [] (const clap_plugin_t* p, const clap_input_events_t* in, const clap_output_events_t* out)
    { instanceOf (p).flush (in, out); } };

// A null stream fails the call before the instance is reached.
const clap_plugin_state_t kState {
    [] (const clap_plugin_t* p, const clap_ostream_t* stream) -> bool
    { return stream != nullptr && instanceOf (p).saveState (*stream); },
    [] (const clap_plugin_t* p, const clap_istream_t* stream) -> bool
    { return stream != nullptr && instanceOf (p).loadState (*stream); } };

const clap_plugin_latency_t kLatency { [] (const clap_plugin_t*) -> uint32_t { return 0; } };

// The tail length in frames is taken from the instance each time the host asks.
const clap_plugin_tail_t kTail { [] (const clap_plugin_t* p) -> uint32_t { return instanceOf (p).tailFrames(); } };

// This is the only window the editor accepts: an X11 window it is embedded in. Floating windows
// are refused.
bool isX11Embedded (const char* api, bool isFloating)
{
    return api != nullptr && std::strcmp (api, CLAP_WINDOW_API_X11) == 0 && ! isFloating;
}

// The entries follow clap_plugin_gui_t in order: supported api, preferred api, create, destroy,
// set_scale, get_size, can_resize, resize hints, adjust_size, set_size, set_parent, set_transient,
// suggest_title, show and hide.
const clap_plugin_gui_t kGui {
    [] (const clap_plugin_t*, const char* api, bool isFloating) -> bool { return isX11Embedded (api, isFloating); },
    [] (const clap_plugin_t*, const char** api, bool* isFloating) -> bool
    {
        if (api == nullptr || isFloating == nullptr)
            return false;
        *api = CLAP_WINDOW_API_X11;
        *isFloating = false;
        return true;
    },
    [] (const clap_plugin_t* p, const char* api, bool isFloating) -> bool
    { return isX11Embedded (api, isFloating) && instanceOf (p).createGui(); },
    [] (const clap_plugin_t* p) { instanceOf (p).destroyGui(); },
    [] (const clap_plugin_t*, double) -> bool { return false; },   // the zoom is the editor's own
    [] (const clap_plugin_t* p, uint32_t* width, uint32_t* height) -> bool
    {
        // gui() is checked for null, so a size query with no editor created fails instead of
        // dereferencing it.
        auto* gui = instanceOf (p).gui();
        return gui != nullptr && width != nullptr && height != nullptr && gui->getSize (*width, *height);
    },
    [] (const clap_plugin_t*) -> bool { return false; },
    [] (const clap_plugin_t*, clap_gui_resize_hints_t* hints) -> bool
    {
        // The window has the editor's size at its zoom; only the zoom changes it.
        if (hints == nullptr)
            return false;
        *hints = {};
        // Zeroed hints set none of the resize flags, so the host is told that no direction can be
        // dragged.
        return true;
    },
    [] (const clap_plugin_t* p, uint32_t* width, uint32_t* height) -> bool
    {
        // Only the editor's own size at its zoom fits.
        auto* gui = instanceOf (p).gui();
        // The size the host proposes is overwritten with the editor's own, so whatever the host
        // asks for comes back as the current size.
        return gui != nullptr && width != nullptr && height != nullptr && gui->getSize (*width, *height);
    },
    [] (const clap_plugin_t* p, uint32_t width, uint32_t height) -> bool
    {
        // The size is accepted only when it equals the editor's. With the editor at 800 by 600, a
        // request for 800 by 600 gives true and one for 801 by 600 gives false.
        uint32_t w = 0, h = 0;
        auto* gui = instanceOf (p).gui();
        return gui != nullptr && gui->getSize (w, h) && w == width && h == height;
    },
    [] (const clap_plugin_t* p, const clap_window_t* window) -> bool
    {
        auto* gui = instanceOf (p).gui();
        // Embedding needs a created editor and a non-null window. The editor's setParent decides
        // the rest.
        return gui != nullptr && window != nullptr && gui->setParent (*window);
    },
    [] (const clap_plugin_t*, const clap_window_t*) -> bool { return false; },
    [] (const clap_plugin_t*, const char*) {},
    [] (const clap_plugin_t* p) -> bool
    {
        auto* gui = instanceOf (p).gui();
        return gui != nullptr && gui->show();
    },
    [] (const clap_plugin_t* p) -> bool
    {
        auto* gui = instanceOf (p).gui();
        return gui != nullptr && gui->hide();
    } };

const clap_plugin_timer_support_t kTimerSupport {
    [] (const clap_plugin_t* p, clap_id timer) { instanceOf (p).onTimer (timer); } };

// This is a linear search over the seven extensions by id string. An unknown or null id gives
// null, which tells the host the extension is absent.
const void* extension (const clap_plugin_t*, const char* id)
{
    if (id == nullptr)
        return nullptr;
    const std::pair<const char*, const void*> extensions[] = {
        { CLAP_EXT_AUDIO_PORTS, &kAudioPorts }, { CLAP_EXT_PARAMS, &kParams },   { CLAP_EXT_STATE, &kState },
        { CLAP_EXT_LATENCY, &kLatency },        { kClapExtTail, &kTail },        { CLAP_EXT_GUI, &kGui },
        { CLAP_EXT_TIMER_SUPPORT, &kTimerSupport } };
    for (const auto& [name, data] : extensions)
        if (std::strcmp (id, name) == 0)
            return data;
    return nullptr;
}

// ---- the plug-in ------------------------------------------------------------------------------
const clap_plugin_t* createPlugin (const clap_host_t* host)
{
    // The Plugin is allocated here and deleted only by destroy. The host receives a pointer to the
    // clap struct inside it.
    auto* plugin = new Plugin;
    plugin->host = host;
    plugin->clap.desc = &kDescriptor;
    plugin->clap.plugin_data = plugin;
    // The ClapInstance is constructed with the host kept at creation. init always returns true.
    plugin->clap.init = [] (const clap_plugin_t* p) -> bool
    {
        self (p).instance = std::make_unique<ClapInstance> (self (p).host);
        return true;
    };
    plugin->clap.destroy = [] (const clap_plugin_t* p) { delete &self (p); };
    // The minimum frame count is ignored. Only the rate and the maximum block size reach the
    // instance.
    plugin->clap.activate = [] (const clap_plugin_t* p, double rate, uint32_t, uint32_t maxFrames) -> bool
    { return instanceOf (p).activate (rate, maxFrames); };
    plugin->clap.deactivate = [] (const clap_plugin_t* p) { instanceOf (p).deactivate(); };
    plugin->clap.start_processing = [] (const clap_plugin_t*) -> bool { return true; };
    plugin->clap.stop_processing = [] (const clap_plugin_t*) {};
    plugin->clap.reset = [] (const clap_plugin_t* p) { instanceOf (p).reset(); };
    // A null process struct is answered with an error instead of being passed on.
    plugin->clap.process = [] (const clap_plugin_t* p, const clap_process_t* process) -> clap_process_status
    { return process == nullptr ? CLAP_PROCESS_ERROR : instanceOf (p).process (*process); };
    plugin->clap.get_extension = extension;
    plugin->clap.on_main_thread = [] (const clap_plugin_t*) {};
    return &plugin->clap;
}

// The factory offers one plug-in: a count of 1, a descriptor only for index 0, and creation only
// for the matching id from a host whose CLAP version is compatible.
const clap_plugin_factory_t kFactory {
    [] (const clap_plugin_factory_t*) -> uint32_t { return 1; },
    [] (const clap_plugin_factory_t*, uint32_t index) -> const clap_plugin_descriptor_t*
    { return index == 0 ? &kDescriptor : nullptr; },
    [] (const clap_plugin_factory_t*, const clap_host_t* host, const char* id) -> const clap_plugin_t*
    {
        if (host == nullptr || id == nullptr || std::strcmp (id, ClapIds::kPluginId) != 0
            || ! clap_version_is_compatible (host->clap_version))
            return nullptr;
        return createPlugin (host);
    } };
} // namespace

// This is the exported symbol hosts look up. init always succeeds, deinit does nothing, and the
// factory is handed out only for the plug-in factory id.
extern "C" CLAP_EXPORT const clap_plugin_entry_t clap_entry {
    CLAP_VERSION_INIT,
    [] (const char*) -> bool { return true; },
    [] {},
    [] (const char* id) -> const void* { return id != nullptr && std::strcmp (id, CLAP_PLUGIN_FACTORY_ID) == 0 ? &kFactory : nullptr; } };
