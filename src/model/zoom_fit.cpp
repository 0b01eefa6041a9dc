/*
 * Turns page sizes and the view's size into a zoom, and relates canvas points to page points. Both
 * fits divide the pixels left after the margins, which do not scale, by a size in page points,
 * then round and clamp the quotient in the same way. A caller can keep a spot in place by taking
 * its page point with the old layout and zoom, then asking where it lies with the new ones.
 */
#include "model/zoom_fit.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/constants.h"

namespace quorel {

namespace {

// An infinite or NaN width counts as 0 too, so that one bad page cannot spoil the sum of its row.
double width_of(const std::vector<std::optional<PageSize>>& sizes, std::size_t page) {
  const auto& s = sizes[page];
  return s && std::isfinite(s->width) && s->width > 0 ? s->width : 0;
}

// Squared distance from `c` to the slot of `p` (0 inside).
double distance2(const PagePos& p, Point c) {
  const double dx = c.x < p.x ? p.x - c.x : (c.x > p.x + p.width ? c.x - p.x - p.width : 0);
  const double dy = c.y < p.y ? p.y - c.y : (c.y > p.y + p.height ? c.y - p.y - p.height : 0);
  return dx * dx + dy * dy;
}

}  // namespace

std::optional<double> fit_zoom_on_grid(double zoom) {
  // std::clamp would hand NaN through, while infinities simply land on a bound.
  if (std::isnan(zoom)) return std::nullopt;
  const double clamped = std::clamp(zoom, ZOOM_MIN, ZOOM_MAX);
  // A quotient a hair below a thousandth (1.2349999…) still gives that thousandth.
  const double grid = std::floor(clamped * 1000 + 1e-6) / 1000;
  // Rounding down can slip below ZOOM_MIN when that bound is not itself a whole thousandth.
  return std::clamp(grid, ZOOM_MIN, ZOOM_MAX);
}

std::optional<double> fit_width_zoom(const std::vector<std::optional<PageSize>>& sizes,
                                     const std::vector<int>& in_view, double view_width) {
  if (sizes.empty()) return std::nullopt;
  const std::size_t per_row = static_cast<std::size_t>(PAGES_PER_ROW);
  const std::size_t columns = std::min(sizes.size(), per_row);
  std::vector<std::size_t> rows;
  for (int p : in_view)
    if (p >= 0 && static_cast<std::size_t>(p) < sizes.size())
      rows.push_back(static_cast<std::size_t>(p) / per_row);
  if (rows.empty()) rows.push_back(0);
  double widest = 0;
  for (std::size_t row : rows) {
    const std::size_t first = row * per_row;
    // Each row comes from an existing page, or is row 0 of a non-empty document, so `end` exceeds
    // `first` and the division below is never by zero.
    const std::size_t end = std::min(sizes.size(), first + per_row);
    double width = 0;
    for (std::size_t p = first; p < end; ++p) width += width_of(sizes, p);
    // A lone page at the end of the document stands for a full row of its width.
    width *= static_cast<double>(columns) / static_cast<double>(end - first);
    widest = std::max(widest, width);
  }
  // Two columns have three margins. In a view narrower than its margins this is negative, and the
  // grid step then gives ZOOM_MIN.
  const double room = view_width - static_cast<double>(columns + 1) * PAGE_SPACING;
  if (!(widest > 0) || !std::isfinite(widest)) return std::nullopt;
  return fit_zoom_on_grid(room / widest);
}

std::optional<double> fit_page_zoom(const PageSize& page, double view_width, double view_height) {
  if (!(page.width > 0) || !(page.height > 0) || !std::isfinite(page.width) ||
      !std::isfinite(page.height))
    return std::nullopt;
  const double across = (view_width - 2 * PAGE_SPACING) / page.width;
  const double down = (view_height - 2 * PAGE_SPACING) / page.height;
  return fit_zoom_on_grid(std::min(across, down));
}

std::optional<int> main_page_in_view(const std::vector<PagePos>& layout,
                                     const std::vector<int>& in_view, const Rect& view) {
  std::optional<int> best;
  // Lower than an empty overlap, so that a page with no visible part is still chosen when nothing
  // better is listed.
  double best_area = -1;
  for (int p : in_view) {
    if (p < 0 || static_cast<std::size_t>(p) >= layout.size()) continue;
    const PagePos& s = layout[static_cast<std::size_t>(p)];
    const double w = std::max(0.0, std::min(view.x1, s.x + s.width) - std::max(view.x0, s.x));
    const double h = std::max(0.0, std::min(view.y1, s.y + s.height) - std::max(view.y0, s.y));
    if (w * h > best_area) {
      best_area = w * h;
      best = p;
    }
  }
  return best;
}

std::optional<PagePoint> page_point_at(const std::vector<PagePos>& layout, double zoom, Point c) {
  if (layout.empty() || !(zoom > 0)) return std::nullopt;
  std::size_t nearest = 0;
  double best = std::numeric_limits<double>::infinity();
  for (std::size_t p = 0; p < layout.size() && best > 0; ++p) {
    const double d = distance2(layout[p], c);
    if (d < best) {
      best = d;
      nearest = p;
    }
  }
  const PagePos& s = layout[nearest];
  // With a slot at x 20 and zoom 2, canvas x 120 gives 50; canvas_point_of turns it back as 20 +
  // 50 * 2.
  return PagePoint{static_cast<int>(nearest), {(c.x - s.x) / zoom, (c.y - s.y) / zoom}};
}

std::optional<Point> canvas_point_of(const std::vector<PagePos>& layout, double zoom,
                                     const PagePoint& p) {
  if (p.page < 0 || static_cast<std::size_t>(p.page) >= layout.size()) return std::nullopt;
  const PagePos& s = layout[static_cast<std::size_t>(p.page)];
  return Point{s.x + p.at.x * zoom, s.y + p.at.y * zoom};
}

}  // namespace quorel
