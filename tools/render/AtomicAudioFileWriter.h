#pragma once

// Writes an audio file to the temporary file a write to the target goes through (the presets'
// temporaryFileFor) and renames it over the target only when everything was written: every
// block, the encoder's last frames, the header rewrite, the flush to the disk and the close. On
// any failure the target stays as it was, the temporary file is deleted and the system's reason
// ("No space left on device") is reported. The format follows the target's extension (.wav,
// .aif/.aiff, .flac).

#include "CheckedFileOutputStream.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <memory>

class AtomicAudioFileWriter
{
public:
    struct SampleFormat
    {
        int bits = 24;               // 16 or 24 for integers, 32 for floats
        bool isFloat = false;        // 32-bit float (WAV only)
    };

    AtomicAudioFileWriter();
    ~AtomicAudioFileWriter();   // an uncommitted temporary file is deleted

    // A target that is a symbolic link is written through: the file it points to is replaced
    // (the temporary file sits beside that file), and the link stays a link. The replaced file's
    // permissions are kept (and its owner, where the system lets us). A read-only target is
    // refused unless `replaceReadOnly`. A hard-linked target is replaced by a new file: its other
    // names keep the old samples, since writing in place could leave a half-written file.
    void setReplaceReadOnly (bool replace) { replaceReadOnly = replace; }

    // `file` with every symbolic link along the chain followed (a dangling link names the file
    // it would create); `file` itself when it is no link.
    static juce::File resolveLinks (const juce::File& file);

    // `metadata`: chunks the format's writer knows how to carry (JUCE's metadata keys, such as
    // the WAV reader's bext fields); empty for none.
    bool open (const juce::File& target, double sampleRate, int numChannels, SampleFormat format,
               const juce::StringPairArray& metadata, juce::String& error);

    // Float samples (a float file, or JUCE's own conversion for an integer one).
    bool write (const juce::AudioBuffer<float>& buffer, int numSamples, juce::String& error);
    // Integers already rounded for the file's bit depth, left-justified in 32 bits.
    bool write (const int** channels, int numSamples, juce::String& error);

    // `finish`, when given, completes the written file (its metadata) before the rename; false
    // from it, with its error, fails the commit.
    using Finish = std::function<bool (const juce::File& written, juce::String& error)>;
    bool commit (juce::String& error, const Finish& finish = {});

    // The format chosen for a file name, or nullptr when the extension is none of ours.
    juce::AudioFormat* formatFor (const juce::File& file);

    // Deletes our own temporary files in `folder` older than a day: the leftovers of renders
    // that were killed outright (a render that is interrupted deletes its own).
    static void removeStaleTemporaryFiles (const juce::File& folder);

private:
    bool checked (bool written, juce::String& error);

    juce::AudioFormatManager formats;
    bool keepTargetPermissions (juce::String& error);

    juce::File target;   // the file replaced: links followed
    bool replaceReadOnly = false;
    std::unique_ptr<juce::TemporaryFile> temporary;
    CheckedFileOutputStream::Status status;   // outlives the stream the writer owns
    std::unique_ptr<juce::AudioFormatWriter> writer;
};
