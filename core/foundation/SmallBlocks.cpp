// SmallBlocks.cpp: one shared pool per family and size class.
#include "core/foundation/SmallBlocks.h"

#include "core/foundation/BlockPool.h"
#include "core/foundation/PoolPoisoning.h"

#include <pthread.h>

#include <array>
#include <new>

namespace Kov::SmallBlocks {

namespace {

// Size classes are 8 bytes apart.  The engine's actions and undo steps
// take 16-byte classes (two neighbouring classes share one size); objects
// and texts take every class, so a block wastes less than 8 bytes and is
// still aligned as its object needs (see BlockPool).
constexpr std::size_t kGranule = 8;
constexpr std::size_t kClasses = kLargestPooled / kGranule;

std::size_t granuleOf(Family aFamily) {
    return aFamily == Family::Objects || aFamily == Family::Texts ? 8 : 16;
}

#if defined(KOV_ADDRESS_SANITIZER)
constexpr bool kPooling = false;
#else
constexpr bool kPooling = true;
#endif

std::array<SharedBlockPool*, kFamilies * kClasses> thePools{};

void lockAll() noexcept {
    for (SharedBlockPool* pool : thePools) pool->lock();
}

void unlockAll() noexcept {
    for (SharedBlockPool* pool : thePools) pool->unlock();
}

// Made on first use and never destroyed: objects from the pools may be
// deleted by static destructors that run after this file's.  A fork
// waits until no thread is inside a pool: the child has only the forking
// thread, and a lock held by any other would never be given back there.
SharedBlockPool& poolOf(Family aFamily, std::size_t aSize) {
    static const bool made = [] {
        for (std::size_t i = 0; i < thePools.size(); ++i) {
            const auto family = static_cast<Family>(i / kClasses);
            thePools[i] = new SharedBlockPool((i % kClasses + 1) * kGranule, granuleOf(family));
        }
        pthread_atfork(lockAll, unlockAll, unlockAll);
        return true;
    }();
    (void)made;
    const std::size_t granule = granuleOf(aFamily);
    const std::size_t blockSize = (aSize + granule - 1) / granule * granule;
    return *thePools[static_cast<std::size_t>(aFamily) * kClasses + blockSize / kGranule - 1];
}

}  // namespace

bool pools(std::size_t aSize) { return kPooling && aSize > 0 && aSize <= kLargestPooled; }

void* allocate(Family aFamily, std::size_t aSize) {
    if (!pools(aSize)) return ::operator new(aSize);
    return poolOf(aFamily, aSize).allocate();
}

void release(Family aFamily, void* aBlock, std::size_t aSize) noexcept {
    if (aBlock == nullptr) return;
    if (!pools(aSize)) {
        // Unsized: clang declares the sized form only with
        // -fsized-deallocation, and the flat-file fuzz target builds this.
        ::operator delete(aBlock);
        return;
    }
    poolOf(aFamily, aSize).release(aBlock);
}

void releaseAny(Family aFamily, void* aBlock, std::size_t aSize) noexcept {
    if (aBlock == nullptr) return;
    if (pools(aSize) && poolOf(aFamily, aSize).releaseIfHeld(aBlock)) return;
    ::operator delete(aBlock);
}

}  // namespace Kov::SmallBlocks
