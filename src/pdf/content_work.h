#pragma once
// A bound on the work a page's content asks for, counted through the forms it draws, for the
// implementation files of src/pdf/.
//
// Bytes alone do not bound the work: ten nested forms that each draw the next ten times hold
// 10^10 glyphs in 3 KB, and a form that draws itself (or two that draw each other) never ends.
// Before a page is drawn, read for its words, redacted or scanned, its content and the forms
// it reaches are read once each (a form's cost is kept and multiplied by its uses), and the
// page is refused when the operators or the glyphs it would draw pass the bounds, or when a
// form is reached again from within itself. The content is only tokenised, never interpreted:
// a few milliseconds for real pages.

#include <mupdf/pdf.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace pdf {

// Operators one page may run, each use of a form counting its own again: about ten times the
// densest real pages (maps, plots with a million points).
inline constexpr std::int64_t kMaxPageOperations = 10'000'000;
// Bytes of text one page may show (a glyph takes one or two): a hundred times a dense page.
// Each glyph costs a few hundred bytes in the text extraction and the redaction filter, so this
// also keeps a page's memory within a few hundred megabytes.
inline constexpr std::int64_t kMaxPageGlyphs = 1'000'000;

// Forms one page may draw, each use of a form within a form counted: the redaction copies a
// form for each place it is drawn (a couple of kilobytes each, and its content).
inline constexpr std::int64_t kMaxPageFormUses = 100'000;
// Content bytes one page may draw, each use of a form counting its bytes again.
inline constexpr std::int64_t kMaxPageDrawnBytes = std::int64_t{256} << 20;

// What the content of page `page` (from 0) and its annotations' appearances ask for.
struct PageWork {
  std::int64_t operations = 0;
  std::int64_t glyphs = 0;
  std::int64_t form_uses = 0;
  std::int64_t bytes = 0;
};

// Throws pdf::Error (the caller names the page) when a form of page `page` draws itself or
// the page's work passes the bounds above; also when reading takes longer than `time_bound`
// (zero: no bound). Gives the work counted (each bound plus one at most).
PageWork check_page_work(pdf_document* doc, int page,
                         std::chrono::milliseconds time_bound = std::chrono::milliseconds(0));

// The same for one stream drawn as a form (an annotation's appearance): `what` names it in the
// message.
PageWork check_form_work(pdf_document* doc, pdf_obj* form, const std::string& what);

}  // namespace pdf
