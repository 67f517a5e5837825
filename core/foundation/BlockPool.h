// BlockPool.h: many small blocks of one size, carved from large chunks.
//
// The engine makes one object, one queued action and one undo step for
// every object a transaction inserts.  Taken from malloc one by one, each
// costs a call and, in a new process, the first write to each 4 KiB page
// of a growing heap costs a page fault: a quarter of a fresh bulk insert.
// A pool hands its blocks out of a first chunk of 16 KiB and then of
// slices of 64 KiB cut from 2 MiB regions that all pools share, aligned
// to their size and offered to the kernel for transparent huge pages, so
// one fault maps 512 pages' worth (see PoolRegions.h).
//
// A released block goes onto the pool's free list and is handed out again
// before any new one.  When the last block handed out comes back, every
// chunk but the first is returned (a transaction's actions all go at its
// end); the rest go when the pool is destroyed.  A few emptied regions
// are kept in the process for the pools that grow next.
// Under AddressSanitizer the blocks not handed out (free, or not yet
// carved) are poisoned, so a use after release is still reported until
// the block is handed out again.
//
// Thread-safety: BlockPool none; SharedBlockPool may be used from any
// thread, and a block may be released on another thread than the one
// that allocated it.
#ifndef KOV_CORE_FOUNDATION_BLOCK_POOL_H
#define KOV_CORE_FOUNDATION_BLOCK_POOL_H

#include "core/foundation/PoolRegions.h"

#include <atomic>
#include <cstddef>
#include <vector>

namespace Kov {

class BlockPool {
public:
    // Blocks of aBlockSize bytes, rounded up to a multiple of aGranule (16
    // or 8).  With 16 every block is 16-byte aligned, as malloc's are.
    // With 8 a block is 16-byte aligned when its size is a multiple of 16:
    // enough for objects of one size, whose size is a multiple of their
    // alignment, and it spares 8 bytes of every other block.
    // Chunks after the first are slices of aRegions.
    explicit BlockPool(std::size_t aBlockSize, std::size_t aGranule = kLargestGranule,
                       PoolRegions& aRegions = PoolRegions::shared());
    ~BlockPool();
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    // A block of blockSize() bytes; throws std::bad_alloc when no chunk
    // can be had.
    void* allocate();
    // Gives back a block this pool handed out.
    void release(void* aBlock) noexcept;
    // Whether aBlock lies in one of this pool's chunks: for callers that
    // may be handed blocks from elsewhere too.
    bool holds(const void* aBlock) const noexcept;

    std::size_t blockSize() const { return myBlockSize; }
    // The chunks held and their bytes, and the blocks handed out.
    std::size_t chunkCount() const { return (myFirst.memory != nullptr ? 1 : 0) + myLater.size(); }
    std::size_t liveBlocks() const { return myLive; }
    std::size_t reservedBytes() const { return myReserved; }

    static constexpr std::size_t kLargestGranule = 16;
    // The first chunk's size, and that of every later one: a slice of a
    // shared region.  A block larger than a slice gets chunks of its own,
    // of the smallest power of two it fits.
    static constexpr std::size_t kFirstChunk = std::size_t{16} << 10;
    static constexpr std::size_t kLaterChunk = PoolRegions::kSlice;
    // A pool that held more than this lets no emptied region stay as a spare
    // (see BlockPool.cpp).
    static constexpr std::size_t kMostKeepingSpares =
        kFirstChunk + PoolRegions::kSpareRegions * PoolRegions::kRegion;

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    struct Chunk {
        char* memory;
        std::size_t size;
    };

    // Whether the chunks after the first are slices of the regions (the
    // blocks fit one).
    bool takesSlices() const noexcept { return myBlockSize <= kLaterChunk; }
    Chunk newChunk() const;
    void grow();
    bool keepsSpares() const noexcept;
    void freeOwnChunk(const Chunk& aChunk) noexcept;
    void freeLaterChunks(bool aMayKeep) noexcept;
    void shrinkToFirstChunk() noexcept;

    std::size_t myBlockSize;
    PoolRegions* myRegions;
    FreeBlock* myFree = nullptr;
    // The part of the newest chunk not carved into blocks yet.
    char* myNext = nullptr;
    char* myEnd = nullptr;
    std::size_t myReserved = 0;
    std::size_t myLive = 0;
    // The first chunk stays until the pool goes; the later ones are
    // ordered by address, for holds().
    Chunk myFirst{nullptr, 0};
    std::vector<Chunk> myLater;
};

// A BlockPool that any thread may use, behind a spin lock.  The lock is
// almost never contended (a model works on one thread at a time) and
// costs one atomic exchange, less than a mutex's call.
class SharedBlockPool {
public:
    explicit SharedBlockPool(std::size_t aBlockSize, std::size_t aGranule = BlockPool::kLargestGranule,
                             PoolRegions& aRegions = PoolRegions::shared())
        : myPool(aBlockSize, aGranule, aRegions) {}

    void* allocate();
    void release(void* aBlock) noexcept;
    // Gives back aBlock when this pool handed it out; false (and nothing
    // done) for a block from elsewhere.
    bool releaseIfHeld(void* aBlock) noexcept;

    std::size_t blockSize() const { return myPool.blockSize(); }

    // Held around a fork, so that no child starts with a lock some thread
    // of its parent held.
    void lock() noexcept;
    void unlock() noexcept { myBusy.clear(std::memory_order_release); }

private:
    std::atomic_flag myBusy;
    BlockPool myPool;
};

}  // namespace Kov

#endif
