#pragma once

// How often threads of this process have gone to sleep and been woken (voluntary context
// switches, from /proc): what a thread that polls instead of waiting for work runs up.

#include <juce_core/juce_core.h>

#include <functional>

// Summed over the threads whose /proc/self/task folder `counted` accepts.
inline long threadWakeUps (const std::function<bool (const juce::File& task)>& counted)
{
    long total = 0;
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        if (counted (task))
            for (const auto& line : juce::StringArray::fromLines (task.getChildFile ("status").loadFileAsString()))
                if (line.startsWith ("voluntary_ctxt_switches:"))
                    total += line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();
    return total;
}
