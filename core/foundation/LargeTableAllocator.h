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
// A table may ask to start earlier (HugeFromBytes): the arrays below 2 MiB
// add up to as much again as the last one, and each faults in by the page.
// From that size on an array takes at least one whole huge page, so that
// it faults in by the 2 MiB.  The price is the rounding (at most one huge
// page for an array that needs less), and that each such array is mapped
// and faulted in afresh where a program that does the same work again
// would have reused its heap's pages: only tables that go away with a
// large transaction start early.  Where the kernel gives no huge pages,
// the part past the array is never written and takes no memory.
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

// The bytes taken for an array of aBytes when arrays from aHugeFrom bytes
// on take huge pages: an early array takes a whole one.
constexpr std::size_t takenFor(std::size_t aBytes, std::size_t aHugeFrom) {
    return aBytes >= aHugeFrom && aBytes < kHugePage ? kHugePage : aBytes;
}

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

// A std::allocator for arrays that take huge pages from HugeFromBytes on.
template <class T, std::size_t HugeFromBytes = LargeTables::kHugePage>
class LargeTableAllocator {
public:
    using value_type = T;
    // Spelt out: the standard's rebind covers type parameters only.
    template <class U>
    struct rebind {
        using other = LargeTableAllocator<U, HugeFromBytes>;
    };

    LargeTableAllocator() noexcept = default;
    template <class U>
    LargeTableAllocator(const LargeTableAllocator<U, HugeFromBytes>&) noexcept {}

    T* allocate(std::size_t aCount) {
        if (aCount > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(LargeTables::allocate(bytesFor(aCount), alignof(T)));
    }
    void deallocate(T* anArray, std::size_t aCount) noexcept {
        LargeTables::release(anArray, bytesFor(aCount), alignof(T));
    }

    template <class U>
    bool operator==(const LargeTableAllocator<U, HugeFromBytes>&) const noexcept {
        return true;
    }

private:
    static constexpr std::size_t bytesFor(std::size_t aCount) {
        return LargeTables::takenFor(aCount * sizeof(T), HugeFromBytes);
    }
};

}  // namespace Kov

#endif
