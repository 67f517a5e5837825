// BlockPool.cpp: chunks, the free list and the sanitizer's view of them.
#include "core/foundation/BlockPool.h"

#include "core/foundation/LargeTableAllocator.h"
#include "core/foundation/PoolPoisoning.h"

#include <algorithm>
#include <new>
#include <thread>

namespace Kov {

namespace {

constexpr std::size_t kGranule = 16;

std::size_t roundedSize(std::size_t aSize) {
    const std::size_t at_least = std::max(aSize, sizeof(void*));
    return (at_least + kGranule - 1) / kGranule * kGranule;
}

}  // namespace

BlockPool::BlockPool(std::size_t aBlockSize) : myBlockSize(roundedSize(aBlockSize)) {}

BlockPool::~BlockPool() {
    for (const Chunk& chunk : myChunks) freeChunk(chunk);
}

void BlockPool::freeChunk(const Chunk& aChunk) noexcept {
    unpoisonHeldBlock(aChunk.memory, aChunk.size);
    LargeTables::release(aChunk.memory, aChunk.size, alignof(std::max_align_t));
}

// Every block is back: the chunks after the first go, and the first is
// carved again from its start.  A pool that empties after each small
// transaction keeps its one chunk; one that held a large transaction's
// blocks gives their memory back.
void BlockPool::shrinkToFirstChunk() noexcept {
    for (std::size_t i = 1; i < myChunks.size(); ++i) {
        myReserved -= myChunks[i].size;
        freeChunk(myChunks[i]);
    }
    myChunks.resize(1);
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

// Each chunk doubles the last, up to the largest size: a program that
// makes few objects keeps a small pool, one that makes many soon takes
// whole huge pages.  What is left of the previous chunk (less than one
// block) stays unused.
void BlockPool::grow() {
    std::size_t size = myChunks.empty() ? kFirstChunk : std::min(myChunks.back().size * 2, kLargestChunk);
    while (size < myBlockSize) size *= 2;
    myChunks.reserve(myChunks.size() + 1);
    // The largest chunks take whole huge pages where the kernel allows.
    char* memory = static_cast<char*>(LargeTables::allocate(size, alignof(std::max_align_t)));
    myChunks.push_back({memory, size});
    poisonHeldBlock(memory, size);
    myReserved += size;
    myNext = memory;
    myEnd = memory + size;
}

void* SharedBlockPool::allocate() {
    lock();
    void* block = nullptr;
    try {
        block = myPool.allocate();
    } catch (...) {
        unlock();
        throw;
    }
    unlock();
    return block;
}

void SharedBlockPool::release(void* aBlock) noexcept {
    lock();
    myPool.release(aBlock);
    unlock();
}

void SharedBlockPool::lock() noexcept {
    while (myBusy.test_and_set(std::memory_order_acquire)) {
        // The holder may have been preempted: give it the processor.
        while (myBusy.test(std::memory_order_relaxed)) std::this_thread::yield();
    }
}

}  // namespace Kov
