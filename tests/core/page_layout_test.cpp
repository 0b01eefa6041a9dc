#include "model/page_layout.h"

#include <gtest/gtest.h>

#include "model/constants.h"

using namespace quorel;

TEST(PageLayout, TwoPerRowWithScrollRegion) {
  const PageSize letter{612, 792};
  struct Case {
    const char* name;
    std::vector<PageSize> sizes;
    double zoom;
    std::vector<PagePos> pages;
    ScrollRegion region;
    double scale = 1;
  };
  const Case cases[] = {
      {"three letter pages",
       {letter, letter, letter},
       1.0,
       {{20, 20, 612, 792}, {652, 20, 612, 792}, {20, 862, 612, 792}},
       {0, 0, 1284, 1674}},
      {"two letter pages",
       {letter, letter},
       1.0,
       {{20, 20, 612, 792}, {652, 20, 612, 792}},
       {0, 0, 1284, 882}},
      // 612 × 1.15 = 703.8 and 792 × 1.15 = 910.8, truncated.
      {"zoom 1.15", {letter}, 1.15, {{20, 20, 703, 910}}, {0, 0, 1466, 950}},
      {"no pages", {}, 1.0, {}, {0, 0, 60, 40}},
      // At 144 dpi the page view passes 1.5 × the zoom; the distances between pages grow too.
      {"three letter pages at 150 %",
       {letter, letter, letter},
       1.5,
       {{30, 30, 918, 1188}, {978, 30, 918, 1188}, {30, 1293, 918, 1188}},
       {0, 0, 1926, 2511},
       1.5},
      // The second page starts 20 after the first one's edge; a row is as tall as its tallest
      // page; the scroll width follows the widest page of all.
      {"mixed sizes",
       {{100, 300}, {400, 50}, {50, 60}},
       0.5,
       {{20, 20, 50, 150}, {90, 20, 200, 25}, {20, 220, 25, 30}},
       {0, 0, 460, 270}},
  };
  for (const Case& c : cases) {
    const PageLayout layout = layout_pages(c.sizes, c.zoom, c.scale);
    EXPECT_EQ(layout.pages, c.pages) << c.name;
    EXPECT_EQ(layout.scroll_region, c.region) << c.name;
  }
}

TEST(PageLayout, Labels) {
  const PageLayout layout = layout_pages({{612, 792}, {612, 792}, {612, 792}}, 1.0);
  const Point at = page_label_position(layout.pages[0]);
  EXPECT_EQ(at.x, 326);
  EXPECT_EQ(at.y, 10);
  EXPECT_EQ(page_label_position(layout.pages[0], 1.5).y, 5);
  EXPECT_EQ(page_label_text(0, 3), "1/3");
  EXPECT_EQ(page_label_text(1, 3), "2/3");
}

namespace {

// Applies `steps` from `start` (a refused step leaves the zoom as it was); returns the label
// after each step and the zoom at the end.
std::pair<std::vector<std::string>, double> zoom_labels(double start,
                                                        const std::vector<double>& steps) {
  std::vector<std::string> labels;
  double zoom = start;
  for (double step : steps) {
    if (auto next = zoom_after_step(zoom, step)) zoom = *next;
    labels.push_back(zoom_label(zoom));
  }
  return {labels, zoom};
}

std::vector<double> times(int n, double step) {
  return std::vector<double>(static_cast<size_t>(n), step);
}

}  // namespace

TEST(PageLayout, ZoomStepsAddUpExactlyWithinTheBounds) {
  const double b = ZOOM_STEP_BUTTON, w = ZOOM_STEP_WHEEL;
  struct Case {
    const char* name;
    double start;
    std::vector<double> steps;
    std::vector<std::string> labels;
    double end;  // exactly
  };
  const Case cases[] = {
      {"five + from 100 %", 1.0, times(5, b), {"120%", "140%", "160%", "180%", "200%"}, 2.0},
      {"- down to 20 % and refused below",
       1.0,
       times(5, -b),
       {"80%", "60%", "40%", "20%", "20%"},
       0.2},
      {"+ up to 400 % and refused above", 3.4, times(4, b), {"360%", "380%", "400%", "400%"}, 4.0},
      {"wheel down", 1.0, times(6, -w), {"85%", "70%", "55%", "40%", "25%", "25%"}, 0.25},
      {"wheel up", 3.7, times(3, w), {"385%", "400%", "400%"}, 4.0},
      // Mixed steps come back to where they started.
      {"wheel then buttons and back",
       1.0,
       {w, b, b, -w, -b, -b},
       {"115%", "135%", "155%", "140%", "120%", "100%"},
       1.0},
      // After a wheel step the buttons' grid is offset: - stops at 35 %.
      {"wheel up then - to the bottom",
       1.0,
       {w, -b, -b, -b, -b, -b},
       {"115%", "95%", "75%", "55%", "35%", "35%"},
       0.35},
      // A stored zoom off the grid is rounded by its first step.
      {"stored 123.456 %", 1.23456, {b, -b}, {"143%", "123%"}, 1.235},
      {"the last fraction of a bound", 3.9, {0.1}, {"400%"}, 4.0},
  };
  for (const Case& c : cases) {
    const auto [labels, end] = zoom_labels(c.start, c.steps);
    EXPECT_EQ(labels, c.labels) << c.name;
    EXPECT_EQ(end, c.end) << c.name;
  }
  // Every sum of steps is exact: 1.0 + 15 × 0.2 is accepted as 4.0, 1.0 + 20 × 0.15 too.
  EXPECT_EQ(zoom_labels(1.0, times(16, b)).second, 4.0);
  EXPECT_EQ(zoom_labels(1.0, times(21, w)).second, 4.0);
  EXPECT_EQ(zoom_labels(1.0, times(20, w)).first.at(18), "385%");
  EXPECT_EQ(wheel_zoom_step(120), w);
  EXPECT_EQ(wheel_zoom_step(0), -w);  // a delta of 0 zooms out
  // The label of a zoom off the grid is its integer part.
  EXPECT_EQ(zoom_label(1.0), "100%");
  EXPECT_EQ(zoom_label(1.23456), "123%");
  EXPECT_EQ(zoom_label(1.9999), "199%");
  EXPECT_EQ(zoom_label(1.999), "199%");
  EXPECT_EQ(zoom_label(1.15), "115%");
}

TEST(PageLayout, RenderBatches) {
  EXPECT_FALSE(renders_in_batches(6));
  EXPECT_TRUE(renders_in_batches(7));
  EXPECT_EQ(batch_end(0, 7), 7);
  std::vector<int> ends;
  // Each end is exclusive and serves as the next start; the last is cut from 30 to 25.
  for (int start = 0; start < 25; start = ends.back()) ends.push_back(batch_end(start, 25));
  EXPECT_EQ(ends, (std::vector<int>{10, 20, 25}));
  EXPECT_EQ(batch_progress_text("Loading...", 10, 25), "Loading... 10/25");
}

// The size a long document's unread pages are laid out at: the one most of the read pages
// have, not a cover's; the earliest on a tie; pages that could not be read count for nothing.
TEST(PageLayout, UsualSizeOfTheFirstPages) {
  const PageSize cover{500, 700}, a4{595, 842}, letter{612, 792}, fallback{1, 2};
  const std::optional<PageSize> none;
  struct Case {
    const char* name;
    std::vector<std::optional<PageSize>> sizes;
    PageSize want;
  };
  const Case cases[] = {
      {"a cover, then the body", {cover, a4, a4, letter, a4}, a4},
      {"a tie goes to the first", {letter, a4, a4, letter}, letter},
      {"unread pages do not count", {none, none, cover, none}, cover},
      {"nothing read", {none, none}, fallback},
      {"no pages", {}, fallback},
  };
  for (const Case& c : cases) EXPECT_EQ(usual_size(c.sizes, fallback), c.want) << c.name;
}
