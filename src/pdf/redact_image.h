#pragma once
// The pixels a censure box takes from the images of a page, for the implementation files of
// src/pdf/.
//
// An image that a box reaches is replaced by a copy whose pixels wholly under the box are black
// (its soft mask's cleared likewise), so that the blanked area never shows beside the black box;
// an image mask is made fine enough first that what lies outside the boxes keeps its pixels and
// loses every pixel the box touches. The copy keeps the image's colour space (a device space stays
// one), and a JPEG photo stays a JPEG at about its own quality and size.

#include <mupdf/pdf.h>

#include <cstddef>

#include "pdf/page_geometry.h"

namespace pdf {

// The boxes of one page as the content filter's callbacks see them. Plain data shared with C.
struct PageBoxes {
  const Rect* boxes = nullptr;
  size_t count = 0;
  fz_matrix page_ctm = fz_identity;  // PDF user space → page points
  mutable int taken = 0;             // what the callbacks took away or changed
};

// Whether `r` (page points) touches one of the boxes.
bool touches_any(const PageBoxes& boxes, const fz_rect& r);

// The quality (1–100) on libjpeg's scale whose quantisation tables come nearest the tables of the
// JPEG file `data`; 92 when it holds none that can be read.
int jpeg_quality(const unsigned char* data, size_t size) noexcept;

// The content filter's image callback, for every image drawn (XObject or inline) with `ctm`
// mapping its unit square to PDF user space: returns the image to keep or null to remove it.
// MuPDF 1.21 writes back a changed inline image not at all: an inline image that touches a box
// goes whole, which removes more than needed but never less.
//
// Ownership of the result differs in MuPDF 1.21 (found with LeakSanitizer, confirmed in libmupdf):
// a replacement is always taken over, and so is an inline image returned as it came; an XObject
// image returned as it came is used as is and never dropped, so returning a new reference to it
// leaked one image per placement and save. C calls only; throws MuPDF errors.
fz_image* redact_image(fz_context* c, const PageBoxes& boxes, fz_matrix ctm, const char* name,
                       fz_image* image);

}  // namespace pdf
