#include "model/zoom_fit.h"

#include <gtest/gtest.h>

#include "model/constants.h"
#include "model/page_layout.h"

using namespace quorel;

namespace {

std::vector<std::optional<PageSize>> known(const std::vector<PageSize>& sizes) {
  return {sizes.begin(), sizes.end()};
}

}  // namespace

TEST(ZoomFit, WidthFitsTheWidestRowInViewOnTheGrid) {
  const PageSize a4{595, 842}, wide{842, 595}, small{300, 400};
  struct Case {
    const char* name;
    std::vector<std::optional<PageSize>> sizes;
    std::vector<int> in_view;
    double view_width;
    std::optional<double> zoom;
  };
  const Case cases[] = {
      // (1250 − 3 × 20) / 1190 = 1.00000: exactly 100 %.
      {"two A4 pages", known({a4, a4, a4}), {0, 1}, 1250, 1.0},
      // The row of the wide page is in view: (1250 − 60) / 1437 = 0.8281…
      {"the widest row in view", known({a4, a4, a4, wide}), {1, 2, 3}, 1250, 0.828},
      {"rows out of view do not count", known({a4, a4, a4, wide}), {0, 1}, 1250, 1.0},
      // The lone last page counts as a row of two, so the fit is the document's.
      {"a lone last page", known({a4, a4, a4}), {2}, 1250, 1.0},
      // No page in view: the first row.
      {"nothing in view", known({small, small, a4, a4}), {}, 1000, 1.566},
      {"one page alone fills the width", known({a4}), {0}, 635, 1.0},
      {"clamped above", known({small, small}), {0}, 5000, 4.0},
      {"clamped below", known({a4, a4}), {0}, 100, 0.2},
      {"an unknown size counts as empty", {a4, std::nullopt}, {0, 1}, 655, 1.0},
      {"nothing with a width", {std::nullopt, std::nullopt}, {0}, 1000, std::nullopt},
      {"no pages", {}, {}, 1000, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fit_width_zoom(c.sizes, c.in_view, c.view_width), c.zoom) << c.name;
  // Fitted rows never overflow: the layout's right margin keeps at least PAGE_SPACING.
  for (double view : {777.0, 1000.0, 1234.0, 1999.0}) {
    const double zoom = *fit_width_zoom(known({a4, wide}), {0}, view);
    const PagePos right = layout_pages({a4, wide}, zoom).pages[1];
    EXPECT_LE(right.x + right.width + PAGE_SPACING, view) << view;
    EXPECT_GT(right.x + right.width + PAGE_SPACING, view - 4) << view;
  }
}

TEST(ZoomFit, PageFitsWholeWithItsMargins) {
  // The height rules for an upright page, the width for a wide one.
  EXPECT_EQ(fit_page_zoom({612, 792}, 1000, 832), 1.0);
  EXPECT_EQ(fit_page_zoom({612, 792}, 1000, 700), 0.833);  // 660 / 792 = 0.8333…
  EXPECT_EQ(fit_page_zoom({1000, 500}, 540, 2000), 0.5);
  EXPECT_EQ(fit_page_zoom({10, 10}, 1000, 1000), 4.0);
  EXPECT_EQ(fit_page_zoom({612, 792}, 10, 10), 0.2);
  EXPECT_EQ(fit_page_zoom({0, 792}, 1000, 1000), std::nullopt);
  EXPECT_EQ(fit_zoom_on_grid(1.2349999999), 1.235);
  EXPECT_EQ(fit_zoom_on_grid(1.2348), 1.234);

  // The page most in view: of three, the one the view shows most of.
  const std::vector<PagePos> layout = layout_pages({{612, 792}, {612, 792}, {612, 792}}, 1).pages;
  EXPECT_EQ(main_page_in_view(layout, {0, 1, 2}, {0, 700, 1000, 1500}), 2);
  EXPECT_EQ(main_page_in_view(layout, {0, 1, 2}, {500, 0, 1300, 900}), 1);
  EXPECT_EQ(main_page_in_view(layout, {}, {0, 0, 10, 10}), std::nullopt);
}

TEST(ZoomFit, APointOfTheDocumentKeepsItsPlaceAcrossZooms) {
  const std::vector<PageSize> sizes{{612, 792}, {400, 300}, {612, 792}, {612, 792}};
  const std::vector<PagePos> at1 = layout_pages(sizes, 1).pages;
  // Inside a page, in the gap between two rows, and in the margin left of everything.
  const struct {
    Point canvas;
    PagePoint point;
  } cases[] = {
      {{100, 120}, {0, {80, 100}}},
      {{900, 500}, {1, {248, 480}}},  // below page 2's short slot: page 2, beyond its foot
      {{300, 830}, {0, {280, 810}}},  // the gap between the rows, nearer the first
      {{5, 900}, {2, {-15, 38}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(page_point_at(at1, 1, c.canvas), c.point) << c.canvas.x << "," << c.canvas.y;
    EXPECT_EQ(canvas_point_of(at1, 1, c.point), c.canvas);
  }
  const std::vector<PagePos> at2 = layout_pages(sizes, 2).pages;
  const PagePoint p = *page_point_at(at1, 1, {100, 120});
  EXPECT_EQ(canvas_point_of(at2, 2, p), (Point{at2[0].x + 160, at2[0].y + 200}));
  EXPECT_EQ(canvas_point_of(at2, 2, PagePoint{9, {}}), std::nullopt);
  EXPECT_EQ(page_point_at({}, 1, {0, 0}), std::nullopt);
}
