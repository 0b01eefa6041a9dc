#pragma once
// Plain geometry of the drawing and redaction layer. Page points: origin at the page's top-left
// corner as displayed, x to the right, y downwards (MuPDF's page space).

namespace pdf {

struct Point {
  double x = 0;
  double y = 0;
};

struct Rect {
  double x0 = 0;
  double y0 = 0;
  double x1 = 0;
  double y1 = 0;

  // The same rectangle with x0 <= x1 and y0 <= y1.
  Rect normalized() const {
    return {x0 < x1 ? x0 : x1, y0 < y1 ? y0 : y1, x0 < x1 ? x1 : x0, y0 < y1 ? y1 : y0};
  }
  bool empty() const { return !(x1 > x0) || !(y1 > y0); }
  bool contains(double x, double y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
  // True when the two (normalized) rectangles share at least a point.
  bool touches(const Rect& o) const { return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1; }
};

// A colour as fractions in [0, 1].
struct Rgb {
  double r = 0;
  double g = 0;
  double b = 0;
};

}  // namespace pdf
