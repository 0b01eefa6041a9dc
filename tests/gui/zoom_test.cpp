// The zoom that fits the view (a row's width, a whole page) and the document point each zoom
// keeps on screen: the one under the pointer for the wheel, the view's corner for the buttons.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "harness.h"
#include "model/constants.h"
#include "view_helpers.h"

namespace gui_test {
namespace {

class ZoomTest : public GuiTest {
 protected:
  PDFEditorV10& start(const std::string& lang) {
    write_prefs(R"({"language": ")" + lang + R"(", "window_width": 1200, "window_height": 800})");
    PDFEditorV10& a = start_app();
    interp->update();
    return a;
  }
  void open(const std::vector<quorel::PageSize>& sizes) {
    std::vector<testpdf::Page> pages;
    for (size_t i = 0; i < sizes.size(); ++i)
      pages.push_back(
          testpdf::text_page({"Page " + std::to_string(i + 1)}, sizes[i].width, sizes[i].height));
    testpdf::write_file(dir / "doc.pdf", testpdf::build_pdf(pages));
    dialogs.open_file_answers.push_back((dir / "doc.pdf").string());
    click_button(sidebar_of(*app).btn_open().path());
    settle(*interp, *app);
  }
  // The canvas's window in canvas pixels.
  quorel::Rect view() const {
    tk::Canvas c = canvas_of(*app).ops();
    const double x = c.canvasx(0), y = c.canvasy(0);
    const double w = tk::to_double(interp->call({"winfo", "width", canvas_of(*app).path()}));
    const double h = tk::to_double(interp->call({"winfo", "height", canvas_of(*app).path()}));
    return {x, y, x + w, y + h};
  }
  const quorel::PagePos& slot(int page) const { return app->page_positions().at(page); }
  // Scrolls the view's corner to canvas point (x, y).
  void scroll_to(double x, double y) {
    const tk::BBox r = canvas_of(*app).ops().scrollregion().value();
    canvas_of(*app).ops().xview({"moveto", x / (r.x1 - r.x0)});
    canvas_of(*app).ops().yview({"moveto", y / (r.y1 - r.y0)});
    settle(*interp, *app);
  }
  std::string zoom_text() const { return sidebar_of(*app).lbl_zoom().text(); }

  testpdf::TempDir dir;
};

TEST_F(ZoomTest, FitWidthFillsTheViewWithTheRowInViewAndFitPageShowsTheMainPageWhole) {
  PDFEditorV10& a = start("fr");
  EXPECT_EQ(sidebar_of(a).btn_fit_width().text(), "Pleine largeur");
  EXPECT_EQ(sidebar_of(a).btn_fit_page().text(), "Page entière");
  EXPECT_EQ(state_of(sidebar_of(a).btn_fit_width()), "disabled");
  // Rows of small upright pages, one row with a wide page (pages 7 and 8).
  const quorel::PageSize small{300, 400}, wide{842, 595};
  open({small, small, small, small, small, small, wide, small, small, small, small, small});
  EXPECT_EQ(state_of(sidebar_of(a).btn_fit_page()), "normal");
  const double width = view().width(), height = view().height();
  ASSERT_GT(width, 600);
  ASSERT_GT(height, 500);

  // The first rows: two small pages across the width, the view at its left edge.
  click_button(sidebar_of(a).btn_fit_width().path());
  settle(*interp, a);
  double gap = width - (slot(1).x + slot(1).width);
  EXPECT_GE(gap, quorel::PAGE_SPACING) << zoom_of(a);
  EXPECT_LT(gap, quorel::PAGE_SPACING + 3) << zoom_of(a);
  EXPECT_EQ(view().x0, 0);
  EXPECT_EQ(zoom_text(), std::to_string(static_cast<int>(zoom_of(a) * 100 + 1e-9)) + "%");
  EXPECT_EQ(zoom_of(a), std::round(zoom_of(a) * 1000) / 1000);  // on the grid
  const double rows_of_small = zoom_of(a);

  // With the wide page's row in view, that row fills the width.
  scroll_to(0, slot(6).y - 30);
  click_button(sidebar_of(a).btn_fit_width().path());
  settle(*interp, a);
  EXPECT_LT(zoom_of(a), rows_of_small);
  gap = width - (slot(7).x + slot(7).width);
  EXPECT_GE(gap, quorel::PAGE_SPACING);
  EXPECT_LT(gap, quorel::PAGE_SPACING + 3);
  EXPECT_LE(view().y0, slot(6).y);
  EXPECT_GE(view().y1, slot(6).y + 1);  // the row the user looked at is still in view

  // The wide page is the one most in view: it becomes whole, its corner at the view's, with
  // the margins round it; one of its sides fills the view.
  click_button(sidebar_of(a).btn_fit_page().path());
  settle(*interp, a);
  auto whole_with_margins = [&](int page) {
    SCOPED_TRACE(page);
    const quorel::Rect v = view();
    const quorel::PagePos& s = slot(page);
    EXPECT_NEAR(s.x - v.x0, quorel::PAGE_SPACING, 1);
    EXPECT_NEAR(s.y - v.y0, quorel::PAGE_SPACING, 1);
    const double right = v.x1 - (s.x + s.width), bottom = v.y1 - (s.y + s.height);
    EXPECT_GE(right, quorel::PAGE_SPACING - 1);
    EXPECT_GE(bottom, quorel::PAGE_SPACING - 1);
    EXPECT_LT(std::min(right, bottom), quorel::PAGE_SPACING + 3);
  };
  whole_with_margins(6);
  // Further down, a small page: the height rules.
  scroll_to(0, slot(8).y - 5);
  click_button(sidebar_of(a).btn_fit_page().path());
  settle(*interp, a);
  whole_with_margins(8);
  EXPECT_NEAR(slot(8).height, height - 2 * quorel::PAGE_SPACING, 3);
  // Fitting again at the same zoom only scrolls.
  scroll_to(0, slot(2).y + 100);
  click_button(sidebar_of(a).btn_fit_page().path());
  settle(*interp, a);
  whole_with_margins(2);
}

TEST_F(ZoomTest, TheWheelKeepsThePointUnderThePointerAndTheButtonsTheViewsCorner) {
  PDFEditorV10& a = start("en");
  EXPECT_EQ(sidebar_of(a).btn_fit_width().text(), "Fit width");
  EXPECT_EQ(sidebar_of(a).btn_fit_page().text(), "Fit page");
  open(std::vector<quorel::PageSize>(40, {612, 792}));
  scroll_to(120, slot(20).y + 200);

  // Each zoom at a point of a page in view, inside the window; where that page point lies in
  // the window afterwards.
  struct Step {
    const char* event;
    bool on_frame;  // sent to the canvas's frame, in the frame's coordinates
    int delta;
    double fx, fy;  // where in the visible part of the right page of the row in view
  };
  const Step steps[] = {
      {"<Control-MouseWheel>", false, 120, 0.3, 0.4},
      {"<Control-MouseWheel>", false, 120, 0.8, 0.2},
      {"<Control-Button-4>", true, 0, 0.5, 0.9},
      {"<Control-MouseWheel>", false, -120, 0.1, 0.6},
      {"<Control-Button-5>", false, 0, 0.6, 0.5},
      {"<Control-MouseWheel>", true, 0, 0.9, 0.1},
  };
  const double zooms[] = {1.15, 1.3, 1.45, 1.3, 1.15, 1.0};
  for (size_t i = 0; i < std::size(steps); ++i) {
    const Step& s = steps[i];
    SCOPED_TRACE(s.event + std::string(" ") + std::to_string(i));
    const quorel::Rect before = view();
    const double zoom = zoom_of(a);
    // The right page of the first row the view shows well.
    int page = -1;
    for (int p = 1; p < 40 && page < 0; p += 2)
      if (slot(p).y + slot(p).height > before.y0 + 100) page = p;
    ASSERT_GE(page, 0);
    const quorel::PagePos& at = slot(page);
    const double x0 = std::max(before.x0, at.x), x1 = std::min(before.x1, at.x + at.width);
    const double y0 = std::max(before.y0, at.y), y1 = std::min(before.y1, at.y + at.height);
    ASSERT_LT(x0, x1);
    ASSERT_LT(y0, y1);
    const int wx = static_cast<int>(x0 + s.fx * (x1 - x0) - before.x0);
    const int wy = static_cast<int>(y0 + s.fy * (y1 - y0) - before.y0);
    const double px = (before.x0 + wx - at.x) / zoom, py = (before.y0 + wy - at.y) / zoom;
    int ex = wx, ey = wy;
    std::string target = canvas_of(a).path();
    if (s.on_frame) {
      target = canvas_pane_of(a).path();
      auto root = [&](const std::string& w, const char* axis) {
        return std::stoi(interp->call({"winfo", axis, w}));
      };
      ex += root(canvas_of(a).path(), "rootx") - root(target, "rootx");
      ey += root(canvas_of(a).path(), "rooty") - root(target, "rooty");
    }
    interp->update_idletasks();
    if (std::string(s.event) == "<Control-MouseWheel>") {
      interp->generate(target, s.event, {"-delta", s.delta, "-x", ex, "-y", ey});
    } else {
      interp->generate(target, s.event, {"-x", ex, "-y", ey});
    }
    settle(*interp, a);
    ASSERT_EQ(zoom_of(a), zooms[i]);
    const quorel::Rect after = view();
    EXPECT_NEAR(slot(page).x + px * zoom_of(a) - after.x0, wx, 1);
    EXPECT_NEAR(slot(page).y + py * zoom_of(a) - after.y0, wy, 1);
  }

  // The buttons and keys keep the document point at the view's corner.
  scroll_to(slot(20).x + 30, slot(20).y + 150);
  const double px = 30 / zoom_of(a), py = 150 / zoom_of(a);
  for (const char* how : {"+", "+", "-", "ctrl+", "ctrl-", "ctrl0"}) {
    SCOPED_TRACE(how);
    const std::string h = how;
    if (h == "+" || h == "-") {
      click_button((h == "+" ? sidebar_of(a).btn_zoom_in() : sidebar_of(a).btn_zoom_out()).path());
    } else {
      key(canvas_of(a).path(), h == "ctrl+" ? "plus" : h == "ctrl-" ? "minus" : "0", tk::kControl);
    }
    settle(*interp, a);
    const quorel::Rect v = view();
    EXPECT_NEAR(slot(20).x + px * zoom_of(a) - v.x0, 0, 1);
    EXPECT_NEAR(slot(20).y + py * zoom_of(a) - v.y0, 0, 1);
  }
  EXPECT_EQ(zoom_of(a), 1.0);
}

}  // namespace
}  // namespace gui_test
