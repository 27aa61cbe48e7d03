#include "Lv2Plugin.h"

#include <lilv/lilv.h>
// The LV2 headers' iteration macros declare their loop variables in parentheses, which GCC
// warns about in C++ wherever they are used in this file.
#pragma GCC diagnostic ignored "-Wparentheses"
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

// JUCE's LV2 client keeps its state as the processor's state block in JUCE's own Base64 text;
// only JUCE writes that text the way the plug-in reads it back.
#include <juce_core/juce_core.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>

namespace
{
// Sequence buffers: JUCE asks for 65 * 72 + 8192 bytes at least; this leaves room to spare.
constexpr uint32_t kSequenceCapacity = 1u << 16;

struct UridTable
{
    std::deque<std::string> uris;           // index = URID - 1; a deque keeps c_str() stable
    std::map<std::string, LV2_URID> ids;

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

    const char* unmap (LV2_URID id) const { return id >= 1 && id <= uris.size() ? uris[id - 1].c_str() : nullptr; }
};

// Where JUCE's LV2 client keeps its state text: the plug-in URI, ':', "StateString".
std::string stateKey (const std::string& pluginUri) { return pluginUri + ":StateString"; }

bool equalsIgnoringCase (const std::string& a, const std::string& b)
{
    return a.size() == b.size()
        && std::equal (a.begin(), a.end(), b.begin(), [] (char x, char y)
                       { return std::tolower ((unsigned char) x) == std::tolower ((unsigned char) y); });
}

std::string nodeText (const LilvNode* node)
{
    return node != nullptr ? lilv_node_as_string (node) : std::string();
}
} // namespace

struct Lv2Plugin::Impl
{
    LilvWorld* world = lilv_world_new();
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;
    bool active = false;

    UridTable urids;
    LV2_URID_Map mapFeatureData { this, [] (LV2_URID_Map_Handle h, const char* uri)
                                        { return static_cast<Impl*> (h)->urids.map (uri); } };
    LV2_URID_Unmap unmapFeatureData { this, [] (LV2_URID_Unmap_Handle h, LV2_URID id)
                                            { return static_cast<Impl*> (h)->urids.unmap (id); } };
    int32_t minBlock = 1, maxBlock = 512;
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapFeature { LV2_URID__map, &mapFeatureData };
    LV2_Feature unmapFeature { LV2_URID__unmap, &unmapFeatureData };
    LV2_Feature optionsFeature { LV2_OPTIONS__options, nullptr };
    LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    const LV2_Feature* features[5] { &mapFeature, &unmapFeature, &optionsFeature, &boundedFeature, nullptr };

    std::vector<float> controlValues;                 // one per port; only control ports use theirs
    std::vector<uint32_t> controlIn, controlOut;      // the atom sequence ports
    std::vector<std::vector<uint8_t>> sequenceIn, sequenceOut;
    LV2_Atom_Forge forge {};
    std::vector<std::pair<LV2_URID, float>> pending;  // parameter changes for the next block
    std::vector<LV2_URID> parameterUrids;

    ~Impl()
    {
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
        auto path = bundle;
        if (path.empty() || path.back() != '/')
            path += '/';
        LilvNode* bundleUri = lilv_new_file_uri (world, nullptr, path.c_str());
        lilv_world_load_bundle (world, bundleUri);
        lilv_node_free (bundleUri);

        const LilvPlugins* all = lilv_world_get_all_plugins (world);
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
    std::vector<Lv2Plugin::Parameter> readParameters()
    {
        std::vector<Lv2Plugin::Parameter> parameters;
        LilvNode* writable = lilv_new_uri (world, LV2_PATCH__writable);
        LilvNode* label = lilv_new_uri (world, LILV_NS_RDFS "label");
        if (LilvNodes* nodes = lilv_plugin_get_value (plugin, writable))
        {
            LILV_FOREACH (nodes, it, nodes)
            {
                const LilvNode* node = lilv_nodes_get (nodes, it);
                LilvNode* name = lilv_world_get (world, node, label, nullptr);
                parameters.push_back ({ nodeText (node), nodeText (name) });
                lilv_node_free (name);
            }
            lilv_nodes_free (nodes);
        }
        lilv_node_free (label);
        lilv_node_free (writable);
        return parameters;
    }

    // What JUCE's client requires of the host: the block length bounds as options.
    void offerBlockLengths (int maxBlockSize)
    {
        minBlock = 1;
        maxBlock = maxBlockSize;
        const LV2_URID intType = map (LV2_ATOM__Int);
        options = {
            { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), intType, &minBlock },
            { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType, &maxBlock },
            { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };
        optionsFeature.data = options.data();
        lv2_atom_forge_init (&forge, &mapFeatureData);
    }

    // Every feature the plug-in requires must be one we offer.
    bool offersRequiredFeatures (std::string& error)
    {
        LilvNodes* required = lilv_plugin_get_required_features (plugin);
        if (required == nullptr)
            return true;
        LILV_FOREACH (nodes, it, required)
        {
            const std::string feature = nodeText (lilv_nodes_get (required, it));
            const bool offered = std::any_of (std::begin (features), std::end (features) - 1,
                                              [&] (const LV2_Feature* f) { return feature == f->URI; });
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

    // Connects every port of the instance: audio ports are connected per block (their indices
    // go to audioInputs and audioOutputs), atom ports to their sequence buffers, control ports
    // to their defaults.
    void connectPorts (std::vector<uint32_t>& audioInputs, std::vector<uint32_t>& audioOutputs)
    {
        const uint32_t numPorts = lilv_plugin_get_num_ports (plugin);
        controlValues.assign (numPorts, 0.0f);
        std::vector<float> defaults (numPorts, 0.0f);
        lilv_plugin_get_port_ranges_float (plugin, nullptr, nullptr, defaults.data());
        LilvNode* audioClass = lilv_new_uri (world, LV2_CORE__AudioPort);
        LilvNode* controlClass = lilv_new_uri (world, LV2_CORE__ControlPort);
        LilvNode* atomClass = lilv_new_uri (world, LV2_ATOM__AtomPort);
        LilvNode* inputClass = lilv_new_uri (world, LV2_CORE__InputPort);
        for (uint32_t index = 0; index < numPorts; ++index)
        {
            const LilvPort* port = lilv_plugin_get_port_by_index (plugin, index);
            const bool isInput = lilv_port_is_a (plugin, port, inputClass);
            if (lilv_port_is_a (plugin, port, audioClass))
            {
                (isInput ? audioInputs : audioOutputs).push_back (index);
            }
            else if (lilv_port_is_a (plugin, port, atomClass))
            {
                auto& buffers = isInput ? sequenceIn : sequenceOut;
                buffers.emplace_back (kSequenceCapacity, 0);
                (isInput ? controlIn : controlOut).push_back (index);
                lilv_instance_connect_port (instance, index, buffers.back().data());
            }
            else if (lilv_port_is_a (plugin, port, controlClass))
            {
                controlValues[index] = std::isnan (defaults[index]) ? 0.0f : defaults[index];
                lilv_instance_connect_port (instance, index, &controlValues[index]);
            }
        }
        lilv_node_free (inputClass);
        lilv_node_free (atomClass);
        lilv_node_free (controlClass);
        lilv_node_free (audioClass);
    }

    // Writes the pending patch:Set messages into every input sequence and empties the outputs.
    void prepareSequences()
    {
        for (auto& buffer : sequenceIn)
        {
            lv2_atom_forge_set_buffer (&forge, buffer.data(), buffer.size());
            LV2_Atom_Forge_Frame sequenceFrame;
            lv2_atom_forge_sequence_head (&forge, &sequenceFrame, 0);
            for (const auto& [property, value] : pending)
            {
                LV2_Atom_Forge_Frame objectFrame;
                lv2_atom_forge_frame_time (&forge, 0);
                lv2_atom_forge_object (&forge, &objectFrame, 0, map (LV2_PATCH__Set));
                lv2_atom_forge_key (&forge, map (LV2_PATCH__property));
                lv2_atom_forge_urid (&forge, property);
                lv2_atom_forge_key (&forge, map (LV2_PATCH__value));
                lv2_atom_forge_float (&forge, value);
                lv2_atom_forge_pop (&forge, &objectFrame);
            }
            lv2_atom_forge_pop (&forge, &sequenceFrame);
        }
        pending.clear();
        for (auto& buffer : sequenceOut)
        {
            auto* atom = reinterpret_cast<LV2_Atom*> (buffer.data());
            atom->type = map (LV2_ATOM__Chunk);
            atom->size = (uint32_t) (buffer.size() - sizeof (LV2_Atom));
        }
    }
};

Lv2Plugin::Lv2Plugin() : impl (std::make_unique<Impl>()) {}
Lv2Plugin::~Lv2Plugin() = default;

bool Lv2Plugin::load (const std::string& bundle, double sampleRate, int maxBlockSize, std::string& error)
{
    auto& d = *impl;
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

    params = d.readParameters();
    for (const auto& parameter : params)
        d.parameterUrids.push_back (d.map (parameter.uri.c_str()));

    d.offerBlockLengths (maxBlockSize);
    if (! d.offersRequiredFeatures (error))
        return false;

    d.instance = lilv_plugin_instantiate (d.plugin, sampleRate, d.features);
    if (d.instance == nullptr)
    {
        error = "lilv could not instantiate " + pluginUri;
        return false;
    }
    d.connectPorts (audioInputs, audioOutputs);
    lilv_instance_activate (d.instance);
    d.active = true;
    return true;
}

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
    for (uint32_t i = 0, n = lilv_plugin_get_num_ports (impl->plugin); i < n; ++i)
        symbols.push_back (nodeText (lilv_port_get_symbol (impl->plugin, lilv_plugin_get_port_by_index (impl->plugin, i))));
    return symbols;
}

bool Lv2Plugin::setControlPort (const std::string& symbol, float value)
{
    auto& d = *impl;
    if (d.plugin == nullptr)
        return false;
    LilvNode* name = lilv_new_string (d.world, symbol.c_str());
    const LilvPort* port = lilv_plugin_get_port_by_symbol (d.plugin, name);
    lilv_node_free (name);
    LilvNode* controlClass = lilv_new_uri (d.world, LV2_CORE__ControlPort);
    const bool isControl = port != nullptr && lilv_port_is_a (d.plugin, port, controlClass);
    lilv_node_free (controlClass);
    if (! isControl)
        return false;
    d.controlValues[lilv_port_get_index (d.plugin, port)] = value;
    return true;
}

std::vector<std::pair<std::string, float>> Lv2Plugin::reportedValues() const
{
    auto& d = *impl;
    std::vector<std::pair<std::string, float>> values;
    const auto patchSet = d.map (LV2_PATCH__Set), property = d.map (LV2_PATCH__property), valueKey = d.map (LV2_PATCH__value);
    const auto sequenceType = d.map (LV2_ATOM__Sequence), floatType = d.map (LV2_ATOM__Float), uridType = d.map (LV2_ATOM__URID);
    for (const auto& buffer : d.sequenceOut)
    {
        const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*> (buffer.data());
        if (sequence->atom.type != sequenceType)
            continue;
        LV2_ATOM_SEQUENCE_FOREACH (sequence, event)
        {
            const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
            if (! lv2_atom_forge_is_object_type (&d.forge, object->atom.type) || object->body.otype != patchSet)
                continue;
            const LV2_Atom* key = nullptr;
            const LV2_Atom* value = nullptr;
            lv2_atom_object_get (object, property, &key, valueKey, &value, 0);
            if (key != nullptr && value != nullptr && key->type == uridType && value->type == floatType)
            {
                const char* uri = d.urids.unmap (reinterpret_cast<const LV2_Atom_URID*> (key)->body);
                values.emplace_back (uri != nullptr ? uri : "", reinterpret_cast<const LV2_Atom_Float*> (value)->body);
            }
        }
    }
    return values;
}

int Lv2Plugin::findParameter (const std::string& name) const
{
    for (size_t i = 0; i < params.size(); ++i)
        if (params[i].name == name)
            return (int) i;
    for (size_t i = 0; i < params.size(); ++i)
        if (equalsIgnoringCase (params[i].name, name))
            return (int) i;
    return -1;
}

void Lv2Plugin::setParameter (size_t position, float value)
{
    if (position < impl->parameterUrids.size())
        impl->pending.emplace_back (impl->parameterUrids[position], value);
}

namespace
{
struct StoredText
{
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

const void* noPortValue (const char*, void*, uint32_t* size, uint32_t* type)
{
    *size = 0;
    *type = 0;
    return nullptr;
}

void ignorePortValue (const char*, void*, const void*, uint32_t, uint32_t) {}

LV2_State_Status storeText (LV2_State_Handle handle, uint32_t key, const void* value, size_t size, uint32_t type, uint32_t)
{
    auto* stored = static_cast<StoredText*> (handle);
    if (key == stored->key && type == stored->type && size > 0)
        stored->value.assign (static_cast<const char*> (value), strnlen (static_cast<const char*> (value), size));
    return LV2_STATE_SUCCESS;
}

const LV2_State_Interface* stateInterface (LilvInstance* instance, std::string& error)
{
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
    state->save (lilv_instance_get_handle (d.instance), storeText, &stored, 0, d.features);
    juce::MemoryBlock decoded;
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
    LilvState* state = lilv_state_new_from_instance (d.plugin, d.instance, &d.mapFeatureData, nullptr, nullptr,
                                                     nullptr, nullptr, noPortValue, nullptr, 0, d.features);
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
    lilv_state_restore (state, d.instance, ignorePortValue, nullptr, 0, d.features);
    lilv_state_free (state);
    return true;
}

void Lv2Plugin::process (const float* const* inputs, float* const* outputs, int numFrames)
{
    auto& d = *impl;
    for (size_t i = 0; i < audioInputs.size(); ++i)
        lilv_instance_connect_port (d.instance, audioInputs[i], const_cast<float*> (inputs[i]));
    for (size_t i = 0; i < audioOutputs.size(); ++i)
        lilv_instance_connect_port (d.instance, audioOutputs[i], outputs[i]);
    d.prepareSequences();
    lilv_instance_run (d.instance, (uint32_t) numFrames);
}
