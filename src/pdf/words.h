#pragma once
// The words of a page, from MuPDF's structured text.
//
// The page's content with its annotations and form fields, as drawn. Each text line is split on
// white space; a word's box is the union of its characters' boxes (the rectangles around their
// quads; for a glyph without advance, the font's box around its origin), in page points (top-left
// origin, y down, rotation applied: the page space of `Document::page_size`). Words come in MuPDF's
// order: block by block, line by line, left to right within a line. Image blocks are ignored.
//
// On a line that runs neither across nor down the page (text turned by 30°), the word's box
// also covers the ends of its neighbours on the line and of the lines beside it, so it cannot
// serve as a censure box; `pieces` then gives one box per character instead: the rectangle
// around the glyph's ink turned with the line, shrunk about its centre to four fifths, which
// holds the glyph's ink centre and no neighbour's.
//
// Throws `pdf::Error` with MuPDF's description (bad page index, broken content).
//
// `char_boxes` lets a part of a word be censored (a name glued to its neighbours).

#include <string>
#include <vector>

#include "pdf/document.h"
#include "pdf/page_geometry.h"

namespace pdf {

struct Word {
  std::string text;  // UTF-8
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::vector<Rect> pieces;  // empty on a line across or down the page
  // The box of each character, one per code point of `text`, in the same page points.
  std::vector<Rect> char_boxes;
  int line = 0;           // the text line's number on the page, from 0: words of one line share it
  bool vertical = false;  // on a line running down or up the page
};

std::vector<Word> extract_words(const Document& doc, int page);

}  // namespace pdf
