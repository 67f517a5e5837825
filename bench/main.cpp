// main.cpp: kov-bench, the engine on the flat-file store kovflsm13 against
// raw SQLite, the same work side by side, with a summary of the ratios.
//
// Usage: kov-bench [Google Benchmark options], e.g.
//   kov-bench --benchmark_filter=insert
// Stores are made in a new directory under $KOV_BENCH_DIR (default: the
// working directory) and removed at the end.  The program starts itself
// again, with "--fresh-process", for the work measured in new processes.
#include "Benchmarks.h"
#include "FreshProcess.h"
#include "HeapMeter.h"
#include "RatioReporter.h"
#include "Stores.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

int main(int argc, char** argv) {
    // Before SQLite's first use, which fixes its allocator.
    bench::HeapMeter::countSqliteAllocations();
    // New flat-file stores with a low password-hash iteration count, so
    // that making and opening a store does not dominate; a value already
    // set wins.  The row "open-default" makes its store with the default.
    ::setenv(bench::kPasswordIterationsVariable, "1000", 0);

    // A process the benchmark started for one fresh-process run.
    if (bench::isFreshProcess(argc, argv)) return bench::freshProcessMain(argc, argv);

    std::vector<bench::WorkloadInfo> workloads = bench::registerBenchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    try {
        bench::StoreRoot root;
        bench::RatioReporter reporter(std::move(workloads));
        benchmark::RunSpecifiedBenchmarks(&reporter);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kov-bench: %s\n", e.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
