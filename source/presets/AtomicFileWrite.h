#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <mutex>

// The temporary file a write to `target` goes through before it is renamed over the target: in
// the target's folder (so the rename stays on one file system), hidden, with a short name of its
// own (so any target name the file system accepts can be written) and the extension ".tmp" (which
// keeps it out of preset listings). The caller owns it; it deletes the file unless renamed over
// the target. Inline so that the host-side tools, built on their own JUCE configuration, share it.
inline constexpr const char* kTemporaryFilePrefix = ".brume-write-";

inline std::unique_ptr<juce::TemporaryFile> temporaryFileFor (const juce::File& target)
{
    // JUCE's system Random is shared and unguarded: writers on several threads at once (a batch
    // render's workers) could draw the same number, and so the same file.
    static std::mutex randomLock;
    int number = 0;
    {
        const std::lock_guard<std::mutex> hold (randomLock);
        number = juce::Random::getSystemRandom().nextInt();
    }
    const auto name = kTemporaryFilePrefix + juce::String::toHexString (number);
    return std::make_unique<juce::TemporaryFile> (target, target.getParentDirectory().getNonexistentChildFile (name, ".tmp", false));
}

// Writes `bytes` to a temporary file (temporaryFileFor) and renames it over `target`, so a crash,
// a full disk or any failed write leaves the old file whole (or no file). False when nothing was
// replaced; no temporary file is left behind either way.
bool writeFileAtomically (const juce::File& target, const juce::MemoryBlock& bytes);
