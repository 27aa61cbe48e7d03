// A session of a hundred instances: the time to create one and prepare it at 48 kHz, and the
// memory it holds (heap) and keeps resident (first session), on a preset library like the
// installed one (the factory presets, in folders nobody has changed for a minute). Run it in a
// process of its own (--benchmark_filter=hundredInstances) for the resident figure.

#include "BenchSignals.h"

#include "processor/PluginProcessor.h"

#include <malloc.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int kInstances = 100;

// Resident memory of this process, in bytes (the second field of /proc/self/statm, in pages).
// Only the first session grows it: later ones reuse what the allocator kept from the one before.
double residentBytes()
{
    auto fields = juce::StringArray::fromTokens (juce::File ("/proc/self/statm").loadFileAsString(), false);
    return fields.size() > 1 ? fields[1].getDoubleValue() * (double) sysconf (_SC_PAGESIZE) : 0.0;
}

// Heap bytes allocated and not yet freed (glibc's count), whatever the allocator has kept.
double heapBytes()
{
    const auto info = mallinfo2();
    return (double) info.uordblks + (double) info.hblkhd;
}

struct Library
{
    juce::TemporaryFile folder;
    PluginFolders::Roots roots;

    Library()
    {
        const auto base = folder.getFile();
        roots.user = base.getChildFile ("user");
        roots.shared = base.getChildFile ("shared");
        roots.user.createDirectory();
        const juce::File factory (BRUME2_FACTORY_PRESETS_DIR);
        factory.copyDirectoryTo (roots.shared.getChildFile ("Zuvotone/Brume 2/Factory Presets"));
        const auto aMinuteAgo = juce::Time::getCurrentTime() - juce::RelativeTime::minutes (1.0);
        for (const auto& f : base.findChildFiles (juce::File::findDirectories, true, "*"))
            f.setLastModificationTime (aMinuteAgo);
    }
    ~Library() { folder.getFile().deleteRecursively(); }
};

void hundredInstances (benchmark::State& state)
{
    Library library;
    double seconds = 0.0, heap = 0.0, firstResident = 0.0;
    bool first = true;
    for (auto _ : state)
    {
        std::vector<std::unique_ptr<Brume2AudioProcessor>> session;
        session.reserve (kInstances);
        const double residentBefore = residentBytes(), heapBefore = heapBytes();
        const auto start = juce::Time::getHighResolutionTicks();
        for (int i = 0; i < kInstances; ++i)
        {
            session.push_back (std::make_unique<Brume2AudioProcessor> (library.roots));
            session.back()->prepareToPlay (bench::kRate, 512);
        }
        seconds += juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start);
        heap += heapBytes() - heapBefore;
        if (first)
            firstResident = residentBytes() - residentBefore;
        first = false;
        benchmark::DoNotOptimize (session.data());
    }
    const double made = (double) state.iterations() * kInstances;
    state.counters["ms_per_instance"] = 1000.0 * seconds / made;
    state.counters["heap_KiB_per_instance"] = heap / made / 1024.0;
    state.counters["resident_KiB_per_instance"] = firstResident / kInstances / 1024.0;
}
} // namespace

// Real time: the creation reads files. Three sessions; the first instance of the process also
// scans the library (the figure includes it once).
BENCHMARK (hundredInstances)->Iterations (3)->UseRealTime()->Unit (benchmark::kMillisecond);
