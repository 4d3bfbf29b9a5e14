/*
 * Sets glibc malloc's mmap threshold, which also stops its dynamic adjustment, and trims free
 * pages.
 */
#include "platform/desktop/heap_memory.h"

#include <malloc.h>

namespace korvana {

namespace {
constexpr int kLargeBlockBytes = 256 * 1024;
}  // namespace

void keepLargeBlocksApart() { mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes); }

void releaseFreeHeapPages() { malloc_trim(0); }

}  // namespace korvana
