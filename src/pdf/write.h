#pragma once
// Writing a whole document into memory: never incremental, so nothing removed from the pages
// survives in the bytes, with garbage collection to drop what no page refers to any more.
//
// Throws pdf::Error with MuPDF's description.

#include "pdf/document.h"

namespace pdf {

struct WriteOptions {
  int garbage = 4;              // MuPDF's garbage level, 1 to 4 (0 is raised to 1)
  bool compress_images = true;  // deflate image streams that are stored uncompressed
  // An encrypted document is written with its own encryption (same passwords, same
  // permissions) rather than decrypted.
  bool keep_encryption = false;
};

// The document's objects (the size of its cross-reference table).
int object_count(const Document& doc);

// Writes the whole document; an encrypted one decrypted unless `keep_encryption`.
// Uncompressed streams are always deflated; uncompressed image streams only when `compress_images`
// is set (MuPDF 1.21 deflates images with every other stream whatever its image option says, so
// that case deflates the other streams itself).
Bytes write_document(Document& doc, const WriteOptions& opts);

}  // namespace pdf
