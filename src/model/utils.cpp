/*
 * Parses colours digit by digit, shortens text by code point rather than by byte, and converts
 * points between canvas and page through one PageToCanvas mapping, applied in one direction and
 * inverted in the other.
 */
#include "model/utils.h"

#include <cmath>
#include <stdexcept>
#include <vector>

namespace quorel {

namespace {

int hex_digit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

}  // namespace

std::array<double, 3> hex_to_rgb(const std::string& color) {
  std::size_t at = color.find_first_not_of('#');
  if (at == std::string::npos) at = color.size();
  // Read the digits one by one: a general number parser would also take signs, blanks or "0x".
  std::array<double, 3> rgb{};
  for (double& channel : rgb) {
    const int hi = at + 1 < color.size() ? hex_digit(color[at]) : -1;
    const int lo = at + 1 < color.size() ? hex_digit(color[at + 1]) : -1;
    if (hi < 0 || lo < 0)
      throw std::invalid_argument("not a colour of the form #RRGGBB: \"" + color + "\"");
    // Two digits make 0 to 255, so "#FF8000" gives 1.0, about 0.502 and 0.0; characters after the
    // sixth digit are not looked at.
    channel = (hi * 16 + lo) / 255.0;
    at += 2;
  }
  return rgb;
}

std::string elide_middle(const std::string& text, std::size_t most) {
  std::vector<std::size_t> starts;  // byte offset of each character
  for (std::size_t i = 0; i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
  if (starts.size() <= most || most < 3) return text;
  // The ellipsis takes one character and the tail gets the odd one: ten characters cut to 6 keep 2
  // and 3.
  const std::size_t head = (most - 1) / 2, tail = most - 1 - head;
  return text.substr(0, starts[head]) + "…" + text.substr(starts[starts.size() - tail]);
}

Point canvas_to_pdf(double canvas_x, double canvas_y, const PagePos& page_pos, double zoom) {
  return PageToCanvas(page_pos, zoom).inverse({canvas_x, canvas_y});
}

Point pdf_to_canvas(double pdf_x, double pdf_y, const PagePos& page_pos, double zoom) {
  return PageToCanvas(page_pos, zoom).apply(Point{pdf_x, pdf_y});
}

}  // namespace quorel
