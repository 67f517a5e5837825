// SmallBlocks.cpp: shared pools per family and size class, in shards
// that threads spread over, and the texts each thread keeps.
#include "core/foundation/SmallBlocks.h"

#include "core/foundation/BlockPool.h"
#include "core/foundation/PoolPoisoning.h"

#include <pthread.h>

#include <array>
#include <atomic>
#include <mutex>
#include <new>

namespace Kov::SmallBlocks {

namespace {

// Size classes are 8 bytes apart.  The engine's actions and undo steps
// take 16-byte classes (two neighbouring classes share one size); objects,
// texts and the store's records take every class, so a block wastes less
// than 8 bytes and is still aligned as its object needs (see BlockPool).
constexpr std::size_t kGranule = 8;
constexpr std::size_t kClasses = kLargestPooled / kGranule;

std::size_t granuleOf(Family aFamily) {
    return aFamily == Family::Objects || aFamily == Family::Texts || aFamily == Family::Records
               ? 8
               : 16;
}

// The core library is loaded with the program, so its threads' data can
// sit at a fixed offset from the thread pointer (the initial-exec model),
// with no call on each access; the flat-file store's copy of these pools
// is loaded later, by dlopen, and keeps the general model.
#if defined(KOV_BUILDING_CORE)
#define KOV_POOLS_THREAD_LOCAL thread_local __attribute__((tls_model("initial-exec")))
#else
#define KOV_POOLS_THREAD_LOCAL thread_local
#endif

#if defined(KOV_ADDRESS_SANITIZER)
constexpr bool kPooling = false;
#else
constexpr bool kPooling = true;
#endif

// Every family and class has kShards pools; a thread allocates from the
// shard it was given on its first allocation, round robin.  Through one
// pool per class, four threads making and deleting objects of one class
// took seven to eight times malloc's time, each waiting on the others'
// lock and cache lines.  A block goes back to the shard that holds it,
// whichever thread releases it, so every shard empties and gives its
// slices back on its own.  A program on one thread uses one shard.
constexpr std::size_t kShards = 4;
constexpr std::size_t kPoolsPerShard = kFamilies * kClasses;

std::array<SharedBlockPool*, kShards * kPoolsPerShard> thePools{};
// Whether a shard's pools are made; they are made on the shard's first
// use, under theMaking, which a fork also holds.
std::array<std::atomic<bool>, kShards> theShardsMade{};
// How many shards are made, and the first one.
std::atomic<unsigned> theShardCount{0};
unsigned theFirstShard = 0;
std::mutex theMaking;

// A fork waits until no thread is inside a pool or making one: the child
// has only the forking thread, and a lock held by any other would never
// be given back there.
void lockAll() noexcept {
    theMaking.lock();
    for (SharedBlockPool* pool : thePools) {
        if (pool != nullptr) pool->lock();
    }
}

void unlockAll() noexcept {
    for (SharedBlockPool* pool : thePools) {
        if (pool != nullptr) pool->unlock();
    }
    theMaking.unlock();
}

// The regions a family's pools cut their slices from.  A transaction's
// actions all go at its end, while the objects and texts made beside them
// stay: cut from the same regions, the actions' slices would leave holes
// in regions the objects keep, and a process that had inserted 1,000,000
// objects kept 55 MB it no longer used.  So the actions have regions of
// their own, which go back to the heap with them.  Undo steps stay with
// the undo history, as long as objects do.
PoolRegions& regionsOf(Family aFamily) {
    if (aFamily != Family::Actions) return PoolRegions::shared();
    static PoolRegions* const theActionRegions = new PoolRegions;
    return *theActionRegions;
}

// Never destroyed: objects from the pools may be deleted by static
// destructors that run after this file's.
[[gnu::noinline]] void makeShard(unsigned aShard) {
    static const bool guarded = [] {
        pthread_atfork(lockAll, unlockAll, unlockAll);
        return true;
    }();
    (void)guarded;
    std::lock_guard<std::mutex> making(theMaking);
    if (theShardsMade[aShard].load(std::memory_order_relaxed)) return;
    for (std::size_t i = 0; i < kPoolsPerShard; ++i) {
        const auto family = static_cast<Family>(i / kClasses);
        thePools[aShard * kPoolsPerShard + i] =
            new SharedBlockPool((i % kClasses + 1) * kGranule, granuleOf(family), regionsOf(family));
    }
    if (theShardCount.load(std::memory_order_relaxed) == 0) theFirstShard = aShard;
    theShardCount.fetch_add(1, std::memory_order_release);
    theShardsMade[aShard].store(true, std::memory_order_release);
}

// Plain data, constant-initialised: no guard on each access.
KOV_POOLS_THREAD_LOCAL unsigned theShard = kShards;

[[gnu::noinline]] unsigned assignShard() {
    static std::atomic<unsigned> theNext{0};
    theShard = theNext.fetch_add(1, std::memory_order_relaxed) % kShards;
    return theShard;
}

unsigned shardOfThisThread() {
    const unsigned shard = theShard;
    return shard < kShards ? shard : assignShard();
}

// The pool of aFamily and aSize in aShard, which is made.
SharedBlockPool& madePoolOf(unsigned aShard, Family aFamily, std::size_t aSize) {
    const std::size_t granule = granuleOf(aFamily);
    const std::size_t blockSize = (aSize + granule - 1) / granule * granule;
    return *thePools[aShard * kPoolsPerShard + static_cast<std::size_t>(aFamily) * kClasses +
                     blockSize / kGranule - 1];
}

// The same, made on its first use.
SharedBlockPool& poolOf(unsigned aShard, Family aFamily, std::size_t aSize) {
    if (!theShardsMade[aShard].load(std::memory_order_acquire)) makeShard(aShard);
    return madePoolOf(aShard, aFamily, aSize);
}

// Gives aBlock back to the shard that holds it, this thread's first;
// false when none does (a block from the global heap).  A program that
// only ever allocated on one thread has one shard, which needs no search
// unless the block may come from elsewhere (aMaybeForeign): looking
// through a pool's chunks on every release cost a fresh bulk insert 9% of
// its instructions.  A block made in a shard that another thread made
// since reaches this thread through some hand-over, after which this
// thread sees the new count.
bool releaseToItsShard(Family aFamily, void* aBlock, std::size_t aSize, bool aMaybeForeign) noexcept {
    if (!aMaybeForeign && theShardCount.load(std::memory_order_acquire) == 1) {
        madePoolOf(theFirstShard, aFamily, aSize).release(aBlock);
        return true;
    }
    const unsigned own = shardOfThisThread();
    for (unsigned i = 0; i < kShards; ++i) {
        const unsigned shard = (own + i) % kShards;
        if (theShardsMade[shard].load(std::memory_order_acquire) &&
            madePoolOf(shard, aFamily, aSize).releaseIfHeld(aBlock)) {
            return true;
        }
    }
    return false;
}

// Texts are made and dropped far more often than anything else here, on
// every thread an application runs, often in pairs (a temporary and its
// copy).  Each thread keeps up to kKeptTexts released text blocks of each
// class and hands them out again without the pool's lock: through the
// lock alone, four threads making and dropping texts took six times as
// long as malloc.  A thread's kept blocks go back to the pools when it
// ends; a block released after that goes straight to its pool.
constexpr unsigned kKeptTexts = 32;

struct KeptText {
    KeptText* next;
};

// Plain data, constant-initialised: no guard on each access, and still
// reachable after the thread's destructors ran (closed then).
struct KeptTexts {
    KeptText* head[kClasses];
    unsigned char count[kClasses];
    bool armed;
    bool closed;
};
KOV_POOLS_THREAD_LOCAL KeptTexts theKeptTexts{};

std::size_t textClassOf(std::size_t aSize) { return (aSize + kGranule - 1) / kGranule - 1; }

struct KeptTextsOwner {
    ~KeptTextsOwner() {
        KeptTexts& kept = theKeptTexts;
        kept.closed = true;
        for (std::size_t i = 0; i < kClasses; ++i) {
            while (KeptText* block = kept.head[i]) {
                kept.head[i] = block->next;
                releaseToItsShard(Family::Texts, block, (i + 1) * kGranule, false);
            }
            kept.count[i] = 0;
        }
    }
};

[[gnu::noinline]] void armKeptTexts() {
    static thread_local KeptTextsOwner owner;
    (void)owner;
    theKeptTexts.armed = true;
}

void* takeKeptText(std::size_t aSize) noexcept {
    KeptTexts& kept = theKeptTexts;
    const std::size_t i = textClassOf(aSize);
    KeptText* block = kept.head[i];
    if (block == nullptr) return nullptr;
    kept.head[i] = block->next;
    --kept.count[i];
    return block;
}

bool keepText(void* aBlock, std::size_t aSize) noexcept {
    KeptTexts& kept = theKeptTexts;
    const std::size_t i = textClassOf(aSize);
    if (kept.closed || kept.count[i] >= kKeptTexts) return false;
    if (!kept.armed) armKeptTexts();
    auto* block = static_cast<KeptText*>(aBlock);
    block->next = kept.head[i];
    kept.head[i] = block;
    ++kept.count[i];
    return true;
}

}  // namespace

bool pools(std::size_t aSize) { return kPooling && aSize > 0 && aSize <= kLargestPooled; }

void* allocate(Family aFamily, std::size_t aSize) {
    if (!pools(aSize)) return ::operator new(aSize);
    if (aFamily == Family::Texts) {
        if (void* block = takeKeptText(aSize)) return block;
    }
    return poolOf(shardOfThisThread(), aFamily, aSize).allocate();
}

void release(Family aFamily, void* aBlock, std::size_t aSize) noexcept {
    if (aBlock == nullptr) return;
    if (!pools(aSize)) {
        // Unsized: clang declares the sized form only with
        // -fsized-deallocation, and the flat-file fuzz target builds this.
        ::operator delete(aBlock);
        return;
    }
    if (aFamily == Family::Texts && keepText(aBlock, aSize)) return;
    releaseToItsShard(aFamily, aBlock, aSize, false);
}

void releaseAny(Family aFamily, void* aBlock, std::size_t aSize) noexcept {
    if (aBlock == nullptr) return;
    if (pools(aSize) && releaseToItsShard(aFamily, aBlock, aSize, true)) return;
    ::operator delete(aBlock);
}

}  // namespace Kov::SmallBlocks
