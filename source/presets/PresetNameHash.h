#pragma once

#include <juce_core/juce_core.h>

// 32-bit name hash that identifies a category or preset in the host state.
inline int nameHash (const juce::String& text) noexcept { return text.hashCode(); }
