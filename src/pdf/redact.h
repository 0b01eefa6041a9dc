#pragma once
// True redaction of page areas, and the page's characters for checking what is left.
//
// A glyph is removed when a box covers more than a hair of its ink (the rule of redact_check.h;
// MuPDF's own redaction removes every glyph whose box merely touches the area, which takes
// letters from tightly set lines above and below, and the box it measures spans the font's whole
// height). Line art wholly
// under a box is removed. Image pixels touching a box are painted over in the image data itself;
// every annotation touching a box is removed with its popup and replies (redact_annots.h). Line art
// that only crosses a box stays (the black box drawn later covers it). Text a tiling pattern
// draws under a box goes from the pattern's cell, or the redaction fails (redact_pattern.h).
// Everything outside the boxes stays exactly where it was: the build mends MuPDF's filter where
// it moved text that stays (third_party/mupdf/patches), and the characters are checked after it
// (redact_check.h). A page whose boxes take nothing away keeps its content and resources as
// they were.
//
// All functions throw pdf::Error on failure.

#include <string>
#include <vector>

#include "pdf/document.h"
#include "pdf/page_geometry.h"

namespace pdf {

struct PageChar {
  int c = 0;     // Unicode code point (U+FFFD when the font gives none)
  Rect box;      // page points: the box of the glyph's ink
  Point origin;  // start of the glyph on its baseline, page points
  // On a line that runs neither across nor down the page: `box` is the rectangle around the
  // turned glyph and reaches beyond its ink, so only its centre counts (redact_check.h).
  bool turned = false;
  // On a line running left to right across the page: its baseline is `origin.y`, and the part of
  // its ink above it is the letter's body (a p's bowl, without its descender).
  bool across = false;
};

// Every character of a page, with the text of its annotations, in page points.
std::vector<PageChar> page_chars(Document& doc, int page);
// The characters of the page's own content only, its annotations aside (the scrub beyond the
// pages may rightly change their appearances); read as page_chars reads them, without its bounds.
std::vector<PageChar> page_content_chars(const Document& doc, int page);

// Removes the content under `boxes` (page points) from page `page`, then reads the page's text
// again and throws Error, with a description, when a character a box takes is still there, or
// when a character outside the boxes was lost, changed or moved (by more than 0.05 pt). Does not
// draw the black boxes; when `black` is given, it receives the areas to paint, one per box in
// order: the box (normalized) grown to the ink of every glyph it took. Returns the phrases taken
// away: each run of removed words (one word when a box took it alone), the punctuation at its
// ends set aside.
std::vector<std::string> redact_page(Document& doc, int page, const std::vector<Rect>& boxes,
                                     std::vector<Rect>* black = nullptr);

}  // namespace pdf
