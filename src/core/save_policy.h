#pragma once
// Which garbage collection level a full save uses.
//
// Level 4 also merges duplicate objects and streams, but MuPDF 1.21 compares them pairwise: its
// cost grows with the square of the object count (measured: 193 s for a 2415-page manual, against
// 0.2 s at level 2). Level 2 still drops every unreferenced object — so nothing removed by a
// redaction survives — and renumbers the rest; only the merging of duplicates is given up.

namespace quorel {

// Above this many objects in the cross-reference table level 4 is no longer fast. Measured by
// bench/save_bench.cpp (writing alone): 1000 objects 0.09 s, 2000 0.35 s, 4000 1.9 s, 8000 7.4 s,
// 16000 34 s at level 4, against 0.02–0.18 s at level 2. 2500 objects keep level 4 near 0.5 s.
inline constexpr int GARBAGE_FULL_MAX_OBJECTS = 2500;

// The garbage level for writing a document with `object_count` objects: 4 up to
// GARBAGE_FULL_MAX_OBJECTS, 2 above.
int garbage_level_for(int object_count);

}  // namespace quorel
