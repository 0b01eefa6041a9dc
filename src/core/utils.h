#pragma once
// Geometry and colour functions shared by the canvas drawing and saving.

#include <array>
#include <string>
#include <utility>

namespace quorel {

// A page's top-left corner and size in canvas pixels at the current zoom.
struct PagePos {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  bool operator==(const PagePos&) const = default;
};

struct Point {
  double x = 0;
  double y = 0;
};

// Turns (px, py) about (cx, cy) by angle_deg; positive is clockwise on screen (y down).
Point rotate_point(double px, double py, double cx, double cy, double angle_deg);

// "#RRGGBB" (any number of leading '#', either case) → fractions in [0, 1].
// Throws std::invalid_argument when fewer than six hexadecimal digits follow the '#'.
std::array<double, 3> hex_to_rgb(const std::string& color);

Point canvas_to_pdf(double canvas_x, double canvas_y, const PagePos& page_pos, double zoom);
Point pdf_to_canvas(double pdf_x, double pdf_y, const PagePos& page_pos, double zoom);

}  // namespace quorel
