// Texts of PageDrawing: runs in the standard font of the key, fallback fonts where needed.
#include <cmath>

#include "pdf/page_drawing.h"

namespace pdf {

namespace {

std::string hex_string(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string s = "<";
  for (unsigned char b : bytes) {
    s += digits[b >> 4];
    s += digits[b & 15];
  }
  return s + ">";
}

}  // namespace

void PageDrawing::text(double x, double baseline, const std::string& utf8,
                       const std::string& font_key, double size, const Rgb& color) {
  if (utf8.empty() || !std::isfinite(size) || size <= 0) return;
  std::vector<TextRun> runs = fonts_.layout(utf8, font_key, size);
  std::string ops = "q\n" + pdf_number(color.r) + " " + pdf_number(color.g) + " " +
                    pdf_number(color.b) + " rg\nBT\n";
  double pen = x;
  for (const auto& run : runs) {
    std::string name;
    for (const auto& [font, n] : font_names_)
      if (font == run.font) name = n;
    if (name.empty()) {
      name = add_resource("Font", "QF", fonts_.font_object(run.font));
      font_names_.emplace_back(run.font, name);
    }
    // Page points run downwards: the text matrix flips y back so that glyphs stand upright.
    ops += "/" + name + " " + pdf_number(size) + " Tf\n1 0 0 -1 " + pdf_number(pen) + " " +
           pdf_number(baseline) + " Tm\n" + hex_string(run.bytes) + " Tj\n";
    pen += run.advance;
  }
  ops_ += ops + "ET\nQ\n";
}

}  // namespace pdf
