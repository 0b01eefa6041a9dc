#pragma once
// The one writer: every save, in-memory copy and merge writes its document through it, with one
// garbage collection and compression policy.
//
// Always a whole file (never incremental, so nothing removed from the pages survives in the
// bytes), garbage collected so that what no page refers to any more is dropped (unless the
// caller says the document holds nothing else, see WriteOptions), streams deflated
// and small objects packed into object streams (a save with nothing added is no larger than its
// input; not when images are left uncompressed, see WriteOptions). An encrypted document (one that
// opened without a password: owner password only) is written decrypted unless the caller keeps
// its encryption.
//
// Throws pdf::Error with MuPDF's description.

#include "pdf/document.h"

struct pdf_document;

namespace pdf {

// Garbage level 4 also merges duplicate objects, but MuPDF (1.21 and 1.27 alike) compares them
// pairwise: its cost grows with the square of the object count (193 s for a 2415-page manual,
// against 0.2 s at level 2). Level 2 still drops every unreferenced object, so nothing removed by
// a redaction survives, and renumbers the rest. Measured by bench/save_bench.cpp (writing
// alone): 1000 objects 0.09 s, 2000 0.35 s, 4000 1.9 s, 8000 7.4 s, 16000 34 s at level 4,
// against 0.02–0.18 s at level 2; 2500 objects keep level 4 near 0.5 s. (Those figures are
// MuPDF's own level 4; the writer now merges duplicates itself by hash, see write.cpp, and the
// limit has not been measured again.)
inline constexpr int kGarbageFullMaxObjects = 2500;

// The level the writer uses for a document of `object_count` objects: 4 up to
// kGarbageFullMaxObjects, 2 above.
int garbage_level_for(int object_count);

struct WriteOptions {
  bool compress_images = true;  // deflate image streams that are stored uncompressed
  // An encrypted document is written with its own encryption (same passwords, same
  // permissions) rather than decrypted.
  bool keep_encryption = false;
  // The size the file is likely to have, reserved for it before writing (a document's own input
  // size when 0, see below).
  size_t expected_size = 0;
  // False for a document that holds nothing but what its pages reach, as one made by copying
  // pages into a new document: the search for unreferenced objects (a walk through every
  // object, then their renumbering) would find none, and is skipped; duplicates are still
  // merged up to kGarbageFullMaxObjects.
  bool collect_garbage = true;
};

struct Written {
  Bytes bytes;
  int garbage_level = 0;  // the level the policy chose
};

// The document's objects (the size of its cross-reference table).
int object_count(const Document& doc);

// Writes the whole document by the policy above. The Document overload reserves the document's
// input size unless `expected_size` says otherwise.
Written write_document(pdf_document* doc, const WriteOptions& options = {});
Written write_document(Document& doc, const WriteOptions& options = {});

}  // namespace pdf
