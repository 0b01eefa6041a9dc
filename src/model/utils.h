#pragma once
// Geometry and colour functions shared by the canvas drawing and saving.

#include <array>
#include <cstddef>
#include <string>
#include <utility>

#include "model/geometry.h"

namespace quorel {

// "#RRGGBB" (any number of leading '#', either case) → fractions in [0, 1].
// Throws std::invalid_argument when fewer than six hexadecimal digits follow the '#'.
std::array<double, 3> hex_to_rgb(const std::string& color);

// `text` (UTF-8) cut in the middle to `most` characters (code points) with "…", so that both its
// start and its end (the part of a file name that tells versions apart) stay readable.
std::string elide_middle(const std::string& text, std::size_t most);

Point canvas_to_pdf(double canvas_x, double canvas_y, const PagePos& page_pos, double zoom);
Point pdf_to_canvas(double pdf_x, double pdf_y, const PagePos& page_pos, double zoom);

}  // namespace quorel
