/*
 * Turns pointer positions into displacements, boxes and angles, and tests which boxes a moving
 * pointer meets. A resize goes through three steps: resize_origin reads the record's box,
 * resized_box derives a new box from it, and apply_resize writes that back. Nothing is remembered
 * between calls, so resized_box expects the whole displacement since the press along with the box
 * of that moment.
 */
#include "model/gestures.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "model/constants.h"

namespace quorel {

Rect hit_square(double cx, double cy, double half_size) {
  return {cx - half_size, cy - half_size, cx + half_size, cy + half_size};
}

std::optional<std::string> tag_suffix(const std::vector<std::string>& tags,
                                      std::string_view prefix) {
  // The first match in tag order wins, and a tag equal to the prefix gives an empty string, not
  // nullopt.
  for (const std::string& tag : tags)
    if (tag.starts_with(prefix)) return tag.substr(prefix.size());
  return std::nullopt;
}

// `zoom` must not be zero, since it divides both differences.
Point pointer_displacement(double press_x, double press_y, double cx, double cy, double zoom) {
  return {(cx - press_x) / zoom, (cy - press_y) / zoom};
}

ResizeOrigin resize_origin(const Annotation& a) {
  return {a.x, a.y, box_width(a), box_height(a)};
}

ResizeOrigin resized_box(std::string_view handle, const ResizeOrigin& o, double dx, double dy) {
  ResizeOrigin r = o;
  auto contains = [&](char c) { return handle.find(c) != std::string_view::npos; };
  if (contains('e')) {
    r.w = std::max(MIN_RESIZE_SIZE, o.w + dx);
  } else if (contains('w')) {
    // Capping the shift, not the width, keeps the right edge still. With a width of
    // MIN_RESIZE_SIZE + 30 and dx = 50, c is 30: x moves by 30 and the width ends at the minimum.
    const double c = std::min(o.w - MIN_RESIZE_SIZE, dx);
    r.x = o.x + c;
    r.w = o.w - c;
  }
  if (contains('s')) {
    r.h = std::max(MIN_RESIZE_SIZE, o.h + dy);
  } else if (contains('n')) {
    const double c = std::min(o.h - MIN_RESIZE_SIZE, dy);
    r.y = o.y + c;
    r.h = o.h - c;
  }
  return r;
}

void apply_resize(Annotation& a, const ResizeOrigin& box) {
  a.x = box.x;
  a.y = box.y;
  a.width = box.w;
  a.height = box.h;
  a.size.reset();
}

double pointer_angle(const Point& centre, const Point& pointer) {
  return std::atan2(pointer.y - centre.y, pointer.x - centre.x) * 180.0 / std::numbers::pi;
}

double normalize_rotation(double degrees) {
  double r = std::fmod(degrees, 360.0);
  // fmod keeps the sign of its first argument: −390 leaves −30, which becomes 330.
  if (r < 0) r += 360.0;
  // A tiny negative remainder plus 360 rounds to 360 itself.
  if (r >= 360.0) r = 0;
  return r;
}

// A jump of the pointer angle across ±180 vanishes in the reduction: from 350 with the pointer
// going from 170 to −170, 350 − 340 gives 10, the same as turning by 20.
double rotated_angle(double start_rotation, double start_angle, double current_angle) {
  return normalize_rotation(start_rotation + (current_angle - start_angle));
}

bool press_goes_to_body(const Rect& b, const Point& p, std::string_view shape, double scale) {
  if (p.x < b.x0 || p.x > b.x1 || p.y < b.y0 || p.y > b.y1) return false;
  const double small = SMALL_OBJECT_SIZE * scale, reach = HANDLE_REACH * scale;
  if (b.x1 - b.x0 < small || b.y1 - b.y0 < small) return true;
  // The apex lies on the top handle's point: inside the box the triangle wins there, and the
  // handle is still grabbed from above the apex.
  return shape == "triangle" && std::abs(p.x - (b.x0 + b.x1) / 2) <= reach && p.y - b.y0 <= reach;
}

Point box_centre(const Rect& b) {
  return {(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2};
}

bool sweep_touches(const Point& from, const Point& to, double half_size, const Rect& box) {
  // The moving square touches the box exactly when its centre's segment meets the box grown by
  // the half side; the segment is clipped against each slab in turn (Liang-Barsky).
  double t0 = 0, t1 = 1;
  // Narrows [t0, t1], the part of the move during which the centre is inside the slabs tested so
  // far. Both axes share it, so meeting them at different times does not count. Moving x from 0 to
  // 100 against a grown slab of 35 to 55 leaves 0.35 to 0.55. A zero delta is decided by the start
  // alone, which avoids dividing by zero.
  auto clip = [&](double start, double delta, double lo, double hi) {
    if (delta == 0) return start >= lo && start <= hi;
    double a = (lo - start) / delta, b = (hi - start) / delta;
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    return t0 <= t1;
  };
  return clip(from.x, to.x - from.x, box.x0 - half_size, box.x1 + half_size) &&
         clip(from.y, to.y - from.y, box.y0 - half_size, box.y1 + half_size);
}

Rect sweep_bounds(const Point& from, const Point& to, double half_size) {
  return {std::min(from.x, to.x) - half_size, std::min(from.y, to.y) - half_size,
          std::max(from.x, to.x) + half_size, std::max(from.y, to.y) + half_size};
}

}  // namespace quorel
