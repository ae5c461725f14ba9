// glibc's allocator: a fixed threshold for blocks of their own pages, and malloc_trim.
#include "engine/platform/Memory.h"

// Any C library header defines __GLIBC__ where glibc is the C library.
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine::Memory {

void MapLargeBlocks() {
#if defined(__GLIBC__)
    // Setting the threshold also stops glibc from moving it (and the trim threshold with it).
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

void ReturnFreePages() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace engine::Memory
