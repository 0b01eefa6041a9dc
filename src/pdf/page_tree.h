#pragma once
// The page objects of a whole document in one pass over its page tree, for the
// implementation files of src/pdf/.
//
// MuPDF 1.21's own cache for this (pdf_load_page_tree) leaks every page object that is
// looked up while it is loaded, and looking pages up one by one without it walks the tree
// from the top each time (quadratic on the flat trees many writers make).

#include <mupdf/pdf.h>

namespace pdf {

// Fills `pages[0..count)` with the page objects of `doc` in page order (borrowed: the
// document keeps them). A tree that is not plain (a cycle, a wrong /Count, a node that is
// neither a page nor a page tree node) is left to MuPDF's own page-by-page lookup, which
// knows how to cope. Meant to run inside fz_try: throws through fz_throw.
void lookup_all_pages(fz_context* c, pdf_document* doc, pdf_obj** pages, int count);

}  // namespace pdf
