// The processor's state block: its parameters, editor state and current preset, through the
// byte layout of rules/PluginStateCodec.h.

#include "processor/PluginProcessor.h"
#include "rules/PluginStateCodec.h"

void Brume2AudioProcessor::writeState (juce::MemoryBlock& destination, StateScope scope)
{
    PluginStateData state;
    for (size_t i = 0; i < parameters.size(); ++i)
        state.values[i] = parameters[i]->getValue();

    state.drawModeEnabled = drawModeEnabled;
    state.editorPage = editorPage;

    const auto& current = presetStore.getCurrent();
    state.hasPresetIdentity = current.isValid;
    if (current.isValid)
    {
        const auto& categories = presetStore.getCategories();
        state.categoryHash = juce::isPositiveAndBelow (current.categoryIndex, categories.size())
                                 ? nameHash (categories.getReference (current.categoryIndex).name)
                                 : nameHash ({});
        state.presetHash = nameHash (current.name);
    }

    const auto bytes = PluginStateCodec::encode (state, scope);
    destination.append (bytes.data(), bytes.size());   // after whatever the block already holds
}

void Brume2AudioProcessor::readState (const void* data, int size, StateScope scope)
{
    const auto state = PluginStateCodec::decode (data, data == nullptr || size < 0 ? 0 : (size_t) size, scope);

    for (size_t i = 0; i < (size_t) state.numValues; ++i)
        parameters[i]->setValueNotifyingHost (state.values[i]);

    if (state.hasEditorState)
    {
        drawModeEnabled = state.drawModeEnabled;
        editorPage = state.editorPage;
    }

    if (state.hasPresetIdentity)
    {
        bool found = false;
        for (const auto& category : presetStore.getCategories())
        {
            if (nameHash (category.name) != state.categoryHash)
                continue;
            for (const auto& entry : category.presets)
                if (nameHash (entry.name) == state.presetHash)
                {
                    found = presetStore.setCurrent (category.index, entry.index);
                    break;
                }
            if (found)
                break;
        }
        if (! found)
            presetStore.markUnsaved();
    }

    // The audio thread resets the engine to these values before its next block's first sample
    // (prepareToPlay does it when nothing processes yet).
    engineResetRequests.fetch_add (1, std::memory_order_release);
    sendChangeMessage();
}
