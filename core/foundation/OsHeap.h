// OsHeap.h: the process's heap and the kernel's huge pages, the platform's
// way: what HeapPages needs to decide (HeapAdvice.h) and to act.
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

// What the environment, the process's malloc and the kernel say now.
HeapFacts osHeapFacts();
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
// would; false when the kernel cannot (older than Linux 5.14).
bool osMapNow(std::uintptr_t aFrom, std::uintptr_t aTo);
// What a small page costs to map now, in microseconds: a few pages of a
// mapping of its own, mapped and timed; a negative value when the kernel
// cannot map them ahead of a write (older than Linux 5.14).
double osSmallPageMicroseconds();
// Makes malloc grow its heap by aBytes more than it needs each time, and
// keep that much when it gives memory back (M_TOP_PAD).
void osSetHeapTopPad(std::size_t aBytes);

}  // namespace Kov

#endif
