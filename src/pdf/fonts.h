#pragma once
// Fonts for the texts burned into a document.
//
// Characters of WinAnsi (French accents, œ, €, ’, « », …) are written in the PDF standard font
// named by the record's font key, not embedded, so that readers show and extract them exactly.
// Other characters (Greek, Cyrillic, CJK, …) are written with an embedded fallback font that has
// them: DejaVu (family and weight matching the key where installed), then Droid Sans Fallback,
// then MuPDF's built-in emoji font. A fallback is embedded only in documents whose texts need it.
//
// Ownership: a FontSet belongs to one burn of one document and must not outlive it. Fonts
// loaded from files are kept for the process's lifetime (they never change) and dropped at exit.

#include <memory>
#include <string>
#include <vector>

#include "pdf/document.h"

struct pdf_obj;

namespace pdf {

// A piece of a text that is written with one font.
struct TextRun {
  int font = 0;        // index into the FontSet's fonts
  std::string bytes;   // the string operand of Tj for that font
  double advance = 0;  // width of the run in points at the size asked for
};

// A face that draws characters of a text, named as the system's font lists name it, so that
// the screen can draw them in the same face.
struct Face {
  std::string family;  // "DejaVu Serif", "Droid Sans Fallback"; for the standard fonts, the
                       // family of the face MuPDF draws them with ("Nimbus Roman")
  bool bold = false;
  bool italic = false;
  bool standard = false;  // the key's PDF standard font, written by name and not embedded
  bool operator==(const Face&) const = default;
};

// A piece of a text drawn in one face.
struct FaceRun {
  Face face;
  std::string text;              // the characters drawn, UTF-8 (U+FFFD or "?" for one no face has)
  double advance = 0;            // width of the run in points at the size asked for
  std::vector<double> advances;  // each character's, in the order of `text`
};

// The one split of a text into runs by the face that will draw each character: the key's
// standard font for WinAnsi characters, else the first face of the key's fallback chain that
// has it. Saving writes exactly these runs (FontSet::layout) and the canvas draws them, one
// after another at these advances. A line break is a character like any other here: lines are
// split before (quorel::text_lines). Throws Error when a font cannot be loaded.
std::vector<FaceRun> face_runs(const std::string& utf8, const std::string& font_key, double size);

// The nine font keys' standard font names ("helv" → "Helvetica", …); unknown keys → Helvetica.
const char* standard_font_name(const std::string& font_key);

// Width in points of `utf8` at `size` as a burn writes it with font key `font_key`: the measure
// of FontSet::layout, for placing a text before it is drawn. Throws Error when a font cannot be
// loaded.
double text_width(const std::string& utf8, const std::string& font_key, double size);

class FontSet {
 public:
  explicit FontSet(Document& doc);
  ~FontSet();
  FontSet(const FontSet&) = delete;
  FontSet& operator=(const FontSet&) = delete;

  // Splits UTF-8 text into runs with their fonts, the runs of face_runs (invalid UTF-8 reads as
  // U+FFFD). Throws Error when a font cannot be loaded.
  std::vector<TextRun> layout(const std::string& utf8, const std::string& font_key, double size);

  // The document's font object for a run's font, added to the document at first use. Borrowed
  // (the document owns it). Throws Error. For src/pdf/ only.
  pdf_obj* font_object(int font);

  // Before the document is written: cuts the embedded TrueType fonts down to the glyphs the
  // texts used (`subset`; whole fonts are for comparison), and gives them a text map of those
  // glyphs (MuPDF's own map, kept for a whole font, holds 16 bits per character: a character
  // above U+FFFF always gets this one). Throws Error.
  void finish(bool subset = true);

  struct Impl;

 private:
  friend double text_width(const std::string&, const std::string&, double);
  FontSet();  // measuring only: no document to add fonts to

  std::unique_ptr<Impl> impl_;
};

}  // namespace pdf
