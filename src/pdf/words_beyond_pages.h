#pragma once
// Copies of censored words kept at the document level, outside the pages' content.
//
// A word censored on a page often stands elsewhere in the file too: in the outlines, the
// document information and the XMP metadata, form field values and their appearances,
// annotation texts, attachment names, named destinations, the structure tree's /ActualText,
// /Alt and /E. Each occurrence there (a whole word: no letter or digit right before or after it)
// is replaced by as many spaces as it has characters. Page content is left alone: what the
// pages show is the redaction's business, and a box over one occurrence must not take the
// others. Named destinations keep working: a name and the references to it change alike.
//
// Throws Error with MuPDF's description.

#include <string>
#include <vector>

#include "pdf/document.h"

namespace pdf {

struct BeyondPages {
  std::string place;  // "outlines", "document information", "XMP metadata", "form fields",
                      // "annotations", "attachments", "named destinations",
                      // "structure tree", "other objects"
  int count = 0;      // occurrences replaced there
};

// Replaces every occurrence of `words` (UTF-8, compared code point by code point, regardless of
// case when `ignore_case`) outside the pages' content. Returns where, in a fixed order, places
// without occurrences left out.
std::vector<BeyondPages> remove_words_beyond_pages(Document& doc,
                                                   const std::vector<std::string>& words,
                                                   bool ignore_case);

}  // namespace pdf
