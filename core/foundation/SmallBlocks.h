// SmallBlocks.h: the process's pools for small, numerous objects: the
// application's persistent objects and the blocks of their texts, and the
// engine's queued actions and undo steps (one of each per object a
// transaction inserts).
//
// Those classes route their operator new and delete here (texts: String's
// buffers).  A size up to kLargestPooled bytes is served by the BlockPool
// of its family and its size class (8 bytes apart for objects and texts,
// 16 for the rest); anything larger goes to the global operator new.
// Each family has pools of its own, so that a pool empties when its
// family's objects go: all of a transaction's actions go at its end, and
// their pools give back what they took (see BlockPool).  Each family and
// class has four pools, shards that threads are spread over, so that
// threads allocating at once seldom wait on each other; a block goes back
// to the shard it came from.  The pools live as
// long as the process (objects may be deleted during its exit).  Each
// thread keeps a few released text blocks of each class for its next
// texts (at most 32 per class), given back to the pools when it ends.
//
// Built with AddressSanitizer, every call goes to the global operator new
// and delete instead, so the sanitizer's own quarantine keeps reporting a
// use after delete, however soon the memory would have been reused.
//
// Thread-safety: may be called from any thread; a block may be released
// on another thread than the one that allocated it.
#ifndef KOV_CORE_FOUNDATION_SMALL_BLOCKS_H
#define KOV_CORE_FOUNDATION_SMALL_BLOCKS_H

#include <cstddef>

namespace Kov::SmallBlocks {

constexpr std::size_t kLargestPooled = 256;

// Records: the flat-file store's record blocks (its own copy of these
// pools, in the plug-in).  Objects: the application's persistent objects.
// Texts: String buffers.
enum class Family { Actions, UndoSteps, Records, Objects, Texts };
constexpr std::size_t kFamilies = 5;

// A block of at least aSize bytes, 16-byte aligned (Objects, Texts and
// Records: 8-byte aligned when aSize is no multiple of 16).
void* allocate(Family aFamily, std::size_t aSize);
// Gives back a block from allocate(); aFamily and aSize as asked then.
void release(Family aFamily, void* aBlock, std::size_t aSize) noexcept;
// As release(), for a block that may also have come from the global
// operator new: a block the family's pool does not hold goes to the global
// operator delete.  A class that takes its blocks here may have derived
// classes that allocate their own way but delete through it.
void releaseAny(Family aFamily, void* aBlock, std::size_t aSize) noexcept;

// Whether allocate() serves aSize from a pool in this build.
bool pools(std::size_t aSize);

}  // namespace Kov::SmallBlocks

#endif
