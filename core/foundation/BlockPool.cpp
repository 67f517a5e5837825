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

// Huge-page chunks that pools gave back, kept for the next pool that
// grows.  A pool empties whenever all its blocks come back (the objects a
// program made in a loop, a transaction's actions), and one that grows
// past its first chunk again takes a new 2 MiB chunk: without these, a
// loop making and dropping a few thousand objects paid a mapping, a huge
// page cleared and an unmapping each time (2,000 rounds of 1,000 objects:
// 1.4 s against malloc's 0.08 s).  At most kSpareChunks are kept in the
// process.  Taken under a pool's lock only, so never held across a fork
// that SmallBlocks guards.
class SpareChunks {
public:
    char* take() noexcept {
        std::lock_guard<std::mutex> guard(myMutex);
        return myCount == 0 ? nullptr : myChunks[--myCount];
    }
    bool keep(char* aChunk) noexcept {
        std::lock_guard<std::mutex> guard(myMutex);
        if (myCount == BlockPool::kSpareChunks) return false;
        myChunks[myCount++] = aChunk;
        return true;
    }
    std::size_t count() noexcept {
        std::lock_guard<std::mutex> guard(myMutex);
        return myCount;
    }

private:
    std::mutex myMutex;
    char* myChunks[BlockPool::kSpareChunks] = {};
    std::size_t myCount = 0;
};

// Never destroyed: pools release chunks during the process's exit.
SpareChunks& spares() {
    static SpareChunks* const theSpares = new SpareChunks;
    return *theSpares;
}

}  // namespace

std::size_t BlockPool::spareChunkCount() { return spares().count(); }

BlockPool::BlockPool(std::size_t aBlockSize, std::size_t aGranule)
    : myBlockSize(roundedSize(aBlockSize, aGranule)) {}

BlockPool::~BlockPool() {
    const bool spare = keepsSpares();
    for (const Chunk& chunk : myChunks) freeChunk(chunk, spare);
}

// Only a pool that held a few huge chunks leaves them as spares: one that
// held a large load or transaction gives all of its memory back.
bool BlockPool::keepsSpares() const noexcept { return myChunks.size() <= kSpareChunks + 1; }

void BlockPool::freeChunk(const Chunk& aChunk, bool aSpare) noexcept {
    unpoisonHeldBlock(aChunk.memory, aChunk.size);
    if (aSpare && aChunk.size == kLargestChunk && spares().keep(aChunk.memory)) return;
    LargeTables::release(aChunk.memory, aChunk.size, alignof(std::max_align_t));
}

// Every block is back: the chunks after the first go, and the first is
// carved again from its start.  A pool that empties after each small
// transaction keeps its one chunk; one that held a large transaction's
// blocks gives their memory back.
void BlockPool::shrinkToFirstChunk() noexcept {
    const bool spare = keepsSpares();
    for (std::size_t i = 1; i < myChunks.size(); ++i) {
        myReserved -= myChunks[i].size;
        freeChunk(myChunks[i], spare);
    }
    myChunks.resize(1);
    myChunksByAddress.assign(1, myChunks.front());
    myFree = nullptr;
    myNext = myChunks.front().memory;
    myEnd = myNext + myChunks.front().size;
    poisonHeldBlock(myNext, myChunks.front().size);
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
    if (--myLive == 0 && myChunks.size() > 1) shrinkToFirstChunk();
}

bool BlockPool::holds(const void* aBlock) const noexcept {
    const auto* address = static_cast<const char*>(aBlock);
    // The last chunk starting at or before the address.
    auto after = std::upper_bound(myChunksByAddress.begin(), myChunksByAddress.end(), address,
                                  [](const char* anAddress, const Chunk& aChunk) {
                                      return std::less<const char*>()(anAddress, aChunk.memory);
                                  });
    if (after == myChunksByAddress.begin()) return false;
    const Chunk& chunk = *(after - 1);
    return std::less<const char*>()(address, chunk.memory + chunk.size);
}

// The first chunk is small, so that a program that makes few blocks of a
// size keeps a small pool; every later chunk takes a whole huge page.
// Chunks doubling from the first to 1 MiB, as before, cost a new process a
// 4 KiB page fault per page of the first 2 MiB of every pool: a fresh
// insert of 100,000 objects faulted 5,038 times against 4,753, and the
// heap held per loaded object was no smaller (252 B against 248 B).  What
// is left of the previous chunk (less than one block) stays unused.
void BlockPool::grow() {
    std::size_t size = myChunks.empty() ? kFirstChunk : kLargestChunk;
    while (size < myBlockSize) size *= 2;
    myChunks.reserve(myChunks.size() + 1);
    myChunksByAddress.reserve(myChunks.size() + 1);
    // The largest chunks take whole huge pages where the kernel allows.
    char* memory = size == kLargestChunk ? spares().take() : nullptr;
    if (memory == nullptr) memory = static_cast<char*>(LargeTables::allocate(size, alignof(std::max_align_t)));
    myChunks.push_back({memory, size});
    const Chunk added{memory, size};
    myChunksByAddress.insert(std::upper_bound(myChunksByAddress.begin(), myChunksByAddress.end(), added,
                                              [](const Chunk& a, const Chunk& b) {
                                                  return std::less<const char*>()(a.memory, b.memory);
                                              }),
                             added);
    poisonHeldBlock(memory, size);
    myReserved += size;
    myNext = memory;
    myEnd = memory + size;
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
