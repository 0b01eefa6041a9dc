// Filled rectangles, polylines and ellipses of PageDrawing.
#include <cmath>

#include "pdf/page_drawing.h"

namespace pdf {

namespace {

std::string color_op(const Rgb& c, const char* op) {
  return pdf_number(c.r) + " " + pdf_number(c.g) + " " + pdf_number(c.b) + " " + op + "\n";
}

std::string pt(double x, double y) {
  return pdf_number(x) + " " + pdf_number(y);
}

}  // namespace

void PageDrawing::fill_rect(const Rect& r, const Rgb& color) {
  Rect n = r.normalized();
  ops_ += "q\n" + color_op(color, "rg") + pt(n.x0, n.y0) + " " + pt(n.x1 - n.x0, n.y1 - n.y0) +
          " re f\nQ\n";
}

// Ends the current path: stroke when the width is above 0, fill when asked. A zero width never
// strokes: readers would draw it as a one-pixel hairline, not as no outline.
void PageDrawing::paint(double width, bool filled, bool closed_path) {
  bool stroke = std::isfinite(width) && width > 0;
  if (closed_path) ops_ += "h\n";
  ops_ += stroke && filled ? "B\n" : stroke ? "S\n" : "f\n";
}

void PageDrawing::polyline(const std::vector<Point>& points, bool closed, const Rgb& color,
                           double width, bool filled) {
  bool stroke = std::isfinite(width) && width > 0;
  filled = filled && closed;
  if (points.size() < 2 || (!stroke && !filled)) return;
  ops_ += "q\n" + color_op(color, "RG") + color_op(color, "rg");
  if (stroke) ops_ += pdf_number(width) + " w\n";
  ops_ += pt(points[0].x, points[0].y) + " m\n";
  for (size_t i = 1; i < points.size(); ++i) ops_ += pt(points[i].x, points[i].y) + " l\n";
  paint(width, filled, closed);
  ops_ += "Q\n";
}

void PageDrawing::ellipse(const Rect& box, const Rgb& color, double width, bool filled) {
  bool stroke = std::isfinite(width) && width > 0;
  if (!stroke && !filled) return;
  Rect b = box.normalized();
  const double k = 0.5522847498;  // Bézier control distance of a quarter circle
  double cx = (b.x0 + b.x1) / 2, cy = (b.y0 + b.y1) / 2;
  double rx = (b.x1 - b.x0) / 2, ry = (b.y1 - b.y0) / 2;
  ops_ += "q\n" + color_op(color, "RG") + color_op(color, "rg");
  if (stroke) ops_ += pdf_number(width) + " w\n";
  ops_ += pt(cx + rx, cy) + " m\n";
  ops_ +=
      pt(cx + rx, cy + k * ry) + " " + pt(cx + k * rx, cy + ry) + " " + pt(cx, cy + ry) + " c\n";
  ops_ +=
      pt(cx - k * rx, cy + ry) + " " + pt(cx - rx, cy + k * ry) + " " + pt(cx - rx, cy) + " c\n";
  ops_ +=
      pt(cx - rx, cy - k * ry) + " " + pt(cx - k * rx, cy - ry) + " " + pt(cx, cy - ry) + " c\n";
  ops_ +=
      pt(cx + k * rx, cy - ry) + " " + pt(cx + rx, cy - k * ry) + " " + pt(cx + rx, cy) + " c\n";
  paint(width, filled, true);
  ops_ += "Q\n";
}

}  // namespace pdf
