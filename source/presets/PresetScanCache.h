#pragma once

#include "presets/PresetCategory.h"

#include <memory>

// The preset folders as last scanned, shared by every store in the process: an instance created
// in a session of a hundred lists its presets from here rather than reading every folder and
// file again. A listing stays good while none of the folders it lists has changed (a preset
// added, renamed or removed changes its folder's modification time); any store's rescan replaces
// it. Hosts may create instances on more than one thread, so a lock guards it; never the audio
// thread.
class PresetScanCache
{
public:
    struct Listing
    {
        juce::File sharedFolder;                 // the shared folder the library came from
        juce::Array<PresetCategory> categories;
        juce::Array<juce::File> watched;         // the folders whose contents the listing reflects
        juce::Array<juce::Time> modified;        // their modification times, taken before they were read
        juce::Time started = juce::Time::getCurrentTime();

        // Notes a folder's modification time; call it before reading the folder, so that a change
        // made while the scan runs leaves the listing stale rather than wrong.
        void watch (const juce::File& folder)
        {
            watched.add (folder);
            modified.add (folder.getLastModificationTime());
        }
    };

    // The listing stored under `key` if none of its folders has changed since; else null. A folder
    // changed within two seconds before the scan is not trusted: a second change in the same tick
    // of its file system's clock would leave its time as it was.
    static std::shared_ptr<const Listing> find (const juce::String& key);

    // Stores a fresh scan under `key`.
    static void store (const juce::String& key, Listing listing);

    // How many scans have been stored in this process: a store created from the cache adds none.
    static int scansStored();
};
