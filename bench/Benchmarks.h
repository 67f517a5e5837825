// Benchmarks.h: the benchmark's pieces of work, registered with Google
// Benchmark side by side.
//
// Every piece of work is one workload key ("insert/10000", "walk", ...)
// run on several sides: "kov" (the engine on kovflsm13 with the model's
// default cache size), "kov-bigcache" (the same with a cache larger than
// the store, so no collection runs) and "sqlite".  The benchmark names are
// key + "/" + side, so --benchmark_filter=insert picks all sides of the
// inserts.  Time is measured around the work alone (manual time).
//
// Most work is repeated in the benchmark's own process.  The keys that
// start with "fresh-" run in new processes instead (see FreshProcess.h), as
// an application runs an import or a load once: several processes each,
// their median reported, with the share of them in which the library acted
// on its heap (db/HeapPages.h).  Each is run with the heap as an
// application has it by default, again with the library's huge pages
// switched on (names ending in "/on"), and again with malloc's memory in
// huge pages on both sides ("/hugetlb").
//
// The benchmark's own stores are made with few password-hash iterations
// (main.cpp), so that opening one costs little; the row of a store made
// with the default settings shows what an application's open costs.
#ifndef KOV_BENCH_BENCHMARKS_H
#define KOV_BENCH_BENCHMARKS_H

#include "Work.h"

#include <memory>
#include <string>
#include <vector>

namespace bench {

constexpr const char* kSideKov = "kov";
constexpr const char* kSideKovBigCache = "kov-bigcache";
constexpr const char* kSideSqlite = "sqlite";

// What the summary needs to know of a workload.
struct WorkloadInfo {
    std::string key;
    std::string description;
    // The most the engine may take, as a multiple of SQLite's time, with
    // the model's default cache; 0: none.
    double target;
    // Whether heap figures are reported.
    bool memory;
    // For a larger run of the same work, or the same work done after
    // something else: the key of the row whose time per object it is held
    // to, and the most it may take per object as a multiple of that.
    std::string baseline = {};
    double scalingTarget = 0;
    // The objects the work writes or reads.
    long objects = 0;
    // The same with a cache larger than the store, where it differs from
    // target (a large cache spares the engine its collections); 0: target.
    double bigCacheTarget = 0;
    // The password-hash iterations of the store the timed work opens;
    // empty when it opens none.
    std::string passwordIterations = {};

    // The target of a side ("kov" or "kov-bigcache").
    double targetOf(const std::string& aSide) const {
        return aSide == kSideKovBigCache && bigCacheTarget > 0 ? bigCacheTarget : target;
    }
};

// What a run of a piece of work must give.
struct Expected {
    long count;
    long long checksum;
    bool checksummed;
};

// A new instance of the work registered under a benchmark name, with its
// expected answer; throws std::runtime_error for an unknown name.
struct NamedWork {
    std::unique_ptr<Work> work;
    Expected expected;
};
NamedWork makeWork(const std::string& aBenchmark);

// Registers every benchmark; answers the workloads in order.
std::vector<WorkloadInfo> registerBenchmarks();

}  // namespace bench

#endif
