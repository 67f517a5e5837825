// BlockPool.cpp: chunks, the free list and the sanitizer's view of them.
#include "core/foundation/BlockPool.h"

#include "core/foundation/LargeTableAllocator.h"
#include "core/foundation/PoolPoisoning.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <new>
#include <thread>

namespace Kov {

namespace {

std::size_t roundedSize(std::size_t aSize, std::size_t aGranule) {
    const std::size_t granule = aGranule <= 8 ? 8 : BlockPool::kLargestGranule;
    const std::size_t at_least = std::max(aSize, sizeof(void*));
    return (at_least + granule - 1) / granule * granule;
}

bool lowerAddress(const char* anAddress, const char* anOther) {
    return std::less<const char*>()(anAddress, anOther);
}

}  // namespace

BlockPool::BlockPool(std::size_t aBlockSize, std::size_t aGranule, PoolRegions& aRegions)
    : myBlockSize(roundedSize(aBlockSize, aGranule)), myRegions(&aRegions) {}

BlockPool::~BlockPool() {
    freeLaterChunks(keepsSpares());
    if (myFirst.memory != nullptr) freeOwnChunk(myFirst);
}

// Only a pool that held a few regions' worth lets an emptied region stay
// as a spare: one that held a large load or transaction gives all of its
// memory back.
bool BlockPool::keepsSpares() const noexcept { return myReserved <= kMostKeepingSpares; }

void BlockPool::freeOwnChunk(const Chunk& aChunk) noexcept {
    unpoisonHeldBlock(aChunk.memory, aChunk.size);
    LargeTables::release(aChunk.memory, aChunk.size, alignof(std::max_align_t));
}

void BlockPool::freeLaterChunks(bool aMayKeep) noexcept {
    for (const Chunk& chunk : myLater) {
        if (takesSlices()) {
            myRegions->giveSlice(chunk.memory, aMayKeep);
        } else {
            freeOwnChunk(chunk);
        }
        myReserved -= chunk.size;
    }
    myLater.clear();
}

// Every block is back: the chunks after the first go, and the first is
// carved again from its start.  A pool that empties after each small
// transaction keeps its one chunk; one that held a large transaction's
// blocks gives their memory back.
void BlockPool::shrinkToFirstChunk() noexcept {
    freeLaterChunks(keepsSpares());
    myFree = nullptr;
    myNext = myFirst.memory;
    myEnd = myNext + myFirst.size;
    poisonHeldBlock(myNext, myFirst.size);
}

void* BlockPool::allocate() {
    if (myFree != nullptr) {
        FreeBlock* block = myFree;
        unpoisonHeldBlock(block, myBlockSize);
        myFree = block->next;
        ++myLive;
        return block;
    }
    if (static_cast<std::size_t>(myEnd - myNext) < myBlockSize) grow();
    char* block = myNext;
    myNext += myBlockSize;
    ++myLive;
    unpoisonHeldBlock(block, myBlockSize);
    return block;
}

void BlockPool::release(void* aBlock) noexcept {
    auto* block = static_cast<FreeBlock*>(aBlock);
    block->next = myFree;
    myFree = block;
    poisonHeldBlock(aBlock, myBlockSize);
    if (--myLive == 0 && !myLater.empty()) shrinkToFirstChunk();
}

bool BlockPool::holds(const void* aBlock) const noexcept {
    const auto* address = static_cast<const char*>(aBlock);
    auto within = [address](const Chunk& aChunk) {
        return !lowerAddress(address, aChunk.memory) && lowerAddress(address, aChunk.memory + aChunk.size);
    };
    if (myFirst.memory != nullptr && within(myFirst)) return true;
    // The last later chunk starting at or before the address.
    auto after = std::upper_bound(myLater.begin(), myLater.end(), address,
                                  [](const char* anAddress, const Chunk& aChunk) {
                                      return lowerAddress(anAddress, aChunk.memory);
                                  });
    return after != myLater.begin() && within(*(after - 1));
}

// The first chunk is the pool's own and small, so that a program that
// makes few blocks of a size keeps a small pool.  Every later chunk is a
// slice of a shared region, so that the pool leaves at most a slice
// partly used, not a whole huge page (see PoolRegions.h).  What is left
// of the previous chunk (less than one block) stays unused.
BlockPool::Chunk BlockPool::newChunk() const {
    if (myFirst.memory != nullptr && takesSlices()) return {myRegions->takeSlice(), kLaterChunk};
    std::size_t size = myFirst.memory == nullptr ? kFirstChunk : kLaterChunk;
    while (size < myBlockSize) size *= 2;
    return {static_cast<char*>(LargeTables::allocate(size, alignof(std::max_align_t))), size};
}

void BlockPool::grow() {
    // Room for the chunk before it is taken, so that recording it cannot
    // fail; doubling, since a large pool holds thousands of slices.
    if (myFirst.memory != nullptr && myLater.size() == myLater.capacity()) {
        myLater.reserve(std::max<std::size_t>(8, 2 * myLater.capacity()));
    }
    const Chunk added = newChunk();
    if (myFirst.memory == nullptr) {
        myFirst = added;
    } else {
        myLater.insert(std::upper_bound(myLater.begin(), myLater.end(), added,
                                        [](const Chunk& a, const Chunk& b) {
                                            return lowerAddress(a.memory, b.memory);
                                        }),
                       added);
    }
    poisonHeldBlock(added.memory, added.size);
    myReserved += added.size;
    myNext = added.memory;
    myEnd = added.memory + added.size;
}

void* SharedBlockPool::allocate() {
    std::lock_guard<SharedBlockPool> guard(*this);
    return myPool.allocate();
}

void SharedBlockPool::release(void* aBlock) noexcept {
    std::lock_guard<SharedBlockPool> guard(*this);
    myPool.release(aBlock);
}

bool SharedBlockPool::releaseIfHeld(void* aBlock) noexcept {
    std::lock_guard<SharedBlockPool> guard(*this);
    if (!myPool.holds(aBlock)) return false;
    myPool.release(aBlock);
    return true;
}

void SharedBlockPool::lock() noexcept {
    while (myBusy.test_and_set(std::memory_order_acquire)) {
        // The holder may have been preempted: give it the processor.
        while (myBusy.test(std::memory_order_relaxed)) std::this_thread::yield();
    }
}

}  // namespace Kov
