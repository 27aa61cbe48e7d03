// Runs the host-level suite the way a host process runs: JUCE's message manager on the main
// thread, and a private HOME / XDG_CONFIG_HOME / XDG_DATA_HOME so the loaded plug-in never
// touches the user's real folders.

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <string>

namespace
{
    std::string testHome;

    // At exit, not at the end of main: a plug-in instance the host keeps until then makes its
    // data folder again after the tests are done.
    void removeTestHome()
    {
        if (! testHome.empty())
            juce::File (testHome).deleteRecursively();
    }
}

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    char pattern[] = "/tmp/brume2-host-test-XXXXXX";
    const char* home = mkdtemp (pattern);
    if (home == nullptr)
        return 1;
    testHome = home;
    std::atexit (removeTestHome);
    const std::string config = std::string (home) + "/.config";
    const std::string data = std::string (home) + "/.local/share";
    setenv ("HOME", home, 1);
    setenv ("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv ("XDG_DATA_HOME", data.c_str(), 1);
    unsetenv ("DISPLAY");   // headless, as in CI

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    return result;
}
