#include "processor/StandaloneQuitOnSignal.h"

#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace
{
// The write end of the pipe of the object in charge; -1 while none is.
std::atomic<int> signalPipe { -1 };
} // namespace

StandaloneQuitOnSignal::StandaloneQuitOnSignal()
{
    onSignal = []
    {
        // The application's own answer to a request to quit: it saves the plug-in's state first.
        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->systemRequestedQuit();
    };

    if (signalPipe.load() >= 0 || pipe2 (pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    signalPipe.store (pipeEnds[1]);
    juce::LinuxEventLoop::registerFdCallback (pipeEnds[0], [this] (int fd) { signalArrived (fd); });

    struct sigaction action {};
    action.sa_handler = handle;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction (SIGTERM, &action, &previousTerm);
    sigaction (SIGINT, &action, &previousInt);
    installed = true;
}

StandaloneQuitOnSignal::~StandaloneQuitOnSignal()
{
    if (! installed)
        return;
    sigaction (SIGTERM, &previousTerm, nullptr);
    sigaction (SIGINT, &previousInt, nullptr);
    signalPipe.store (-1);
    juce::LinuxEventLoop::unregisterFdCallback (pipeEnds[0]);
    close (pipeEnds[0]);
    close (pipeEnds[1]);
}

void StandaloneQuitOnSignal::handle (int)
{
    // Only what is safe in a signal handler: one write, errno left as it was.
    const int savedErrno = errno;
    const int fd = signalPipe.load();
    if (fd >= 0)
    {
        const char byte = 1;
        [[maybe_unused]] const auto written = write (fd, &byte, 1);
    }
    errno = savedErrno;
}

void StandaloneQuitOnSignal::signalArrived (int fd)
{
    char bytes[16];
    bool any = false;
    while (read (fd, bytes, sizeof (bytes)) > 0)
        any = true;
    if (any && onSignal)
        onSignal();
}
