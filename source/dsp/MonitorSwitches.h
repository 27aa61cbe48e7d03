#pragma once

// Solo, mute and the mono check: monitoring switches, not settings. The editor (or a render tool)
// sets them from any thread; the audio thread reads them once per block. They are no parameters,
// never saved with the state or a preset, and live only as long as the instance.

#include "rules/ParameterSpecs.h"

#include <atomic>
#include <cstdint>

class MonitorSwitches
{
public:
    // Bit b stands for band b (0-based).
    static constexpr std::uint32_t bit (int band) noexcept { return std::uint32_t { 1 } << band; }

    // Whether band b is heard: any solo decides alone (solo wins over mute), else mute silences.
    static constexpr bool isHeard (int band, std::uint32_t soloMask, std::uint32_t muteMask) noexcept
    {
        return soloMask != 0 ? (soloMask & bit (band)) != 0 : (muteMask & bit (band)) == 0;
    }

    std::uint32_t getSoloMask() const noexcept { return solo.load (std::memory_order_relaxed); }
    std::uint32_t getMuteMask() const noexcept { return mute.load (std::memory_order_relaxed); }
    bool isMonoOn() const noexcept { return mono.load (std::memory_order_relaxed); }

    bool isSoloed (int band) const noexcept { return (getSoloMask() & bit (band)) != 0; }
    bool isMuted (int band) const noexcept { return (getMuteMask() & bit (band)) != 0; }
    bool anySoloOrMute() const noexcept { return getSoloMask() != 0 || getMuteMask() != 0; }

    void setSoloed (int band, bool on) noexcept { setBit (solo, band, on); }
    void setMuted (int band, bool on) noexcept { setBit (mute, band, on); }
    void setSoloMask (std::uint32_t mask) noexcept { solo.store (mask & kAllBands, std::memory_order_relaxed); }
    void setMuteMask (std::uint32_t mask) noexcept { mute.store (mask & kAllBands, std::memory_order_relaxed); }
    void setMono (bool on) noexcept { mono.store (on, std::memory_order_relaxed); }

    void clearSoloAndMute() noexcept
    {
        solo.store (0, std::memory_order_relaxed);
        mute.store (0, std::memory_order_relaxed);
    }

private:
    static constexpr std::uint32_t kAllBands = (std::uint32_t { 1 } << kNumBands) - 1;

    static void setBit (std::atomic<std::uint32_t>& mask, int band, bool on) noexcept
    {
        if (band < 0 || band >= kNumBands)
            return;
        if (on)
            mask.fetch_or (bit (band), std::memory_order_relaxed);
        else
            mask.fetch_and (~bit (band), std::memory_order_relaxed);
    }

    std::atomic<std::uint32_t> solo { 0 }, mute { 0 };
    std::atomic<bool> mono { false };

    static_assert (std::atomic<std::uint32_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);
};
