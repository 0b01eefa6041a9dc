#pragma once
// Bad files for the tests of every entry point that reads outside input: damaged PDFs and
// pictures made on the spot, deterministic (random bytes come from a fixed seed), and a path
// full of characters that a shell or Tcl would interpret.
//
// Every maker returns the bytes of the file; `place` writes a row's file.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "pdf/document.h"

namespace badfile {

// What opening a PDF should give.
enum class Outcome {
  refused,  // an error naming the reason
  opens,    // a document with `pages` pages
  empty,    // a sound document without pages
};

// One input of a table. `file` is relative to the test's folder and may hold folders.
struct PdfCase {
  std::string name;                 // for the test's trace
  std::string file;                 // where the row's file goes
  std::optional<pdf::Bytes> bytes;  // none: the file is missing (deleted after being chosen)
  Outcome outcome = Outcome::refused;
  int pages = 0;          // pages of a document that opens
  std::string reason;     // a piece of the library's message for a refused file
  bool repaired = false;  // opens only after the library's repair
};

// `count` pseudo-random bytes (every value occurs), the same for the same seed.
pdf::Bytes random_bytes(size_t count, unsigned seed = 20240611);

// The first half of a file (for a PDF: cut in the middle of an object).
pdf::Bytes truncated(const pdf::Bytes& bytes);
// `pdf` with every offset of its cross-reference table moved 7 bytes on (MuPDF repairs it).
pdf::Bytes with_wrong_xref_offsets(const pdf::Bytes& pdf);
// `pdf` with every offset of its cross-reference table 0 (the objects are all there).
pdf::Bytes with_zero_xref_offsets(const pdf::Bytes& pdf);
// `pdf` with its font's entry pointing into the data of its first stream (MuPDF repairs it
// only once the font is needed).
pdf::Bytes with_entry_into_stream(const pdf::Bytes& pdf);
// `pdf` without its cross-reference table ("startxref" leads nowhere).
pdf::Bytes without_xref(const pdf::Bytes& pdf);
// `pdf` with its cross-reference table overwritten by garbage of the same length.
pdf::Bytes with_garbage_xref(const pdf::Bytes& pdf);
// A catalog without a page tree behind a garbage cross-reference table: the repair finds no
// page.
pdf::Bytes garbage_xref_without_pages();
// A PDF made of `objects` ("<< … >>" each, numbered from 1; object 1 is the catalog) with a
// correct cross-reference table.
pdf::Bytes from_objects(const std::vector<std::string>& objects);
// A small sound file of one page ("C1") whose page tree claims `count` pages.
pdf::Bytes claims_pages(long count);
// One page showing "Secret" whose content stream inflates to `bytes` more bytes (of spaces).
pdf::Bytes inflating_content(size_t bytes);
// One page showing "Secret" over an image of `side` × `side` RGB pixels held in a kilobyte.
pdf::Bytes huge_image_under_text(int side = 40000);
// A sound PDF whose page tree is empty.
pdf::Bytes no_pages();
// One page of `width` × `height` points with a line of text.
pdf::Bytes huge_page(double width = 20000, double height = 20000);

// Forms that cost without end. Each page shows "Hello Secret world" in its own content too.
// A page that draws a ring of `ring` forms, each drawing the next and the last the first (1: a
// form that draws itself).
pdf::Bytes form_ring(int ring);
// A sound page, and the same ring behind the appearance of a form field that no page shows:
// only the document-level scan meets it.
pdf::Bytes form_ring_in_field(int ring);
// A page drawing `levels` nested forms, each drawing the next `uses` times, the last showing
// "Secret": uses^levels glyphs in a few kilobytes.
pdf::Bytes nested_forms(int levels = 10, int uses = 10);
// A page showing one string of `bytes` bytes (deflated: a few kilobytes).
pdf::Bytes long_string(size_t bytes);
// A page of `fills` full-page fills: within the work bounds, but seconds to draw.
pdf::Bytes slow_page(int fills = 200000);

// The rows every PDF entry point is tried with, made from `good` (a sound PDF of `pages`
// pages, which the repaired rows keep) and written as `stem`-<row>.pdf: empty, random
// bytes, truncated, wrong and garbage cross-reference tables (repaired), a repair without
// pages, password-protected, no pages, deleted, a page count the file cannot back.
std::vector<PdfCase> damaged_pdfs(const pdf::Bytes& good, int pages, const std::string& stem);

// A path under a folder, both named with spaces, quotes, brackets, '$', ';' and non-ASCII
// letters: it must stay a plain file name everywhere.
std::string odd_path(const std::string& extension = ".pdf");

// Pictures.
// A sound RGB PNG of `width` × `height` pixels of one colour.
pdf::Bytes png(int width, int height);
// A PNG whose header announces `width` × `height` pixels, with one tiny data chunk.
pdf::Bytes png_header(int width, int height);
// A PNG whose signature, header and chunks are sound but whose pixel data is garbage.
pdf::Bytes damaged_png();
// A sound baseline JPEG of `width` × `height` pixels.
pdf::Bytes jpeg(int width, int height);
// A small JPEG whose frame header is rewritten to announce `width` × `height` pixels.
pdf::Bytes jpeg_announcing(int width, int height);
// A JPEG start marker, then garbage.
pdf::Bytes damaged_jpeg();
#ifdef _WIN32
// What a compressor of MuPDF's libjpeg (the Windows build's) takes as its client_data before
// jpeg_create_compress: the functions it allocates with (malloc and free). Without them it
// reads through a null pointer.
void* jpeg_client_memory();
#endif

// Writes `bytes` to `dir`/`file`, making its folders; returns the full path.
std::filesystem::path place(const std::filesystem::path& dir, const std::string& file,
                            const std::optional<pdf::Bytes>& bytes);
inline std::filesystem::path place(const std::filesystem::path& dir, const PdfCase& c) {
  return place(dir, c.file, c.bytes);
}

}  // namespace badfile
