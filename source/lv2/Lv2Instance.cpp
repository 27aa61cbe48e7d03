// JUCE's Linux message thread needs the X headers of juce_gui_basics.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "Lv2Instance.h"

#include "formats/StereoBlock.h"
#include "lv2/Lv2Features.h"
#include "rules/ParameterPorts.h"

#include <juce_audio_plugin_client/utility/juce_CreatePluginFilter.h>
#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{
Brume2AudioProcessor& asBrume (juce::AudioProcessor* processor)
{
    return *static_cast<Brume2AudioProcessor*> (processor);
}

std::string stateKeyOf() { return std::string (JucePlugin_LV2URI) + Lv2Ports::kStateKeySuffix; }
} // namespace

int Lv2Instance::findMaxBlockLength (const LV2_Feature* const* features, const LV2_URID_Map* map, int fallback)
{
    const auto* options = findLv2Feature<const LV2_Options_Option*> (features, LV2_OPTIONS__options);
    if (options == nullptr || map == nullptr)
        return fallback;
    const LV2_URID key = map->map (map->handle, LV2_BUF_SIZE__maxBlockLength);
    const LV2_URID intType = map->map (map->handle, LV2_ATOM__Int);
    const LV2_URID longType = map->map (map->handle, LV2_ATOM__Long);
    for (const auto* option = options; option->key != 0; ++option)
    {
        if (option->key != key || option->value == nullptr)
            continue;
        // Some hosts send a 64-bit number typed atom:Int: the size tells.
        int64_t length = 0;
        if ((option->type == intType || option->type == longType) && option->size == sizeof (int64_t))
            std::memcpy (&length, option->value, sizeof (int64_t));
        else if (option->type == intType && option->size == sizeof (int32_t))
        {
            int32_t shortLength = 0;
            std::memcpy (&shortLength, option->value, sizeof (int32_t));
            length = shortLength;
        }
        if (length > 0)
            return (int) std::min<int64_t> (length, std::numeric_limits<int>::max());
    }
    return fallback;
}

Lv2Instance::Lv2Instance (double rate, int maxBlock, const LV2_URID_Map* map)
    : messageThread (std::make_unique<juce::SharedResourcePointer<juce::MessageThread>>()),
      ownedProcessor (juce::createPluginFilterOfType (juce::AudioProcessor::wrapperType_LV2)),
      processor (asBrume (ownedProcessor.get())),
      sampleRate (rate),
      maxBlockLength (maxBlock)
{
    if (map != nullptr)
    {
        stateKey = map->map (map->handle, stateKeyOf().c_str());
        stringType = map->map (map->handle, LV2_ATOM__String);
    }
    processor.enableAllBuses();
    processor.setPlayConfigDetails (2, 2, sampleRate, maxBlockLength);
    processor.setRateAndBufferSizeDetails (sampleRate, maxBlockLength);
    processor.prepareToPlay (sampleRate, maxBlockLength);
}

Lv2Instance::~Lv2Instance()
{
    ownedProcessor.reset();
    messageThread.reset();
}

void Lv2Instance::connect (uint32_t port, void* data) noexcept
{
    if (port < ports.size())
        ports[port] = data;
}

void Lv2Instance::activate()
{
    // A full reset, as a DAW's restart of its audio engine gives.
    processor.prepareToPlay (sampleRate, maxBlockLength);
    startingPlayback.store (true, std::memory_order_relaxed);
}

void Lv2Instance::run (uint32_t numFrames) noexcept
{
    bool taken = false;
    const bool recheck = recheckPorts.load (std::memory_order_relaxed) && recheckPorts.exchange (false, std::memory_order_relaxed);
    for (int index = 0; index < kNumParameters; ++index)
    {
        const auto* port = static_cast<const float*> (ports[Lv2Ports::portOf (index)]);
        if (port == nullptr)
            continue;
        const float value = *port;
        auto& last = lastPortValues[(size_t) index];
        if (value == last && ! recheck)
            continue;
        last = value;
        taken = hostValues.take (index, value) || taken;
    }
    // Values a host sets before playback starts (lv2apply, a host without a session) sound from
    // the first sample, as a loaded state does, rather than gliding there from the defaults. After
    // a restored state they are moves from it, and glide as in the other formats.
    if (startingPlayback.exchange (false, std::memory_order_relaxed) && taken)
        processor.snapToParametersAtNextBlock();

    const auto* enabled = static_cast<const float*> (ports[Lv2Ports::kEnabled]);
    StereoBlock::run (processor, buffer, noMidi,
                      static_cast<const float*> (ports[Lv2Ports::kAudioInLeft]),
                      static_cast<const float*> (ports[Lv2Ports::kAudioInRight]),
                      static_cast<float*> (ports[Lv2Ports::kAudioOutLeft]),
                      static_cast<float*> (ports[Lv2Ports::kAudioOutRight]),
                      numFrames, enabled != nullptr && *enabled < 0.5f);
}

LV2_State_Status Lv2Instance::save (LV2_State_Store_Function store, LV2_State_Handle handle)
{
    if (stateKey == 0)
        return LV2_STATE_ERR_NO_FEATURE;
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    const auto text = block.toBase64Encoding();
    return store (handle, stateKey, text.toRawUTF8(), text.getNumBytesAsUTF8() + 1, stringType,
                  LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status Lv2Instance::restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
{
    if (stateKey == 0)
        return LV2_STATE_ERR_NO_FEATURE;
    size_t size = 0;
    uint32_t type = 0, flags = 0;
    const auto* data = static_cast<const char*> (retrieve (handle, stateKey, &size, &type, &flags));
    if (data == nullptr)
        return LV2_STATE_ERR_NO_PROPERTY;
    if (type != stringType)
        return LV2_STATE_ERR_BAD_TYPE;
    juce::MemoryBlock block;
    if (! block.fromBase64Encoding (juce::String::fromUTF8 (data, (int) strnlen (data, size))))
        return LV2_STATE_ERR_UNKNOWN;
    processor.setStateInformation (block.getData(), (int) block.getSize());
    startingPlayback.store (false, std::memory_order_relaxed);
    recheckPorts.store (true, std::memory_order_relaxed);

    // A control the host holds at its default leaves the restored value alone until the host
    // moves it: sessions from before the controls were ports hold only defaults. Any other value
    // the host holds is the session's, and is taken with the next block.
    for (int index = 0; index < kNumParameters; ++index)
    {
        const float defaultValue = ParameterPorts::rangeOf (index).defaultValue;
        const auto* value = static_cast<const float*> (ports[Lv2Ports::portOf (index)]);
        const bool atDefault = value == nullptr || *value == defaultValue;
        hostValues.markRestored (index, atDefault ? defaultValue : std::numeric_limits<float>::quiet_NaN());
    }
    return LV2_STATE_SUCCESS;
}
