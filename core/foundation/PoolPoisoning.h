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

// GCC marks an AddressSanitizer build with __SANITIZE_ADDRESS__, clang
// only through __has_feature (the flat-file fuzz target is built by clang).
#if defined(__SANITIZE_ADDRESS__)
#define KOV_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KOV_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(KOV_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
#endif

namespace Kov {

inline void poisonHeldBlock(void* aBlock, std::size_t aBytes) noexcept {
#if defined(KOV_ADDRESS_SANITIZER)
    ASAN_POISON_MEMORY_REGION(aBlock, aBytes);
#else
    (void)aBlock;
    (void)aBytes;
#endif
}

inline void unpoisonHeldBlock(void* aBlock, std::size_t aBytes) noexcept {
#if defined(KOV_ADDRESS_SANITIZER)
    ASAN_UNPOISON_MEMORY_REGION(aBlock, aBytes);
#else
    (void)aBlock;
    (void)aBytes;
#endif
}

}  // namespace Kov

#endif
