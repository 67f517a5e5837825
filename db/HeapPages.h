// HeapPages.h: huge pages for the heap, when the application asks.
//
// A new process that makes or loads many objects spends much of its time on
// the kernel's first touch of each 4 KiB page of the heap.  Where that
// touch is slow, an import or a bulk load gains from huge pages; elsewhere
// they cost more than they save, and they change how the process's malloc
// behaves.  So the library leaves the heap as the application has it (no
// mallopt, no advice) unless asked: by the application, calling
// Model::useHugePages() (switchOn() here) before its first model, or by
// whoever runs it, with KOV_HUGE_PAGES=on (or 1, yes, true, in any case).
// KOV_HUGE_PAGES=off (or 0, no, false) keeps it off even where the
// application asks; any other value is ignored, with a warning on
// standard error.
//
// Asked, and where malloc is glibc's, the application set none of malloc's
// settings in the environment (GLIBC_TUNABLES with glibc.malloc entries,
// glibc's MALLOC_... variables) and the kernel hands out transparent huge
// pages on request ("madvise"), the library acts for the rest of the
// process (active()):
//   - it tells glibc's malloc to grow its heap by 32 MiB more than it needs
//     each time (M_TOP_PAD), so that the heap ends well past what is in
//     use; this also turns off malloc's own raising of its threshold for
//     mapping large blocks on their own, for every arena;
//   - the engine and the drivers call afterAllocating() with the objects
//     and records they make (one in sixteen is enough to follow the heap
//     by the huge page); a call that finds the heap grown asks for huge
//     pages for the part it grew by (madvise(MADV_HUGEPAGE)), maps them one
//     ahead of the blocks, and takes the request back for the heap below
//     the block, which is written by then (the kernel would otherwise fill
//     huge pages back in where memory was given back);
//   - their large arrays (ArrayAllocator, offerBlock) have the huge pages
//     that lie wholly inside them asked for and mapped likewise.
// The blocks stay global operator new's, so an allocator the application
// links serves them, and AddressSanitizer sees every one.  Only the heap
// that malloc grows with brk is followed, the one the main thread
// allocates from; blocks made on other threads come from their own heaps.
// The README's "Memory and the heap" says what it gained and cost.
//
// Thread-safety: every function may be called from any thread.
#ifndef KOV_DB_HEAP_PAGES_H
#define KOV_DB_HEAP_PAGES_H

#include <db/Export.h>

#include <cstddef>
#include <new>

namespace Kov {

namespace HeapPages {

// Asks the library to act on the heap (see above).  Call it before the
// first model: the decision is taken once, at the first call of any
// function here, and a call after it changes nothing.  Answers whether the
// library acts (active()).
KOV_API bool switchOn() noexcept;
// Whether the library acts on the heap in this process; decided once, at
// the first call of any function here.
KOV_API bool active() noexcept;

// What the engine and the drivers call.

// Follows the heap after aBlock was allocated (see above).  Cheap when
// aBlock lies in the huge page of the last block: one comparison.
KOV_API void afterAllocating(const void* aBlock) noexcept;

// Asks for the huge pages that lie wholly inside a block of aBytes at
// aBlock, just allocated and not written yet (when active): a large buffer
// that cannot take ArrayAllocator (a std::string's) calls it itself.
KOV_API void offerBlock(void* aBlock, std::size_t aBytes) noexcept;

// An array of aBytes from operator new (aligned to anAlignment), its huge
// pages asked for as offerBlock does; releaseArray gives it back.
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
