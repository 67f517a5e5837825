// LargeTableAllocator.h: an allocator for the arrays of large tables.
//
// A table that grows by doubling takes a new array each time and writes
// all of it; in a new process every 4 KiB page of that array costs a page
// fault on first write (a table of 100,000 entries faults about a
// thousand pages per growth).  An array of 2 MiB or more is aligned to
// 2 MiB and offered to the kernel for transparent huge pages, which map
// 2 MiB per fault.  Smaller arrays are allocated as std::allocator would.
// The advice is only advice: where huge pages are off, the array behaves
// as any other.
//
// Header-only, so that the drivers' tables can use it too.
//
// Thread-safety: stateless; as the global operator new.
#ifndef KOV_CORE_FOUNDATION_LARGE_TABLE_ALLOCATOR_H
#define KOV_CORE_FOUNDATION_LARGE_TABLE_ALLOCATOR_H

#include <sys/mman.h>

#include <cstddef>
#include <new>

namespace Kov {

namespace LargeTables {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

// Whether an array of aBytes takes the huge-page path.
constexpr bool huge(std::size_t aBytes) { return aBytes >= kHugePage; }

inline void* allocate(std::size_t aBytes, std::size_t anAlignment) {
    if (!huge(aBytes)) {
        return anAlignment > __STDCPP_DEFAULT_NEW_ALIGNMENT__
                   ? ::operator new(aBytes, std::align_val_t{anAlignment})
                   : ::operator new(aBytes);
    }
    void* block = ::operator new(aBytes, std::align_val_t{kHugePage});
    ::madvise(block, aBytes / kHugePage * kHugePage, MADV_HUGEPAGE);
    return block;
}

// Frees without passing the size: clang declares the sized forms only
// with -fsized-deallocation, and the drivers' fuzz target is built by clang.
inline void release(void* aBlock, std::size_t aBytes, std::size_t anAlignment) noexcept {
    if (!huge(aBytes)) {
        if (anAlignment > __STDCPP_DEFAULT_NEW_ALIGNMENT__) {
            ::operator delete(aBlock, std::align_val_t{anAlignment});
        } else {
            ::operator delete(aBlock);
        }
        return;
    }
    ::operator delete(aBlock, std::align_val_t{kHugePage});
}

}  // namespace LargeTables

template <class T>
class LargeTableAllocator {
public:
    using value_type = T;

    LargeTableAllocator() noexcept = default;
    template <class U>
    LargeTableAllocator(const LargeTableAllocator<U>&) noexcept {}

    T* allocate(std::size_t aCount) {
        if (aCount > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(LargeTables::allocate(aCount * sizeof(T), alignof(T)));
    }
    void deallocate(T* anArray, std::size_t aCount) noexcept {
        LargeTables::release(anArray, aCount * sizeof(T), alignof(T));
    }

    template <class U>
    bool operator==(const LargeTableAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace Kov

#endif
