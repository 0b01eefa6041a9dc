/*
 * Turns page points into canvas pixels by scaling with the zoom and then adding the page's corner,
 * and lays out the handles and toolbar around boxes already in canvas pixels. The toolbar position
 * alone is in window pixels, so the scroll offset is subtracted for it. `scale` enlarges the
 * selection display only, never the records.
 */
#include "model/canvas_geometry.h"

#include <algorithm>
#include <cmath>

#include "model/constants.h"

namespace quorel {

Rect record_canvas_rect(const Annotation& a, double page_x, double page_y, double zoom) {
  const double x = a.x * zoom + page_x, y = a.y * zoom + page_y;
  return {x, y, x + box_width(a) * zoom, y + box_height(a) * zoom};
}

int tk_font_pixel_size(double fontsize, double zoom) {
  constexpr double max_pixels = 100000;
  // For example, 11 points at zoom 1.5 is 16.5, which gives a size of -16.
  const double pixels = std::trunc(fontsize * zoom);
  // Written so that NaN takes the lower bound.
  if (!(pixels >= 1)) return -1;
  // The bound must come before the cast, since converting a double too large for int is undefined.
  // An infinite product ends at -100000.
  return -static_cast<int>(std::min(pixels, max_pixels));
}

TkFontSpec text_font(const Annotation& a, double zoom) {
  const FontFace& face = font_face(a.font);
  return {face.family, face.style, tk_font_pixel_size(a.fontsize, zoom)};
}

double text_baseline_y(const Annotation& a, double page_y, double zoom, std::size_t line) {
  const double lines_below = TEXT_LINE_FACTOR * static_cast<double>(line);
  return page_y + (a.y + (TEXT_BASELINE_FACTOR + lines_below) * a.fontsize) * zoom;
}

double shape_line_width(double thickness, double zoom) {
  // A thickness of 1.5 at zoom 1.5 gives 2, and 0.5 at zoom 1 gives 0. With 0.0 as the first
  // argument, std::max also turns NaN into 0.
  return std::max(0.0, std::trunc(thickness * zoom));
}

ShapeGeometry shape_geometry(const Annotation& a, double page_x, double page_y, double zoom) {
  return transformed(shape_outline(a), PageToCanvas(zoom, {page_x, page_y}));
}

std::array<ResizeHandle, 8> resize_handles(const Rect& b, double scale) {
  const double half = HANDLE_HALF_SIZE * scale;
  const double xm = (b.x0 + b.x1) / 2;
  const double ym = (b.y0 + b.y1) / 2;
  const std::array<std::pair<std::string_view, Point>, 8> points{{
      {"nw", {b.x0, b.y0}},
      {"n", {xm, b.y0}},
      {"ne", {b.x1, b.y0}},
      {"e", {b.x1, ym}},
      {"se", {b.x1, b.y1}},
      {"s", {xm, b.y1}},
      {"sw", {b.x0, b.y1}},
      {"w", {b.x0, ym}},
  }};
  std::array<ResizeHandle, 8> handles;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const auto& [name, c] = points[i];
    handles[i] = {name, c, {c.x - half, c.y - half, c.x + half, c.y + half}};
  }
  return handles;
}

Point rotation_handle_centre(const Rect& b, double scale) {
  // The canvas y grows downwards, so subtracting puts the handle above the box.
  return {(b.x0 + b.x1) / 2, b.y0 - ROTATION_HANDLE_OFFSET * scale};
}

Rect rotation_handle_oval(const Rect& b, double scale) {
  const Point c = rotation_handle_centre(b, scale);
  const double r = ROTATION_HANDLE_RADIUS * scale;
  return {c.x - r, c.y - r, c.x + r, c.y + r};
}

Point floating_toolbar_position(const Rect& box, double scroll_x, double scroll_y,
                                double toolbar_width, double toolbar_height, double canvas_width,
                                double canvas_height, bool above_rotation_handle,
                                const std::vector<Rect>& others, double scale) {
  const double margin = TOOLBAR_MARGIN * scale, inset = TOOLBAR_INSET * scale;
  const double ax = (box.x0 + box.x1) / 2 - scroll_x;
  // The handle's centre is only ROTATION_HANDLE_OFFSET above the box: a toolbar over the box
  // itself would cover it.
  const double top = above_rotation_handle ? rotation_handle_oval(box, scale).y0 : box.y0;
  const double px = ax - toolbar_width / 2;
  const double above = top - scroll_y - toolbar_height - margin;
  const double below = box.y1 - scroll_y + margin;
  auto fits = [&](double y) { return y >= inset && y + toolbar_height <= canvas_height - inset; };
  auto covers_others = [&](double y) {
    // `px` and `y` are window pixels while `others` are canvas pixels, so the scroll offset is
    // added back before comparing.
    const Rect at{px + scroll_x, y + scroll_y, px + scroll_x + toolbar_width,
                  y + scroll_y + toolbar_height};
    return std::any_of(others.begin(), others.end(), [&](const Rect& o) { return at.touches(o); });
  };
  double py = above;
  // Above is the default and stays even when neither place is good. With a margin of 10, a toolbar
  // 40 high and no scrolling, a top at 30 gives above = -20, which does not fit, so a box ending
  // at 100 gets the toolbar at 110 if that is free.
  if (fits(below) && !covers_others(below) && (!fits(above) || covers_others(above))) py = below;
  // max(lower, min(p, upper)) rather than std::clamp: the upper bound may be below the lower.
  return {std::max(inset, std::min(px, canvas_width - toolbar_width - inset)),
          std::max(inset, std::min(py, canvas_height - toolbar_height - inset))};
}

}  // namespace quorel
