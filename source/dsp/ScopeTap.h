#pragma once

// Hands the output's sample pairs from the audio thread to the window's stereo-field scope: a ring
// written by one thread and read by another, each element a relaxed atomic, so neither ever waits.
// The audio thread writes only while the scope is open; with it closed a block costs one load. A
// reader that falls behind loses the oldest frames, never sees a half-written one as new.

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>

class ScopeTap
{
public:
    static constexpr int kCapacity = 8192;   // frames; a power of two

    // Any thread. Opening starts from what comes next: nothing older is read.
    void setOpen (bool shouldBeOpen) noexcept { open.store (shouldBeOpen, std::memory_order_release); }
    bool isOpen() const noexcept { return open.load (std::memory_order_acquire); }

    // The audio thread: appends n frames while the scope is open.
    void write (const float* left, const float* right, int n) noexcept
    {
        if (n <= 0 || ! open.load (std::memory_order_relaxed))
            return;
        const int skip = std::max (0, n - kCapacity);   // only the newest can be kept
        const auto start = written.load (std::memory_order_relaxed);
        for (int i = skip; i < n; ++i)
        {
            const auto slot = (size_t) ((start + (std::uint64_t) (i - skip)) & kMask);
            lefts[slot].store (left[i], std::memory_order_relaxed);
            rights[slot].store (right[i], std::memory_order_relaxed);
        }
        written.store (start + (std::uint64_t) (n - skip), std::memory_order_release);
    }

    // The reader: the frames written since its last read, at most maxFrames of them and at most
    // half the ring (the newest), into left and right; returns how many. The other half is the
    // writer's room while a read copies: frames it may have reached again are dropped.
    int read (float* left, float* right, int maxFrames) noexcept
    {
        constexpr auto half = (std::uint64_t) kCapacity / 2;
        const auto end = written.load (std::memory_order_acquire);
        const auto wanted = std::min ({ end - readUpTo, half, (std::uint64_t) std::max (0, maxFrames) });
        const auto first = end - wanted;
        for (auto k = first; k < end; ++k)
        {
            const auto slot = (size_t) (k & kMask);
            left[k - first] = lefts[slot].load (std::memory_order_relaxed);
            right[k - first] = rights[slot].load (std::memory_order_relaxed);
        }
        readUpTo = end;
        const auto after = written.load (std::memory_order_acquire);
        const auto oldestIntact = after > half ? after - half : 0;
        if (first >= oldestIntact)
            return (int) wanted;
        const auto lost = std::min (wanted, oldestIntact - first);
        std::copy (left + lost, left + wanted, left);
        std::copy (right + lost, right + wanted, right);
        return (int) (wanted - lost);
    }

    // The reader: forgets what was written so far (the scope was opened again).
    void skipToNow() noexcept { readUpTo = written.load (std::memory_order_acquire); }

private:
    static constexpr std::uint64_t kMask = (std::uint64_t) kCapacity - 1;
    std::array<std::atomic<float>, kCapacity> lefts {}, rights {};
    std::atomic<std::uint64_t> written { 0 };
    std::uint64_t readUpTo = 0;   // the reader's
    std::atomic<bool> open { false };
};
