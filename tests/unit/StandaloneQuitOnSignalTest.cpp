// SIGTERM and SIGINT reach the message thread as a request to quit, never acting inside the
// signal handler, and the handlers that were there come back afterwards.

#include "PresetUiTestSupport.h"

#include "processor/StandaloneQuitOnSignal.h"

#include <gtest/gtest.h>

#include <csignal>

namespace
{
using PresetUi::pumpMessages;

volatile std::sig_atomic_t previousHandlerCalls = 0;
void previousHandler (int) { previousHandlerCalls = previousHandlerCalls + 1; }
} // namespace

TEST (StandaloneQuitOnSignal, TermAndIntBecomeOneQuitOnTheMessageThreadAndTheOldHandlersReturn)
{
    struct sigaction old {}, mine {};
    mine.sa_handler = previousHandler;
    sigemptyset (&mine.sa_mask);
    sigaction (SIGTERM, &mine, &old);
    struct sigaction oldInt {};
    sigaction (SIGINT, &mine, &oldInt);

    for (const int sig : { SIGTERM, SIGINT })
    {
        SCOPED_TRACE (sig);
        int quits = 0;
        {
            StandaloneQuitOnSignal quitOnSignal;
            ASSERT_TRUE (quitOnSignal.isInstalled());
            quitOnSignal.onSignal = [&] { ++quits; };
            std::raise (sig);
            EXPECT_EQ (quits, 0) << "acted inside the signal handler";
            pumpMessages();
            EXPECT_EQ (quits, 1);
            // Two signals before the message thread looks: still one request each time it looks.
            std::raise (sig);
            std::raise (sig);
            pumpMessages();
            EXPECT_EQ (quits, 2);
            // Only one instance per process takes the signals.
            StandaloneQuitOnSignal second;
            EXPECT_FALSE (second.isInstalled());
        }
        previousHandlerCalls = 0;
        std::raise (sig);
        EXPECT_EQ (previousHandlerCalls, 1);
        pumpMessages();
        EXPECT_EQ (quits, 2);
    }

    sigaction (SIGTERM, &old, nullptr);
    sigaction (SIGINT, &oldInt, nullptr);
}
