#include "platform/memory_reuse.h"

#include <cstdlib>  // defines __GLIBC__ with glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

void reuse_freed_memory() noexcept {
#if defined(__GLIBC__)
  // Blocks up to 32 MiB come from the heap (a page at a high zoom), and up to 64 MiB free at
  // its top stay there. Setting either turns off glibc's own sliding thresholds, so both.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
}

}  // namespace platform
