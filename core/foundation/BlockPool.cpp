// BlockPool.cpp: chunks, the free list and the sanitizer's view of them.
#include "core/foundation/BlockPool.h"

#include <sys/mman.h>

#include <algorithm>
#include <new>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define KOV_POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define KOV_POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define KOV_POOL_POISON(p, n) ((void)(p), (void)(n))
#define KOV_POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace Kov {

namespace {

constexpr std::size_t kGranule = 16;

// Chunks of the largest size are aligned to it, for huge pages.
bool hugeChunk(std::size_t aSize) { return aSize >= BlockPool::kLargestChunk; }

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
    KOV_POOL_UNPOISON(aChunk.memory, aChunk.size);
    if (hugeChunk(aChunk.size)) {
        ::operator delete(aChunk.memory, aChunk.size, std::align_val_t{kLargestChunk});
    } else {
        ::operator delete(aChunk.memory, aChunk.size);
    }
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
    KOV_POOL_POISON(myNext, myChunks.front().size);
}

void* BlockPool::allocate() {
    if (myFree != nullptr) {
        FreeBlock* block = myFree;
        KOV_POOL_UNPOISON(block, myBlockSize);
        myFree = block->next;
        ++myLive;
        return block;
    }
    if (static_cast<std::size_t>(myEnd - myNext) < myBlockSize) grow();
    char* block = myNext;
    myNext += myBlockSize;
    ++myLive;
    KOV_POOL_UNPOISON(block, myBlockSize);
    return block;
}

void BlockPool::release(void* aBlock) noexcept {
    auto* block = static_cast<FreeBlock*>(aBlock);
    block->next = myFree;
    myFree = block;
    KOV_POOL_POISON(aBlock, myBlockSize);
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
    char* memory = nullptr;
    if (hugeChunk(size)) {
        memory = static_cast<char*>(::operator new(size, std::align_val_t{kLargestChunk}));
        // Advice only: where transparent huge pages are off, or the kernel
        // refuses, the chunk is faulted in page by page as before.
        ::madvise(memory, size, MADV_HUGEPAGE);
    } else {
        memory = static_cast<char*>(::operator new(size));
    }
    myChunks.push_back({memory, size});
    KOV_POOL_POISON(memory, size);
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
