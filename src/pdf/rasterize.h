#pragma once
// A page drawn into pixels, for the implementation files of src/pdf/ (the rendering of the page
// view and thumbnails, and the proof of a written file).

#include <mupdf/fitz.h>

namespace pdf {

// `page` drawn on white at `scale` pixels per point, annotations included, into a new RGB
// pixmap that covers `box` (pixels at that scale), without alpha or, with `alpha`, with an
// alpha of 255 at every pixel. `cookie`, which may be null, can stop the drawing. C calls
// only; throws MuPDF errors, with the pixmap freed.
fz_pixmap* rasterize_page(fz_context* c, fz_page* page, fz_irect box, float scale,
                          fz_cookie* cookie, bool alpha = false);

}  // namespace pdf
