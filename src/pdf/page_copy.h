#pragma once
// A new PDF made of chosen pages of several source documents (merging, hand-over copies).
//
// Each page is copied with what it needs to look as in its source: contents, resources,
// page boxes, rotation, user unit, transparency group, and its annotations. Link
// annotations whose target is a page that is not copied (or a target that cannot be found)
// are left out; a kept internal link points at the page's copy. Nothing of the sources'
// document level is carried: no outlines, named destinations, form fields (widgets keep
// their appearance), metadata, document information or page labels.
//
// Ownership: the sources are consumed: their in-memory objects are rewritten while the
// pages are copied (never their bytes), and each is closed once its pages are copied. Throws
// `pdf::Error` (a page index outside a source, MuPDF's description of any failure).

#include <functional>
#include <vector>

#include "pdf/document.h"

namespace pdf {

struct PageSelection {
  Document source;
  std::vector<int> pages;  // indices from 0, in the order wanted in the new file
  // Degrees clockwise (a multiple of 90) added to each copied page's own /Rotate, one per
  // entry of `pages`; empty: every page as it is.
  std::vector<int> turns{};
};

// The pages of every selection, selection after selection, written into memory by the one
// writer (pdf/write.h). No selection, or no pages, gives a valid document without pages.
// `progress`, when given, is told the pages copied so far out of the total before each
// selection, between steps of a few dozen pages (the same count may come several times) and
// once all are copied (before the file is written); what it throws ends the copy.
using CopyProgress = std::function<void(int done, int total)>;
Bytes copy_pages(std::vector<PageSelection> selections, const CopyProgress& progress = {});

}  // namespace pdf
