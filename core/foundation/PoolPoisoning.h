// PoolPoisoning.h: telling AddressSanitizer which blocks a pool holds.
//
// A pool that keeps freed blocks for reuse hides them from the sanitizer,
// which would then miss a use after delete.  Poisoning a block while the
// pool holds it, and unpoisoning it as it is handed out, makes every touch
// of a held block a report.  Without the sanitizer both do nothing.
//
// Thread-safety: as the memory named; the calls touch only the sanitizer's
// shadow of it.
#ifndef KOV_CORE_FOUNDATION_POOL_POISONING_H
#define KOV_CORE_FOUNDATION_POOL_POISONING_H

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace Kov {

inline void poisonHeldBlock(void* aBlock, std::size_t aBytes) noexcept {
#if defined(__SANITIZE_ADDRESS__)
    ASAN_POISON_MEMORY_REGION(aBlock, aBytes);
#else
    (void)aBlock;
    (void)aBytes;
#endif
}

inline void unpoisonHeldBlock(void* aBlock, std::size_t aBytes) noexcept {
#if defined(__SANITIZE_ADDRESS__)
    ASAN_UNPOISON_MEMORY_REGION(aBlock, aBytes);
#else
    (void)aBlock;
    (void)aBytes;
#endif
}

}  // namespace Kov

#endif
