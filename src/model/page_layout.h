#pragma once
// The page view's arithmetic: pages two per row, their labels, the scroll region, the zoom
// steps and the batches of the renderer. Canvas pixels throughout. Nothing here throws.

#include <optional>
#include <string>
#include <vector>

#include "model/utils.h"

namespace quorel {

// The canvas scroll region (0, 0, width, height).
using ScrollRegion = Rect;

struct PageLayout {
  std::vector<PagePos> pages;  // one per page, in page order
  ScrollRegion scroll_region;
};

// Lays the pages out two per row from (20, 20): each page's size is its size in points times
// `zoom`, truncated toward zero (kept as a double, so a hostile page size cannot overflow an
// integer); the second page of a row starts PAGE_SPACING after the first one's right edge; a
// row is as tall as its tallest page, and the next one starts PAGE_SPACING + 30 below it. The
// scroll region is (0, 0, widest × 2 + 3 × PAGE_SPACING, last y + last row height +
// PAGE_SPACING); with no pages, (0, 0, 60, 40). At an interface scale `scale` the distances
// between the pages (the origin, the spacing, the gap) are `scale` times these, while `zoom`
// alone sizes the pages (a caller that scales them passes the scale in the zoom).
PageLayout layout_pages(const std::vector<PageSize>& sizes, double zoom, double scale = 1);

// The centre of a page's label: 10 pixels (times `scale`) above the middle of its top edge.
Point page_label_position(const PagePos& page, double scale = 1);

// The size most of `sizes` have (the first of them on a tie; `fallback` when none is known):
// what a long document's unread pages are laid out at, a cover of its own size aside.
PageSize usual_size(const std::vector<std::optional<PageSize>>& sizes, PageSize fallback);

// The label text of page `index` (from 0) of `total`: "2/3" for the second of three.
std::string page_label_text(int index, int total);

// The zoom after adding `step` to `zoom`, rounded to the grid of thousandths, or none when that
// sum lies outside [ZOOM_MIN, ZOOM_MAX] (both included). Repeated addition is intended: a zoom
// off the grid (a stored preference) is rounded at its first step; from 1.0, fifteen steps of
// 0.2 reach exactly 4.0 and four of −0.2 exactly 0.2; from 1.15 steps of −0.2 stop at 0.35.
std::optional<double> zoom_after_step(double zoom, double step);
// The zoom label: the integer part of zoom × 100 and "%", a zoom on the grid read from its
// thousandths (1.15 gives "115%", 1.999 "199%"). A zoom that is not finite shows "100%".
std::string zoom_label(double zoom);
// The wheel's step: +0.15 for a delta above 0, −0.15 otherwise (a delta of 0 zooms out).
double wheel_zoom_step(int delta);

// Whether a document of `total_pages` pages is drawn in timed batches (more than six pages).
bool renders_in_batches(int total_pages);
// The end (exclusive) of the batch that starts at `start`: at most RENDER_BATCH_SIZE pages.
int batch_end(int start, int total_pages);
// The loading label after a batch: `loading`, a space, the pages drawn, "/", the total
// ("Loading... 10/25").
std::string batch_progress_text(const std::string& loading, int drawn, int total_pages);

}  // namespace quorel
