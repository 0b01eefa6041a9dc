/*
 * Computes where pages and their labels go, which zooms are allowed and how drawing is split into
 * batches. layout_pages makes one pass over the sizes, carrying a cursor and the current row's
 * height. The zoom functions work on thousandths so that repeated steps do not drift. Everything
 * depends on the arguments and constants alone.
 */
#include "model/page_layout.h"

#include <algorithm>
#include <cmath>

#include "model/constants.h"

namespace quorel {

PageLayout layout_pages(const std::vector<PageSize>& sizes, double zoom, double scale) {
  PageLayout layout;
  layout.pages.reserve(sizes.size());
  const double origin = LAYOUT_ORIGIN * scale;
  const double spacing = PAGE_SPACING * scale;
  const double row_gap = (PAGE_SPACING + ROW_EXTRA_GAP) * scale;
  double x = origin;
  double y = origin;
  double row_height = 0;
  double widest = 0;
  for (std::size_t p = 0; p < sizes.size(); ++p) {
    const double width = std::trunc(sizes[p].width * zoom);
    const double height = std::trunc(sizes[p].height * zoom);
    layout.pages.push_back({x, y, width, height});
    row_height = std::max(row_height, height);
    widest = std::max(widest, width);
    // The row height is reset after a full row, so the next row is measured by its own pages.
    if ((p + 1) % PAGES_PER_ROW == 0) {
      x = origin;
      y += row_height + row_gap;
      row_height = 0;
    } else {
      x += width + spacing;
    }
  }
  // After a full row, y already includes the row gap. At scale 1, one page 100 high gives 20 + 100
  // + 20 = 140, and two such pages give 170 + 0 + 20 = 190.
  layout.scroll_region = {0, 0, widest * 2 + spacing * 3, y + row_height + spacing};
  return layout;
}

// Counts each known size over the whole list, so the time grows with the square of its length. The
// strict comparison keeps the earliest size on a tie.
PageSize usual_size(const std::vector<std::optional<PageSize>>& sizes, PageSize fallback) {
  std::optional<PageSize> best;
  std::size_t best_count = 0;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    if (!sizes[i]) continue;
    const auto count = static_cast<std::size_t>(std::count(sizes.begin(), sizes.end(), sizes[i]));
    if (count > best_count) {
      best = sizes[i];
      best_count = count;
    }
  }
  return best.value_or(fallback);
}

Point page_label_position(const PagePos& page, double scale) {
  return {page.x + page.width / 2, page.y - PAGE_LABEL_OFFSET * scale};
}

std::string page_label_text(int index, int total) {
  return std::to_string(index + 1) + "/" + std::to_string(total);
}

std::optional<double> zoom_after_step(double zoom, double step) {
  // The sum on the grid of thousandths, so that steps of 0.2 and 0.15 add up exactly and the
  // bounds are reached (0.2 + 0.2 + 0.2 + 0.2 + 0.2 is 1.0, not 1.0000000000000002).
  const double next = std::round((zoom + step) * 1000) / 1000;
  // A step past a bound is refused, not shortened to it: from 0.35, a step of −0.2 gives none. NaN
  // fails both comparisons and gives none too.
  if (next >= ZOOM_MIN && next <= ZOOM_MAX) return next;
  return std::nullopt;
}

std::string zoom_label(double zoom) {
  // A zoom on the grid is the double nearest its thousandths (1.15 is 1.149999…): its
  // percentage is read from them, so 1.15 shows 115%; any other zoom is truncated.
  const double percent = zoom * 100;
  const double tenths = std::round(percent * 10);
  // For 1.15 the product lies within the tolerance of 1150, so 115 is shown. For 1.2345 it is
  // about 1234.5, far from a whole number, and 123.45 is cut to 123.
  const double shown = std::abs(percent * 10 - tenths) < 1e-6 ? tenths / 10 : percent;
  // Has to precede the cast, because converting a non-finite double to an integer is undefined.
  if (!std::isfinite(shown)) return "100%";
  return std::to_string(static_cast<long long>(std::floor(shown + 1e-9))) + "%";
}

double wheel_zoom_step(int delta) {
  return delta > 0 ? ZOOM_STEP_WHEEL : -ZOOM_STEP_WHEEL;
}

bool renders_in_batches(int total_pages) {
  return total_pages > RENDER_BATCH_THRESHOLD;
}

// Passing the previous end as the next `start` covers the pages without gap or overlap; the last
// batch may be shorter.
int batch_end(int start, int total_pages) {
  return std::min(start + RENDER_BATCH_SIZE, total_pages);
}

std::string batch_progress_text(const std::string& loading, int drawn, int total_pages) {
  return loading + " " + std::to_string(drawn) + "/" + std::to_string(total_pages);
}

}  // namespace quorel
