#pragma once

#include <juce_core/juce_core.h>

// Writes `bytes` to a hidden temporary file beside `target` and renames it over the target, so a
// crash, a full disk or any failed write leaves the old file whole (or no file). The temporary
// file has a short name of its own, so any target name the file system accepts can be written,
// and the extension ".tmp", which keeps it out of preset listings. False when nothing was
// replaced; no temporary file is left behind either way.
bool writeFileAtomically (const juce::File& target, const juce::MemoryBlock& bytes);
