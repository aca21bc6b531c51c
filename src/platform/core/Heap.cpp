#include "platform/core/Heap.hpp"

#include <cstdlib>  // defines __GLIBC__ where it is glibc
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

void keepHeapBetweenFrames() {
#if defined(__GLIBC__)
  // Rasters up to 32 MB (glibc's largest setting) come from the heap rather than fresh mappings,
  // and up to as much freed memory stays at its top for the next frame's rasters. Smaller
  // settings (4 and 8 MB) leave most of the page faults in place.
  constexpr int kKept = 32 << 20;
  mallopt(M_MMAP_THRESHOLD, kKept);
  mallopt(M_TRIM_THRESHOLD, kKept);
#endif
}

void releaseFreeHeap() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace platform
