// Benchmarks.h: the benchmark's pieces of work, registered with Google
// Benchmark side by side.
//
// Every piece of work is one workload key ("insert/10000", "walk", ...)
// run on several sides: "kov" (the engine on kovflsm13 with the model's
// default cache size), "kov-bigcache" (the same with a cache larger than
// the store, so no collection runs) and "sqlite".  The benchmark names are
// key + "/" + side, so --benchmark_filter=insert picks all sides of the
// inserts.  Time is measured around the work alone (manual time).
#ifndef KOV_BENCH_BENCHMARKS_H
#define KOV_BENCH_BENCHMARKS_H

#include <string>
#include <vector>

namespace bench {

// What the summary needs to know of a workload.
struct WorkloadInfo {
    std::string key;
    std::string description;
    // The most the engine may take, as a multiple of SQLite's time; 0: none.
    double target;
    // Whether heap figures are reported.
    bool memory;
};

constexpr const char* kSideKov = "kov";
constexpr const char* kSideKovBigCache = "kov-bigcache";
constexpr const char* kSideSqlite = "sqlite";

// Registers every benchmark; answers the workloads in order.
std::vector<WorkloadInfo> registerBenchmarks();

}  // namespace bench

#endif
