#include "AtomicAudioFileWriter.h"

#include "presets/AtomicFileWrite.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

AtomicAudioFileWriter::AtomicAudioFileWriter()
{
    formats.registerBasicFormats();   // WAV, AIFF and FLAC in this configuration
}

AtomicAudioFileWriter::~AtomicAudioFileWriter()
{
    writer.reset();       // closes the stream before the temporary file is deleted
    temporary.reset();
}

juce::AudioFormat* AtomicAudioFileWriter::formatFor (const juce::File& file)
{
    const auto extension = file.getFileExtension().toLowerCase();
    if (extension != ".wav" && extension != ".aif" && extension != ".aiff" && extension != ".flac")
        return nullptr;
    return formats.findFormatForFileExtension (extension);
}

void AtomicAudioFileWriter::removeStaleTemporaryFiles (const juce::File& folder)
{
    const auto dayAgo = juce::Time::getCurrentTime() - juce::RelativeTime::days (1.0);
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, juce::String (kTemporaryFilePrefix) + "*.tmp",
                                                            juce::File::findFiles))
        if (entry.getModificationTime() < dayAgo)
            entry.getFile().deleteFile();
}

juce::File AtomicAudioFileWriter::resolveLinks (const juce::File& file)
{
    auto resolved = file;
    for (int hops = 0; hops < 40 && resolved.isSymbolicLink(); ++hops)   // 40: the system's own limit on a chain
        resolved = resolved.getLinkedTarget();
    return resolved;
}

bool AtomicAudioFileWriter::open (const juce::File& targetFile, double sampleRate, int numChannels, SampleFormat sampleFormat,
                                  const juce::StringPairArray& metadata, juce::String& error)
{
    target = resolveLinks (targetFile);
    auto* format = formatFor (targetFile);   // by the name given, as the user sees it
    if (format == nullptr)
    {
        error = "cannot tell the output format from \"" + targetFile.getFileName() + "\": use .wav, .aif, .aiff or .flac";
        return false;
    }
    if (sampleFormat.isFloat && ! format->getFormatName().containsIgnoreCase ("wav"))
    {
        error = "--float needs a WAV output; " + format->getFormatName() + " stores integers (use --bits 16 or 24)";
        return false;
    }
    if (! format->getPossibleBitDepths().contains (sampleFormat.bits))
    {
        error = format->getFormatName() + " cannot store " + juce::String (sampleFormat.bits) + "-bit samples";
        return false;
    }
    if (target.isDirectory())
    {
        error = "the output " + target.getFullPathName() + " is a folder";
        return false;
    }
    if (! target.getParentDirectory().isDirectory())
    {
        error = "cannot write " + target.getFullPathName() + ": its folder does not exist";
        return false;
    }
    // Read-only by its mode, whoever we are (root may write anything), or to us.
    struct stat info {};
    if (! replaceReadOnly && ::stat (target.getFullPathName().toRawUTF8(), &info) == 0
        && ((info.st_mode & S_IWUSR) == 0 || ::access (target.getFullPathName().toRawUTF8(), W_OK) != 0))
    {
        error = "the output " + target.getFullPathName() + " is read-only; --force replaces it";
        return false;
    }

    temporary = temporaryFileFor (target);
    status = {};
    auto stream = std::make_unique<CheckedFileOutputStream> (temporary->getFile(), status);
    if (! stream->openedOk())
    {
        error = "cannot write in " + target.getParentDirectory().getFullPathName() + ": " + status.error;
        return false;
    }

    const int quality = format->getQualityOptions().isEmpty() ? 0 : juce::jmin (5, format->getQualityOptions().size() - 1);
    writer.reset (format->createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels, sampleFormat.bits, metadata, quality));
    if (writer == nullptr)
    {
        error = "cannot write " + juce::String (numChannels) + " channels at " + juce::String (sampleRate) + " Hz as " + format->getFormatName();
        return false;
    }
    stream.release();   // owned by the writer now
    return checked (true, error);
}

bool AtomicAudioFileWriter::checked (bool written, juce::String& error)
{
    if (written && status.ok())
        return true;
    error = "cannot write " + target.getFullPathName() + ": "
          + (status.ok() ? juce::String ("the encoder refused the samples") : status.error);
    return false;
}

bool AtomicAudioFileWriter::write (const juce::AudioBuffer<float>& buffer, int numSamples, juce::String& error)
{
    return checked (writer != nullptr && writer->writeFromAudioSampleBuffer (buffer, 0, numSamples), error);
}

bool AtomicAudioFileWriter::write (const int** channels, int numSamples, juce::String& error)
{
    return checked (writer != nullptr && writer->write (channels, numSamples), error);
}

bool AtomicAudioFileWriter::commit (juce::String& error, const Finish& finish)
{
    if (writer == nullptr || temporary == nullptr)
    {
        error = "nothing to write";
        return false;
    }
    // The writer's destructor writes the last frames and the header; the stream's flushes,
    // syncs and closes the file. Only then does the status say whether the file is whole.
    writer.reset();
    if (! checked (true, error))
    {
        temporary.reset();   // deletes the broken file; the target was never touched
        return false;
    }
    if ((finish && ! finish (temporary->getFile(), error)) || ! keepTargetPermissions (error))
    {
        temporary.reset();
        return false;
    }
    if (! temporary->overwriteTargetFileWithTemporary())
    {
        error = "cannot move the finished file to " + target.getFullPathName();
        return false;
    }
    temporary.reset();
    return true;
}

bool AtomicAudioFileWriter::keepTargetPermissions (juce::String& error)
{
    struct stat info {};
    if (::stat (target.getFullPathName().toRawUTF8(), &info) != 0)
        return true;   // a new file: the usual permissions
    const auto path = temporary->getFile().getFullPathName();
    // The owner only where the system allows it (root, or a group of our own); never a failure.
    const bool ownerKept = ::chown (path.toRawUTF8(), info.st_uid, info.st_gid) == 0;
    juce::ignoreUnused (ownerKept);
    if (::chmod (path.toRawUTF8(), info.st_mode & 07777) == 0)
        return true;
    error = "cannot give " + target.getFullPathName() + " its old permissions: " + juce::String (std::strerror (errno));
    return false;
}
