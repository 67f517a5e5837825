// PoolRegions.h: the 2 MiB regions that the block pools carve their
// chunks from.
//
// The pools' chunks are offered to the kernel for transparent huge pages,
// so that a new process maps 2 MiB with one page fault instead of 512.
// When each pool took whole 2 MiB chunks of its own, every active pool
// held a partly empty one: a model of twenty classes of different sizes
// held twenty, and a load of 100,000 objects (the objects, their texts and
// the store's records each in pools of their own) about 30 bytes per
// object of empty chunk.  The pools now take slices of 64 KiB out of
// 2 MiB regions they share: each pool leaves at most one slice partly
// used, and a set of regions one region.
//
// A region goes back to the heap when its last slice comes back, unless
// the giver lets it stay as a spare for the next region needed: a pool
// that empties after every small transaction would otherwise map, clear
// and unmap a huge page each time.  At most kSpareRegions are kept.
//
// Every pool takes its slices from shared() unless it is given a set of
// its own (tests do).  Each copy of the pools (the core's, and the
// flat-file store's own) has a shared set of its own.
//
// Thread-safety: every member may be called from any thread.
#ifndef KOV_CORE_FOUNDATION_POOL_REGIONS_H
#define KOV_CORE_FOUNDATION_POOL_REGIONS_H

#include "core/foundation/LargeTableAllocator.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace Kov {

class PoolRegions {
public:
    static constexpr std::size_t kRegion = LargeTables::kHugePage;
    static constexpr std::size_t kSlice = std::size_t{64} << 10;
    static constexpr std::size_t kSlicesPerRegion = kRegion / kSlice;
    static constexpr std::size_t kSpareRegions = 4;

    PoolRegions() = default;
    // Frees the spares and every region still in use.
    ~PoolRegions();
    PoolRegions(const PoolRegions&) = delete;
    PoolRegions& operator=(const PoolRegions&) = delete;

    // The set the pools share; never destroyed (pools give their slices
    // back during the process's exit).
    static PoolRegions& shared();

    // A slice of kSlice bytes, aligned to kSlice; throws std::bad_alloc
    // when no region can be had.  Under AddressSanitizer the slices not
    // out are poisoned.
    char* takeSlice();
    // Gives back a slice from takeSlice().  When it was the last slice of
    // its region out, the region stays as a spare if aMayKeep and fewer
    // than kSpareRegions are kept, and goes back to the heap otherwise.
    void giveSlice(char* aSlice, bool aMayKeep) noexcept;

    // The regions that have slices out, the slices out, and the spare
    // regions kept.
    std::size_t regionsInUse();
    std::size_t slicesOut();
    std::size_t spareRegions();

private:
    struct Region {
        char* memory;
        // Bit i set: slice i is out.
        std::uint32_t out;
    };
    static_assert(kSlicesPerRegion == 32, "a region's slices are the bits of a 32-bit word");

    static bool startsBefore(const Region& aRegion, const char* anAddress);
    std::vector<Region>::iterator addRegion();

    std::mutex myMutex;
    // Ordered by address.
    std::vector<Region> myInUse;
    char* mySpares[kSpareRegions] = {};
    std::size_t mySpareCount = 0;
};

}  // namespace Kov

#endif
