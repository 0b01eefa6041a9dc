#pragma once
// How the C library hands memory back to the system.
//
// The page view frees and allocates a few megabytes per page at every zoom (MuPDF's pixmaps,
// Tk's photo buffers). glibc gives large blocks back to the system at once and takes fresh
// pages for the next ones, and the kernel's zero-filling of those pages costs as much as the
// drawing. `reuse_freed_memory` keeps up to a few tens of megabytes of freed memory for the
// next allocations instead: the peak stays the same, the memory held after a zoom out may be
// that much higher. Elsewhere than with glibc it does nothing.

namespace platform {

void reuse_freed_memory() noexcept;

}  // namespace platform
