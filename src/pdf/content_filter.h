#pragma once
// A content stream run through MuPDF's sanitize filter, for the implementation files of
// src/pdf/.

#include <mupdf/pdf.h>

namespace pdf {

// The content of `stream` (a form, a pattern, an appearance stream) run, with its own
// resources and in its own user space, through the sanitize filter with `opts` and `sopts`.
// Returns the filtered content and sets `*new_res` to the resources it uses; the caller drops
// both. C calls only; throws MuPDF errors, leaving nothing to drop.
fz_buffer* filter_stream_content(fz_context* c, pdf_document* doc, pdf_obj* stream,
                                 pdf_filter_options* opts, pdf_sanitize_filter_options* sopts,
                                 pdf_obj** new_res);

}  // namespace pdf
