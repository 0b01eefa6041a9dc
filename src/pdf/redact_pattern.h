#pragma once
// Text in tiling patterns under censure boxes. The page's filter does not enter a pattern (it
// would filter the shared cell in place, in page coordinates), and text extraction reads a
// pattern's cell once, in its first tile only, so the check of the page cannot see what the
// other tiles show. Here the page is drawn once to learn where each pattern paints its tiles;
// then every tiling pattern of the page's resources is filtered apart, in its own space: a glyph
// of the cell goes when every tile that paints it puts it under a box (the copy of the pattern
// then replaces it in the page's resources), and stays when none does. A glyph that some tiles
// put under a box and others outside cannot go from some tiles only: it stays, and the
// redaction fails, naming the pattern (or, for a fill of so few tiles that each is drawn and
// read alone, the page's check names the text). So does text drawn in a pattern the page's
// resources do not hold (one used inside a form) whose tiles touch a box. Include only in src/pdf/
// implementation files.

#include <mupdf/pdf.h>

#include "pdf/page_geometry.h"

namespace pdf {

// Filters the text of the tiling patterns of page `page` (already redacted) under `boxes`
// (`count` of them, page points); `page_ctm` maps the page's user space to page points.
// Returns how many patterns were replaced. C calls only; throws MuPDF errors.
int redact_tiling_patterns(fz_context* c, pdf_document* doc, pdf_page* page, const Rect* boxes,
                           size_t count, fz_matrix page_ctm);

}  // namespace pdf
