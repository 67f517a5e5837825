// Benchmarks.cpp: registers each piece of work on each side and measures
// it: time around run() only, the heap of run() (peak and what stays), and
// a check of what run() read or wrote against the expected answer.  A wrong
// answer does not stop the benchmark: it is shown as the label, so a store
// that returns too much is seen, not timed as if it were right.
#include "Benchmarks.h"

#include "HeapMeter.h"
#include "KovWork.h"
#include "SqliteWork.h"

#include <db/Exception.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>

namespace bench {

namespace {

// The model's default cache size, as Model's constructor declares it.
constexpr int kDefaultCacheSize = 10000;

// A cache larger than a store of aObjects objects.
int bigCacheFor(long anObjects) {
    return static_cast<int>(2 * anObjects + 1000);
}

struct Expected {
    long count;
    long long checksum;
    bool checksummed;
};

struct Case {
    std::function<std::unique_ptr<Work>()> make;
    Expected expected;
    // The objects the work materialises or writes, for bytes per object.
    long objects;
    bool memory;
};

// One untimed pass with the heap metered: the peak while run() works, and
// what it leaves behind while its objects are still held.
void meterHeap(Work& aWork, int64_t& aPeak, int64_t& aRetained, Outcome& anOutcome) {
    HeapMeter meter;
    aWork.beforeEach();
    meter.start();
    anOutcome = aWork.run();
    aPeak = meter.peakBytes();
    aRetained = meter.retainedBytes();
    meter.stop();
    aWork.afterEach();
}

void measure(benchmark::State& aState, const Case& aCase) {
    std::unique_ptr<Work> work = aCase.make();
    int64_t peak = 0;
    int64_t retained = 0;
    std::string wrong;
    const Expected& expected = aCase.expected;
    try {
        work->setUp();
        if (aCase.memory) {
            Outcome outcome;
            meterHeap(*work, peak, retained, outcome);
            wrong = checkOutcome(outcome, expected.count, expected.checksum, expected.checksummed);
        }
        for (auto _ : aState) {
            work->beforeEach();
            auto started = std::chrono::steady_clock::now();
            Outcome outcome = work->run();
            std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
            aState.SetIterationTime(elapsed.count());
            work->afterEach();
            if (wrong.empty()) {
                wrong = checkOutcome(outcome, expected.count, expected.checksum,
                                     expected.checksummed);
            }
        }
        work->tearDown();
    } catch (const Kov::Exception& e) {
        aState.SkipWithError(e.asString());
        return;
    } catch (const std::exception& e) {
        aState.SkipWithError(e.what());
        return;
    }
    if (!wrong.empty()) aState.SetLabel("WRONG: " + wrong);
    aState.counters["objects"] = static_cast<double>(aCase.objects);
    if (aCase.memory) {
        aState.counters["peak_MB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
        aState.counters["B_per_object"] =
            static_cast<double>(retained) / static_cast<double>(aCase.objects);
    }
}

// Google Benchmark repeats a piece of work until it has taken this long
// (manual time), at least once: slow work runs once, quick work often.
constexpr double kMinimumSeconds = 1.0;

void add(const std::string& aKey, const char* aSide, const Case& aCase) {
    const std::string name = aKey + "/" + aSide;
    benchmark::RegisterBenchmark(name.c_str(), measure, aCase)
        ->UseManualTime()
        ->MinTime(kMinimumSeconds)
        ->Unit(benchmark::kMillisecond);
}

}  // namespace

std::vector<WorkloadInfo> registerBenchmarks() {
    std::vector<WorkloadInfo> workloads;
    // Registers a workload on every side: the engine with the model's
    // default cache, the engine with a cache larger than the store of
    // aStoreObjects objects (unless aBigCache is false), and SQLite.
    auto sides = [&workloads](const WorkloadInfo& anInfo, const Expected& anExpected,
                              long anObjects, long aStoreObjects,
                              std::function<std::unique_ptr<Work>(int)> aKov,
                              std::function<std::unique_ptr<Work>()> aSqlite,
                              bool aBigCache = true) {
        workloads.push_back(anInfo);
        add(anInfo.key, kSideKov,
            {[aKov] { return aKov(kDefaultCacheSize); }, anExpected, anObjects, anInfo.memory});
        if (aBigCache) {
            const int big = bigCacheFor(aStoreObjects);
            add(anInfo.key, kSideKovBigCache,
                {[aKov, big] { return aKov(big); }, anExpected, anObjects, anInfo.memory});
        }
        add(anInfo.key, kSideSqlite, {aSqlite, anExpected, anObjects, anInfo.memory});
    };
    const int sizes[] = {10000, 100000};

    for (int n : sizes) {
        sides({"insert/" + std::to_string(n),
               "bulk insert of " + std::to_string(n) + " objects, one transaction, committed",
               1.5, false},
              {n, 0, false}, n, n, [n](int aCache) { return kovBulkInsert(n, aCache); },
              [n] { return sqliteBulkInsert(n); });
    }
    for (int n : sizes) {
        sides({"load/" + std::to_string(n),
               "reopen, load all " + std::to_string(n) + " through a selection, keep them", 2.0,
               true},
              {n, expectedCategorySum(n), true}, n, n,
              [n](int aCache) { return kovLoad(n, aCache); }, [n] { return sqliteLoad(n); });
    }
    for (int n : sizes) {
        const long selected = expectedSelected(n);
        sides({"select-condition/" + std::to_string(n),
               "open store: select the 10% of " + std::to_string(n) + " in one category", 0,
               false},
              {selected, selected * kChosenCategory, true}, selected, n,
              [n](int aCache) { return kovSelectByCondition(n, aCache); },
              [n] { return sqliteSelectByCondition(n); });
    }
    for (int n : sizes) {
        sides({"select-sorted/" + std::to_string(n),
               "open store: select all " + std::to_string(n) + " sorted on a String", 0, false},
              {n, 0, false}, n, n, [n](int aCache) { return kovSelectSorted(n, aCache); },
              [n] { return sqliteSelectSorted(n); });
    }
    const long documents = long{kFolders} * kDocumentsPerFolder;
    sides({"walk", "open store: 1,000 parents, 10 children each, fetched lazily", 0, false},
          {documents, expectedPageSum(), true}, documents + kFolders, documents + kFolders,
          [](int aCache) { return kovWalkAssociation(aCache); },
          [] { return sqliteWalkAssociation(); });
    // The store is large, but only the changed objects are loaded: the
    // cache size does not matter here.
    sides({"commits", "1,000 commits of one change each, store of 100,000", 0, false},
          {kCommits, 0, false}, kCommits, kCommitStoreSize,
          [](int aCache) { return kovSmallCommits(aCache); }, [] { return sqliteSmallCommits(); },
          false);
    return workloads;
}

}  // namespace bench
