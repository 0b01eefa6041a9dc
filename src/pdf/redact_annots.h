#pragma once
// The annotations a censure box takes with it, for the implementation files of src/pdf/.
//
// Every annotation whose rectangle touches a box goes, whatever its kind (a highlight's comment,
// an ink stroke or a stamp painted over the black would otherwise survive), and with it the
// annotations that belong to it: its popup, its replies (/IRT), the replies to those. A removed
// annotation's dictionary is emptied down to a hidden shell, since a structure tree or a form's
// field list may still refer to it.

#include <mupdf/pdf.h>

#include "pdf/page_geometry.h"

namespace pdf {

// Removes from `page_obj`'s /Annots what `boxes[0..count)` (page points) reach; `page_ctm` maps
// PDF user space to page points. Returns the number of annotations removed. Meant to run inside
// fz_try: throws through fz_throw. C calls only.
// Links without an appearance stream are left to trim_links (redact_links.h) when
// `keep_links`.
int remove_annotations_under(fz_context* c, pdf_obj* page_obj, const Rect* boxes, size_t count,
                             fz_matrix page_ctm, int keep_links = 0);

// A link without an appearance stream: what it shows is the page's, so its area can be cut.
int is_trimmable_link(fz_context* c, pdf_obj* annot);

// Empties a removed annotation down to a hidden shell (see above).
void empty_annotation(fz_context* c, pdf_obj* a);

}  // namespace pdf
