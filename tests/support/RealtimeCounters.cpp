/*
 * Replaces the program's global operator new and delete and, outside ThreadSanitizer builds,
 * pthread_mutex_lock, so that each call adds to a shared atomic counter while the calling thread
 * is inside a CountedRegion. CountedRegion sets a thread-local flag that count() checks, so calls
 * on other threads or outside a region go uncounted. watchLibrary records the address span of one
 * loaded shared object, and the lock replacement tests its caller's address against that span to
 * count that object's own locks separately. reset zeroes all three counters.
 */
#include "RealtimeCounters.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <new>
#include <pthread.h>

namespace realtime_counters
{
std::atomic<long> allocations { 0 };
std::atomic<long> locks { 0 };
std::atomic<long> locksFromWatchedLibrary { 0 };

namespace
{
// Per thread, so a region opened on one thread counts nothing done by any other.
thread_local bool counting = false;

// Relaxed ordering: only the running total matters, and no other memory is ordered by it.
void count (std::atomic<long>& counter) noexcept
{
    if (counting)
        counter.fetch_add (1, std::memory_order_relaxed);
}

void* allocate (std::size_t size, std::size_t alignment = 0) noexcept
{
    count (allocations);
    // A zero-byte request must still give a non-null pointer; malloc (0) may return null, which
    // operator new would turn into bad_alloc.
    if (size == 0)
        size = 1;
    void* p = nullptr;
    // malloc already meets alignments up to max_align_t; larger ones need posix_memalign, which
    // reports failure by its result and need not touch p, hence the explicit null.
    if (alignment > alignof (std::max_align_t))
    {
        if (posix_memalign (&p, alignment, size) != 0)
            p = nullptr;
    }
    else
    {
        p = std::malloc (size);
    }
    return p;
}

void release (void* p) noexcept
{
    // Deleting null is a no-op and goes uncounted, so one new and the delete of its block count 2.
    if (p != nullptr)
        count (allocations);
    std::free (p);
}
} // namespace

// Half-open span [begin, end) of the watched object's loaded segments; both stay 0 until a match
// is found, and then no address is inside.
std::atomic<std::uintptr_t> watchedBegin { 0 }, watchedEnd { 0 };

bool isInWatchedLibrary (const void* address) noexcept
{
    const auto a = reinterpret_cast<std::uintptr_t> (address);
    return a >= watchedBegin.load (std::memory_order_relaxed) && a < watchedEnd.load (std::memory_order_relaxed);
}

void reset() noexcept
{
    allocations = 0;
    locks = 0;
    locksFromWatchedLibrary = 0;
}

bool watchLibrary (const char* fileNameEnd) noexcept
{
    // The lambda must convert to a plain function pointer and so captures nothing; the suffix and
    // the result travel through this struct.
    struct Search { const char* end; std::uintptr_t begin = 0, finish = 0; } search { fileNameEnd };
    dl_iterate_phdr ([] (dl_phdr_info* info, size_t, void* data) {
        auto& s = *static_cast<Search*> (data);
        const size_t nameLength = std::strlen (info->dlpi_name), endLength = std::strlen (s.end);
        // Suffix match: name "/x/foo.so" against "foo.so" compares its last 6 characters.
        // Returning 0 continues the walk; returning 1 stops at the first match.
        if (nameLength < endLength || std::strcmp (info->dlpi_name + nameLength - endLength, s.end) != 0)
            return 0;
        for (int i = 0; i < info->dlpi_phnum; ++i)
        {
            const auto& segment = info->dlpi_phdr[i];
            if (segment.p_type != PT_LOAD)
                continue;
            const auto from = info->dlpi_addr + segment.p_vaddr, to = from + segment.p_memsz;
            // The span runs from the lowest PT_LOAD segment to the end of the highest, each offset
            // by the object's load base.
            s.begin = s.begin == 0 ? from : std::min<std::uintptr_t> (s.begin, from);
            s.finish = std::max<std::uintptr_t> (s.finish, to);
        }
        return 1;
    }, &search);
    watchedBegin = search.begin;
    watchedEnd = search.finish;
    return search.finish > search.begin;
}

bool seenByLoadedLibraries() noexcept
{
    using New = void* (*) (std::size_t);
    const New ours = &::operator new;
    // "_Znwm" is the Itanium-ABI mangled name of operator new (unsigned long); the global lookup
    // finds ours only if the program exports it.
    return dlsym (RTLD_DEFAULT, "_Znwm") == reinterpret_cast<void*> (ours);
}

CountedRegion::CountedRegion() noexcept { counting = true; }
CountedRegion::~CountedRegion() { counting = false; }

// ThreadSanitizer intercepts pthread_mutex_lock itself; replacing it there would hide every lock
// from the race detector, so lock counting is left out of that build.
#if defined (__SANITIZE_THREAD__)
bool countsLocks() noexcept { return false; }
#else
bool countsLocks() noexcept { return true; }
#endif
} // namespace realtime_counters

#if ! defined (__SANITIZE_THREAD__)
namespace
{
using MutexLock = int (*) (pthread_mutex_t*);
MutexLock realMutexLock = nullptr;

// Resolved before main, while the process has one thread.
__attribute__ ((constructor)) void resolveMutexLock()
{
    // RTLD_NEXT finds the next definition after this one, the C library's, so the replacement can
    // forward to it.
    realMutexLock = reinterpret_cast<MutexLock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
}
} // namespace

extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    realtime_counters::count (realtime_counters::locks);
    // The return address lies in the caller's code, which tells which object took the lock.
    if (realtime_counters::isInWatchedLibrary (__builtin_return_address (0)))
        realtime_counters::count (realtime_counters::locksFromWatchedLibrary);
    // A lock taken by a static constructor that runs before resolveMutexLock resolves the real
    // function here instead.
    if (realMutexLock == nullptr)
        resolveMutexLock();
    return realMutexLock (mutex);
}
#endif

using realtime_counters::allocate;
using realtime_counters::release;

void* operator new (std::size_t size)
{
    // A null from allocate becomes bad_alloc here; the nothrow forms pass the null through.
    if (void* p = allocate (size))
        return p;
    throw std::bad_alloc();
}
void* operator new[] (std::size_t size) { return operator new (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t a)
{
    if (void* p = allocate (size, (std::size_t) a))
        return p;
    throw std::bad_alloc();
}
void* operator new[] (std::size_t size, std::align_val_t a) { return operator new (size, a); }
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return allocate (size, (std::size_t) a); }
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return allocate (size, (std::size_t) a); }
void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
void operator delete (void* p, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { release (p); }
