/*
 * Hosts one LV2 plug-in through lilv. load runs in a fixed order: find the bundle's single
 * plug-in, read its parameters and control ports, build the host features, check the required
 * ones, instantiate, connect the control ports to per-port floats, then activate. The hidden Impl
 * owns the world, the instance, the URID table and the buffers that the features and ports point
 * into, so it must outlive the instance. Parameter writes, bypass and restored port values all
 * land in the same controlValues array, which the plug-in reads on the next process call. The
 * state functions pass data through small callback structs, either a single text value or the
 * control port values.
 */
#include "Lv2Plugin.h"

#include "ParameterByName.h"

#include <lilv/lilv.h>
// The LV2 headers' iteration macros declare their loop variables in parentheses, which GCC
// warns about in C++ wherever they are used in this file.
#pragma GCC diagnostic ignored "-Wparentheses"
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/units/units.h>
#include <lv2/urid/urid.h>

#include "rules/ParameterPorts.h"
#include "rules/ParameterText.h"

// The plug-in keeps its state block as JUCE's Base64 text; only JUCE writes that text the way
// the plug-in reads it back.
#include <juce_core/juce_core.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>

namespace
{
// Serves the plug-in's urid:map and unmap requests, numbering URIs from 1 in the order they are
// first seen.
struct UridTable
{
    std::deque<std::string> uris;           // index = URID - 1; a deque keeps c_str() stable
    std::map<std::string, LV2_URID> ids;

    // The first new URI gets 1, the next gets 2, and mapping the first again returns 1, because
    // each later request is answered from ids.
    LV2_URID map (const char* uri)
    {
        const auto found = ids.find (uri);
        if (found != ids.end())
            return found->second;
        uris.emplace_back (uri);
        const auto id = (LV2_URID) uris.size();
        ids.emplace (uri, id);
        return id;
    }

    // 0, or an id that was never handed out, gives nullptr.
    const char* unmap (LV2_URID id) const { return id >= 1 && id <= uris.size() ? uris[id - 1].c_str() : nullptr; }
};

// Where the plug-in keeps its state text: the plug-in URI, ':', "StateString".
std::string stateKey (const std::string& pluginUri) { return pluginUri + ":StateString"; }


// A null node gives an empty string, so callers need no separate check.
std::string nodeText (const LilvNode* node)
{
    return node != nullptr ? lilv_node_as_string (node) : std::string();
}
} // namespace

// Everything that holds lilv or plug-in resources; the world is created with the Impl and freed
// last in its destructor.
struct Lv2Plugin::Impl
{
    LilvWorld* world = lilv_world_new();
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;
    bool active = false;

    UridTable urids;
    // These callbacks use this Impl's address as their handle, so the Impl must stay where it is
    // while the plug-in holds them.
    LV2_URID_Map mapFeatureData { this, [] (LV2_URID_Map_Handle h, const char* uri)
                                        { return static_cast<Impl*> (h)->urids.map (uri); } };
    LV2_URID_Unmap unmapFeatureData { this, [] (LV2_URID_Unmap_Handle h, LV2_URID id)
                                            { return static_cast<Impl*> (h)->urids.unmap (id); } };
    // The storage that the buffer-size options point at, kept here so it lives as long as the
    // instance.
    int32_t minBlock = 1, maxBlock = 512;
    int64_t longMaxBlock = 512;
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapFeature { LV2_URID__map, &mapFeatureData };
    LV2_Feature unmapFeature { LV2_URID__unmap, &unmapFeatureData };
    LV2_Feature optionsFeature { LV2_OPTIONS__options, nullptr };
    LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    // Null-terminated, as LV2 feature arrays must be; noFeatures is just that terminator.
    const LV2_Feature* allFeatures[5] { &mapFeature, &unmapFeature, &optionsFeature, &boundedFeature, nullptr };
    const LV2_Feature* noFeatures[1] { nullptr };
    const LV2_Feature* const* features = allFeatures;

    std::vector<float> controlValues;                 // one per port; only control ports use theirs
    std::map<std::string, uint32_t> controlBySymbol;  // the control input ports

    ~Impl()
    {
        // Deactivates only when active, so activate and deactivate stay paired, and frees the
        // instance before the world that described it.
        if (instance != nullptr)
        {
            if (active)
                lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }
        lilv_world_free (world);
    }

    LV2_URID map (const char* uri) { return urids.map (uri); }

    // Reads the bundle given, never whatever else LV2_PATH holds, and takes its one plug-in.
    bool findOnlyPlugin (const std::string& bundle, std::string& error)
    {
        // lilv loads a bundle from a directory URI, which must end in '/'.
        auto path = bundle;
        if (path.empty() || path.back() != '/')
            path += '/';
        LilvNode* bundleUri = lilv_new_file_uri (world, nullptr, path.c_str());
        lilv_world_load_bundle (world, bundleUri);
        lilv_node_free (bundleUri);

        const LilvPlugins* all = lilv_world_get_all_plugins (world);
        // A second plug-in is an error, so exactly one must be present when this returns true.
        LILV_FOREACH (plugins, it, all)
        {
            const LilvPlugin* candidate = lilv_plugins_get (all, it);
            if (plugin != nullptr)
            {
                error = bundle + " holds more than one LV2 plug-in";
                return false;
            }
            plugin = candidate;
        }
        if (plugin == nullptr)
        {
            error = "no LV2 plug-in in " + bundle;
            return false;
        }
        return true;
    }

    // The parameters: patch:writable, each with its rdfs:label.
    // The control input ports in port order, the host's bypass aside.
    std::vector<Lv2Plugin::Parameter> readParameters()
    {
        std::vector<Lv2Plugin::Parameter> parameters;
        LilvNode* controlClass = lilv_new_uri (world, LV2_CORE__ControlPort);
        LilvNode* inputClass = lilv_new_uri (world, LV2_CORE__InputPort);
        LilvNode* designation = lilv_new_uri (world, LV2_CORE__designation);
        LilvNode* enabled = lilv_new_uri (world, LV2_CORE_PREFIX "enabled");
        LilvNode* unitKey = lilv_new_uri (world, LV2_UNITS__unit);
        const uint32_t numPorts = lilv_plugin_get_num_ports (plugin);
        std::vector<float> minimum (numPorts), maximum (numPorts), defaults (numPorts);
        // Filled once for all ports and read by each port's index below.
        lilv_plugin_get_port_ranges_float (plugin, minimum.data(), maximum.data(), defaults.data());
        for (uint32_t index = 0; index < numPorts; ++index)
        {
            const LilvPort* port = lilv_plugin_get_port_by_index (plugin, index);
            if (! lilv_port_is_a (plugin, port, controlClass) || ! lilv_port_is_a (plugin, port, inputClass))
                continue;
            const std::string symbol = nodeText (lilv_port_get_symbol (plugin, port));
            // Recorded before the bypass test, so setControlPort can still reach the host's
            // "enabled" port.
            controlBySymbol[symbol] = index;
            LilvNodes* designations = lilv_port_get_value (plugin, port, designation);
            // A port whose lv2:designation includes lv2:enabled is the host's bypass, not one of
            // the plug-in's parameters.
            const bool isHostBypass = designations != nullptr && lilv_nodes_contains (designations, enabled);
            lilv_nodes_free (designations);
            if (isHostBypass)
                continue;
            LilvNode* name = lilv_port_get_name (plugin, port);
            LilvNodes* units = lilv_port_get_value (plugin, port, unitKey);
            // Only the first units:unit value is kept; a port without one gets an empty unit.
            const std::string unit = units != nullptr && lilv_nodes_size (units) > 0 ? nodeText (lilv_nodes_get_first (units)) : "";
            lilv_nodes_free (units);
            parameters.push_back ({ symbol, nodeText (name), index, minimum[index], maximum[index], defaults[index], unit });
            lilv_node_free (name);
        }
        for (auto* node : { controlClass, inputClass, designation, enabled, unitKey })
            lilv_node_free (node);
        return parameters;
    }

    // The block length bounds as options, the maximum as the host chooses to type it.
    void offerFeatures (int maxBlockSize, Lv2Plugin::HostFeatures offered)
    {
        // With none, every feature's storage is still prepared, but the plug-in receives only the
        // null terminator.
        features = offered == Lv2Plugin::HostFeatures::none ? noFeatures : allFeatures;
        minBlock = 1;
        maxBlock = maxBlockSize;
        longMaxBlock = maxBlockSize;
        const LV2_URID intType = map (LV2_ATOM__Int);
        // In the long form, the maximum is still typed atom:Int but is 8 bytes long and points at
        // longMaxBlock.
        const bool asLong = offered == Lv2Plugin::HostFeatures::longBlockLength;
        options = {
            { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), intType, &minBlock },
            asLong ? LV2_Options_Option { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__maxBlockLength), sizeof (int64_t), intType, &longMaxBlock }
                   : LV2_Options_Option { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType, &maxBlock },
            { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };
        // Points into options, so options must not be rebuilt once the instance has it; load
        // refuses a second load, which keeps it stable.
        optionsFeature.data = options.data();
    }

    // Every feature the plug-in requires must be one we offer.
    bool offersRequiredFeatures (std::string& error)
    {
        LilvNodes* required = lilv_plugin_get_required_features (plugin);
        // A null list means the plug-in requires nothing.
        if (required == nullptr)
            return true;
        LILV_FOREACH (nodes, it, required)
        {
            const std::string feature = nodeText (lilv_nodes_get (required, it));
            bool offered = false;
            // Scans the null-terminated list chosen by offerFeatures. With none, that list is
            // empty, so any required feature, for example urid:map, fails here.
            for (auto* const* f = features; *f != nullptr; ++f)
                offered = offered || feature == (*f)->URI;
            if (! offered)
            {
                lilv_nodes_free (required);
                error = "the LV2 plug-in requires the host feature " + feature + ", which this host lacks";
                return false;
            }
        }
        lilv_nodes_free (required);
        return true;
    }

    // Connects the control ports to their defaults and finds the audio ports (connected per block);
    // ports of any other kind must be optional and stay unconnected, as in the simplest hosts.
    bool connectPorts (std::vector<uint32_t>& audioInputs, std::vector<uint32_t>& audioOutputs, std::string& error)
    {
        const uint32_t numPorts = lilv_plugin_get_num_ports (plugin);
        // Indexed by port number; each control port gets the address of its own entry, so this
        // vector must not be resized after this.
        controlValues.assign (numPorts, 0.0f);
        std::vector<float> defaults (numPorts);
        lilv_plugin_get_port_ranges_float (plugin, nullptr, nullptr, defaults.data());
        LilvNode* audioClass = lilv_new_uri (world, LV2_CORE__AudioPort);
        LilvNode* controlClass = lilv_new_uri (world, LV2_CORE__ControlPort);
        LilvNode* inputClass = lilv_new_uri (world, LV2_CORE__InputPort);
        LilvNode* optional = lilv_new_uri (world, LV2_CORE__connectionOptional);
        bool ok = true;
        for (uint32_t index = 0; index < numPorts; ++index)
        {
            const LilvPort* port = lilv_plugin_get_port_by_index (plugin, index);
            const bool isInput = lilv_port_is_a (plugin, port, inputClass);
            // An audio port that is not an input is taken as an output.
            if (lilv_port_is_a (plugin, port, audioClass))
                (isInput ? audioInputs : audioOutputs).push_back (index);
            else if (lilv_port_is_a (plugin, port, controlClass))
            {
                // A port without a default gives NaN, which is replaced by 0.
                controlValues[index] = std::isnan (defaults[index]) ? 0.0f : defaults[index];
                lilv_instance_connect_port (instance, index, &controlValues[index]);
            }
            else if (! lilv_port_has_property (plugin, port, optional))
            {
                error = "the LV2 plug-in's port " + nodeText (lilv_port_get_symbol (plugin, port))
                      + " is neither audio nor control and not optional";
                ok = false;
            }
        }
        for (auto* node : { audioClass, controlClass, inputClass, optional })
            lilv_node_free (node);
        return ok;
    }
};

Lv2Plugin::Lv2Plugin() : impl (std::make_unique<Impl>()) {}
Lv2Plugin::~Lv2Plugin() = default;

bool Lv2Plugin::load (const std::string& bundle, double sampleRate, int maxBlockSize, std::string& error,
                      HostFeatures offered)
{
    auto& d = *impl;
    // A second load is refused, because the features and ports already point into this Impl.
    if (d.plugin != nullptr)
    {
        error = "an LV2 plug-in is loaded already";
        return false;
    }
    if (maxBlockSize < 1)
    {
        error = "the block size must be at least 1";
        return false;
    }
    if (! d.findOnlyPlugin (bundle, error))
        return false;
    pluginUri = nodeText (lilv_plugin_get_uri (d.plugin));

    // Must come before connectPorts, which assumes controlBySymbol already names every control
    // input port.
    params = d.readParameters();
    // The same features array is checked next and passed to lilv_plugin_instantiate, so it must be
    // built first.
    d.offerFeatures (maxBlockSize, offered);
    if (! d.offersRequiredFeatures (error))
        return false;

    d.instance = lilv_plugin_instantiate (d.plugin, sampleRate, d.features);
    if (d.instance == nullptr)
    {
        error = "lilv could not instantiate " + pluginUri;
        return false;
    }
    // On failure here, the instance stays created but inactive, and the destructor frees it.
    if (! d.connectPorts (audioInputs, audioOutputs, error))
        return false;
    lilv_instance_activate (d.instance);
    d.active = true;
    return true;
}

// Needs a loaded instance; deactivating only when active keeps the activate and deactivate calls
// paired.
void Lv2Plugin::restart()
{
    auto& d = *impl;
    if (d.active)
        lilv_instance_deactivate (d.instance);
    lilv_instance_activate (d.instance);
    d.active = true;
}

std::vector<std::string> Lv2Plugin::portSymbols() const
{
    std::vector<std::string> symbols;
    if (impl->plugin == nullptr)
        return symbols;
    // Lists every port, audio ones included, in index order; the list is empty before a load.
    for (uint32_t i = 0, n = lilv_plugin_get_num_ports (impl->plugin); i < n; ++i)
        symbols.push_back (nodeText (lilv_port_get_symbol (impl->plugin, lilv_plugin_get_port_by_index (impl->plugin, i))));
    return symbols;
}

bool Lv2Plugin::setControlPort (const std::string& symbol, float value)
{
    auto& d = *impl;
    const auto found = d.controlBySymbol.find (symbol);
    if (found == d.controlBySymbol.end())
        return false;
    // Writes the connected buffer directly, so the plug-in reads the value on its next run.
    d.controlValues[found->second] = value;
    return true;
}

int Lv2Plugin::findParameter (const std::string& name) const { return findParameterByName (params, name); }

void Lv2Plugin::setParameter (size_t position, float normalised)
{
    if (position >= params.size())
        return;
    // The parameter's name picks its index in ParameterText; an unknown name, like an out-of-range
    // position, changes nothing.
    const int index = ParameterText::findParameter (params[position].name);
    if (index >= 0)
        impl->controlValues[params[position].port] = ParameterPorts::fromNormalised (index, normalised);
}

float Lv2Plugin::parameterPortValue (size_t position) const
{
    // Out-of-range positions read as 0.
    return position < params.size() ? impl->controlValues[params[position].port] : 0.0f;
}

namespace
{
struct StoredText
{
    // The single key, its type and its text that the save and restore callbacks share; any other
    // key is ignored.
    LV2_URID key = 0, type = 0;
    std::string value;
};

const void* retrieveStoredText (LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags)
{
    auto* stored = static_cast<StoredText*> (handle);
    if (key != stored->key)
        return nullptr;
    *size = stored->value.size() + 1;
    *type = stored->type;
    *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    return stored->value.c_str();
}

// The host's side of a session's port values: what lilv asks for when it saves, and sets when it
// restores.
struct PortValues
{
    // Points at Impl's map and values, so a PortValues must not outlive the Impl.
    std::map<std::string, uint32_t>* bySymbol;
    std::vector<float>* values;
    LV2_URID floatType;
};

const void* portValue (const char* symbol, void* data, uint32_t* size, uint32_t* type)
{
    auto* ports = static_cast<PortValues*> (data);
    const auto found = ports->bySymbol->find (symbol);
    // Unknown symbols are reported as having no value: size 0, type 0, null.
    if (found == ports->bySymbol->end())
    {
        *size = 0;
        *type = 0;
        return nullptr;
    }
    *size = sizeof (float);
    *type = ports->floatType;
    // Hands out the live entry, so lilv saves what the plug-in would read right now.
    return &(*ports->values)[found->second];
}

void setPortValue (const char* symbol, void* data, const void* value, uint32_t size, uint32_t type)
{
    auto* ports = static_cast<PortValues*> (data);
    const auto found = ports->bySymbol->find (symbol);
    // Only a 4-byte float sent for a known control input port is copied; anything else is dropped.
    if (found != ports->bySymbol->end() && type == ports->floatType && size == sizeof (float))
        std::memcpy (&(*ports->values)[found->second], value, sizeof (float));
}

LV2_State_Status storeText (LV2_State_Handle handle, uint32_t key, const void* value, size_t size, uint32_t type, uint32_t)
{
    auto* stored = static_cast<StoredText*> (handle);
    if (key == stored->key && type == stored->type && size > 0)
        stored->value.assign (static_cast<const char*> (value), strnlen (static_cast<const char*> (value), size));
    // Success is returned even for keys that are discarded, so the plug-in's save never fails on
    // them.
    return LV2_STATE_SUCCESS;
}

const LV2_State_Interface* stateInterface (LilvInstance* instance, std::string& error)
{
    // A null instance, meaning before a successful load, gives the same error as a plug-in without
    // the interface.
    const auto* state = instance != nullptr
        ? static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface))
        : nullptr;
    if (state == nullptr)
        error = "the LV2 plug-in has no state interface";
    return state;
}
} // namespace

bool Lv2Plugin::getStateBlock (std::vector<uint8_t>& block, std::string& error)
{
    auto& d = *impl;
    const auto* state = stateInterface (d.instance, error);
    if (state == nullptr)
        return false;
    StoredText stored { d.map (stateKey (pluginUri).c_str()), d.map (LV2_ATOM__String), {} };
    // The plug-in writes its block as Base64 text under stateKey; storeText keeps only that value.
    state->save (lilv_instance_get_handle (d.instance), storeText, &stored, 0, d.features);
    juce::MemoryBlock decoded;
    // Empty text and text that is not valid Base64 give the same error.
    if (stored.value.empty() || ! decoded.fromBase64Encoding (stored.value))
    {
        error = "the LV2 plug-in saved no state block";
        return false;
    }
    block.assign (static_cast<const uint8_t*> (decoded.getData()), static_cast<const uint8_t*> (decoded.getData()) + decoded.getSize());
    return true;
}

bool Lv2Plugin::setStateBlock (const void* body, size_t size, std::string& error)
{
    auto& d = *impl;
    const auto* state = stateInterface (d.instance, error);
    if (state == nullptr)
        return false;
    StoredText stored { d.map (stateKey (pluginUri).c_str()), d.map (LV2_ATOM__String), {} };
    // Encoded with JUCE's Base64 so the text matches what the plug-in itself writes.
    stored.value = juce::MemoryBlock (body, size).toBase64Encoding().toStdString();
    if (state->restore (lilv_instance_get_handle (d.instance), retrieveStoredText, &stored, 0, d.features) != LV2_STATE_SUCCESS)
    {
        error = "the LV2 plug-in refused its state";
        return false;
    }
    return true;
}

bool Lv2Plugin::saveState (std::string& text, std::string& error)
{
    auto& d = *impl;
    PortValues ports { &d.controlBySymbol, &d.controlValues, d.map (LV2_ATOM__Float) };
    // The portValue callback reads controlValues, so the saved port values are the ones connected
    // at this moment.
    LilvState* state = lilv_state_new_from_instance (d.plugin, d.instance, &d.mapFeatureData, nullptr, nullptr,
                                                     nullptr, nullptr, portValue, &ports, 0, d.features);
    if (state == nullptr)
    {
        error = "the LV2 plug-in gave no state";
        return false;
    }
    char* serialised = lilv_state_to_string (d.world, &d.mapFeatureData, &d.unmapFeatureData, state,
                                             "urn:brume2:saved-state", nullptr);
    lilv_state_free (state);
    if (serialised == nullptr)
    {
        error = "lilv could not write the state";
        return false;
    }
    text = serialised;
    lilv_free (serialised);
    return true;
}

bool Lv2Plugin::restoreState (const std::string& text, std::string& error)
{
    auto& d = *impl;
    LilvState* state = lilv_state_new_from_string (d.world, &d.mapFeatureData, text.c_str());
    if (state == nullptr)
    {
        error = "lilv could not read the state";
        return false;
    }
    PortValues ports { &d.controlBySymbol, &d.controlValues, d.map (LV2_ATOM__Float) };
    // Port values go to controlValues through setPortValue, and the plug-in gets its own state
    // through its restore; lilv_state_restore gives no status, so success here only means the text
    // was read.
    lilv_state_restore (state, d.instance, setPortValue, &ports, 0, d.features);
    lilv_state_free (state);
    return true;
}

void Lv2Plugin::process (const float* const* inputs, float* const* outputs, int numFrames)
{
    auto& d = *impl;
    // Ports are reconnected on every call, because the caller's buffers may differ from block to
    // block. inputs must hold at least numAudioInputs() pointers, and outputs at least
    // numAudioOutputs().
    for (size_t i = 0; i < audioInputs.size(); ++i)
        lilv_instance_connect_port (d.instance, audioInputs[i], const_cast<float*> (inputs[i]));
    for (size_t i = 0; i < audioOutputs.size(); ++i)
        lilv_instance_connect_port (d.instance, audioOutputs[i], outputs[i]);
    // numFrames must not exceed the maxBlockSize given to load, which is the bound the plug-in was
    // offered.
    lilv_instance_run (d.instance, (uint32_t) numFrames);
}
