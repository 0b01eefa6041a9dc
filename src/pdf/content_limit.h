#pragma once
// A bound on what a page's content may inflate to, for the implementation files of src/pdf/.
//
// A small file can hold a content stream that inflates to gigabytes: read and interpreted, it
// keeps every path that draws or reads the page busy for minutes. Every such path (rendering,
// words, the characters a redaction checks) first measures the page's content streams, and
// those of the forms its resources hold, and fails at the bound.

#include <mupdf/pdf.h>

#include <cstdint>

namespace pdf {

// 256 MiB of operators: far beyond the densest real pages (maps, plots), read in well under a
// second.
inline constexpr std::int64_t kMaxContentBytes = std::int64_t{256} << 20;

// Throws (fz_throw, FZ_ERROR_LIMIT) when the content of page `page_obj` inflates to more than
// kMaxContentBytes. Meant to run inside fz_try; C calls only.
void check_content_size(fz_context* c, pdf_obj* page_obj);

}  // namespace pdf
