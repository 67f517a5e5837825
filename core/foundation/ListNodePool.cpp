// ListNodePool.cpp: the blocks of PtrList nodes, kept for reuse per thread.
//
// A lazy fetch of a many-member adds one list node per partner, and a
// collection deletes those lists by the thousand.  glibc's malloc then
// serves each new node after a search of its bins (about 180 instructions a
// node in the walk of 1,000 parents with 10 children each).  A deleted
// node's block goes instead on a list kept by the deleting thread, and the
// next node takes it back in a few instructions.  Every PtrListNode<T> has
// one size (a vtable pointer, the next node, the item); other sizes (an
// iterator made with new) are not kept.
//
// At most kKept blocks are kept per thread (24 B each: 384 KB), the rest go
// back to malloc, and a thread's blocks go back when it ends.  A node deleted
// while its thread ends, after that, goes straight back to malloc.  Under
// AddressSanitizer a kept block is poisoned, so a use of a node after its
// delete is still reported.
#include <db/Lists.h>

#include "core/foundation/PoolPoisoning.h"

#include <new>

namespace Kov::detail {

namespace {

constexpr std::size_t kNodeBytes = sizeof(PtrListNode<void>);
constexpr unsigned kKept = 16384;

struct KeptBlock {
    KeptBlock* next;
};
static_assert(sizeof(KeptBlock) <= kNodeBytes);

// Plain data without a destructor, so that it can be reached after the
// thread's destructors ran (closed then), and without the guard a
// thread_local object with a destructor costs on every access.
struct Kept {
    KeptBlock* head;
    unsigned count;
    bool armed;
    bool closed;
};
thread_local Kept kept __attribute__((tls_model("initial-exec"))) = {nullptr, 0, false, false};

// Gives the thread's kept blocks back when it ends.
struct KeptOwner {
    ~KeptOwner() {
        kept.closed = true;
        KeptBlock* block = kept.head;
        while (block != nullptr) {
            unpoisonHeldBlock(block, kNodeBytes);
            KeptBlock* next = block->next;
            ::operator delete(block, kNodeBytes);
            block = next;
        }
        kept.head = nullptr;
        kept.count = 0;
    }
};

[[gnu::noinline]] void armOwner() {
    static thread_local KeptOwner owner;
    (void)owner;
    kept.armed = true;
}

}  // namespace

void* takeListNode(std::size_t aBytes) {
    KeptBlock* block = kept.head;
    if (aBytes != kNodeBytes || block == nullptr) return ::operator new(aBytes);
    unpoisonHeldBlock(block, kNodeBytes);
    kept.head = block->next;
    --kept.count;
    return block;
}

void giveListNode(void* aBlock, std::size_t aBytes) noexcept {
    if (aBytes != kNodeBytes || kept.count >= kKept || kept.closed) {
        ::operator delete(aBlock, aBytes);
        return;
    }
    // The first block kept by this thread makes sure they go back.
    if (!kept.armed) armOwner();
    KeptBlock* block = static_cast<KeptBlock*>(aBlock);
    block->next = kept.head;
    poisonHeldBlock(block, kNodeBytes);
    kept.head = block;
    ++kept.count;
}

}  // namespace Kov::detail
