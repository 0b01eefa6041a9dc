#pragma once
// Small PDFs written by hand for the burn tests, and ways to read a burned file back.

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "model/annotations.h"
#include "pdf/document.h"
#include "pdf/redact.h"

namespace burn_test {

// One page. Its resources always hold /F1 Times-Roman and /F2 Helvetica (WinAnsi, not
// embedded), /Im1 an 8 × 8 grey image stored uncompressed (value 200), and /Fm1 a form that
// shows "FormText" at (100, 700) in 12-point Times.
struct FixturePage {
  std::string content;  // the page's content operators
  std::string media_box = "0 0 612 792";
  std::string crop_box;  // none when empty
  int rotate = 0;
  std::vector<std::string> annots;  // annotation dictionaries, "<< … >>"
  std::string fonts;                // more entries of /Font ("/F3 @{0}")
  std::string resources;            // more resource entries ("/Properties << … >>")
  std::string entries;              // more entries of the page dictionary
};

// The content of /Fm1 unless the one shown by default.
inline const std::string FORM_CONTENT = "BT /F1 12 Tf 100 700 Td (FormText) Tj ET";

// A document with extras: `objects` are added after the pages; in every object, "@{k}" becomes
// a reference to objects[k] and "@p{k}" one to page k (from 0).
struct FixtureDoc {
  std::vector<FixturePage> pages;
  std::vector<std::string> objects;
  std::string catalog;  // more entries of the catalog
  std::string info;     // the document information dictionary, none when empty
  std::string form_content = FORM_CONTENT;
};

pdf::Bytes make_pdf(const std::vector<FixturePage>& pages,
                    const std::string& form_content = FORM_CONTENT);
pdf::Bytes make_pdf(const FixtureDoc& doc);

// For documents written object by object: a stream object's text (its /Length counted), and
// the file in which object i + 1 is objects[i], with its cross-reference table and a trailer
// naming `root` and, when not 0, `info`.
std::string stream(const std::string& dict, const std::string& data);
pdf::Bytes pdf_of_objects(const std::vector<std::string>& objects, int root, int info = 0);

// Content operators showing `lines` in 12-point Times at x = 72, the first baseline at
// `first_baseline` (PDF user space, y up), `leading` points apart.
std::string times_lines(const std::vector<std::string>& lines, double first_baseline,
                        double leading);

// The page's text as MuPDF extracts it, a line break where the baseline changes.
std::string page_text(const pdf::Bytes& pdf, int page);
std::vector<pdf::PageChar> chars_of(const pdf::Bytes& pdf, int page);
// The box (page points) of the first occurrence of `word` on the page; throws when absent.
pdf::Rect word_box(const pdf::Bytes& pdf, int page, const std::string& word);

// Records built field by field, as the editor's factories would.
quorel::Annotation censure_record(int page, const pdf::Rect& r);
quorel::Annotation text_record(int page, double x, double y, const std::string& text,
                               double size = 20, const std::string& font = "helv",
                               const std::string& color = "#FF0000");
quorel::Annotation shape_record(int page, const std::string& shape, double x, double y, double w,
                                double h, double rotation = 0, bool filled = false,
                                double thickness = 2, const std::string& color = "#0000FF");
quorel::Annotation image_record(int page, const std::string& path, double x, double y, double w,
                                double h);

// The tools of poppler-utils and qpdf below are run through support/tools.h: a missing or
// failing tool throws, and the test fails with its message.
std::filesystem::path write_temp(const pdf::Bytes& bytes, const std::string& name);
// Every stream of the file, decoded (qpdf --qdf), as one text.
std::string decoded_streams(const pdf::Bytes& pdf);
// The file with every object written out of its object stream, stream data as it was (the
// mutool built with the project's MuPDF); throws when that fails.
std::string plain_objects(const pdf::Bytes& pdf);
// True when `text` occurs literally or as a hex string in `haystack`.
bool contains_encoded(const std::string& haystack, const std::string& text);

// A rendering of the crop box by poppler (pdftoppm) at 72 dpi: one RGB pixel per page point.
// Throws when it cannot be made.
struct Rendering {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;
  std::array<int, 3> at(int x, int y) const;
};
Rendering render(const pdf::Bytes& pdf, int page);

}  // namespace burn_test
