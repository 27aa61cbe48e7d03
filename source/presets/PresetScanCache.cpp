/*
 * Keeps one process-wide map from scan key to the last stored listing, guarded by a mutex.
 * Listings are held as shared pointers to const, so find can check one after releasing the lock
 * while a concurrent store replaces it.
 */
#include "presets/PresetScanCache.h"

#include <map>
#include <mutex>

namespace
{
struct Shared
{
    std::mutex lock;
    std::map<juce::String, std::shared_ptr<const PresetScanCache::Listing>> listings;
    int scans = 0;
};

Shared& shared()
{
    static Shared instance;   // one per process, built on first use
    return instance;
}
} // namespace

std::shared_ptr<const PresetScanCache::Listing> PresetScanCache::find (const juce::String& key)
{
    std::shared_ptr<const Listing> listing;
    {
        auto& s = shared();
        const std::lock_guard<std::mutex> guard (s.lock);
        const auto found = s.listings.find (key);
        if (found == s.listings.end())
            return nullptr;
        // Copying the pointer keeps this listing alive even if store replaces the map entry
        // meanwhile.
        listing = found->second;
    }
    // Outside the lock: one modification time per folder, no listing of its contents.
    const auto settled = listing->started - juce::RelativeTime::seconds (2.0);
    for (int i = 0; i < listing->watched.size(); ++i)
    {
        const auto scanned = listing->modified.getReference (i);
        // Example: a scan started at t=10 s makes settled 8 s, so a folder modified at 9 s refuses
        // the listing.
        if (scanned >= settled || listing->watched.getReference (i).getLastModificationTime() != scanned)
            return nullptr;
    }
    return listing;
}

void PresetScanCache::store (const juce::String& key, Listing listing)
{
    // find reads both arrays by the same index, so they must pair up.
    jassert (listing.watched.size() == listing.modified.size());
    auto stored = std::make_shared<const Listing> (std::move (listing));

    auto& s = shared();
    const std::lock_guard<std::mutex> guard (s.lock);
    s.listings[key] = std::move (stored);
    ++s.scans;
}

int PresetScanCache::scansStored()
{
    auto& s = shared();
    const std::lock_guard<std::mutex> guard (s.lock);
    return s.scans;
}
