#pragma once
// Preparing a page for MuPDF's content filter so that removing glyphs moves nothing else.
//
// MuPDF 1.21's filter defers text positioning until the next glyph it keeps, and the deferred
// positioning goes wrong in two ways:
// - it survives ET/BT: when the removed glyphs end a text object, the Td and the advance that led
//   to them are added to the next object's own positioning;
// - a deferred horizontal move is written as a TJ number after any change of font size or
//   horizontal scaling, so it is scaled by the new size (this happens even when nothing is
//   removed, to a kerning number that ends a TJ before a size change).
// The rewrite makes both impossible without changing what the content draws: every BT is
// followed by an identity Tm (what BT sets anyway), and where text is shown after a change of
// size or scaling away from the start of its line, the line matrix is set again with a Tm and
// the way along the line is given by one TJ number in the new size.
//
// Include only in src/pdf/ implementation files (MuPDF types). Single-threaded, like the
// process's one fz_context.

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

namespace pdf {

// A form rewritten in place, with what is needed to put it back: its content is shared with
// every other page that draws it.
struct AnchoredForm {
  int num;          // object number
  fz_buffer* raw;   // original stream data, still encoded
  pdf_obj* filter;  // original /Filter and /DecodeParms (null when absent)
  pdf_obj* parms;
};

struct Anchoring {
  AnchoredForm* forms = nullptr;  // fz_malloc'd
  int count = 0;
  int capacity = 0;
};

// Rewrites the page's content (into one new content stream) and, in place, every form XObject it
// draws, directly or through other forms. Records the forms in `a`, also when it throws
// part-way. C calls only: throws MuPDF errors (call inside fz_try).
void anchor_text_objects(fz_context* c, pdf_document* doc, pdf_obj* page_obj, Anchoring* a);

// Puts back the original content of the forms recorded in `a` and frees the record. Call once
// the filter has made its own copies of the forms (instance_forms), and on every failure path.
// Never throws.
void restore_anchored_forms(fz_context* c, pdf_document* doc, Anchoring* a);

}  // namespace pdf
