#pragma once

#include <juce_core/juce_core.h>

// Moves the user presets an earlier version kept in `from` (its "User Presets" folder) into `to`,
// keeping their sub-folders. A preset whose name is taken in `to` by a different file arrives as
// "<name> (2)" and so on; an identical copy is dropped. Only files matching `wildcard` move;
// anything else stays where it is, and `from` is removed only when it ends up empty. Nothing is
// deleted before its copy is safely in place.
void moveLegacyUserPresets (const juce::File& from, const juce::File& to, const juce::String& wildcard);
