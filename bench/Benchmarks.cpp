// Benchmarks.cpp: registers each piece of work on each side and measures
// it: time around run() only, the heap of run() (peak, what stays, and the
// blocks allocated), and a check of what run() read or wrote against the
// expected answer.  A wrong answer does not stop the benchmark: it is shown
// as the label, so a store that returns too much is seen, not timed as if
// it were right.  Fresh-process work is measured in child processes (see
// FreshProcess.h); every registered piece of work can be made again by its
// benchmark name, which is how a child finds its work.
#include "Benchmarks.h"

#include "FreshProcess.h"
#include "KovWork.h"
#include "SqliteWork.h"
#include "Stores.h"

#include <db/Exception.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

namespace {

// The model's default cache size, as Model's constructor declares it.
constexpr int kDefaultCacheSize = 10000;

// A cache larger than a store of aObjects objects.
int bigCacheFor(long anObjects) {
    return static_cast<int>(2 * anObjects + 1000);
}

struct Case {
    std::function<std::unique_ptr<Work>()> make;
    Expected expected;
    // The objects the work materialises or writes, for bytes per object.
    long objects;
    bool memory;
    // The pages of fresh processes.
    FreshPages pages = FreshPages::Default;
};

// Every registered case by benchmark name.
std::map<std::string, Case>& cases() {
    static std::map<std::string, Case> registered;
    return registered;
}

struct HeapFigures {
    int64_t peak = 0;
    int64_t retained = 0;
    int64_t allocations = 0;
};

// One pass with the heap metered, in a process of its own: the peak while
// run() works, what it leaves behind while its objects are still held, and
// the blocks it allocated.  Not in this process: the heap keeps memory that
// earlier work gave back, and work that took such memory would not show it.
// False, with aFailure set, when the process could not do the work.
bool meterHeap(const std::string& aName, HeapFigures& aFigures, std::string& aWrong,
               std::string& aFailure) {
    const std::string& root = storeRootPath();
    aFailure = runInFreshProcess(aName, FreshMode::Prepare, root).error;
    if (!aFailure.empty()) return false;
    const FreshFigures metered = runInFreshProcess(aName, FreshMode::Metered, root);
    aFailure = metered.error;
    if (!aFailure.empty()) return false;
    aFigures = {metered.peakBytes, metered.retainedBytes, metered.allocations};
    aWrong = metered.wrong;
    return true;
}

double perObject(int64_t aTotal, long anObjects) {
    return static_cast<double>(aTotal) / static_cast<double>(anObjects);
}

void reportHeap(benchmark::State& aState, const HeapFigures& aHeap, long anObjects) {
    aState.counters["peak_MB"] = static_cast<double>(aHeap.peak) / (1024.0 * 1024.0);
    aState.counters["B_per_object"] = perObject(aHeap.retained, anObjects);
    aState.counters["allocs_per_object"] = perObject(aHeap.allocations, anObjects);
}

void measure(benchmark::State& aState, const std::string& aName, const Case& aCase) {
    std::unique_ptr<Work> work = aCase.make();
    HeapFigures heap;
    std::string wrong;
    const Expected& expected = aCase.expected;
    if (aCase.memory) {
        std::string failure;
        if (!meterHeap(aName, heap, wrong, failure)) {
            aState.SkipWithError(failure.c_str());
            return;
        }
    }
    try {
        work->setUp();
        // One untimed pass first: these runs measure work in a process that
        // has done it before.  A first pass pays for the heap growing and
        // its pages being touched, and when it alone takes longer than the
        // minimum time it would be the only pass timed; the fresh-process
        // runs measure that cost.
        work->beforeEach();
        Outcome outcome = work->run();
        work->afterEach();
        if (wrong.empty()) {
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
    if (aCase.memory) reportHeap(aState, heap, aCase.objects);
}

// The processes each fresh-process row runs, of which the median counts:
// one slow start (the machine busy for a moment) does not move it.
constexpr int kFreshProcesses = 5;

template <class T>
T medianOf(std::vector<T> aValues) {
    std::sort(aValues.begin(), aValues.end());
    const std::size_t middle = aValues.size() / 2;
    return aValues.size() % 2 == 1 ? aValues[middle] : (aValues[middle - 1] + aValues[middle]) / 2;
}

// In new processes: the stores they read are prepared by one process
// first, the heap is metered in another, and kFreshProcesses timed
// processes run with the meter stopped; one benchmark iteration reports
// their median time.
void measureFresh(benchmark::State& aState, const std::string& aName, const Case& aCase) {
    const std::string& root = storeRootPath();
    std::string failure = runInFreshProcess(aName, FreshMode::Prepare, root).error;
    FreshFigures metered;
    if (failure.empty() && aCase.memory) {
        metered = runInFreshProcess(aName, FreshMode::Metered, root);
        failure = metered.error;
    }
    std::string wrong = metered.wrong;
    long residentKilobytes = 0;
    std::vector<double> seconds;
    std::vector<long> faults;
    int hugePages = 0;
    for (auto _ : aState) {
        for (int i = 0; i < kFreshProcesses && failure.empty(); ++i) {
            const FreshFigures timed = runInFreshProcess(aName, FreshMode::Timed, root, aCase.pages);
            failure = timed.error;
            seconds.push_back(timed.seconds);
            faults.push_back(timed.minorFaults);
            if (timed.hugePages) ++hugePages;
            residentKilobytes = std::max(residentKilobytes, timed.maxResidentKilobytes);
            if (wrong.empty()) wrong = timed.wrong;
        }
        if (!failure.empty()) break;
        aState.SetIterationTime(medianOf(seconds));
    }
    if (!failure.empty()) {
        aState.SkipWithError(failure.c_str());
        return;
    }
    if (!wrong.empty()) aState.SetLabel("WRONG: " + wrong);
    aState.counters["objects"] = static_cast<double>(aCase.objects);
    aState.counters["processes"] = static_cast<double>(seconds.size());
    aState.counters["maxrss_MB"] = static_cast<double>(residentKilobytes) / 1024.0;
    aState.counters["faults_per_object"] = perObject(medianOf(faults), aCase.objects);
    // The share of the processes in which the library acted on its heap (db/HeapPages.h).
    aState.counters["huge_pages"] = static_cast<double>(hugePages) / static_cast<double>(seconds.size());
    if (aCase.memory) {
        reportHeap(aState, {metered.peakBytes, metered.retainedBytes, metered.allocations},
                   aCase.objects);
    }
}

// Google Benchmark repeats a piece of work until it has taken this long
// (manual time), at least once: slow work runs once, quick work often.
constexpr double kMinimumSeconds = 1.0;

constexpr const char* kFreshPrefix = "fresh-";

void add(const std::string& aKey, const char* aSide, const Case& aCase) {
    const std::string name = aKey + "/" + aSide;
    cases().emplace(name, aCase);
    if (aKey.rfind(kFreshPrefix, 0) == 0) {
        benchmark::RegisterBenchmark(name.c_str(), measureFresh, name, aCase)
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
        return;
    }
    benchmark::RegisterBenchmark(name.c_str(), measure, name, aCase)
        ->UseManualTime()
        ->MinTime(kMinimumSeconds)
        ->Unit(benchmark::kMillisecond);
}

}  // namespace

NamedWork makeWork(const std::string& aBenchmark) {
    auto found = cases().find(aBenchmark);
    if (found == cases().end()) throw std::runtime_error("no benchmark named " + aBenchmark);
    return {found->second.make(), found->second.expected};
}

std::vector<WorkloadInfo> registerBenchmarks() {
    std::vector<WorkloadInfo> workloads;
    // Registers a workload on every side: the engine with the model's
    // default cache, the engine with a cache larger than the store of
    // aStoreObjects objects (unless aBigCache is false), and SQLite; fresh
    // processes with aPages.
    auto sides = [&workloads](const WorkloadInfo& anInfo, const Expected& anExpected,
                              long anObjects, long aStoreObjects,
                              std::function<std::unique_ptr<Work>(int)> aKov,
                              std::function<std::unique_ptr<Work>()> aSqlite,
                              bool aBigCache = true, FreshPages aPages = FreshPages::Default) {
        workloads.push_back(anInfo);
        add(anInfo.key, kSideKov,
            {[aKov] { return aKov(kDefaultCacheSize); }, anExpected, anObjects, anInfo.memory,
             aPages});
        if (aBigCache) {
            const int big = bigCacheFor(aStoreObjects);
            add(anInfo.key, kSideKovBigCache,
                {[aKov, big] { return aKov(big); }, anExpected, anObjects, anInfo.memory, aPages});
        }
        add(anInfo.key, kSideSqlite, {aSqlite, anExpected, anObjects, anInfo.memory, aPages});
    };
    const int sizes[] = {10000, 100000};
    // The benchmark's stores are made with the count main() set.
    const char* setting = std::getenv(kPasswordIterationsVariable);
    const std::string benchIterations = setting != nullptr ? setting : "";

    WorkloadInfo open{"open-default", "open a store of 10000 objects made with the default settings",
                      0, false};
    // The store's own count: the flat-file store's default, which the
    // README gives.
    open.passwordIterations = "default";
    sides(open, {0, 0, false}, 0, 0, [](int aCache) { return kovOpenDefault(aCache); },
          [] { return sqliteOpen(); }, false);
    // The same store refused to a wrong user and to a wrong password, the
    // engine against itself: the store hashes the password in both, so
    // that the time does not tell them apart; the wrong user is held to
    // the wrong password's time.
    WorkloadInfo wrongPassword{"refused-open/wrong-password",
                               "open-default's store, its user with a wrong password: refused", 0,
                               false};
    WorkloadInfo wrongUser{"refused-open/wrong-user",
                           "open-default's store, a user it does not know: refused", 0, false};
    wrongUser.baseline = wrongPassword.key;
    wrongUser.scalingTarget = 1.2;
    for (WorkloadInfo* info : {&wrongPassword, &wrongUser}) {
        const bool byUser = info == &wrongUser;
        info->objects = 1;
        info->passwordIterations = "default";
        workloads.push_back(*info);
        add(info->key, kSideKov,
            {[byUser] { return kovRefusedOpen(byUser); }, {0, 0, false}, 1, false});
    }
    for (int n : sizes) {
        WorkloadInfo insert{"insert/" + std::to_string(n),
                            "bulk insert of " + std::to_string(n) +
                                " objects, one transaction, committed",
                            1.5, false};
        insert.bigCacheTarget = 1.2;
        sides(insert,
              {n, 0, false}, n, n, [n](int aCache) { return kovBulkInsert(n, aCache); },
              [n] { return sqliteBulkInsert(n); });
    }
    for (int n : sizes) {
        WorkloadInfo load{"load/" + std::to_string(n),
                          "reopen, load all " + std::to_string(n) + " through a selection, keep them",
                          2.0, true};
        load.bigCacheTarget = 1.5;
        load.passwordIterations = benchIterations;
        sides(load,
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
               "open store: select all " + std::to_string(n) + " sorted on a String", 1.5, false},
              {n, 0, false}, n, n, [n](int aCache) { return kovSelectSorted(n, aCache); },
              [n] { return sqliteSelectSorted(n); });
    }
    const long documents = long{kFolders} * kDocumentsPerFolder;
    sides({"walk", "open store: 1,000 parents, 10 children each, fetched lazily", 2.0, false},
          {documents, expectedPageSum(), true}, documents + kFolders, documents + kFolders,
          [](int aCache) { return kovWalkAssociation(aCache); },
          [] { return sqliteWalkAssociation(); });
    // A walk over children fetched already, held with their parents, and
    // the same walk after a selection of every parent (not timed) that met
    // them unchanged: such a selection leaves the fetched members as they
    // are, and the walk after it is held to 1.3 times the walk without it.
    // The engine's own rows, with the model's default cache: they measure
    // the engine against itself.
    constexpr double kReselectTarget = 1.3;
    WorkloadInfo rewalk{"rewalk",
                        "open store: 1,000 parents held, their 10,000 children fetched: walk them "
                        "again",
                        0, false};
    WorkloadInfo reselect{"reselect-rewalk",
                          "the same walk, after a selection of every parent that met them "
                          "unchanged",
                          0, false};
    rewalk.objects = documents;
    reselect.objects = documents;
    reselect.baseline = rewalk.key;
    reselect.scalingTarget = kReselectTarget;
    for (WorkloadInfo* info : {&rewalk, &reselect}) {
        const bool reselectFirst = info == &reselect;
        workloads.push_back(*info);
        add(info->key, kSideKov,
            {[reselectFirst] { return kovRewalkAssociation(kDefaultCacheSize, reselectFirst); },
             {documents, expectedPageSum(), true}, documents, false});
    }
    // Opening a model of 500 classes on a new store, and of 4,000: the
    // larger is held to 1.2 times the time per class of the smaller, so
    // that no check of a model's declarations grows with the pairs of its
    // classes.  The engine's own rows.
    constexpr int kFewClasses = 500;
    constexpr int kManyClasses = 4000;
    constexpr double kClassScalingTarget = 1.2;
    for (int classes : {kFewClasses, kManyClasses}) {
        WorkloadInfo info{"open-classes/" + std::to_string(classes),
                          "open a model of " + std::to_string(classes) +
                              " classes on a new store",
                          0, false};
        info.objects = classes;
        if (classes != kFewClasses) {
            info.baseline = "open-classes/" + std::to_string(kFewClasses);
            info.scalingTarget = kClassScalingTarget;
        }
        workloads.push_back(info);
        add(info.key, kSideKov,
            {[classes] { return kovOpenClasses(classes); }, {classes, 0, false}, classes, false});
    }
    // The store is large, but only the changed objects are loaded: the
    // cache size does not matter here.
    sides({"commits", "1,000 commits of one change each, store of 100,000", 2.0, false},
          {kCommits, 0, false}, kCommits, kCommitStoreSize,
          [](int aCache) { return kovSmallCommits(aCache); }, [] { return sqliteSmallCommits(); },
          false);

    // Once per process, as an application runs an import or a load, then
    // the same with ten times the objects and the default settings (no
    // large cache); each with the heap as the application has it, again
    // with the library's huge pages switched on, and again with malloc in
    // huge pages.  Switched on, at both sizes, a new process is to insert
    // within 1.1 times SQLite's time and load within 1.5 times, and the
    // larger run is held to the time per object of the smaller one; the
    // other rows are reported as they are.
    constexpr int kFreshObjects = 100000;
    constexpr int kScaledObjects = 1000000;
    constexpr double kScalingTarget = 1.3;
    constexpr double kFreshInsertTarget = 1.1;
    constexpr double kFreshLoadTarget = 1.5;
    for (FreshPages pages : {FreshPages::Default, FreshPages::LibraryHuge, FreshPages::HugeMalloc}) {
        const bool held = pages == FreshPages::LibraryHuge;
        const std::string suffix = freshHeap(pages).suffix;
        const std::string setting = freshHeap(pages).setting;
        const std::string heap = setting.empty() ? "" : ", " + setting;
        for (int n : {kFreshObjects, kScaledObjects}) {
            const std::string count = std::to_string(n);
            const bool scaled = n != kFreshObjects;
            WorkloadInfo insert{"fresh-insert/" + count + suffix,
                                "in a new process: bulk insert of " + count + " objects" + heap,
                                held ? kFreshInsertTarget : 0, true};
            WorkloadInfo load{"fresh-load/" + count + suffix,
                              "in a new process: open, load all " + count + ", keep them" + heap,
                              held ? kFreshLoadTarget : 0, true};
            load.passwordIterations = benchIterations;
            for (WorkloadInfo* info : {&insert, &load}) {
                info->objects = n;
                if (scaled) {
                    info->baseline = (info == &insert ? "fresh-insert/" : "fresh-load/") +
                                     std::to_string(kFreshObjects) + suffix;
                    info->scalingTarget = held ? kScalingTarget : 0;
                }
            }
            sides(insert, {n, 0, false}, n, n,
                  [n](int aCache) { return kovBulkInsert(n, aCache); },
                  [n] { return sqliteBulkInsert(n); }, !scaled, pages);
            sides(load, {n, expectedCategorySum(n), true}, n, n,
                  [n](int aCache) { return kovLoad(n, aCache); }, [n] { return sqliteLoad(n); },
                  !scaled, pages);
        }
    }
    return workloads;
}

}  // namespace bench
