// HeapPages.cpp: asking for huge pages for the heap as the library's work
// grows it, and for the library's large arrays.
//
// Given (HeapAdvice.h), the library first only watches: it measures what a
// small page costs to map when it starts, and again each time its blocks
// have grown the heap by kTrialStep since, and acts only once small pages
// turn out slow (HugePageTrials.h says why and how): it sets malloc's top
// pad (active()) and from then on asks for huge pages for each growth of
// the heap.  A process on a machine where small pages come quickly changes
// nothing of malloc's.
//
// The heap's end is looked at after a block is allocated, not before:
// malloc grows the heap inside an allocation, and only the bytes it hands
// out at once (the block, and the head of what remains) are written before
// the look.  What the heap grew by is advised from where the advice last
// ended: a huge page is mapped at a first touch only where the whole huge
// page around the touch lies in advised memory, so with the larger top pad
// most of each growth can be mapped a huge page at a time.
//
// The library maps those huge pages itself, one ahead of its blocks: when a
// block is the first in a huge page of the heap, the next huge page is
// mapped and timed, and a costly one ends the asking for the rest of the
// growth.  Only then is the heap's end looked at, too: blocks in between
// compare one number.  A growth seen that late has had the huge page the
// blocks went on to written in small pages; the rest of it is advised in
// time.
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

#include "core/foundation/HugePageTrials.h"
#include "core/foundation/OsHeap.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>

namespace Kov {

namespace HeapPages {

namespace {

// What malloc grows the heap by beyond its need, once active.
constexpr std::size_t kTopPad = std::size_t{32} << 20;
// The heap's growth between two measures of small pages while watching.
constexpr std::uintptr_t kTrialStep = std::uintptr_t{16} << 20;

// The huge page size, when given.
std::size_t theHugePage = 0;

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
    // Whether the growth up to the end is being asked for.
    bool asking = false;
    HugePageTrials trials;
    // Whether huge pages were found to pay (the top pad is set), and while
    // not, the heap's end at the last measure of small pages.
    std::atomic<bool> active{false};
    std::uintptr_t triedAt = 0;
};

Heap& theHeap() {
    static Heap heap;
    return heap;
}

// Sets the top pad and follows the heap from anEnd on.
void activate(Heap& aHeap, std::uintptr_t anEnd) {
    osSetHeapTopPad(kTopPad);
    aHeap.withdrawnEnd = anEnd;
    aHeap.mappedEnd = anEnd;
    aHeap.active.store(true, std::memory_order_relaxed);
}

bool decide() {
    const HeapFacts facts = osHeapFacts();
    if (chooseHeapAdvice(facts) != HeapAdvice::Given) return false;
    theHugePage = osHugePageSize();
    Heap& heap = theHeap();
    heap.trials = HugePageTrials(theHugePage / osPageSize());
    const std::uintptr_t end = osHeapEnd();
    heap.end = end;
    heap.triedAt = end;
    if (switchedOn(facts.kovSetting)) heap.trials.trustAll();
    heap.trials.smallPageCost(osSmallPageMicroseconds());
    if (heap.trials.smallPagesSlow()) activate(heap, end);
    return true;
}

// While watching: measures small pages again once the heap has grown
// enough since the last measure, and acts when they are slow.  The heap up
// to anEnd stays as it is.
void watch(Heap& aHeap, std::uintptr_t anEnd) {
    aHeap.end = anEnd;
    if (anEnd < aHeap.triedAt) aHeap.triedAt = anEnd;
    if (anEnd - aHeap.triedAt < kTrialStep) return;
    aHeap.triedAt = anEnd;
    aHeap.trials.smallPageCost(osSmallPageMicroseconds());
    if (aHeap.trials.smallPagesSlow()) activate(aHeap, anEnd);
}

// Maps the huge page at aPage now; whether it came quickly enough to go
// on asking (the trials decide).
bool mapTimed(Heap& aHeap, std::uintptr_t aPage) {
    const auto started = std::chrono::steady_clock::now();
    if (!osMapNow(aPage, aPage + theHugePage)) return true;  // cannot tell: asked as before
    const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - started;
    return aHeap.trials.mapped(took.count());
}

// Advises what the heap grew by (when the trials say so), or follows it
// down.
void followEnd(Heap& aHeap, std::uintptr_t anEnd) {
    const std::uintptr_t last = aHeap.end;
    if (anEnd == last) return;
    aHeap.end = anEnd;
    if (anEnd > last) {
        aHeap.trials.smallPageCost(osSmallPageMicroseconds());
        aHeap.asking = aHeap.trials.askForGrowth();
        if (aHeap.asking) osAdviseHugePages(last, anEnd);
        return;
    }
    if (aHeap.withdrawnEnd > anEnd) aHeap.withdrawnEnd = anEnd;
    if (aHeap.mappedEnd > anEnd) aHeap.mappedEnd = anEnd;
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
    if (!aHeap.asking || next < aHeap.mappedEnd || next + theHugePage > anEnd) return;
    aHeap.mappedEnd = next + theHugePage;
    if (!mapTimed(aHeap, next)) {
        // The rest of the growth takes small pages.
        aHeap.asking = false;
        osWithdrawHugePages(next + theHugePage, anEnd);
    }
}

// Advises the whole huge pages of [aStart, aStart + aBytes) and maps them
// one by one while they come quickly; the rest are withdrawn.
void offerPages(std::uintptr_t aStart, std::size_t aBytes) {
    const std::uintptr_t from = (aStart + theHugePage - 1) & ~(theHugePage - 1);
    const std::uintptr_t to = (aStart + aBytes) & ~(theHugePage - 1);
    if (from >= to) return;
    Heap& heap = theHeap();
    std::lock_guard<std::mutex> lock(heap.mutex);
    if (!heap.active.load(std::memory_order_relaxed) || !heap.trials.askForArray()) return;
    osAdviseHugePages(from, to);
    for (std::uintptr_t page = from; page < to; page += theHugePage) {
        if (!mapTimed(heap, page)) {
            osWithdrawHugePages(page + theHugePage, to);
            return;
        }
    }
}

}  // namespace

bool given() noexcept {
    static const bool theGiven = decide();
    return theGiven;
}

bool active() noexcept {
    return given() && theHeap().active.load(std::memory_order_relaxed);
}

void afterAllocating(const void* aBlock) noexcept {
    if (!given()) return;
    Heap& heap = theHeap();
    const auto block = reinterpret_cast<std::uintptr_t>(aBlock);
    if ((block & ~(theHugePage - 1)) == heap.blockPage.load(std::memory_order_relaxed)) return;
    const std::uintptr_t end = osHeapEnd();
    std::lock_guard<std::mutex> lock(heap.mutex);
    if (!heap.active.load(std::memory_order_relaxed)) {
        heap.blockPage.store(block & ~(theHugePage - 1), std::memory_order_relaxed);
        watch(heap, end);
        return;
    }
    followEnd(heap, end);
    followBlock(heap, block, end);
}

void offerBlock(void* aBlock, std::size_t aBytes) noexcept {
    if (!given() || aBytes < theHugePage) return;
    offerPages(reinterpret_cast<std::uintptr_t>(aBlock), aBytes);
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
