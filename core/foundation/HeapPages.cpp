// HeapPages.cpp: asking for huge pages for the heap as the library's work
// grows it, and for the library's large arrays, once the application or
// whoever runs it asked for that.
//
// The decision is taken once, at the first call of any function here
// (switchOn() included); until then, and for good when the answer is no,
// nothing here touches malloc's settings or advises any memory.
//
// Given (HeapAdvice.h), the library sets malloc's top pad at once and from
// then on follows the heap.  Its end is looked at after a block is
// allocated, not before: malloc grows the heap inside an allocation, and
// only the bytes it hands out at once (the block, and the head of what
// remains) are written before the look.  What the heap grew by is advised
// from where the advice last ended: a huge page is mapped at a first touch
// only where the whole huge page around the touch lies in advised memory,
// so with the larger top pad most of each growth is mapped a huge page at
// a time.
//
// The library maps those huge pages itself, one ahead of its blocks: when a
// block is the first seen in a huge page of the heap, the next huge page is
// mapped (MADV_POPULATE_WRITE).  Left to the blocks' first touch, the same
// pages cost more: a new process inserting 1,000,000 objects took a quarter
// longer, with as many faults (docs/heap-history.md).  Only then is the
// heap's end looked at, too: blocks in between compare one number.
//
// The advice is withdrawn behind the blocks as they are handed out: once a
// block lies past a huge page of the heap, that page has been written (it
// has its huge page, or its small ones) and needs the advice no more.  Left
// in place, the advice would let the kernel's khugepaged fill huge pages
// back in where the program gave memory back (malloc_trim) and kept a block
// here and there: a heap of 126 MB trimmed to 12 MB grew back to 90 MB
// within a minute.  Withdrawn, only the huge page being filled and the
// growth past it are advised at any time.
//
// When malloc gives memory back at the top, the marks follow the end down.
#include <db/HeapPages.h>

#include "core/foundation/HeapAdvice.h"
#include "core/foundation/OsHeap.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace Kov {

namespace HeapPages {

namespace {

// What malloc grows the heap by beyond its need, once given.
constexpr std::size_t kTopPad = std::size_t{32} << 20;
constexpr const char* kSettingName = "KOV_HUGE_PAGES";

// The huge page size, when given.
std::size_t theHugePage = 0;

// Whether the application called switchOn() before the decision.
std::atomic<bool> theApplicationAsked{false};

// Where the heap stood at the last look, as the advice follows it.  What a
// look reads without the mutex is atomic; the rest changes only under it.
struct Heap {
    std::mutex mutex;
    // The heap's end at the last look.
    std::uintptr_t end = 0;
    // The huge page of the last block seen: blocks in it need no look.
    std::atomic<std::uintptr_t> blockPage{0};
    // The heap below is not advised (any more, or never was: the heap
    // before the decision).
    std::uintptr_t withdrawnEnd = 0;
    // The huge pages below were mapped by the library already.
    std::uintptr_t mappedEnd = 0;
};

Heap& theHeap() {
    static Heap heap;
    return heap;
}

// A value of the setting that is neither on nor off is ignored, and said
// so: taken for either, a slip of the pen would change the process
// unseen.
void warnIfNotUnderstood(const char* aSetting) {
    if (hugePageSetting(aSetting) != HugePageSetting::NotUnderstood) return;
    std::fprintf(stderr,
                 "kov: %s=%s is ignored: it takes on (1, yes, true) or off (0, no, false)\n",
                 kSettingName, aSetting);
}

bool decide() {
    HeapFacts facts;
    facts.kovSetting = std::getenv(kSettingName);
    facts.applicationAsked = theApplicationAsked.load();
    warnIfNotUnderstood(facts.kovSetting);
    if (askedFor(facts) != HeapAdvice::Given) return false;
    osGatherHeapFacts(facts);
    if (chooseHeapAdvice(facts) != HeapAdvice::Given) return false;
    theHugePage = osHugePageSize();
    Heap& heap = theHeap();
    heap.end = osHeapEnd();
    heap.withdrawnEnd = heap.end;
    heap.mappedEnd = heap.end;
    osSetHeapTopPad(kTopPad);
    return true;
}

// Advises what the heap grew by, or follows it down.
void followEnd(Heap& aHeap, std::uintptr_t anEnd) {
    const std::uintptr_t last = aHeap.end;
    if (anEnd == last) return;
    aHeap.end = anEnd;
    if (anEnd > last) {
        osAdviseHugePages(last, anEnd);
    } else {
        if (aHeap.withdrawnEnd > anEnd) aHeap.withdrawnEnd = anEnd;
        if (aHeap.mappedEnd > anEnd) aHeap.mappedEnd = anEnd;
    }
}

// Withdraws the advice below aBlock's huge page, and maps the next one.
void followBlock(Heap& aHeap, std::uintptr_t aBlock, std::uintptr_t anEnd) {
    const std::uintptr_t page = aBlock & ~(theHugePage - 1);
    aHeap.blockPage.store(page, std::memory_order_relaxed);
    // A block outside the advised heap (below it, in another mapping, in a
    // thread's heap) says nothing about it.
    if (aBlock < aHeap.withdrawnEnd || aBlock >= anEnd) return;
    if (page > aHeap.withdrawnEnd) {
        osWithdrawHugePages(aHeap.withdrawnEnd, page);
        aHeap.withdrawnEnd = page;
    }
    const std::uintptr_t next = page + theHugePage;
    if (next < aHeap.mappedEnd || next + theHugePage > anEnd) return;
    aHeap.mappedEnd = next + theHugePage;
    osMapNow(next, aHeap.mappedEnd);
}

}  // namespace

bool switchOn() noexcept {
    theApplicationAsked.store(true);
    return active();
}

bool active() noexcept {
    static const bool theActive = decide();
    return theActive;
}

void afterAllocating(const void* aBlock) noexcept {
    if (!active()) return;
    Heap& heap = theHeap();
    const auto block = reinterpret_cast<std::uintptr_t>(aBlock);
    if ((block & ~(theHugePage - 1)) == heap.blockPage.load(std::memory_order_relaxed)) return;
    const std::uintptr_t end = osHeapEnd();
    std::lock_guard<std::mutex> lock(heap.mutex);
    followEnd(heap, end);
    followBlock(heap, block, end);
}

void offerBlock(void* aBlock, std::size_t aBytes) noexcept {
    if (!active() || aBytes < theHugePage) return;
    const auto start = reinterpret_cast<std::uintptr_t>(aBlock);
    const std::uintptr_t from = (start + theHugePage - 1) & ~(theHugePage - 1);
    const std::uintptr_t to = (start + aBytes) & ~(theHugePage - 1);
    if (from >= to) return;
    osAdviseHugePages(from, to);
    osMapNow(from, to);
}

void* allocateArray(std::size_t aBytes, std::size_t anAlignment) {
    void* array = anAlignment <= __STDCPP_DEFAULT_NEW_ALIGNMENT__
                      ? ::operator new(aBytes)
                      : ::operator new(aBytes, std::align_val_t{anAlignment});
    offerBlock(array, aBytes);
    return array;
}

void releaseArray(void* anArray, std::size_t, std::size_t anAlignment) noexcept {
    if (anAlignment <= __STDCPP_DEFAULT_NEW_ALIGNMENT__) {
        ::operator delete(anArray);
    } else {
        ::operator delete(anArray, std::align_val_t{anAlignment});
    }
}

}  // namespace HeapPages

}  // namespace Kov
