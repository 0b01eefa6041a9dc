// The selection display and the property panels: frames, handles and the rotation handle; the
// floating toolbar's contents and position (also clamped at the canvas's edges, hidden during
// a gesture); the sidebar's states for each kind of selection.

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "commands_fixture.h"
#include "model/theme.h"

namespace gui_test {
namespace {

// Checks what the editor draws and enables for a selection by reading it back from the live Tk
// widgets. A test changes the document through an editor command or through show(), which takes
// the annotations and the selected ids, then lets the interface catch up before it compares.
// Frames and handles are found on the canvas by tag, and panels by the geometry manager that holds
// them. Item coordinates are canvas coordinates while the toolbar's place is in pane pixels, so a
// test subtracts canvasx(0) or canvasy(0) wherever the view may be scrolled.
class SelectionTest : public EditorTest {
 protected:
  // Tells whether pack manages the widget, not whether it is visible: a widget packed inside an
  // unpacked frame still counts as packed.
  bool packed(const ui::Widget& w) const { return w.manager() == "pack"; }
  // The toolbar floats over the canvas through "place", so its being shown is a different question
  // from packed().
  bool toolbar_shown() const { return sidebar_of(*app).floating_toolbar().manager() == "place"; }
  // The toolbar's place in the canvas pane.
  std::pair<int, int> toolbar_xy() const {
    // "place info" answers with a flat list of options and values, such as -x 120 -y 40, which the
    // loop below pairs up into a map.
    std::vector<std::string> info =
        interp->call_list({"place", "info", sidebar_of(*app).floating_toolbar().geometry_path()});
    std::map<std::string, std::string> m;
    for (size_t i = 0; i + 1 < info.size(); i += 2) m[info[i]] = info[i + 1];
    // Needs a placed toolbar. For a hidden one the list is empty, the map yields an empty string
    // and std::stoi throws, so check toolbar_shown() first where that is in doubt.
    return {std::stoi(m["-x"]), std::stoi(m["-y"])};
  }
  // The object must be drawn on the canvas, since the result is dereferenced unchecked. The box is
  // in canvas coordinates and does not change when the view scrolls.
  tk::BBox box_of(const std::string& id) const {
    return *canvas_of(*app).ops().bbox("annot_" + id);
  }
  std::vector<CanvasItem> frames() const { return items(canvas_of(*app).ops(), "selection"); }
  std::vector<CanvasItem> handles() const { return items(canvas_of(*app).ops(), "resize_handle"); }
  std::vector<CanvasItem> rotation() const {
    return items(canvas_of(*app).ops(), "rotation_handle");
  }
  std::string dash(const CanvasItem& i) const {
    return canvas_of(*app).ops().itemcget(tk::Canvas::id(i.id), "-dash");
  }
  // The comparison is exact: the frame lies on the object's bounding box with no margin. The empty
  // fill leaves the object visible through it.
  void expect_frame_on(const CanvasItem& f, const tk::BBox& b) const {
    EXPECT_EQ(f.coords, (std::vector<double>{b.x0, b.y0, b.x1, b.y1}));
    EXPECT_EQ(f.outline, quorel::color("accent"));
    EXPECT_EQ(f.fill, "");
    EXPECT_EQ(dash(f), "4 4");
  }
};

TEST_F(SelectionTest, OneTextHasAFrameNoHandlesAndTheTextToolbar) {
  PDFEditorV10& a = start();
  a.add_text_object();
  pump();
  const quorel::Annotation& t = a.annotations()[0];
  // Adding a text also selects it, so a frame is expected without any click.
  ASSERT_EQ(frames().size(), 1u);
  expect_frame_on(frames()[0], box_of(t.id));
  EXPECT_TRUE(handles().empty());
  EXPECT_TRUE(rotation().empty());

  ASSERT_TRUE(toolbar_shown());
  EXPECT_TRUE(packed(sidebar_of(a).float_text_frame()));
  EXPECT_FALSE(packed(sidebar_of(a).float_shape_frame()));
  EXPECT_EQ(sidebar_of(a).float_lbl_size().text(), "24");
  EXPECT_EQ(sidebar_of(a).float_combo_font().get(), "Arial");
  // Compared with "disabled" rather than with one particular enabled state: what counts here is
  // that the font can be chosen.
  EXPECT_NE(state_of(sidebar_of(a).float_combo_font()), "disabled");
  EXPECT_TRUE(sidebar_of(a).float_btn_size_plus().enabled());
  EXPECT_TRUE(sidebar_of(a).float_btn_color().enabled());
  EXPECT_EQ(sidebar_of(a).float_btn_color().fg_color(), "#FF0000");

  EXPECT_TRUE(sidebar_of(a).btn_color().enabled());
  EXPECT_EQ(sidebar_of(a).btn_color().fg_color(), "#FF0000");
  EXPECT_TRUE(packed(sidebar_of(a).text_props_frame()));
  EXPECT_FALSE(packed(sidebar_of(a).shape_props_frame()));
  EXPECT_EQ(sidebar_of(a).lbl_size().text(), "24");
  EXPECT_EQ(sidebar_of(a).combo_font().get(), "Arial");
  EXPECT_NE(state_of(sidebar_of(a).combo_font()), "disabled");
  for (ui::Button* b : {&sidebar_of(a).btn_size_minus(), &sidebar_of(a).btn_size_plus(),
                        &sidebar_of(a).btn_delete_obj(), &sidebar_of(a).btn_bring_front(),
                        &sidebar_of(a).btn_send_back()})
    EXPECT_TRUE(b->enabled()) << b->text();

  // Both commands act on the selected text. The size argument is a step and not a new size, so 24
  // becomes 26 below, and both panels have to follow.
  a.change_font_family("Times Italique");
  a.change_font_size(2);
  pump();
  EXPECT_EQ(sidebar_of(a).float_combo_font().get(), "Times Italique");
  EXPECT_EQ(sidebar_of(a).combo_font().get(), "Times Italique");
  EXPECT_EQ(sidebar_of(a).float_lbl_size().text(), "26");
}

TEST_F(SelectionTest, ShapesAndCensureBoxesHaveHandlesAndTheRotationHandle) {
  PDFEditorV10& a = start();
  // The order matters. The fill check after the loop acts on the object added last, which must be
  // the shape; a censure box there would show ticked anyway and the check would prove nothing.
  for (bool censure : {true, false}) {
    SCOPED_TRACE(censure ? "censure box" : "shape");
    if (censure) {
      a.add_censure_object();
    } else {
      a.add_shape_object("rectangle");
    }
    pump();
    // The newest object is last in the list. On the second pass the censure box is still in the
    // document, but the selection has moved on, so one frame is still expected.
    const quorel::Annotation& s = a.annotations().back();
    const tk::BBox b = box_of(s.id);
    ASSERT_EQ(frames().size(), 1u);
    expect_frame_on(frames()[0], b);
    const double xm = (b.x0 + b.x1) / 2, ym = (b.y0 + b.y1) / 2;
    // Clockwise from the top-left corner. The handles are compared index by index, so their order
    // on the canvas is part of what is checked, along with their places.
    const std::vector<std::pair<std::string, std::pair<double, double>>> want = {
        {"nw", {b.x0, b.y0}}, {"n", {xm, b.y0}}, {"ne", {b.x1, b.y0}}, {"e", {b.x1, ym}},
        {"se", {b.x1, b.y1}}, {"s", {xm, b.y1}}, {"sw", {b.x0, b.y1}}, {"w", {b.x0, ym}}};
    auto hs = handles();
    // Stops the test here on a wrong count, because the loop below indexes all eight.
    ASSERT_EQ(hs.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
      const auto [hx, hy] = want[i].second;
      EXPECT_EQ(hs[i].tags, (std::vector<std::string>{"resize_handle", "handle_" + want[i].first}));
      // A square of 12 pixels centred on its point of the frame: a corner at (100, 50) gives 94,
      // 44, 106, 56.
      EXPECT_EQ(hs[i].coords, (std::vector<double>{hx - 6, hy - 6, hx + 6, hy + 6}));
      EXPECT_EQ(hs[i].fill, "white");
    }
    auto r = rotation();
    if (censure) {  // saved upright whatever its rotation: nothing to turn it by
      EXPECT_TRUE(r.empty());
      ASSERT_TRUE(toolbar_shown());
      // Saved black whatever is ticked: the fill shows ticked and cannot be taken away.
      for (ui::CheckBox* c : {&sidebar_of(a).float_chk_filled(), &sidebar_of(a).chk_filled()}) {
        EXPECT_TRUE(c->get());
        EXPECT_EQ(state_of(*c), "disabled");
      }
      // Calls the command directly, past the disabled check box, so the command itself has to
      // leave the box filled.
      a.toggle_filled();
      pump();
      EXPECT_TRUE(a.annotations().back().filled);
      EXPECT_TRUE(sidebar_of(a).float_chk_filled().get());
      // The rest of the loop body reads r[0] and expects a plain shape's defaults, neither of
      // which holds for a censure box.
      continue;
    }
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].type, "oval");
    // A circle of radius 8 whose centre is 22 above the frame's top edge. With the top at 100 it
    // spans 70 to 86, which leaves 14 pixels down to the frame.
    EXPECT_EQ(r[0].coords, (std::vector<double>{xm - 8, b.y0 - 22 - 8, xm + 8, b.y0 - 22 + 8}));

    ASSERT_TRUE(toolbar_shown());
    EXPECT_FALSE(packed(sidebar_of(a).float_text_frame()));
    EXPECT_TRUE(packed(sidebar_of(a).float_shape_frame()));
    EXPECT_EQ(sidebar_of(a).float_btn_color().fg_color(), "#0000FF");
    EXPECT_EQ(sidebar_of(a).float_lbl_thick().text(), "2");
    EXPECT_FALSE(sidebar_of(a).float_chk_filled().get());
    EXPECT_TRUE(sidebar_of(a).float_btn_thick_minus().enabled());
    EXPECT_NE(state_of(sidebar_of(a).float_chk_filled()), "disabled");

    EXPECT_EQ(sidebar_of(a).btn_color().fg_color(), "#0000FF");
    EXPECT_FALSE(packed(sidebar_of(a).text_props_frame()));
    EXPECT_TRUE(packed(sidebar_of(a).shape_props_frame()));
    EXPECT_EQ(sidebar_of(a).lbl_thickness().text(), "2");
    EXPECT_FALSE(sidebar_of(a).chk_filled().get());
    EXPECT_TRUE(sidebar_of(a).btn_thickness_plus().enabled());
  }
  // The fill toggle shows on both check boxes.
  a.toggle_filled();
  pump();
  EXPECT_TRUE(sidebar_of(a).chk_filled().get());
  EXPECT_TRUE(sidebar_of(a).float_chk_filled().get());
}

TEST_F(SelectionTest, OneImageHasHandlesButNoColourOrRotation) {
  PDFEditorV10& a = start();
  const auto file = dir / "pic.png";
  write_picture(*interp, file, 400, 300, "#22aa44");
  // The answer must be queued before the command runs, since the command asks for its file through
  // the dialog.
  dialogs.open_file_answers.push_back(file.string());
  a.add_image_object();
  pump();
  EXPECT_EQ(frames().size(), 1u);
  EXPECT_EQ(handles().size(), 8u);
  EXPECT_TRUE(rotation().empty());
  ASSERT_TRUE(toolbar_shown());
  EXPECT_FALSE(sidebar_of(a).float_btn_color().enabled());
  EXPECT_EQ(sidebar_of(a).float_btn_color().fg_color(), "transparent");
  // The thickness label is reused for a picture and shows an icon in place of a number.
  EXPECT_EQ(sidebar_of(a).float_lbl_thick().text(), "🖼");
  EXPECT_FALSE(sidebar_of(a).float_btn_thick_plus().enabled());
  EXPECT_EQ(state_of(sidebar_of(a).float_chk_filled()), "disabled");
  // Its toolbar shows only what applies to a picture: none of the shape's controls.
  for (const ui::Widget* w :
       {static_cast<const ui::Widget*>(&sidebar_of(a).float_btn_thick_minus()),
        static_cast<const ui::Widget*>(&sidebar_of(a).float_btn_thick_plus()),
        static_cast<const ui::Widget*>(&sidebar_of(a).float_chk_filled()),
        static_cast<const ui::Widget*>(&sidebar_of(a).float_btn_color())})
    EXPECT_FALSE(packed(*w));
  EXPECT_FALSE(sidebar_of(a).btn_color().enabled());
  EXPECT_EQ(sidebar_of(a).btn_color().fg_color(), "transparent");
  EXPECT_TRUE(packed(sidebar_of(a).shape_props_frame()));
  // The sidebar's thickness label gives the size on the page, not the 400 by 300 pixels of the
  // file. Its title stays the one for thickness, as the next check shows.
  EXPECT_EQ(sidebar_of(a).lbl_thickness().text(), "200×150");
  EXPECT_EQ(sidebar_of(a).lbl_thickness_title().text(), a.get_t().at("thickness"));
  EXPECT_FALSE(sidebar_of(a).btn_thickness_minus().enabled());
  EXPECT_EQ(state_of(sidebar_of(a).chk_filled()), "disabled");

  // A shape selected next has them all again, in their order.
  auto shape = quorel::create_shape_annotation(0, "rectangle", 300, 300);
  // The picture stays in the document beside the shape, so that it can be selected again further
  // down.
  quorel::AnnotationList both = a.annotations();
  both.push_back(shape);
  show(both, {shape.id});
  ASSERT_TRUE(toolbar_shown());
  // "pack slaves" lists widgets in packing order, so this checks their sequence as well as their
  // presence. A button packed again without a position goes last: with the label still in place,
  // the minus would end up after it.
  EXPECT_EQ(interp->call_list({"pack", "slaves", sidebar_of(a).float_thick_row().geometry_path()}),
            (std::vector<std::string>{sidebar_of(a).float_btn_thick_minus().geometry_path(),
                                      sidebar_of(a).float_lbl_thick().geometry_path(),
                                      sidebar_of(a).float_btn_thick_plus().geometry_path()}));
  EXPECT_TRUE(packed(sidebar_of(a).float_chk_filled()));
  EXPECT_TRUE(packed(sidebar_of(a).float_btn_color()));
  EXPECT_TRUE(sidebar_of(a).float_btn_color().enabled());
  // Back to the picture alone, so that the empty frame list below can concern nothing else.
  show({both.front()}, {both.front().id});

  // Its file gone: no frame, no toolbar, but the sidebar still tells its size.
  std::filesystem::remove(file);
  // Deleting the file is no editor command, so the test asks for the redraw itself.
  a.update_view();
  pump();
  EXPECT_TRUE(frames().empty());
  EXPECT_FALSE(toolbar_shown());
  EXPECT_EQ(sidebar_of(a).lbl_thickness().text(), "200×150");
}

TEST_F(SelectionTest, TwoObjectsHaveTwoFramesAndOnlyTheGroupCommands) {
  PDFEditorV10& a = start();
  auto t = quorel::create_text_annotation(0), s = quorel::create_shape_annotation(0, "circle");
  // The ids are given in the opposite order to the document's, and both objects must still get a
  // frame.
  show({t, s}, {s.id, t.id});
  EXPECT_EQ(frames().size(), 2u);
  EXPECT_TRUE(handles().empty());
  EXPECT_TRUE(rotation().empty());
  EXPECT_FALSE(toolbar_shown());
  for (ui::Button* b : {&sidebar_of(a).btn_delete_obj(), &sidebar_of(a).btn_bring_front(),
                        &sidebar_of(a).btn_send_back()})
    EXPECT_TRUE(b->enabled());
  for (ui::Button* b :
       {&sidebar_of(a).btn_color(), &sidebar_of(a).btn_size_minus(), &sidebar_of(a).btn_size_plus(),
        &sidebar_of(a).btn_thickness_minus(), &sidebar_of(a).btn_thickness_plus()})
    EXPECT_FALSE(b->enabled());
  EXPECT_EQ(state_of(sidebar_of(a).combo_font()), "disabled");
  EXPECT_FALSE(packed(sidebar_of(a).text_props_frame()));
  EXPECT_FALSE(packed(sidebar_of(a).shape_props_frame()));
  // With two objects there is no single value to show, so both labels fall back to dashes.
  EXPECT_EQ(sidebar_of(a).lbl_size().text(), "--");
  EXPECT_EQ(sidebar_of(a).lbl_thickness().text(), "--");

  // Nothing selected: everything off, the groups as they were.
  show({t, s}, {});
  EXPECT_TRUE(frames().empty());
  EXPECT_FALSE(toolbar_shown());
  for (ui::Button* b : {&sidebar_of(a).btn_delete_obj(), &sidebar_of(a).btn_bring_front(),
                        &sidebar_of(a).btn_color()})
    EXPECT_FALSE(b->enabled());
  EXPECT_FALSE(packed(sidebar_of(a).shape_props_frame()));
}

TEST_F(SelectionTest, ToolbarSitsAboveTheObjectAndStaysInsideTheCanvas) {
  PDFEditorV10& a = start();
  auto s = quorel::create_shape_annotation(0, "rectangle", 300, 300);
  show({s}, {s.id});
  ASSERT_TRUE(toolbar_shown());
  // The size the toolbar asks for, which is what the expected positions are computed from. It
  // belongs to the shape's controls; the text case further down asks again.
  const int tw = sidebar_of(a).floating_toolbar().req_width(),
            th = sidebar_of(a).floating_toolbar().req_height();
  tk::BBox b = box_of(s.id);
  auto [x, y] = toolbar_xy();
  // Dividing by 2.0 keeps the half pixel of an odd width until the final cut to a whole number. No
  // scroll offset is subtracted, so this holds for a view that starts at 0.
  EXPECT_EQ(x, static_cast<int>((b.x0 + b.x1) / 2 - tw / 2.0));
  // Over a shape it stands 8 pixels above the rotation handle's circle and leaves it free.
  EXPECT_EQ(y, static_cast<int>(b.y0 - 22 - 8 - th - 8));
  ASSERT_EQ(rotation().size(), 1u);
  const std::vector<double> o = rotation()[0].coords;  // a copy: rotation() returns a temporary
  // The canvas coordinates at the pane's top-left corner; subtracting them turns item coordinates
  // into pane pixels. They are read once and reused up to the scroll step, so nothing before that
  // step may move the view.
  const double sx0 = canvas_of(a).ops().canvasx(0), sy0 = canvas_of(a).ops().canvasy(0);
  // Two rectangles overlap when their spans cross on both axes. The comparisons are strict, so
  // edges that merely touch do not count.
  const bool overlaps =
      x < o[2] - sx0 && o[0] - sx0 < x + tw && y < o[3] - sy0 && o[1] - sy0 < y + th;
  EXPECT_FALSE(overlaps) << "toolbar " << x << "," << y << " " << tw << "x" << th;

  // Over a text, which has no rotation handle, 8 pixels above its box.
  auto t = quorel::create_text_annotation(0, 300, 300);
  show({t}, {t.id});
  ASSERT_TRUE(toolbar_shown());
  const tk::BBox tb = box_of(t.id);
  EXPECT_EQ(toolbar_xy().second,
            static_cast<int>(tb.y0 - sy0 - sidebar_of(a).floating_toolbar().req_height() - 8));

  // At the page's top-left corner: no room above or to the left, so below, leaving the object
  // free.
  auto corner = quorel::create_shape_annotation(0, "rectangle", 0, 0, [](auto& r) {
    r.width = 10;
    r.height = 10;
  });
  show({corner}, {corner.id});
  ASSERT_TRUE(toolbar_shown());
  const tk::BBox cb = box_of(corner.id);
  // Centred on so small a box the toolbar would start left of the pane, so x is held at 5.
  // Starting 8 below the box also clears the handles, which reach 6 below it: with the bottom at
  // 40 they end at 46 and the toolbar starts at 48.
  EXPECT_EQ(toolbar_xy(), (std::pair<int, int>{5, static_cast<int>(cb.y1 - sy0 + 8)}));

  // Another object just above the text: the toolbar goes below rather than over it.
  auto over = quorel::create_shape_annotation(0, "rectangle", 300, 270, [](auto& r) {
    r.width = 40;
    r.height = 20;
  });
  // The rectangle is not selected, so unselected neighbours count too when a side is chosen. It
  // ends at 290, only 10 above the text at 300.
  show({over, t}, {t.id});
  ASSERT_TRUE(toolbar_shown());
  EXPECT_EQ(toolbar_xy().second, static_cast<int>(box_of(t.id).y1 - sy0 + 8));

  // Scrolled down: the toolbar follows the object.
  show({s}, {s.id});
  const tk::BBox region = *canvas_of(a).ops().scrollregion();
  // "moveto" takes a fraction of the whole scroll region, so 60 pixels are divided by its height:
  // in a region 1200 high that is 0.05.
  a.on_v_scroll({"moveto", std::to_string(60 / (region.y1 - region.y0))});
  pump();
  const double sy = canvas_of(a).ops().canvasy(0);
  // The real offset is read back rather than taken to be 60, and it must be above 0, or the next
  // check would merely repeat the unscrolled case.
  ASSERT_GT(sy, 0);
  // The 30 is the handle's distance of 22 plus its radius of 8. The box b from the start still
  // serves, because scrolling leaves canvas coordinates as they were.
  EXPECT_EQ(toolbar_xy().second, static_cast<int>(b.y0 - sy - 30 - th - 8));

  // Hidden while a move is under way, back at the release's rebuild.
  const std::string cv = canvas_of(a).path();
  // Turns a canvas point into the pane pixel to press. The scroll offset is read at each call, as
  // the view is scrolled by now.
  auto window_at = [&](double cx, double cy) {
    return std::pair<int, int>{static_cast<int>(std::lround(cx - canvas_of(a).ops().canvasx(0))),
                               static_cast<int>(std::lround(cy - canvas_of(a).ops().canvasy(0)))};
  };
  // On the outline a quarter of the way down, clear of the handles.
  const tk::BBox ob = box_of(s.id);
  // The corner and middle handles reach 6 pixels from their points, so the quarter point is clear
  // of both while the box is more than 24 high: at 100 high, 25 lies between 6 and 44.
  auto [px, py] = window_at(ob.x0 + 1, ob.y0 + (ob.y1 - ob.y0) / 4);
  press(cv, px, py);
  motion(cv, px + 20, py);
  pump();
  // Makes sure the motion counted as a move; otherwise the hidden toolbar would not be tested
  // against a gesture at all.
  ASSERT_TRUE(a.drag_data().has_moved);
  EXPECT_FALSE(toolbar_shown());
  EXPECT_EQ(frames().size(), 1u);
  release(cv, px + 20, py);
  pump();
  EXPECT_TRUE(toolbar_shown());
  // And while a resize is under way.
  const std::vector<CanvasItem> east = items(canvas_of(a).ops(), "handle_e");
  // Looked up after the release, because the move has shifted the handles along with the shape.
  ASSERT_EQ(east.size(), 1u);
  const std::vector<double>& e = east[0].coords;
  auto [hx, hy] = window_at((e[0] + e[2]) / 2, (e[1] + e[3]) / 2);
  press(cv, hx, hy);
  ASSERT_TRUE(a.resize_data().active);
  // Nothing has moved since the press, so the update is called by hand: it must itself keep the
  // toolbar hidden while a resize is active, and bring it back after the release.
  a.update_floating_toolbar();
  EXPECT_FALSE(toolbar_shown());
  release(cv, hx, hy);
  ASSERT_FALSE(a.resize_data().active);
  a.update_floating_toolbar();
  EXPECT_TRUE(toolbar_shown());
}

// While the same text stays selected, a change of its size leaves the toolbar where it stood:
// repeated clicks on "+" hit "+". A move places it anew, above the object.
TEST_F(SelectionTest, ToolbarStaysPutWhileTheSelectedTextGrows) {
  PDFEditorV10& a = start();
  auto t = quorel::create_text_annotation(0, 300, 300);
  show({t}, {t.id});
  ASSERT_TRUE(toolbar_shown());
  const auto first = toolbar_xy();
  for (int i = 0; i < 4; ++i) {
    // Goes through the real button, so the toolbar has to be usable where it stands after each
    // change of size.
    click_button(sidebar_of(a).float_btn_size_plus().path());
    pump();
    ASSERT_TRUE(toolbar_shown());
    EXPECT_EQ(toolbar_xy(), first) << "after " << i + 1 << " clicks";
  }
  // Four clicks of 2 each. The local t was made before the clicks and keeps the starting size.
  EXPECT_EQ(a.annotations()[0].fontsize, t.fontsize + 8);
  quorel::AnnotationList moved = a.annotations();
  // The id and the selection stay the same and only the position differs, so it is the move that
  // must make the toolbar change place.
  moved[0].x += 100;
  show(moved, {t.id});
  EXPECT_NE(toolbar_xy(), first);
}

TEST_F(SelectionTest, ControlsFollowTheDocument) {
  // Starts without a document, unlike the start() of the other tests, so that the disabled state
  // can be seen before a file is opened.
  PDFEditorV10& a = start_app();
  a.update_ui_state();
  for (ui::Button* b : {&sidebar_of(a).btn_add_text(), &sidebar_of(a).btn_add_image(),
                        &sidebar_of(a).btn_save(), &sidebar_of(a).btn_zoom_in()})
    EXPECT_FALSE(b->enabled());
  EXPECT_EQ(state_of(sidebar_of(a).page_combo()), "disabled");
  dialogs.open_file_answers.push_back(write_pages(dir / "doc.pdf", 1).string());
  a.open_pdf_edit();
  pump();
  for (ui::Button* b :
       {&sidebar_of(a).btn_add_text(), &sidebar_of(a).btn_add_image(), &sidebar_of(a).btn_save(),
        &sidebar_of(a).btn_zoom_in(), &sidebar_of(a).btn_add_censure(),
        &sidebar_of(a).btn_select_mode(), &sidebar_of(a).btn_add_page_numbers()})
    EXPECT_TRUE(b->enabled());
  EXPECT_EQ(state_of(sidebar_of(a).page_combo()), "normal");
  EXPECT_EQ(state_of(sidebar_of(a).page_num_combo()), "normal");
}

// Run by hand to look at the selection display:
//   quorel_gui_tests --gtest_also_run_disabled_tests --gtest_filter='*DISABLED_Screenshots'
// writes selected-text.png, selected-shape.png and selected-image.png to the current folder.
TEST_F(SelectionTest, DISABLED_Screenshots) {
  PDFEditorV10& a = start();
  // The call is a toggle, so it is made only when the section is closed; otherwise it would hide
  // the properties from the pictures.
  if (!a.prop_section_expanded()) a.toggle_prop_section();
  const auto file = dir / "pic.png";
  write_picture(*interp, file, 400, 300, "#22aa44");
  auto t = quorel::create_text_annotation(0, 60, 80);
  auto s = quorel::create_shape_annotation(0, "triangle", 250, 200);
  auto i = quorel::create_image_annotation(0, 80, 400, file.string(), 200, 150);
  // Each pair names an output file and the object selected for it. All three objects are drawn
  // each time, and only the selection changes between the pictures.
  for (const auto& [name, id] :
       {std::pair{"selected-text.png", t.id}, std::pair{"selected-shape.png", s.id},
        std::pair{"selected-image.png", i.id}}) {
    show({t, s, i}, {id});
    pump(10);
    EXPECT_TRUE(screenshot(name));
  }
}

}  // namespace
}  // namespace gui_test
