// RatioReporter.cpp: collects each benchmark's time per iteration under its
// workload key and side, and prints the side-by-side summary at the end.
#include "RatioReporter.h"

#include "FreshProcess.h"

#include <cstdio>
#include <ostream>
#include <utility>

namespace bench {

namespace {

std::string format(const char* aFormat, double aValue) {
    char text[64];
    // Writes into a fixed 64-character buffer; longer text is cut short.
    std::snprintf(text, sizeof text, aFormat, aValue);
    return text;
}

std::string milliseconds(double aSeconds) {
    // Whole milliseconds from 100 ms up, two decimals below: 0.1234 s prints "123 ms", 0.0123 s
    // "12.30 ms".
    return format(aSeconds * 1000.0 >= 100.0 ? "%.0f ms" : "%.2f ms", aSeconds * 1000.0);
}

// A time per object: microseconds, or nanoseconds below one.
std::string perObject(double aSeconds) {
    // 2.5e-6 s prints "2.50 us"; 4e-7 s prints "400.0 ns".
    return aSeconds >= 1e-6 ? format("%.2f us", aSeconds * 1e6) : format("%.1f ns", aSeconds * 1e9);
}

std::string padded(const std::string& aText, size_t aWidth) {
    // Pads with spaces to the width; text already as wide or wider gets one space, so the columns
    // never run together.
    return aText.size() >= aWidth ? aText + " " : aText + std::string(aWidth - aText.size(), ' ');
}

}  // namespace

RatioReporter::RatioReporter(std::vector<WorkloadInfo> aWorkloads)
    : benchmark::ConsoleReporter(OO_Tabular), myWorkloads(std::move(aWorkloads)) {}

void RatioReporter::ReportRuns(const std::vector<Run>& aRuns) {
    // The console output is left as it is; the summary is only gathered here and printed in
    // Finalize().
    benchmark::ConsoleReporter::ReportRuns(aRuns);
    for (const Run& run : aRuns) {
        // Aggregate rows such as the median of repetitions are skipped; only iteration runs are
        // kept.
        if (run.run_type != Run::RT_Iteration) continue;
        const std::string& name = run.run_name.function_name;
        // The name is split at its last slash into the workload key and the side: "a/b/kov" gives
        // key "a/b" and side "kov"; names without a slash are not summarised.
        const size_t slash = name.rfind('/');
        if (slash == std::string::npos) continue;
        Result& result = myResults[name.substr(0, slash)][name.substr(slash + 1)];
        if (run.error_occurred) {
            // A failed run keeps only its message; the other fields stay as they were.
            result.error = run.error_message;
            continue;
        }
        // Time per iteration from the accumulated real time; zero iterations give zero instead of
        // a division by zero.
        result.seconds = run.iterations > 0 ? run.real_accumulated_time / run.iterations : 0;
        result.label = run.report_label;
        // A counter the run did not report leaves its field unchanged.
        auto counter = [&run](const char* aName, double& aValue) {
            auto found = run.counters.find(aName);
            if (found != run.counters.end()) aValue = found->second.value;
        };
        counter("peak_MB", result.peakMegabytes);
        counter("B_per_object", result.bytesPerObject);
        counter("allocs_per_object", result.allocationsPerObject);
        counter("maxrss_MB", result.residentMegabytes);
    }
}

const RatioReporter::Result* RatioReporter::find(const std::string& aKey,
                                                 const std::string& aSide) const {
    // Null when either the workload key or the side has no result.
    auto workload = myResults.find(aKey);
    if (workload == myResults.end()) return nullptr;
    auto side = workload->second.find(aSide);
    return side == workload->second.end() ? nullptr : &side->second;
}

void RatioReporter::Finalize() {
    std::ostream& out = GetOutputStream();
    // The three summaries are printed before the console reporter finishes.
    printTimes(out);
    printMemory(out);
    printScaling(out);
    benchmark::ConsoleReporter::Finalize();
}

void RatioReporter::printTimes(std::ostream& anOut) const {
    anOut << "\nThe engine on kovflsm13 against SQLite (WAL, synchronous=FULL): time per run\n"
          << "  kov: the model's default cache size; kov-bigcache: a cache larger than the store\n"
          << "  fresh-: the median of new processes, the heap as the application has it;\n"
          << "          /on: the engine with " << freshHeap(FreshPages::LibraryHuge).setting
          << " (huge_pages: the share of its\n"
          << "          processes where the library acted); /hugetlb: both sides with\n"
          << "          " << freshHeap(FreshPages::HugeMalloc).setting << "\n"
          << "  [pw N]: the timed work opens a store whose password hash takes N iterations\n"
          << "          (default: a store made with the default settings, 600000)\n\n";
    anOut << padded("work", 30) << padded("side", 14) << padded("engine", 12)
          << padded("sqlite", 12) << padded("ratio", 9) << "target\n";
    for (const WorkloadInfo& workload : myWorkloads) {
        const Result* sqlite = find(workload.key, kSideSqlite);
        // A workload appears only if SQLite has a result for it, since every ratio is against
        // SQLite.
        if (sqlite == nullptr) continue;
        bool first = true;
        for (const char* side : {kSideKov, kSideKovBigCache}) {
            const Result* kov = find(workload.key, side);
            if (kov == nullptr) continue;
            // The description line is printed once, before the first engine side found for the
            // workload.
            if (first) {
                anOut << "# " << workload.description;
                if (!workload.passwordIterations.empty()) {
                    anOut << " [pw " << workload.passwordIterations << "]";
                }
                anOut << "\n";
            }
            first = false;
            anOut << padded(workload.key, 30) << padded(side, 14);
            if (!kov->error.empty() || !sqlite->error.empty()) {
                // A failure on either side replaces the row's figures; the engine's message is
                // shown when both failed.
                anOut << "failed: " << (kov->error.empty() ? sqlite->error : kov->error) << "\n";
                continue;
            }
            // The engine's time over SQLite's: 30 ms against 20 ms gives 1.50x; a zero SQLite time
            // gives a ratio of 0.
            const double ratio = sqlite->seconds > 0 ? kov->seconds / sqlite->seconds : 0;
            anOut << padded(milliseconds(kov->seconds), 12) << padded(milliseconds(sqlite->seconds), 12)
                  << padded(format("%.2fx", ratio), 9);
            const double target = workload.targetOf(side);
            // A target of zero or less means none was set, and a dash is printed; otherwise the
            // ratio meets it when it is at most the target.
            if (target > 0) {
                anOut << format("<= %.1fx ", target) << (ratio <= target ? "met" : "MISSED");
            } else {
                anOut << "-";
            }
            if (!kov->label.empty()) anOut << "  engine " << kov->label;
            if (!sqlite->label.empty()) anOut << "  sqlite " << sqlite->label;
            anOut << "\n";
        }
    }
}

void RatioReporter::printMemory(std::ostream& anOut) const {
    bool header = false;
    for (const WorkloadInfo& workload : myWorkloads) {
        // Only workloads marked for memory, and per side only results without an error and with a
        // peak of zero or more.
        if (!workload.memory) continue;
        for (const char* side : {kSideKov, kSideKovBigCache, kSideSqlite}) {
            const Result* result = find(workload.key, side);
            if (result == nullptr || !result->error.empty() || result->peakMegabytes < 0) continue;
            // The header is printed once, just before the first row, so no header appears when
            // there are no rows.
            if (!header) {
                anOut << "\nHeap of the loads and inserts, each measured in a new process: the peak "
                         "during the work,\nwhat stays per object (objects, cache and store kept "
                         "open), the heap blocks\nallocated per object, and for the fresh-process "
                         "rows the largest resident size\n(prepared values included)\n\n"
                      << padded("work", 30) << padded("side", 14) << padded("peak", 12)
                      << padded("per object", 12) << padded("allocs", 10) << "max RSS\n";
                header = true;
            }
            anOut << padded(workload.key, 30) << padded(side, 14)
                  << padded(format("%.1f MB", result->peakMegabytes), 12)
                  << padded(format("%.0f B", result->bytesPerObject), 12)
                  << padded(format("%.1f", result->allocationsPerObject), 10)
                  << (result->residentMegabytes < 0 ? std::string("-")
                                                    : format("%.0f MB", result->residentMegabytes))
                  << "\n";
        }
    }
    anOut << "\n";
}

void RatioReporter::printScaling(std::ostream& anOut) const {
    bool header = false;
    for (const WorkloadInfo& workload : myWorkloads) {
        if (workload.baseline.empty()) continue;
        const WorkloadInfo* baseline = nullptr;
        for (const WorkloadInfo& each : myWorkloads) {
            // The last workload with the baseline's key wins.
            if (each.key == workload.baseline) baseline = &each;
        }
        // Workloads without a positive object count on both rows are skipped, which keeps the
        // divisions below away from zero.
        if (baseline == nullptr || baseline->objects <= 0 || workload.objects <= 0) continue;
        // Only the default engine side and SQLite are compared with their baselines.
        for (const char* side : {kSideKov, kSideSqlite}) {
            const Result* held = find(workload.key, side);
            const Result* base = find(baseline->key, side);
            if (held == nullptr || base == nullptr) continue;
            if (!header) {
                anOut << "Against a baseline: time per object of a row against the row it "
                         "is held to\n(the larger fresh- runs against the smaller ones: new "
                         "processes, default settings;\nreselect-rewalk against rewalk; "
                         "open-classes: per class, 4000 against 500)\n\n"
                      << padded("work", 30) << padded("side", 14) << padded("per object", 12)
                      << padded("baseline", 12) << padded("ratio", 9) << "target\n";
                header = true;
            }
            anOut << padded(workload.key, 30) << padded(side, 14);
            if (!held->error.empty() || !base->error.empty()) {
                anOut << "failed: " << (held->error.empty() ? base->error : held->error) << "\n";
                continue;
            }
            const double each = held->seconds / static_cast<double>(workload.objects);
            const double baseEach = base->seconds / static_cast<double>(baseline->objects);
            // Per object against per object: 4000 classes in 2 s against 500 in 0.2 s gives 500 us
            // against 400 us, a ratio of 1.25x.
            const double ratio = baseEach > 0 ? each / baseEach : 0;
            anOut << padded(perObject(each), 12) << padded(perObject(baseEach), 12)
                  << padded(format("%.2fx", ratio), 9);
            // The target applies to the engine's row only; SQLite's row gets a dash.
            if (std::string(side) == kSideKov && workload.scalingTarget > 0) {
                anOut << format("<= %.1fx ", workload.scalingTarget)
                      << (ratio <= workload.scalingTarget ? "met" : "MISSED");
            } else {
                anOut << "-";
            }
            anOut << "\n";
        }
    }
    if (header) anOut << "\n";
}

}  // namespace bench
