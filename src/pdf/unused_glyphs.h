#pragma once
// Fonts keep what their glyphs mean after the pages stop showing them: a /ToUnicode map may give
// a censored word for a glyph (a ligature, a logo), and a Type 3 glyph's procedure may draw the
// word. Once no page shows such a glyph any more (the boxes removed it), its map entry and its
// procedure go from the font; a glyph still shown somewhere keeps both, so nothing the pages show
// or the text they give changes.
//
// Which glyphs are shown is what MuPDF draws: every page's content with the forms, patterns and
// the normal appearances of the annotations it draws. Hidden layers and other appearances
// are read beyond the pages first (pdf/words_beyond_pages.h), which takes out the glyphs there
// that spell a word; run this after it.
//
// Throws Error with MuPDF's description.

#include <string>
#include <vector>

#include "pdf/document.h"
#include "pdf/words_beyond_pages.h"

namespace pdf {

// Returns "font maps" (entries removed) and "Type 3 glyphs" (procedures removed), those with a
// count only.
std::vector<BeyondPages> remove_unused_glyphs_of_words(Document& doc,
                                                       const std::vector<WordsToRemove>& sets);

}  // namespace pdf
