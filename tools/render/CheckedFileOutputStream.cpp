/*
 * Buffers writes in 64 KiB and sends them through a POSIX descriptor. write() fills the buffer,
 * flushBuffer() empties it with a loop of write(2) calls, and setPosition() flushes before it
 * seeks, so `position` also counts bytes still in the buffer. Every failure goes through fail(),
 * which keeps only the first message together with strerror(errno). The destructor flushes, syncs
 * and closes, and any failure there still reaches the caller's Status.
 */
#include "CheckedFileOutputStream.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

CheckedFileOutputStream::CheckedFileOutputStream (const juce::File& file, Status& statusToReport, Mode mode)
    : status (statusToReport), buffer (kBufferSize)
{
    // Mode::extend adds neither O_CREAT nor O_TRUNC, so the file must already exist, and its
    // contents stay.
    const int flags = O_WRONLY | O_CLOEXEC | (mode == Mode::replace ? O_CREAT | O_TRUNC : 0);
    descriptor = ::open (file.getFullPathName().toRawUTF8(), flags, 0644);
    if (descriptor < 0)
    {
        fail (mode == Mode::replace ? "cannot create the file" : "cannot open the file");
        return;
    }
    if (mode == Mode::extend)
    {
        const auto end = ::lseek (descriptor, 0, SEEK_END);
        if (end < 0)
            fail ("seeking failed");
        // A failed lseek returns -1; the clamp keeps position at 0 rather than negative.
        position = juce::jmax<juce::int64> (0, (juce::int64) end);
    }
}

CheckedFileOutputStream::~CheckedFileOutputStream()
{
    if (descriptor < 0)
        return;
    flushBuffer();
    // The data must be on the disk before the rename makes it the target.
    if (::fsync (descriptor) != 0)
        fail ("syncing failed");
    if (::close (descriptor) != 0)
        fail ("closing failed");
}

void CheckedFileOutputStream::fail (const char* what)
{
    // Only the first failure is recorded; later calls leave its message as it is.
    if (status.ok())
        status.error = juce::String (what) + ": " + juce::String (std::strerror (errno));
}

bool CheckedFileOutputStream::flushBuffer()
{
    const char* data = buffer.getData();
    size_t left = buffered;
    // The counter is cleared before writing, so a failed flush drops the buffered bytes rather
    // than trying them again.
    buffered = 0;
    while (left > 0)
    {
        // A short write is not an error yet: the next call says why it stopped.
        const auto written = ::write (descriptor, data, left);
        if (written < 0)
        {
            // An interrupted call wrote nothing, so it is repeated.
            if (errno == EINTR)
                continue;
            fail ("writing failed");
            return false;
        }
        data += written;
        left -= (size_t) written;
    }
    return true;
}

void CheckedFileOutputStream::flush()
{
    if (descriptor >= 0)
        flushBuffer();
}

bool CheckedFileOutputStream::setPosition (juce::int64 newPosition)
{
    if (descriptor < 0 || ! status.ok())
        return false;
    // Seeking to where the stream already stands needs no flush, so sequential writes stay
    // buffered.
    if (newPosition == position)
        return true;
    if (! flushBuffer())
        return false;
    if (::lseek (descriptor, (off_t) newPosition, SEEK_SET) < 0)
    {
        fail ("seeking failed");
        return false;
    }
    position = newPosition;
    return true;
}

bool CheckedFileOutputStream::write (const void* data, size_t numBytes)
{
    // After the first failure nothing more is written: the file is lost anyway.
    if (descriptor < 0 || ! status.ok())
        return false;
    const auto* bytes = static_cast<const char*> (data);
    while (numBytes > 0)
    {
        // A full buffer is written out before more is copied. For example, 70000 bytes into an
        // empty buffer copy 65536, flush them, then copy 4464.
        if (buffered == kBufferSize && ! flushBuffer())
            return false;
        const auto chunk = juce::jmin (numBytes, kBufferSize - buffered);
        std::memcpy (buffer.getData() + buffered, bytes, chunk);
        buffered += chunk;
        bytes += chunk;
        numBytes -= chunk;
        position += (juce::int64) chunk;
    }
    return true;
}
