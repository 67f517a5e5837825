// RatioReporter.h: Google Benchmark's console report, followed by a
// summary that sets the engine's time beside SQLite's for every workload:
// the ratio, the target where there is one and whether it is met, wrong
// answers, the heap figures (peak, bytes and allocations per object, and
// the largest resident size of fresh processes), and the time per object of
// each larger run against its smaller one.
//
// Thread-safety: none; used by the benchmark runner on one thread.
#ifndef KOV_BENCH_RATIO_REPORTER_H
#define KOV_BENCH_RATIO_REPORTER_H

#include "Benchmarks.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::vector<WorkloadInfo> aWorkloads);

    void ReportRuns(const std::vector<Run>& aRuns) override;
    void Finalize() override;

private:
    struct Result {
        double seconds = 0;
        std::string label;
        std::string error;
        double peakMegabytes = -1;
        double bytesPerObject = -1;
        double allocationsPerObject = -1;
        double residentMegabytes = -1;
    };

    void printTimes(std::ostream& anOut) const;
    void printMemory(std::ostream& anOut) const;
    void printScaling(std::ostream& anOut) const;
    const Result* find(const std::string& aKey, const std::string& aSide) const;

    std::vector<WorkloadInfo> myWorkloads;
    // Workload key, then side.
    std::map<std::string, std::map<std::string, Result>> myResults;
};

}  // namespace bench

#endif
