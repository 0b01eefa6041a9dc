#pragma once
// The words of a page with their boxes, for the censor mode's word layer.
//
// A word is a run of non-space characters of one text line; its box is in page points
// (top-left origin, y down, as the page is displayed) and the list is in the PDF library's
// reading order. A page without extractable text gives an empty list.
// Throws `pdf::Error` with the library's description when the page cannot be read.

#include <string>
#include <vector>

#include "pdf/document.h"
#include "pdf/page_geometry.h"

namespace quorel {

struct Word {
  std::string text;  // UTF-8, never empty
  double x0 = 0;
  double y0 = 0;
  double x1 = 0;
  double y1 = 0;
  // On a slanted line, one censure box per character, for the word box reaches its neighbours
  // (see pdf/words.h); empty otherwise.
  std::vector<pdf::Rect> pieces{};
  bool vertical = false;  // on a line running down or up the page (turned text or page)
};

// The censure boxes that cover `w` and take none of its neighbours' characters: its pieces, or
// its box.
std::vector<pdf::Rect> censure_boxes(const Word& w);

std::vector<Word> get_page_words(const pdf::Document& doc, int page);

// Word boxes run from the font's ascender to its descender, so in tightly set text the boxes
// of adjacent lines overlap. Where a word's box reaches into the box of a word on the next
// line below it (they share some width, and each one's middle lies outside the other), both
// are cut where they meet halfway through the overlap. Words of one line are left alone. Words
// of lines running down the page are cut the same way across, against the lines beside them.
void trim_adjacent_lines(std::vector<Word>& words);

}  // namespace quorel
