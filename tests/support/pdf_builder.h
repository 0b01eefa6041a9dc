#pragma once
// Small PDFs built in memory for tests, so each test shows exactly what it checks.
//
// Every position is in page points as the page is displayed: origin at the top-left corner,
// y downwards, rotation applied (the editor's page space). The builder turns them into PDF
// user space itself, so a text placed at (72, 100) on a /Rotate 90 page is displayed there.
//
// `build_pdf` throws pdf::Error when MuPDF fails (for example an unknown font name).

#include <filesystem>
#include <string>
#include <vector>

#include "pdf/document.h"

namespace testpdf {

// One line of text in a standard font, started at a baseline point.
struct Text {
  double x = 72;
  double y = 72;
  std::string text;                // UTF-8; characters outside WinAnsi become '?'
  double size = 12;                // points
  std::string font = "Helvetica";  // a standard (base 14) font name
};

// A link annotation over a rectangle. Exactly one kind of target is used, in this order:
// `uri` (an external address), `named_dest` (a name in the catalog's /Dests, pointing at
// `target_page`), or `target_page` (an explicit destination; with `as_action` given as a
// GoTo action instead of /Dest).
struct Link {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int target_page = -1;
  std::string uri{};
  std::string named_dest{};
  bool as_action = false;
};

// Any other annotation, made by MuPDF with its appearance ("Square", "Circle", "Text",
// "Highlight"… as PDF subtype names).
struct Annot {
  std::string subtype = "Square";
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::string contents{};
};

struct Page {
  double width = 612;  // MediaBox, in PDF units (before rotation)
  double height = 792;
  int rotate = 0;  // /Rotate: 0, 90, 180 or 270
  // A /CropBox (x0, y0, x1, y1 in PDF units) when x1 > x0; the displayed page is that box.
  double crop[4] = {0, 0, 0, 0};
  std::vector<Text> texts{};
  std::vector<Link> links{};
  std::vector<Annot> annots{};
};

// A PDF file holding `pages` in order (no pages gives a valid empty document).
pdf::Bytes build_pdf(const std::vector<Page>& pages);

// A page holding one text line per string, 12-point Helvetica, 20 points apart from y = 72.
Page text_page(const std::vector<std::string>& lines, double width = 612, double height = 792);

// A file name given as a path or as UTF-8 text, as the program holds names. A std::string
// made a path directly would be read byte by byte on Windows (mingw's library), which garbles
// a user folder with an accent.
struct FileName {
  FileName(const std::filesystem::path& p) : path(p) {}
  FileName(const std::string& utf8);
  FileName(const char* utf8) : FileName(std::string(utf8)) {}
  std::filesystem::path path;
};

// Writes bytes to a file (plain write: test fixtures only). Throws std::runtime_error.
void write_file(const FileName& file, const pdf::Bytes& bytes);

// A copy protected with qpdf's AES encryption, 256-bit or, with `aes128`, 128-bit (an empty
// `user` password opens without asking, as readers do). Throws std::runtime_error when qpdf
// fails.
pdf::Bytes encrypt(const pdf::Bytes& plain, const std::string& user, const std::string& owner,
                   bool aes128 = false);

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace testpdf
