#pragma once
// The usable size of a block from std::malloc, as the C library keeps it: an allocator that
// counts what it hands out reads it there rather than storing the size in front of every block.

#include <malloc.h>

#include <cstddef>

namespace platform {

inline size_t block_size(void* block) {
#ifdef _WIN32
  return _msize(block);
#else
  return malloc_usable_size(block);
#endif
}

}  // namespace platform
