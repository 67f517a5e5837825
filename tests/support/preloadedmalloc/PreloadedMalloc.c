/* PreloadedMalloc.c: a stand-in for another allocator, preloaded into a
 * test process (LD_PRELOAD) to show what the library leaves alone when
 * malloc is not glibc's.  It defines malloc and its family itself, as a
 * replacing allocator does, and serves them from glibc's implementation
 * underneath. */
#include <stddef.h>

extern void* __libc_malloc(size_t aSize);
extern void* __libc_calloc(size_t aCount, size_t aSize);
extern void* __libc_realloc(void* aBlock, size_t aSize);
extern void* __libc_memalign(size_t anAlignment, size_t aSize);
extern void __libc_free(void* aBlock);

void* malloc(size_t aSize) { return __libc_malloc(aSize); }
void* calloc(size_t aCount, size_t aSize) { return __libc_calloc(aCount, aSize); }
void* realloc(void* aBlock, size_t aSize) { return __libc_realloc(aBlock, aSize); }
void* memalign(size_t anAlignment, size_t aSize) { return __libc_memalign(anAlignment, aSize); }
void* aligned_alloc(size_t anAlignment, size_t aSize) { return __libc_memalign(anAlignment, aSize); }
int posix_memalign(void** aBlock, size_t anAlignment, size_t aSize) {
    void* block = __libc_memalign(anAlignment, aSize);
    if (block == NULL) return 12; /* ENOMEM */
    *aBlock = block;
    return 0;
}
void free(void* aBlock) { __libc_free(aBlock); }
