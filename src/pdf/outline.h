#pragma once
// The document's outline (its bookmarks), as MuPDF reads it: the entries in reading order,
// each with its depth and link, so that a view can show the top level first and the rest on
// demand, and resolve a destination when it is followed.
//
// Bounded: at most MAX_OUTLINE_ENTRIES entries and MAX_OUTLINE_DEPTH levels are read (a file
// may hold any number). Throws pdf::Error when the outline cannot be read.

#include <string>
#include <vector>

#include "pdf/document.h"

namespace pdf {

inline constexpr int MAX_OUTLINE_ENTRIES = 50000;
inline constexpr int MAX_OUTLINE_DEPTH = 32;

struct OutlineEntry {
  std::string title;  // UTF-8
  int depth = 0;      // 0 for the top level
  std::string uri;    // its link, resolved by outline_target when followed
};

// Where an entry leads: the page from 0 (-1 when its link names none in the document) and the
// height on the page, in points from the top (0: none).
struct OutlineTarget {
  int page = -1;
  double y = 0;
};

std::vector<OutlineEntry> read_outline(const Document& doc);
OutlineTarget outline_target(const Document& doc, const std::string& uri);

}  // namespace pdf
