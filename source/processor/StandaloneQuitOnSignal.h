#pragma once

#include <juce_events/juce_events.h>

#include <csignal>
#include <functional>

// In the Standalone, SIGTERM (what a desktop session sends at logout) and SIGINT (Ctrl+C in a
// terminal) quit as closing the window does, so the settings are saved. The handler only writes
// a byte into a pipe; the message thread reads it and asks the application to quit, which saves
// the plug-in's state first. One at a time per process; the previous handlers come back when it
// goes (the Standalone's "Reset to default state" makes a new processor).
class StandaloneQuitOnSignal
{
public:
    StandaloneQuitOnSignal();
    ~StandaloneQuitOnSignal();

    bool isInstalled() const noexcept { return installed; }

    // What the message thread does when a signal came; by default the application's quit.
    std::function<void()> onSignal;

private:
    static void handle (int);
    void signalArrived (int fd);

    int pipeEnds[2] { -1, -1 };
    bool installed = false;
    struct sigaction previousTerm {}, previousInt {};

    JUCE_DECLARE_NON_COPYABLE (StandaloneQuitOnSignal)
};
