#pragma once
// The zooms that fit pages to the view, and the page point under a canvas point (so that a
// zoom can keep a point of the document where it was on screen). Canvas pixels and page
// points as in model/geometry.h; nothing here throws.

#include <optional>
#include <vector>

#include "model/geometry.h"

namespace quorel {

// The largest zoom on the grid of thousandths that is not above `zoom`, within
// [ZOOM_MIN, ZOOM_MAX]; none for a zoom that is not a number. Fitting rounds down, so the
// pages fitted never overflow the view.
std::optional<double> fit_zoom_on_grid(double zoom);

// The zoom at which the widest row of pages among the rows of `in_view` fills `view_width`:
// the row's pages side by side with their PAGE_SPACING margins. A row that holds one page
// (the last one of an odd count) counts as two pages of that width, so that the fit is the
// same wherever the view is; a document of one page fits that page alone. Pages whose size is
// unknown count as empty; `in_view` empty takes the first row. None when nothing has a width.
std::optional<double> fit_width_zoom(const std::vector<std::optional<PageSize>>& sizes,
                                     const std::vector<int>& in_view, double view_width);
// The zoom at which `page` is whole in a view of `view_width` × `view_height`, with
// PAGE_SPACING on every side (the label sits in the margin above the page).
std::optional<double> fit_page_zoom(const PageSize& page, double view_width, double view_height);

// The page among `in_view` of which `view` shows the most (the first of equals); none when
// `in_view` is empty.
std::optional<int> main_page_in_view(const std::vector<PagePos>& layout,
                                     const std::vector<int>& in_view, const Rect& view);

// A point in the points of a page; it may lie outside the page (a margin, a gap between rows).
struct PagePoint {
  int page = 0;
  Point at;
  bool operator==(const PagePoint&) const = default;
};
// The point of the document under canvas point `c` at `zoom`: in the page whose slot holds it,
// or else in the nearest page. None without pages (or with a zoom that is not positive).
std::optional<PagePoint> page_point_at(const std::vector<PagePos>& layout, double zoom, Point c);
// Where `p` lies on the canvas for `layout` at `zoom`; none when the page is not in it.
std::optional<Point> canvas_point_of(const std::vector<PagePos>& layout, double zoom,
                                     const PagePoint& p);

}  // namespace quorel
