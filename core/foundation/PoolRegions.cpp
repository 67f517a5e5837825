// PoolRegions.cpp: the regions in use, a bit per slice, and the spares.
//
// Regions are aligned to their size, so a slice's region is its address
// rounded down.  Slices are handed out from the region of lowest address
// with room, so that the regions of higher address empty first when the
// pools shrink.
#include "core/foundation/PoolRegions.h"

#include "core/foundation/PoolPoisoning.h"

#include <algorithm>
#include <functional>

namespace Kov {

namespace {

constexpr std::uint32_t kFull = ~std::uint32_t{0};

char* regionOf(char* aSlice) {
    return aSlice - reinterpret_cast<std::uintptr_t>(aSlice) % PoolRegions::kRegion;
}

void freeRegion(char* aRegion) noexcept {
    unpoisonHeldBlock(aRegion, PoolRegions::kRegion);
    LargeTables::release(aRegion, PoolRegions::kRegion, alignof(std::max_align_t));
}

}  // namespace

bool PoolRegions::startsBefore(const Region& aRegion, const char* anAddress) {
    return std::less<const char*>()(aRegion.memory, anAddress);
}

PoolRegions::~PoolRegions() {
    for (const Region& region : myInUse) freeRegion(region.memory);
    for (std::size_t i = 0; i < mySpareCount; ++i) freeRegion(mySpares[i]);
}

PoolRegions& PoolRegions::shared() {
    static PoolRegions* const theShared = new PoolRegions;
    return *theShared;
}

char* PoolRegions::takeSlice() {
    std::lock_guard<std::mutex> guard(myMutex);
    auto room = std::find_if(myInUse.begin(), myInUse.end(),
                             [](const Region& aRegion) { return aRegion.out != kFull; });
    if (room == myInUse.end()) room = addRegion();
    const int slice = __builtin_ctz(~room->out);
    room->out |= std::uint32_t{1} << slice;
    char* const taken = room->memory + static_cast<std::size_t>(slice) * kSlice;
    unpoisonHeldBlock(taken, kSlice);
    return taken;
}

void PoolRegions::giveSlice(char* aSlice, bool aMayKeep) noexcept {
    poisonHeldBlock(aSlice, kSlice);
    char* const base = regionOf(aSlice);
    std::lock_guard<std::mutex> guard(myMutex);
    auto region = std::lower_bound(myInUse.begin(), myInUse.end(), base, startsBefore);
    region->out &= ~(std::uint32_t{1} << ((aSlice - base) / kSlice));
    if (region->out != 0) return;
    myInUse.erase(region);
    if (aMayKeep && mySpareCount < kSpareRegions) {
        mySpares[mySpareCount++] = base;
    } else {
        freeRegion(base);
    }
}

// A spare region, or a new one; a new region's slices are poisoned until
// taken, as a spare's are.
std::vector<PoolRegions::Region>::iterator PoolRegions::addRegion() {
    // Room first, so that recording the region cannot fail once it is
    // taken; doubling, as a large process holds hundreds of regions.
    if (myInUse.size() == myInUse.capacity()) {
        myInUse.reserve(std::max<std::size_t>(8, 2 * myInUse.capacity()));
    }
    char* memory = nullptr;
    if (mySpareCount > 0) {
        memory = mySpares[--mySpareCount];
    } else {
        memory = static_cast<char*>(LargeTables::allocate(kRegion, alignof(std::max_align_t)));
        poisonHeldBlock(memory, kRegion);
    }
    auto at = std::lower_bound(myInUse.begin(), myInUse.end(), memory, startsBefore);
    return myInUse.insert(at, Region{memory, 0});
}

std::size_t PoolRegions::regionsInUse() {
    std::lock_guard<std::mutex> guard(myMutex);
    return myInUse.size();
}

std::size_t PoolRegions::slicesOut() {
    std::lock_guard<std::mutex> guard(myMutex);
    std::size_t out = 0;
    for (const Region& region : myInUse) out += static_cast<std::size_t>(__builtin_popcount(region.out));
    return out;
}

std::size_t PoolRegions::spareRegions() {
    std::lock_guard<std::mutex> guard(myMutex);
    return mySpareCount;
}

}  // namespace Kov
