#pragma once

// Renders a batch of files on several worker threads, each render with its own plug-in
// instance. The calling thread (JUCE's message thread) dispatches messages meanwhile, since the
// workers hand the plug-ins' set-up to it, and draws one progress line for the whole batch on a
// terminal: the files done of the total and the files in progress.

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

// How far one file's render is: written by its worker, read by the progress line.
struct FileProgress
{
    std::atomic<juce::int64> done { 0 }, total { 0 };
};

// Writes one whole line (without its newline) to `stream` and flushes it, never in the middle
// of another thread's line; a progress line on the terminal is cleared first and drawn again
// on its next update.
void printWholeLine (std::ostream& stream, const std::string& line);

class BatchRenderer
{
public:
    // Renders job `index`, reporting into `progress`; false with the reason in `error`.
    using RenderJob = std::function<bool (int index, FileProgress& progress, juce::String& error)>;

    struct Outcome
    {
        bool started = false;     // false: not taken, because `stopped` said so first
        bool rendered = false;
        juce::String error;
    };

    // Runs the jobs (one per label, the name the progress line shows, in order) on `workers` threads, at most one per job; a worker
    // takes no further job once `stopped` returns true. Returns when every worker has ended.
    static std::vector<Outcome> run (const juce::StringArray& labels, int workers, bool showProgress,
                                     const RenderJob& job, const std::function<bool()>& stopped);
};
