// The window on a screen of 144 dots per inch: the interface's scale is 1.5, the layout's fixed
// sizes and the fonts grow by it, the default window grows within the screen, and the pages are
// drawn in the screen's pixels at the zoom the label shows, with the objects on them and the
// pointer's moves in the same geometry. On Linux the resolution is the X server's as Tk reads
// it (`tk scaling`), set here before the window is built; Windows gives its own, which
// WindowsDist.InterfaceScalesAt144Dpi sets in a Wine prefix.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "harness.h"
#include "view_helpers.h"

#ifndef _WIN32

namespace gui_test {
namespace {

class ScreenScaleTest : public GuiTest {
 protected:
  testpdf::TempDir dir;
};

TEST_F(ScreenScaleTest, At144DpiTheLayoutFontsAndPagesScaleInOneGeometry) {
  interp->call({"tk", "scaling", 2.0});  // 144 dpi: 2 pixels per point
  PDFEditorV10& a = start_app();
  interp->update();
  ASSERT_EQ(ui::scale(), 1.5);

  // The default window at 1.5 × 1300 × 850, within nine tenths of the 1600 × 1000 screen.
  const int screen_w = tk::to_int(interp->call({"winfo", "screenwidth", "."}));
  const int screen_h = tk::to_int(interp->call({"winfo", "screenheight", "."}));
  EXPECT_EQ(a.root.width(), std::min(1950, screen_w * 9 / 10));
  EXPECT_EQ(a.root.height(), std::min(1275, screen_h * 9 / 10));
  // The sidebar's 250 pixels, the Open button's font of 13 and the page labels' points.
  EXPECT_EQ(sidebar_of(a).sidebar().width(), 375);
  const std::string open_font = sidebar_of(a).btn_open().cget("-font");
  EXPECT_EQ(interp->call({"lindex", open_font, 1}), "-20");  // 20 pixels
  EXPECT_GT(sidebar_of(a).btn_open().height(), 28 * 1.4);

  // A letter page at 100 %: drawn 918 × 1188 pixels from (30, 30), the label saying 100 %.
  dialogs.open_file_answers.push_back(write_pages(dir / "letter.pdf", 1).string());
  a.open_pdf_edit();
  settle(*interp, a);
  EXPECT_EQ(sidebar_of(a).lbl_zoom().text(), "100%");
  EXPECT_EQ(a.page_positions().at(0), (quorel::PagePos{30, 30, 918, 1188}));
  auto pages = page_items_of(items(canvas_of(a).ops()));
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_EQ(pages[0].type, "image");
  const std::string photo = canvas_of(a).ops().itemcget(tk::Canvas::id(pages[0].id), "-image");
  EXPECT_EQ(interp->call({"image", "width", photo}), "918");
  EXPECT_EQ(interp->call({"image", "height", photo}), "1188");

  // An object at (100, 200) points lies at 30 + 1.5 × those on the canvas; a move of 60 canvas
  // pixels is 40 points.
  quorel::Annotation square =
      quorel::create_shape_annotation(0, "rectangle", 100, 200, [](quorel::Annotation& r) {
        r.width = 100;
        r.height = 100;
        r.filled = true;
      });
  append_record(a, square);
  a.update_view();
  interp->update();
  const auto drawn = items(canvas_of(a).ops(), "annot_" + square.id);
  ASSERT_EQ(drawn.size(), 1u);
  std::vector<double> xs, ys;
  for (size_t i = 0; i + 1 < drawn[0].coords.size(); i += 2) {
    xs.push_back(drawn[0].coords[i]);
    ys.push_back(drawn[0].coords[i + 1]);
  }
  ASSERT_FALSE(xs.empty());
  EXPECT_NEAR(*std::min_element(xs.begin(), xs.end()), 180, 1e-6);
  EXPECT_NEAR(*std::min_element(ys.begin(), ys.end()), 330, 1e-6);
  EXPECT_NEAR(*std::max_element(xs.begin(), xs.end()), 330, 1e-6);
  EXPECT_NEAR(*std::max_element(ys.begin(), ys.end()), 480, 1e-6);
  tk::Canvas c = canvas_of(a).ops();
  const int x = static_cast<int>(std::lround(255 - c.canvasx(0)));
  const int y = static_cast<int>(std::lround(405 - c.canvasy(0)));
  const std::string cv = canvas_of(a).path();
  press(cv, x, y);
  motion(cv, x + 60, y);
  release(cv, x + 60, y);
  ASSERT_EQ(a.annotations().size(), 1u);
  EXPECT_NEAR(a.annotations()[0].x, 140, 1e-9);
  EXPECT_NEAR(a.annotations()[0].y, 200, 1e-9);
  // Selected: its handles are 18 pixels wide, and a press 15 pixels out from a corner (beyond
  // the reach the handles have at 96 dpi) still takes the corner, a resize by points.
  const auto handles = items(canvas_of(a).ops(), "handle_se");
  ASSERT_EQ(handles.size(), 1u);
  EXPECT_NEAR(handles[0].coords.at(2) - handles[0].coords.at(0), 18, 1e-6);
  const int corner_x = static_cast<int>(std::lround(30 + 240 * 1.5 - c.canvasx(0)));
  const int corner_y = static_cast<int>(std::lround(30 + 300 * 1.5 - c.canvasy(0)));
  press(cv, corner_x + 15, corner_y + 15);
  motion(cv, corner_x + 45, corner_y + 15);
  release(cv, corner_x + 45, corner_y + 15);
  EXPECT_NEAR(a.annotations()[0].x, 140, 1e-9);
  EXPECT_NEAR(a.annotations()[0].width.value_or(0), 120, 1e-9);

  // A zoom step: the label says 120 %, the page is 1.8 points' worth of pixels per point.
  click_button(sidebar_of(a).btn_zoom_in().path());
  settle(*interp, a);
  EXPECT_EQ(sidebar_of(a).lbl_zoom().text(), "120%");
  EXPECT_EQ(a.page_positions().at(0).width, std::trunc(612 * 1.2 * 1.5));

  // Fitting the width: the page and its margins of 30 pixels fill the view.
  a.fit_width();
  settle(*interp, a);
  const double view_width = page_view_of(a).visible_area().width();
  const quorel::PagePos fitted = a.page_positions().at(0);
  EXPECT_LE(fitted.x + fitted.width + 30, view_width + 1e-6);
  EXPECT_GE(fitted.x + fitted.width + 30, view_width - 3);
  EXPECT_EQ(sidebar_of(a).lbl_zoom().text(), quorel::zoom_label(zoom_of(a)));
}

}  // namespace
}  // namespace gui_test

#endif
