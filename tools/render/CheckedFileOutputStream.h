#pragma once

// A file output stream that never loses a failure. juce::FileOutputStream reports a short write
// (a disk that fills up in the middle of a buffer) as a plain `false` without the system's reason,
// and an audio writer flushes its last block and rewrites its header in its destructor, where
// nobody can check the result. This stream retries short writes until the system names the
// error, remembers the first one in a `Status` its creator owns (and which outlives the stream),
// and flushes, syncs and closes the file when destroyed, recording any failure there too.

#include <juce_core/juce_core.h>

class CheckedFileOutputStream final : public juce::OutputStream
{
public:
    struct Status
    {
        juce::String error;   // empty while every write, flush, seek and close succeeded
        bool ok() const { return error.isEmpty(); }
    };

    enum class Mode { replace, extend };

    // Creates or truncates `file`, or with Mode::extend opens it as it is, positioned at its end
    // (to add to a finished file). `status` must outlive the stream.
    CheckedFileOutputStream (const juce::File& file, Status& status, Mode mode = Mode::replace);
    ~CheckedFileOutputStream() override;

    bool openedOk() const { return descriptor >= 0; }

    void flush() override;
    bool setPosition (juce::int64 newPosition) override;
    juce::int64 getPosition() override { return position; }
    bool write (const void* data, size_t numBytes) override;

private:
    bool flushBuffer();
    void fail (const char* what);

    Status& status;
    int descriptor = -1;
    juce::int64 position = 0;        // where the next byte goes (buffer included)
    juce::HeapBlock<char> buffer;
    size_t buffered = 0;
    static constexpr size_t kBufferSize = 65536;

    JUCE_DECLARE_NON_COPYABLE (CheckedFileOutputStream)
};
