// HeapMeter.cpp: the replaced global allocation operators and the window
// arithmetic over them and SQLite's memory statistics.
//
// Sizes are counted as malloc_usable_size reports them, at allocation and
// at release alike, so the counts balance whatever the requested size was.
#include "HeapMeter.h"

#include <malloc.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <new>

namespace bench {

namespace {

// Set only between HeapMeter::start() and stop(); while it is false the replaced operators and
// SQLite's wrapped allocator pass straight through and leave the counts below untouched.
bool gCounting = false;
// Bytes live in C++ blocks by malloc's usable size, kept across windows; it can sit below a
// window's start when blocks from before the window are released inside it.
int64_t gHeapInUse = 0;
int64_t gHeapPeak = 0;
int64_t gAllocations = 0;

void* allocate(std::size_t aSize) {
    // A request for zero bytes asks malloc for one, so that operator new still returns a distinct
    // non-null block.
    void* block = std::malloc(aSize == 0 ? 1 : aSize);
    if (block == nullptr) throw std::bad_alloc();
    // The usable size may exceed aSize; release() subtracts the same figure for the same block, so
    // in-use returns to where it was.
    if (gCounting) HeapMeter::allocated(malloc_usable_size(block));
    return block;
}

// aligned_alloc wants a multiple of the alignment.
std::size_t alignedSize(std::size_t aSize, std::size_t anAlignment) {
    // Rounds up to the next multiple: 10 bytes at alignment 16 gives (10 + 15) / 16 * 16 = 16;
    // zero gives 0, which the next line turns into one alignment.
    const std::size_t size = (aSize + anAlignment - 1) / anAlignment * anAlignment;
    return size == 0 ? anAlignment : size;
}

std::size_t alignmentOf(std::align_val_t anAlignment) {
    const auto alignment = static_cast<std::size_t>(anAlignment);
    // Alignments below a pointer's size are raised to it, e.g. 4 becomes 8 where pointers take 8
    // bytes.
    return alignment < sizeof(void*) ? sizeof(void*) : alignment;
}

// An aligned block is counted as every other one, at malloc's usable size,
// at allocation and at release alike (release()).
void* allocateAligned(std::size_t aSize, std::align_val_t anAlignment) {
    const std::size_t alignment = alignmentOf(anAlignment);
    void* block = std::aligned_alloc(alignment, alignedSize(aSize, alignment));
    if (block == nullptr) throw std::bad_alloc();
    if (gCounting) HeapMeter::allocated(malloc_usable_size(block));
    return block;
}

void release(void* aBlock) noexcept {
    // A null block returns at once, before malloc_usable_size is asked about it.
    if (aBlock == nullptr) return;
    if (gCounting) HeapMeter::freed(malloc_usable_size(aBlock));
    std::free(aBlock);
}

int64_t sqliteInUse() {
    sqlite3_int64 current = 0;
    sqlite3_int64 highwater = 0;
    // The last argument 0 reads the figures without resetting the high-water mark.
    sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &current, &highwater, 0);
    return current;
}

// The high-water mark since the last reset, reset again.
int64_t sqlitePeakAndReset() {
    sqlite3_int64 current = 0;
    sqlite3_int64 highwater = 0;
    // Resetting (1) sets SQLite's high-water mark back to its current use, so the next read of it
    // covers only what follows.
    sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &current, &highwater, 1);
    return highwater;
}

// SQLite's own allocator, which the counting one passes everything to.
sqlite3_mem_methods gSqliteMemory;

void* sqliteMalloc(int aSize) {
    if (gCounting) ++gAllocations;
    return gSqliteMemory.xMalloc(aSize);
}

void* sqliteRealloc(void* aBlock, int aSize) {
    // A realloc counts as one more block, like a fresh allocation.
    if (gCounting) ++gAllocations;
    return gSqliteMemory.xRealloc(aBlock, aSize);
}

int64_t sqlitePeak() {
    sqlite3_int64 current = 0;
    sqlite3_int64 highwater = 0;
    sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &current, &highwater, 0);
    return highwater;
}

}  // namespace

void HeapMeter::countSqliteAllocations() {
    // sqlite3_config only takes effect before SQLite is initialised, so this has to run before the
    // first SQLite call; the copy keeps SQLite's own methods for the wrappers to call.
    sqlite3_config(SQLITE_CONFIG_GETMALLOC, &gSqliteMemory);
    sqlite3_mem_methods counting = gSqliteMemory;
    // Only malloc and realloc are wrapped: free, size and the rest stay SQLite's own, and SQLite's
    // byte counts come from its status figures, not from here.
    counting.xMalloc = sqliteMalloc;
    counting.xRealloc = sqliteRealloc;
    sqlite3_config(SQLITE_CONFIG_MALLOC, &counting);
}

void HeapMeter::allocated(uint64_t aBytes) {
    // The peak follows in-use upward only; start() pulls it back to the current figure.
    ++gAllocations;
    gHeapInUse += static_cast<int64_t>(aBytes);
    // Example: in use 100 MB at start, rising to 130 and falling to 110, leaves the peak at 130,
    // so peakBytes() reports 30 MB and retainedBytes() 10 MB.
    if (gHeapInUse > gHeapPeak) gHeapPeak = gHeapInUse;
}

void HeapMeter::freed(uint64_t aBytes) {
    gHeapInUse -= static_cast<int64_t>(aBytes);
}

void HeapMeter::start() {
    // Counting starts before the baselines are taken, so nothing allocated after them is missed.
    gCounting = true;
    myHeapAtStart = gHeapInUse;
    gHeapPeak = gHeapInUse;
    // SQLite's high-water mark is reset before its current use is read as the baseline, so its
    // peak inside the window starts from that baseline.
    sqlitePeakAndReset();
    mySqliteAtStart = sqliteInUse();
    myAllocationsAtStart = gAllocations;
}

void HeapMeter::stop() {
    // Only the C++ counts freeze here; the SQLite figures are read live, so the window's readings
    // include whatever SQLite does until they are taken.
    gCounting = false;
}

int64_t HeapMeter::peakBytes() const {
    // The two peaks are summed though they may fall at different moments, which is why the sum
    // bounds the true peak from above.
    return (gHeapPeak - myHeapAtStart) + (sqlitePeak() - mySqliteAtStart);
}

int64_t HeapMeter::retainedBytes() const {
    return (gHeapInUse - myHeapAtStart) + (sqliteInUse() - mySqliteAtStart);
}

int64_t HeapMeter::allocations() const {
    // Includes both operator new blocks and SQLite's malloc and realloc calls made while counting.
    return gAllocations - myAllocationsAtStart;
}

}  // namespace bench

void* operator new(std::size_t aSize) { return bench::allocate(aSize); }
void* operator new[](std::size_t aSize) { return bench::allocate(aSize); }
// The nothrow forms turn the bad_alloc of allocate() into a null return.
void* operator new(std::size_t aSize, const std::nothrow_t&) noexcept {
    try {
        return bench::allocate(aSize);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t aSize, const std::nothrow_t&) noexcept {
    return operator new(aSize, std::nothrow);
}
void* operator new(std::size_t aSize, std::align_val_t anAlignment) {
    return bench::allocateAligned(aSize, anAlignment);
}
void* operator new[](std::size_t aSize, std::align_val_t anAlignment) {
    return bench::allocateAligned(aSize, anAlignment);
}
void* operator new(std::size_t aSize, std::align_val_t anAlignment,
                   const std::nothrow_t&) noexcept {
    try {
        return bench::allocateAligned(aSize, anAlignment);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t aSize, std::align_val_t anAlignment,
                     const std::nothrow_t&) noexcept {
    return operator new(aSize, anAlignment, std::nothrow);
}

// Every delete form ends in release(): size and alignment arguments are ignored, since the count
// uses malloc's usable size of the block itself and aligned_alloc blocks are freed with free.
void operator delete(void* aBlock) noexcept { bench::release(aBlock); }
void operator delete[](void* aBlock) noexcept { bench::release(aBlock); }
void operator delete(void* aBlock, std::size_t) noexcept { bench::release(aBlock); }
void operator delete[](void* aBlock, std::size_t) noexcept { bench::release(aBlock); }
void operator delete(void* aBlock, const std::nothrow_t&) noexcept { bench::release(aBlock); }
void operator delete[](void* aBlock, const std::nothrow_t&) noexcept { bench::release(aBlock); }
void operator delete(void* aBlock, std::align_val_t) noexcept { bench::release(aBlock); }
void operator delete[](void* aBlock, std::align_val_t) noexcept { bench::release(aBlock); }
void operator delete(void* aBlock, std::align_val_t, const std::nothrow_t&) noexcept {
    bench::release(aBlock);
}
void operator delete[](void* aBlock, std::align_val_t, const std::nothrow_t&) noexcept {
    bench::release(aBlock);
}
void operator delete(void* aBlock, std::size_t, std::align_val_t) noexcept {
    bench::release(aBlock);
}
void operator delete[](void* aBlock, std::size_t, std::align_val_t) noexcept {
    bench::release(aBlock);
}
