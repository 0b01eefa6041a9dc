#pragma once
// Glyphs taken out of content one by one, by what they spell, for the implementation files of
// src/pdf/ (the censored words beyond the pages: words_beyond_pages.cpp). The content runs twice
// through MuPDF's sanitize filter, which reads each glyph's text: the first run reads the
// text, the caller marks the glyphs that spell a word, the second run drops them. On a page's
// content only the glyphs of hidden optional-content layers are read; the glyphs the page shows
// are the censure boxes' business.

#include <mupdf/pdf.h>

#include <string>
#include <vector>

namespace pdf {

// The glyphs a content stream shows, read through MuPDF's content filter: their text (through
// the font's encoding or ToUnicode map, whatever the string's form or its split in a TJ array)
// and, on the second run over the same content, which of them go. Forms it draws are read in
// drawing order, each placement on its own (the filter gives each a copy of its own).
struct GlyphPass {
  std::u32string text;     // the glyphs' text, a space where one glyph does not follow on
  std::vector<int> owner;  // glyph index of each character of `text`; -1 for those spaces
  std::u32string joined;   // the glyphs' text with no such spaces
  std::vector<int> joined_owner;
  std::vector<char> drop;  // by glyph index, for the second run
  int glyphs = 0;
  bool removing = false;
  fz_point end{0, 0};  // where the previous glyph's advance ends, in user space
  // A page's content: only the glyphs of hidden optional-content layers are read (the others
  // are the boxes' business); `hiding` holds, for each open marked-content sequence and form,
  // whether it hides what it draws, `hidden` how many of them do.
  bool hidden_only = false;
  std::vector<char> hiding;
  int hidden = 0;
  int unreadable = 0;  // glyphs read without a text: no word can be looked for in them
};

// Runs `xobj`'s content through the filters with `g` deciding on each glyph; the filtered
// content, with the resources it uses, replaces the stream's when `update`. C calls only;
// throws MuPDF errors.
void filter_glyphs(fz_context* c, pdf_document* doc, pdf_obj* xobj, GlyphPass* g, int update);

// Whether content drawn with resources `res` can hide anything (optional content), looked for
// down the forms: pages without it need not be read.
int may_hide(fz_context* c, pdf_obj* res, int depth);

// Runs the content of page `page` through the filters with `g` deciding on each glyph of its
// hidden layers; the filtered content replaces the page's when `update`. C calls only; throws
// MuPDF errors.
void filter_page_glyphs(fz_context* c, pdf_document* doc, int page, GlyphPass* g, int update);

}  // namespace pdf
