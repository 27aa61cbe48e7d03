#pragma once

// The one way the tests make a scratch folder: a fresh folder in the temporary directory, removed
// with everything in it when the object goes.

#include <juce_core/juce_core.h>

struct TemporaryFolder
{
    explicit TemporaryFolder (const juce::String& prefix = "brume2-test") : temporary (prefix) { temporary.getFile().createDirectory(); }
    ~TemporaryFolder() { temporary.getFile().deleteRecursively(); }

    juce::File getFile() const { return temporary.getFile(); }

private:
    juce::TemporaryFile temporary;

    JUCE_DECLARE_NON_COPYABLE (TemporaryFolder)
};
