// EarlyHugePages.h: arrays that take whole huge pages from a size well
// below one.
//
// A table that grows by doubling writes every page of each new array; in a
// new process each 4 KiB page costs a page fault on its first write, and
// the arrays below 2 MiB (which LargeTables leaves to the ordinary heap)
// add up to as much again as the last one.  From an early size that the
// table chooses, an array is rounded up to whole 2 MiB huge pages and
// advised for them, so that it faults in by the 2 MiB.  The price is the
// rounding (at most one huge page beyond what the array needs), and that
// each such array is mapped and faulted in afresh where a program that
// does the same work again would have reused its heap's pages: only
// tables that go away with a large transaction start early.
//
// Where the kernel gives no huge pages, the part past the array is never
// written and takes no memory.
//
// Internal to the engine.
//
// Thread-safety: stateless; as the global operator new.
#ifndef KOV_CORE_ENGINE_EARLY_HUGE_PAGES_H
#define KOV_CORE_ENGINE_EARLY_HUGE_PAGES_H

#include <cstddef>
#include <new>

#include "core/foundation/LargeTableAllocator.h"

namespace Kov {

namespace EarlyHugePages {

// The bytes taken for an array of aBytes when arrays from anEarly bytes on
// take whole huge pages.
constexpr std::size_t takenFor(std::size_t aBytes, std::size_t anEarly) {
    if (aBytes < anEarly) return aBytes;
    return (aBytes + LargeTables::kHugePage - 1) / LargeTables::kHugePage * LargeTables::kHugePage;
}

inline void* allocate(std::size_t aBytes, std::size_t anAlignment, std::size_t anEarly) {
    return LargeTables::allocate(takenFor(aBytes, anEarly), anAlignment);
}

inline void release(void* aBlock, std::size_t aBytes, std::size_t anAlignment,
                    std::size_t anEarly) noexcept {
    LargeTables::release(aBlock, takenFor(aBytes, anEarly), anAlignment);
}

}  // namespace EarlyHugePages

// A std::allocator for arrays that take huge pages from Early bytes on
// (LargeTables' own threshold by default).
template <class T, std::size_t Early = LargeTables::kHugePage>
class EarlyHugeAllocator {
public:
    using value_type = T;
    template <class U>
    struct rebind {
        using other = EarlyHugeAllocator<U, Early>;
    };

    EarlyHugeAllocator() noexcept = default;
    template <class U>
    EarlyHugeAllocator(const EarlyHugeAllocator<U, Early>&) noexcept {}

    T* allocate(std::size_t aCount) {
        if (aCount > static_cast<std::size_t>(-1) / sizeof(T) / 2) throw std::bad_array_new_length();
        return static_cast<T*>(EarlyHugePages::allocate(aCount * sizeof(T), alignof(T), Early));
    }
    void deallocate(T* anArray, std::size_t aCount) noexcept {
        EarlyHugePages::release(anArray, aCount * sizeof(T), alignof(T), Early);
    }

    template <class U>
    bool operator==(const EarlyHugeAllocator<U, Early>&) const noexcept {
        return true;
    }
};

}  // namespace Kov

#endif
