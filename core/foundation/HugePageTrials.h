// HugePageTrials.h: whether the library asks for huge pages, from what
// small and huge pages cost to map on this machine now.
//
// The first touch of a small page costs a fault and the clearing of 4 KiB:
// 1.5 us on the virtual machine the benchmark ran on, and 10 us there when
// the page comes from memory the host had taken back (free page reporting
// hands the guest's free huge blocks to the host, which maps them afresh,
// a small page at a time).  A huge page spares 511 of the faults, but
// clears its 2 MiB all the same, and comes from a free huge block: 0.3 ms
// there when one freed a moment ago is reused, 6 ms when the host has it
// back, as much per byte as small pages from such memory.  So huge pages
// pay where small pages are slow, and cost more than they save where small
// pages come quickly and huge blocks do not.  The library measures (HeapPages.cpp):
//   1. it acts only where a small page costs kSlowSmallMicroseconds or
//      more to map (a few pages of a mapping of its own, timed when the
//      library starts and at every kTrialStep the heap grows by until
//      then), or where KOV_HUGE_PAGES=on says to (trustAll());
//   2. acting, it measures small pages again at each growth of the heap,
//      maps each huge page it asks for itself, one ahead of its blocks,
//      and times it: a huge page that cost more than kSlack times its
//      small pages ends the asking for the rest of the growth, or of the
//      array, which gets small pages;
//   3. after such a huge page the next growths of the heap are not asked
//      for at all, nor any large array: one growth after the first, three
//      after a second in a row, seven after a third, fifteen at most; a
//      huge page that went well ends the streak.
// Without a measure of small pages (a kernel older than 5.14, which cannot
// map pages ahead of a write) the library does not act, and a huge page
// counts as costly from kSlowMicroseconds on.
//
// Header-only and free of clocks and system calls, so that the tests give
// it times of their own.
//
// Thread-safety: none; HeapPages serialises its calls.
#ifndef KOV_CORE_FOUNDATION_HUGE_PAGE_TRIALS_H
#define KOV_CORE_FOUNDATION_HUGE_PAGE_TRIALS_H

#include <cstddef>
#include <limits>

namespace Kov {

class HugePageTrials {
public:
    // A huge page may cost this much more than its small pages and still
    // be asked for: it also spares the processor's address translation.
    static constexpr double kSlack = 1.5;
    // Between small pages that come quickly (1 to 2 us on a virtual
    // machine) and those the host maps afresh (10 us).
    static constexpr double kSlowSmallMicroseconds = 5;
    static constexpr double kSlowMicroseconds = 1500;
    static constexpr int kLongestStreak = 4;

    // aSmallPages small pages make one huge page.
    explicit HugePageTrials(std::size_t aSmallPages = 512) : mySmallPages(aSmallPages) {}

    // Every huge page counts as cheap from now on (KOV_HUGE_PAGES=on).
    void trustAll() { myTrusted = true; }
    // A small page costs aMicroseconds to map now (negative: unknown).
    void smallPageCost(double aMicroseconds) { mySmallMicroseconds = aMicroseconds; }
    // Whether small pages are slow enough for huge pages to pay.
    bool smallPagesSlow() const {
        return myTrusted || mySmallMicroseconds >= kSlowSmallMicroseconds;
    }
    // The heap grew: whether to ask for huge pages for the growth.
    bool askForGrowth() {
        if (mySkippedGrowths > 0) {
            --mySkippedGrowths;
            return false;
        }
        return true;
    }
    // A large array is made: whether to ask for huge pages for it (not
    // while growths are being skipped).
    bool askForArray() const { return mySkippedGrowths == 0; }
    // A huge page the library asked for took aMicroseconds to map: whether
    // to go on asking for the rest of its growth or array.
    bool mapped(double aMicroseconds) {
        if (aMicroseconds <= limit()) {
            mySlowStreak = 0;
            return true;
        }
        if (mySlowStreak < kLongestStreak) ++mySlowStreak;
        mySkippedGrowths = (1 << mySlowStreak) - 1;
        return false;
    }

private:
    double limit() const {
        if (myTrusted) return std::numeric_limits<double>::infinity();
        if (mySmallMicroseconds < 0) return kSlowMicroseconds;
        return kSlack * mySmallMicroseconds * static_cast<double>(mySmallPages);
    }

    std::size_t mySmallPages;
    double mySmallMicroseconds = -1;
    int mySlowStreak = 0;
    int mySkippedGrowths = 0;
    bool myTrusted = false;
};

}  // namespace Kov

#endif
