// OsHeap.h: the process's heap and the kernel's huge pages, the platform's
// way: what HeapPages needs to decide (HeapAdvice.h) and to act.  Only
// called once huge pages were asked for.
//
// The heap is glibc's main heap, the one malloc grows with brk and the one
// the main thread allocates from; its end moves as malloc grows or trims
// it.
//
// Thread-safety: every function may be called from any thread.
#ifndef KOV_CORE_FOUNDATION_OS_HEAP_H
#define KOV_CORE_FOUNDATION_OS_HEAP_H

#include "core/foundation/HeapAdvice.h"

#include <cstddef>
#include <cstdint>

namespace Kov {

// Fills in what the process's malloc and the kernel say now, and what the
// environment says of malloc's settings (all of aFacts but the library's
// own setting and the application's call).
void osGatherHeapFacts(HeapFacts& aFacts);
// The size of a huge page (2 MiB where the kernel does not say).
std::size_t osHugePageSize();
// The size of a small page.
std::size_t osPageSize();
// The end of the heap now.
std::uintptr_t osHeapEnd();
// Asks for huge pages for the pages of [aFrom, aTo) (rounded out to whole
// pages), where they are mapped.
void osAdviseHugePages(std::uintptr_t aFrom, std::uintptr_t aTo);
// Takes the request back for [aFrom, aTo) (whole pages): the huge pages
// mapped there stay, and no more are made there.
void osWithdrawHugePages(std::uintptr_t aFrom, std::uintptr_t aTo);
// Maps the pages of [aFrom, aTo) now (whole pages), as a first write
// would; where the kernel cannot (older than Linux 5.14), the first write
// does.
void osMapNow(std::uintptr_t aFrom, std::uintptr_t aTo);
// Makes malloc grow its heap by aBytes more than it needs each time, and
// keep that much when it gives memory back (M_TOP_PAD).
void osSetHeapTopPad(std::size_t aBytes);

}  // namespace Kov

#endif
