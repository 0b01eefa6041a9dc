#pragma once
// The one geometry vocabulary of the program, from the records to the canvas and the saved file.
//
// Page points: origin at the page's top-left corner as displayed, x to the right, y downwards
// (MuPDF's page space, the records' space). Canvas pixels: the same orientation, each page placed
// at its corner on the canvas and scaled by the zoom. A rectangle is always given by its
// top-left corner (x0, y0) and its bottom-right corner (x1, y1), whatever the space.
//
// Header only and free of any library: every layer, down to the PDF layer, includes it.

#include <cmath>
#include <numbers>

namespace quorel {

struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
};

struct Rect {
  double x0 = 0;  // left
  double y0 = 0;  // top
  double x1 = 0;  // right
  double y1 = 0;  // bottom

  double width() const { return x1 - x0; }
  double height() const { return y1 - y0; }
  Point centre() const { return {(x0 + x1) / 2, (y0 + y1) / 2}; }
  // The same rectangle with x0 <= x1 and y0 <= y1.
  Rect normalized() const {
    return {x0 < x1 ? x0 : x1, y0 < y1 ? y0 : y1, x0 < x1 ? x1 : x0, y0 < y1 ? y1 : y0};
  }
  bool empty() const { return !(x1 > x0) || !(y1 > y0); }
  bool contains(double x, double y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
  // True when the two (normalized) rectangles share at least a point.
  bool touches(const Rect& o) const { return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1; }
  bool operator==(const Rect&) const = default;
};

// A page's size in points as displayed (crop box, rotation applied).
struct PageSize {
  double width = 0;
  double height = 0;
  bool operator==(const PageSize&) const = default;
};

// A page's slot on the canvas: its top-left corner and its size in canvas pixels at the
// current zoom.
struct PagePos {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  bool operator==(const PagePos&) const = default;
};

// Page points to canvas pixels: scaled by the zoom, then moved to the page's corner. A uniform
// scale and a move, so a shape turned in page points is the same shape turned on the canvas.
struct PageToCanvas {
  double zoom = 1;
  Point origin;  // the page's top-left corner on the canvas

  PageToCanvas() = default;
  PageToCanvas(double zoom_, Point origin_) : zoom(zoom_), origin(origin_) {}
  PageToCanvas(const PagePos& page, double zoom_) : zoom(zoom_), origin{page.x, page.y} {}

  Point apply(const Point& p) const { return {p.x * zoom + origin.x, p.y * zoom + origin.y}; }
  Rect apply(const Rect& r) const {
    const Point a = apply(Point{r.x0, r.y0}), b = apply(Point{r.x1, r.y1});
    return {a.x, a.y, b.x, b.y};
  }
  // Canvas pixels back to page points.
  Point inverse(const Point& c) const { return {(c.x - origin.x) / zoom, (c.y - origin.y) / zoom}; }
};

// Turns (px, py) about (cx, cy) by angle_deg; positive is clockwise on screen (y down).
inline Point rotate_point(double px, double py, double cx, double cy, double angle_deg) {
  const double a = angle_deg * std::numbers::pi / 180.0;
  const double dx = px - cx;
  const double dy = py - cy;
  const double c = std::cos(a);
  const double s = std::sin(a);
  return {cx + dx * c - dy * s, cy + dx * s + dy * c};
}

}  // namespace quorel
