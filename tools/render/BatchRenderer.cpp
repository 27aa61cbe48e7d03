/*
 * Runs render jobs on worker threads while the calling thread runs JUCE's dispatch loop, and keeps
 * terminal output whole. Workers take job indexes from a shared atomic counter, publish their
 * current job and FileProgress in their Worker, and count finished jobs. A ProgressLine timer on
 * the message thread reads those atomics to redraw one status line. Every terminal write takes
 * consoleLock(), and printWholeLine clears the progress line before writing. The last worker to
 * stop ends the dispatch loop, after which run joins the threads.
 */
#include "BatchRenderer.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <mutex>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

namespace
{
// One lock for everything written to the terminal, so lines and the progress line never mix.
std::mutex& consoleLock()
{
    // A function-local static, so the lock is built on first use from whichever thread comes
    // first.
    static std::mutex lock;
    return lock;
}

// Lets printWholeLine and the destructor clear only when a line is actually drawn.
bool progressLineShown = false;   // guarded by consoleLock()

void clearProgressLine()
{
    if (progressLineShown)
    {
        std::fputs ("\r\033[K", stderr);
        std::fflush (stderr);
        progressLineShown = false;
    }
}

int terminalColumns()
{
    winsize size {};
    // Falls back to 80 columns when stderr reports no size, as when it is not a terminal.
    return ioctl (fileno (stderr), TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
}

struct Worker
{
    // Read by the timer without a lock; -1 keeps this worker off the progress line.
    std::atomic<int> current { -1 };   // the job in progress, or -1
    FileProgress progress;
    std::thread thread;
};

// Redraws the batch's progress line on the message thread, ten times a second.
class ProgressLine final : private juce::Timer
{
public:
    ProgressLine (const juce::StringArray& labelsIn, const std::vector<std::unique_ptr<Worker>>& workersIn,
                  const std::atomic<int>& finishedIn)
        : labels (labelsIn), workers (workersIn), finished (finishedIn)
    {
        startTimer (100);
    }

    ~ProgressLine() override
    {
        // The timer stops first, so no redraw can come after the final clear.
        stopTimer();
        const std::lock_guard<std::mutex> hold (consoleLock());
        clearProgressLine();
    }

private:
    void timerCallback() override
    {
        juce::String text = juce::String (finished.load()) + "/" + juce::String (labels.size()) + " done";
        for (const auto& worker : workers)
        {
            const int index = worker->current.load();
            if (index < 0)
                continue;
            const auto total = worker->progress.total.load();
            // Computed in 64 bits and clamped, so done beyond total still shows 100; 3 of 12 shows
            // 25.
            const int percent = total > 0 ? (int) juce::jlimit<juce::int64> (0, 100, worker->progress.done.load() * 100 / total) : 0;
            text << " | " << labels[index] << " " << percent << "%";
        }
        // One line of the terminal: a line that wraps makes every "\r" start a new line.
        const int room = juce::jmax (8, terminalColumns() - 1);
        // Keeps room - 1 characters plus one marker character: at 80 columns room is 79 and the
        // text is cut to 78.
        if (text.length() > room)
            text = text.substring (0, room - 1) + juce::String::fromUTF8 ("\xe2\x80\xa6");

        const std::lock_guard<std::mutex> hold (consoleLock());
        std::fprintf (stderr, "\r%s\033[K", text.toRawUTF8());
        std::fflush (stderr);
        progressLineShown = true;
    }

    const juce::StringArray& labels;
    const std::vector<std::unique_ptr<Worker>>& workers;
    const std::atomic<int>& finished;
};
} // namespace

void printWholeLine (std::ostream& stream, const std::string& line)
{
    const std::lock_guard<std::mutex> hold (consoleLock());
    clearProgressLine();
    stream << line << '\n';
    stream.flush();
}

std::vector<BatchRenderer::Outcome> BatchRenderer::run (const juce::StringArray& labels, int workerCount, bool showProgress,
                                                        const RenderJob& job, const std::function<bool()>& stopped)
{
    std::vector<Outcome> outcomes ((size_t) labels.size());
    // Never more workers than jobs; with no jobs or no workers it returns untaken outcomes without
    // entering the dispatch loop, which nothing would stop.
    const int count = juce::jlimit (0, labels.size(), workerCount);
    if (count == 0)
        return outcomes;

    // running starts at the worker count, so only the last worker's decrement reaches zero.
    std::atomic<int> next { 0 }, finished { 0 }, running { count };
    std::vector<std::unique_ptr<Worker>> workers;
    for (int i = 0; i < count; ++i)
        workers.push_back (std::make_unique<Worker>());

    auto work = [&] (Worker& worker)
    {
        for (;;)
        {
            // Checked before taking an index, so after a stop the remaining outcomes keep started
            // false.
            if (stopped())
                break;
            const int index = next.fetch_add (1);
            if (index >= labels.size())
                break;
            auto& outcome = outcomes[(size_t) index];
            // Reset before current is published, so the progress line never shows the last file's
            // counts under the new label.
            worker.progress.done = 0;
            worker.progress.total = 0;
            worker.current = index;
            outcome.started = true;
            outcome.rendered = job (index, worker.progress, outcome.error);
            worker.current = -1;
            ++finished;
        }
        // The last worker to end lets the message thread go on.
        if (--running == 0)
            juce::MessageManager::getInstance()->stopDispatchLoop();
    };

    {
        // Scoped so the progress line is destroyed, and its line cleared, as soon as the dispatch
        // loop returns and before the joins.
        std::unique_ptr<ProgressLine> progress;
        if (showProgress && isatty (fileno (stderr)) != 0)
            progress = std::make_unique<ProgressLine> (labels, workers, finished);
        for (auto& worker : workers)
            worker->thread = std::thread (work, std::ref (*worker));
        // Dispatches messages, among them the workers' plug-in set-up, until the last worker stops
        // the loop.
        juce::MessageManager::getInstance()->runDispatchLoop();
    }
    for (auto& worker : workers)
        worker->thread.join();
    return outcomes;
}
