#pragma once
// The proof of a burn: the written bytes read back as a new document, in a MuPDF context of its
// own (pdf::OwnContext), as another reader would read them. Nothing the burn left in memory
// (its document, its store of fonts and images, a repair it met) takes part, so a burn that
// reported success while its changes never reached the file fails here.
//
// Throws ProofError, whose message begins with "page N: " (N from 1) when it concerns a page.

#include <memory>
#include <string>
#include <vector>

#include "pdf/document.h"
#include "pdf/page_geometry.h"

namespace pdf {

class ProofError : public Error {
 public:
  using Error::Error;
};

// A text the burn drew over a page (after its boxes), as the drawing pass placed it.
struct DrawnText {
  double x = 0;         // where the first glyph starts, page points
  double baseline = 0;  // y of the baseline
  double size = 0;      // font size, points
  std::string text;     // UTF-8, one line
  double width = 0;     // its advance, points (0: not measured, its size per character)
};

// What the burn did to one page.
struct BurnedPage {
  int page = 0;             // from 0
  std::vector<Rect> boxes;  // the censure boxes: nothing they cover may remain or show
  // Areas the burn drew other objects into after the boxes (they may show over a box).
  std::vector<Rect> drawn_over;
  std::vector<DrawnText> texts;
};

// Checks `written` against `original` (both opened with `password` when they need one):
// - it opens soundly, without repair, and has `pages` pages (at least one);
// - on each page of `burned` that has boxes, no character the boxes cover remains (the
//   redaction's own rule, pdf/redact_check.h), the texts drawn there aside, and every pixel of
//   the boxes outside `drawn_over` renders black;
// - every page not in `burned` has the same content as in `original` (its decoded content
//   streams, or else the same characters in the same places).
void prove_written(std::shared_ptr<const Bytes> original, std::shared_ptr<const Bytes> written,
                   const std::string& password, int pages, const std::vector<BurnedPage>& burned);

}  // namespace pdf
