// FreshProcess.h: one piece of work run once in a process of its own.
//
// An application runs its import or its load once, in a new process, where
// every allocation grows the heap and touches pages for the first time; a
// benchmark that repeats the work in one process reuses the memory the
// previous iteration freed, and hides that cost.  A fresh-process run
// starts the benchmark program again (/proc/self/exe) with the name of a
// registered benchmark and this run's store root; the child sets the work
// up, runs it once and writes its figures as one line on its standard
// output, which the parent reads.
//
// Modes: Prepare builds the prepared stores the work reads (in a process of
// its own, so that no later process finds them warm and the parent does not
// grow by them); Timed runs the work with the heap meter stopped; Metered
// runs it with the meter counting.
//
// Pages: a child runs with the heap as an application has it by default
// (glibc's malloc, 4 KiB pages unless memory is advised otherwise), with
// the library's huge pages switched on (KOV_HUGE_PAGES=on, which only the
// engine's side follows: SQLite never calls the library), or with
// GLIBC_TUNABLES=glibc.malloc.hugetlb=1, with which malloc asks for
// transparent huge pages for all it takes, for the engine and SQLite alike
// (the library then stays out).  The parent's own KOV_HUGE_PAGES and
// GLIBC_TUNABLES are not passed on; anything else in its environment is
// (LD_PRELOAD, say).
//
// Thread-safety: none; the benchmark runs on one thread.
#ifndef KOV_BENCH_FRESH_PROCESS_H
#define KOV_BENCH_FRESH_PROCESS_H

#include <cstdint>
#include <string>

namespace bench {

enum class FreshMode { Prepare, Timed, Metered };
enum class FreshPages { Default, LibraryHuge, HugeMalloc };

struct FreshFigures {
    // The time of run() alone.
    double seconds = 0;
    // Metered only: the heap's peak and growth during run(), and the
    // blocks it allocated.
    int64_t peakBytes = 0;
    int64_t retainedBytes = 0;
    int64_t allocations = 0;
    // The process's largest resident size (prepared values included), and
    // the page faults during run().
    long maxResidentKilobytes = 0;
    long minorFaults = 0;
    // Whether the library acted on its heap (HeapPages::active()).
    bool hugePages = false;
    // What was wrong with the run's answer, if anything.
    std::string wrong;
    // Why the run failed, if it did.
    std::string error;
};

// Parent side: runs the work of the named benchmark in a new process.
FreshFigures runInFreshProcess(const std::string& aBenchmark, FreshMode aMode,
                               const std::string& aStoreRoot,
                               FreshPages aPages = FreshPages::Default);

// How a child's heap is set up for aPages: the environment setting
// ("NAME=value"; empty for the default) and the suffix of its rows' names
// ("/on", "/hugetlb"; empty for the default).
struct FreshHeap {
    const char* setting;
    const char* suffix;
};
FreshHeap freshHeap(FreshPages aPages);

// Child side: whether the arguments ask for a fresh-process run, and the
// run itself (its exit code).
bool isFreshProcess(int argc, char** argv);
int freshProcessMain(int argc, char** argv);

}  // namespace bench

#endif
