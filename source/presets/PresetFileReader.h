#pragma once

#include "rules/PresetFileFormat.h"

#include <juce_core/juce_core.h>

// Reads a file that should hold a preset and checks it as every load does: the browser's list,
// Import and the render tool. Never reads more than PresetFileFormat::maximumFileSize bytes.
// On success `body` holds the preset body (header removed); otherwise it is empty and the result
// says why the file was refused.
inline PresetFileFormat::Refusal readPresetBody (const juce::File& file, juce::MemoryBlock& body)
{
    using PresetFileFormat::Refusal;
    body.reset();
    if (! file.existsAsFile())
        return Refusal::unreadable;
    if (file.getSize() > (juce::int64) PresetFileFormat::maximumFileSize)
        return Refusal::tooLarge;

    juce::MemoryBlock bytes;
    const bool complete = file.loadFileAsData (bytes);   // false unless read completely
    const unsigned char* start = nullptr;
    std::size_t size = 0;
    const auto refusal = PresetFileFormat::checkFile (complete, bytes.getData(), bytes.getSize(), start, size);
    if (refusal == Refusal::none)
        body.replaceAll (start, size);
    return refusal;
}
