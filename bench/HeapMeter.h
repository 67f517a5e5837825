// HeapMeter.h: how much heap a piece of work takes, at its peak and after.
//
// The benchmark program replaces the global operator new and delete, so
// every C++ allocation of the process passes through here: the benchmark's
// own, the core library's and the dynamically loaded driver's.  SQLite
// allocates with its own allocator, whose statistics are added.  A window
// runs from start() to stop(); peakBytes() is the most the heap grew above
// its size at the start, retainedBytes() how much it has grown since.  The
// SQLite part of the peak is SQLite's own high-water mark, so where both
// allocate the peak is an upper bound.
//
// allocations() counts the blocks allocated inside the window, by operator
// new and by SQLite (whose allocator countSqliteAllocations() wraps).
//
// Counting costs time (malloc_usable_size on every allocation and
// release), so it happens only inside a window: timed work runs with the
// meter stopped.  Blocks allocated before a window and released inside it
// count as released, so what a window reports is the net growth.
//
// Thread-safety: none; the benchmark runs on one thread.
#ifndef KOV_BENCH_HEAP_METER_H
#define KOV_BENCH_HEAP_METER_H

#include <cstdint>

namespace bench {

class HeapMeter {
public:
    void start();
    void stop();
    int64_t peakBytes() const;
    int64_t retainedBytes() const;
    int64_t allocations() const;

    // Wraps SQLite's allocator so that its allocations are counted too;
    // called before SQLite is first used.
    static void countSqliteAllocations();

    // Called by the replaced operators with malloc's usable size.
    static void allocated(uint64_t aBytes);
    static void freed(uint64_t aBytes);

private:
    int64_t myHeapAtStart = 0;
    int64_t mySqliteAtStart = 0;
    int64_t myAllocationsAtStart = 0;
};

}  // namespace bench

#endif
