#pragma once
// Which garbage collection level a full save uses.
//
// Level 4 also merges duplicate objects and streams, but MuPDF 1.21 compares them pairwise: its
// cost grows with the square of the object count (measured: 193 s for a 2415-page manual, against
// 0.2 s at level 2). Level 2 still drops every unreferenced object — so nothing removed by a
// redaction survives — and renumbers the rest; only the merging of duplicates is given up.

namespace quorel {

// Above this many objects in the cross-reference table level 4 is no longer fast (bench/
// save_bench.cpp measures it).
inline constexpr int GARBAGE_FULL_MAX_OBJECTS = 20000;

// The garbage level for writing a document with `object_count` objects: 4 up to
// GARBAGE_FULL_MAX_OBJECTS, 2 above.
int garbage_level_for(int object_count);

}  // namespace quorel
