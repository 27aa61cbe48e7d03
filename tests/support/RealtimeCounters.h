#pragma once

// Counts allocations and mutex locks made by a thread while it is inside a CountedRegion.
// RealtimeCounters.cpp replaces the global allocation functions and pthread_mutex_lock for the
// whole program; a test program that exports its symbols (CMake ENABLE_EXPORTS) also sees the
// calls of a plug-in bundle it loads, whose references resolve to the program's definitions.

#include <atomic>

namespace realtime_counters
{
extern std::atomic<long> allocations;   // operator new and delete, every form
extern std::atomic<long> locks;         // pthread_mutex_lock
extern std::atomic<long> locksFromWatchedLibrary;   // those called from the watched library's code

// Watches the loaded shared object whose file name ends with `fileNameEnd` (a plug-in bundle's
// binary), so that its own locks can be told from the host's around it. False if none is loaded.
bool watchLibrary (const char* fileNameEnd) noexcept;

// False in a ThreadSanitizer build, which intercepts pthread_mutex_lock itself.
bool countsLocks() noexcept;

void reset() noexcept;

// True when this program's operator new is the one the dynamic linker hands to libraries loaded
// later (the program exports it), so that a plug-in bundle's allocations are counted too.
bool seenByLoadedLibraries() noexcept;

struct CountedRegion
{
    CountedRegion() noexcept;
    ~CountedRegion();
    CountedRegion (const CountedRegion&) = delete;
    CountedRegion& operator= (const CountedRegion&) = delete;
};
} // namespace realtime_counters
