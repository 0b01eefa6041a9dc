#pragma once
// Saving into the PDF: the annotation records burned into a fresh copy of the pristine PDF.
//
// For each page, in page order: the censure boxes are applied as true redactions (the glyphs
// whose ink a box covers by more than a hair, the image pixels and the annotations under it
// are removed, a link crossing it keeping its parts outside unless its target names a censored
// word (pdf/redact_links.h), and the page is checked for any such glyph left, pdf/redact_check.h);
// then the black boxes, each grown to the ink of the glyphs it took, and every other record of the
// page are drawn in list order over the page's content. The phrases the boxes took away (and
// `BurnOptions::words`) are then taken out of the document level as well, or only reported there
// without `remove_copies_beyond_pages` (see pdf/words_beyond_pages.h). The result is the whole file
// (never an incremental update), garbage collected and deflated.
//
// The document is opened anew from `pristine` at every call: no document the caller holds is
// changed, and burning twice gives every object exactly once. A document without a page is
// refused. When MuPDF repairs the document in the middle of the burn (which drops the changes
// made before), the burn starts again on a document repaired first. The written bytes are then
// read back as a new document in a MuPDF context of their own and checked (pdf/proof.h): no
// character a box covers, the boxes black, the same page count, and the pages without records as
// they were; a failure fails the burn, naming the page.
//
// Throws BurnError whose message is the reason, beginning with "page N: " (N from 1) when it
// concerns a page. A picture that draws nothing (an empty box, a missing file) is left out and
// the burn goes on; so is one whose file cannot be read, unless `fail_on_unreadable_picture`
// (the editor's policy: a picture the user sees must not vanish from the saved page; the
// command line leaves it out with a warning). `BurnReport` lists what was left out.

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/annotations.h"
#include "pdf/document.h"
#include "pdf/page_geometry.h"
#include "pdf/words_beyond_pages.h"

namespace quorel {

class BurnError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct BurnOptions {
  // Deflate image streams stored uncompressed (the `compress_on_save` preference). Other streams
  // are always deflated.
  bool compress_images = true;
  // A picture file that is there but cannot be decoded fails the burn instead of being left out.
  bool fail_on_unreadable_picture = false;
  // Words or phrases to take out of the document level too (outlines, metadata, form
  // fields…), beside the ones the censure boxes removed from the pages; compared regardless of
  // case when `ignore_case` (the boxes' words too), and inside other words when
  // `inside_words` (model/text_match.h).
  std::vector<std::string> words{};
  bool ignore_case = false;
  bool inside_words = false;
  // Whether the copies of those words in the document-level places (bookmarks, metadata, form
  // fields, annotation texts, attachment names, named destinations, the structure tree…) are
  // removed. Without, they stay and `BurnReport::kept_beyond_pages` says what would have
  // changed; the pages' hidden layers lose their copies either way.
  bool remove_copies_beyond_pages = true;
  // The password `pristine` needs (the one its document was opened with; empty for none).
  std::string password{};
  // An encrypted document keeps its protection in the result; otherwise it comes out
  // decrypted.
  bool keep_encryption = true;
  // The page count the caller's document had when it was opened (none: -1). A document read
  // again with another count is refused rather than saved with pages missing.
  int pages = -1;
  // For tests of the proof: changes the written bytes before they are read back.
  std::function<void(pdf::Bytes&)> written_hook{};
};

struct BurnReport {
  struct SkippedPicture {
    int page = 0;  // from 0
    std::string image_path;
    std::string reason;
  };
  std::vector<SkippedPicture> skipped_pictures;
  int garbage_level = 0;  // the level the file was written with
  // Per page (from 0) with censure boxes, the areas painted black: each box grown to the ink of
  // the glyphs it took, in the order of the records.
  std::map<int, std::vector<pdf::Rect>> black_boxes;
  // Where copies of the censored words were removed beyond the pages, and how many.
  std::vector<pdf::BeyondPages> beyond_pages;
  // Where they stand in the document-level places and were left, without
  // `remove_copies_beyond_pages`.
  std::vector<pdf::BeyondPages> kept_beyond_pages;
};

pdf::Bytes burn_document(std::shared_ptr<const pdf::Bytes> pristine, const AnnotationList& records,
                         const BurnOptions& options = {}, BurnReport* report = nullptr);
// The records made from the document the burn opened, before anything is drawn: records placed
// by the pages' sizes read them from the page tree the burn walks anyway, instead of from a
// document of their own.
using RecordsOfDocument = std::function<AnnotationList(const pdf::Document&)>;
pdf::Bytes burn_document(std::shared_ptr<const pdf::Bytes> pristine,
                         const RecordsOfDocument& records, const BurnOptions& options = {},
                         BurnReport* report = nullptr);
// Convenience: copies the bytes first.
pdf::Bytes burn_document(const pdf::Bytes& pristine, const AnnotationList& records,
                         const BurnOptions& options = {}, BurnReport* report = nullptr);

}  // namespace quorel
