// HeapPages.h: huge pages for the memory the library's objects take.
//
// A process that makes or loads many objects spends much of its time on
// the kernel's first touch of each 4 KiB page of the heap.  Where the kernel
// hands out transparent huge pages on request, the library asks for them,
// once it has found that they pay on this machine:
//   - the engine and the drivers call afterAllocating() with the objects
//     and records they make (one in sixteen is enough to follow the heap
//     by the huge page);
//   - each time these have grown the heap by 8 MiB since the last trial
//     (doubling after a trial that failed, up to 512 MiB), the library maps
//     one huge page and a few small pages of its own and times them; where
//     the huge page cost at most one and a half times its 512 small pages,
//     it acts from then on (active());
//   - it tells glibc's malloc to grow its heap by 32 MiB more than it needs
//     each time (M_TOP_PAD), so that the heap ends well past what is in
//     use;
//   - a call that finds the heap grown asks for huge pages for the part it
//     grew by (madvise(MADV_HUGEPAGE)), maps them one ahead of the blocks
//     and times each, and takes the request back for the heap below the
//     block, which is written by then (the kernel would otherwise fill
//     huge pages back in where memory was given back); a huge page that
//     cost too much ends the asking for that growth, and the next growths
//     are skipped (one, three, seven, at most fifteen in a row);
//   - their large arrays (ArrayAllocator, offerBlock) have the huge pages
//     that lie wholly inside them offered likewise.
// The blocks stay global operator new's, so an allocator the application
// links serves them, and AddressSanitizer sees every one.
//
// Nothing is done (given() is false, and every function here leaves the
// heap as it is) when KOV_HUGE_PAGES is "0" or "off", when the application
// chose malloc's settings (GLIBC_TUNABLES with glibc.malloc entries, or
// glibc's MALLOC_... variables), when malloc is not glibc's (another
// allocator linked or preloaded, or a sanitizer's), or when the kernel does
// not hand out huge pages on request ("madvise").  Only the heap that
// malloc grows with brk is followed, the one the main thread allocates
// from; blocks made on other threads come from their own heaps.  The
// README's memory section says what it costs and gains.
//
// Thread-safety: every function may be called from any thread.
#ifndef KOV_DB_HEAP_PAGES_H
#define KOV_DB_HEAP_PAGES_H

#include <db/Export.h>

#include <cstddef>
#include <new>

namespace Kov {

namespace HeapPages {

// Whether the library acts on the heap in this process; decided once, at
// the first call of any function here.
KOV_API bool given() noexcept;
// Whether the library asks for huge pages now: given, and found to pay.
KOV_API bool active() noexcept;

// Follows the heap after aBlock was allocated (see above).  Cheap when
// aBlock lies in the huge page of the last block: one comparison.
KOV_API void afterAllocating(const void* aBlock) noexcept;

// Offers the huge pages that lie wholly inside a block of aBytes at aBlock,
// just allocated and not written yet (when active): a large buffer that
// cannot take ArrayAllocator (a std::string's) calls it itself.
KOV_API void offerBlock(void* aBlock, std::size_t aBytes) noexcept;

// An array of aBytes from operator new (aligned to anAlignment), offered
// as offerBlock does; releaseArray gives it back.
KOV_API void* allocateArray(std::size_t aBytes, std::size_t anAlignment);
KOV_API void releaseArray(void* anArray, std::size_t aBytes, std::size_t anAlignment) noexcept;

// A std::allocator for the large arrays of tables that grow with the
// objects (allocateArray).
template <class T>
class ArrayAllocator {
public:
    using value_type = T;

    ArrayAllocator() noexcept = default;
    template <class U>
    ArrayAllocator(const ArrayAllocator<U>&) noexcept {}

    T* allocate(std::size_t aCount) {
        if (aCount > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(allocateArray(aCount * sizeof(T), alignof(T)));
    }
    void deallocate(T* anArray, std::size_t aCount) noexcept {
        releaseArray(anArray, aCount * sizeof(T), alignof(T));
    }

    template <class U>
    bool operator==(const ArrayAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace HeapPages

}  // namespace Kov

#endif
