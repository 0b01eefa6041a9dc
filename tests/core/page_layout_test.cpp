#include "core/page_layout.h"

#include <gtest/gtest.h>

#include "core/constants.h"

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

// Steps the zoom from 1.0 until a step is refused; returns the labels of the accepted steps.
std::vector<std::string> zoom_labels(double step) {
  std::vector<std::string> labels;
  double zoom = 1.0;
  while (auto next = zoom_after_step(zoom, step)) {
    zoom = *next;
    labels.push_back(zoom_label(zoom));
  }
  return labels;
}

}  // namespace

TEST(PageLayout, ZoomStepsByRepeatedAddition) {
  const auto up = zoom_labels(ZOOM_STEP_BUTTON);
  ASSERT_EQ(up.size(), 14u);
  EXPECT_EQ(std::vector<std::string>(up.begin(), up.begin() + 6),
            (std::vector<std::string>{"120%", "140%", "160%", "179%", "199%", "219%"}));
  EXPECT_EQ(up.back(), "380%");
  EXPECT_EQ(zoom_labels(-ZOOM_STEP_BUTTON), (std::vector<std::string>{"80%", "60%", "40%", "20%"}));
  EXPECT_EQ(zoom_labels(wheel_zoom_step(-120)),
            (std::vector<std::string>{"85%", "70%", "54%", "39%", "24%"}));
  EXPECT_EQ(zoom_label(*zoom_after_step(1.0, wheel_zoom_step(120))), "114%");
  EXPECT_EQ(wheel_zoom_step(0), -ZOOM_STEP_WHEEL);
  EXPECT_EQ(zoom_after_step(3.9, 0.1), 4.0);  // bounds included
  EXPECT_EQ(zoom_label(1.0), "100%");
}

TEST(PageLayout, RenderBatches) {
  EXPECT_FALSE(renders_in_batches(6));
  EXPECT_TRUE(renders_in_batches(7));
  EXPECT_EQ(batch_end(0, 7), 7);
  std::vector<int> ends;
  for (int start = 0; start < 25; start = ends.back()) ends.push_back(batch_end(start, 25));
  EXPECT_EQ(ends, (std::vector<int>{10, 20, 25}));
  EXPECT_EQ(batch_progress_text("Loading...", 10, 25), "Loading... 10/25");
}
