#include "presets/AtomicFileWrite.h"

bool writeFileAtomically (const juce::File& target, const juce::MemoryBlock& bytes)
{
    const auto temp = temporaryFileFor (target);
    {
        juce::FileOutputStream out (temp->getFile(), 8192);
        if (! out.openedOk() || ! out.write (bytes.getData(), bytes.getSize()))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    // A short write (full disk, file-size limit) need not set the stream's status: only a
    // complete file replaces the target.
    if (temp->getFile().getSize() != (juce::int64) bytes.getSize())
        return false;
    return temp->overwriteTargetFileWithTemporary();   // the destructor removes a leftover temp file
}
