// Pointer gestures on the page view: selecting by a press (Shift adds and removes), moving the
// selection, resizing by a handle and rotating by the rotation handle, each in one undo step.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "harness.h"
#include "view_helpers.h"

namespace gui_test {
namespace {

using quorel::Annotation;

class PointerTest : public GuiTest {
 protected:
  PDFEditorV10& start(const quorel::AnnotationList& records, double zoom = 1.0) {
    write_prefs(R"({"zoom_level": )" + std::to_string(zoom) + "}");
    PDFEditorV10& a = start_app();
    dialogs.open_file_answers.push_back(write_pages(dir / "doc.pdf", 2).string());
    a.open_pdf_edit();
    editing_of(a).set_annotations(records);
    a.update_view();
    settle(*interp, a);
    return a;
  }
  // A 100 × 100 rectangle without fill at (x, y) points on page 0.
  static Annotation square(double x, double y, double rotation = 0) {
    return quorel::create_shape_annotation(0, "rectangle", x, y, [&](Annotation& r) {
      r.width = 100;
      r.height = 100;
      r.filled = false;
      r.rotation = rotation;
    });
  }
  // Window coordinates of canvas point (cx, cy).
  std::pair<int, int> win(double cx, double cy) {
    tk::Canvas c = canvas_of(*app).ops();
    return {static_cast<int>(std::lround(cx - c.canvasx(0))),
            static_cast<int>(std::lround(cy - c.canvasy(0)))};
  }
  // Window coordinates of point (px, py) of page 0, given in points.
  std::pair<int, int> at(double px, double py) {
    const quorel::PagePos& pos = app->page_positions().at(0);
    return win(pos.x + px * zoom_of(*app), pos.y + py * zoom_of(*app));
  }
  // The centre of the items carrying `tag`, in canvas pixels.
  quorel::Point centre(const std::string& tag) {
    auto b = canvas_of(*app).ops().bbox(tag);
    EXPECT_TRUE(b) << tag;
    return b ? quorel::Point{(b->x0 + b->x1) / 2, (b->y0 + b->y1) / 2} : quorel::Point{};
  }
  // Press at canvas point `from`, one motion to `to`, release there.
  void drag(quorel::Point from, quorel::Point to, unsigned state = 0) {
    const std::string cv = canvas_of(*app).path();
    auto [x0, y0] = win(from.x, from.y);
    auto [x1, y1] = win(to.x, to.y);
    press(cv, x0, y0, state);
    motion(cv, x1, y1, state | 0x100);
    release(cv, x1, y1, state | 0x100);
  }
  void click_at(double px, double py, unsigned state = 0) {
    auto [x, y] = at(px, py);
    click(canvas_of(*app).path(), x, y, state);
  }
  const Annotation& rec(const std::string& id) {
    for (const auto& r : app->annotations())
      if (r.id == id) return r;
    throw std::runtime_error("no record " + id);
  }
  using Ids = std::vector<std::string>;

  testpdf::TempDir dir;
};

TEST_F(PointerTest, APressSelectsWhatLiesWithinTenPixelsTopmostFirst) {
  Annotation a = square(100, 100), b = square(150, 150);
  PDFEditorV10& app_ = start({a, b});

  // 8 pixels left of A's outline: A alone, nothing moved.
  click_at(92, 120);
  EXPECT_EQ(app_.selected_annot_ids(), Ids{a.id});
  EXPECT_EQ(rec(a.id), a);

  // Away from every object: nothing hit, the selection goes.
  click_at(400, 500);
  EXPECT_TRUE(app_.selected_annot_ids().empty());

  // Where A and B overlap, B (drawn later) is on top.
  click_at(175, 175);
  EXPECT_EQ(app_.selected_annot_ids(), Ids{b.id});
}

TEST_F(PointerTest, APressThatChangesNothingLeavesTheHistoryAndTheMark) {
  Annotation a = square(100, 100), t = quorel::create_text_annotation(0, 100, 400);
  PDFEditorV10& app_ = start({a, t});
  // A step to redo, which a click must not throw away.
  editing_of(app_).set_history({}, {{}});
  const auto unchanged = [&](const char* what) {
    EXPECT_TRUE(app_.undo_stack().empty()) << what;
    EXPECT_EQ(app_.redo_stack().size(), 1u) << what;
    EXPECT_FALSE(is_modified(app_)) << what;
    EXPECT_FALSE(app_.root.title().ends_with(" *")) << what;
    EXPECT_EQ(app_.annotations(), (quorel::AnnotationList{a, t})) << what;
  };
  click_at(100, 150);
  unchanged("a click on a shape");
  click_at(102, 405);
  unchanged("a click on a text");
  click_at(100, 150);
  for (const char* handle : {"handle_se", "rotation_handle"}) {
    const quorel::Point h = centre(handle);
    drag(h, h);
    unchanged(handle);
  }
  // A drag that ends where it began changes nothing either.
  // On its outline (an unfilled shape is found only there), away from the handles.
  const quorel::PagePos& page = app_.page_positions().at(0);
  const quorel::Point c{page.x + 100, page.y + 125};
  const std::string cv = canvas_of(app_).path();
  auto [x, y] = win(c.x, c.y);
  press(cv, x, y);
  motion(cv, x + 40, y, 0x100);
  motion(cv, x, y, 0x100);
  EXPECT_TRUE(app_.drag_data().has_moved);
  release(cv, x, y, 0x100);
  unchanged("there and back");

  // A real move is one step, and marks the document (pressed elsewhere on the outline: a second
  // press on the same spot would be a double click).
  drag({c.x + 25, c.y - 25}, {c.x + 55, c.y - 25});
  ASSERT_EQ(app_.undo_stack().size(), 1u);
  EXPECT_EQ(app_.undo_stack().back(), (quorel::AnnotationList{a, t}));
  EXPECT_TRUE(app_.redo_stack().empty());
  EXPECT_TRUE(app_.root.title().ends_with(" *"));
}

TEST_F(PointerTest, ShiftAddsAndRemovesAPlainPressKeepsOne) {
  Annotation a = square(100, 100), b = square(300, 100), c = square(100, 300);
  PDFEditorV10& app_ = start({a, b, c});
  click_at(100, 150);
  click_at(300, 150, tk::kShift);
  click_at(100, 350, tk::kShift);
  EXPECT_EQ(app_.selected_annot_ids(), (Ids{a.id, b.id, c.id}));
  click_at(300, 150, tk::kShift);
  EXPECT_EQ(app_.selected_annot_ids(), (Ids{a.id, c.id}));
  click_at(100, 350);
  EXPECT_EQ(app_.selected_annot_ids(), Ids{c.id});
}

TEST_F(PointerTest, ADragAtZoomOneAndAHalfMovesEverySelectedObjectByPoints) {
  Annotation tri = quorel::create_shape_annotation(0, "triangle", 100, 100,
                                                   [](Annotation& r) { r.filled = true; });
  Annotation turned = square(300, 100, 30);
  Annotation text = quorel::create_text_annotation(1, 60, 60);
  PDFEditorV10& app_ = start({tri, turned, text}, 1.5);
  editing_of(app_).select({tri.id, text.id});
  app_.update_view();

  // The Shift press that adds the last member starts the move of the whole group.
  const quorel::Point from = centre("annot_" + turned.id);
  const std::string cv = canvas_of(app_).path();
  auto [x0, y0] = win(from.x, from.y);
  press(cv, x0, y0, tk::kShift);
  EXPECT_TRUE(app_.undo_stack().empty()) << "no step before anything moved";
  EXPECT_EQ(sidebar_of(app_).floating_toolbar().manager(), "");  // three selected: no toolbar
  motion(cv, x0 + 30, y0, tk::kShift | 0x100);
  EXPECT_TRUE(app_.drag_data().has_moved);
  for (const Annotation& before : {tri, turned, text}) {
    EXPECT_NEAR(rec(before.id).x, before.x + 20, 1e-9) << before.type;
    EXPECT_NEAR(rec(before.id).y, before.y, 1e-9);
    EXPECT_EQ(rec(before.id).page, before.page);
  }
  release(cv, x0 + 30, y0, tk::kShift | 0x100);
  EXPECT_FALSE(app_.drag_data().item);
  EXPECT_FALSE(app_.drag_data().has_moved);
  EXPECT_EQ(app_.undo_stack().size(), 1u);
}

TEST_F(PointerTest, TheFloatingToolbarHidesDuringAMoveAndComesBackAtTheRelease) {
  Annotation s = square(200, 200);
  PDFEditorV10& app_ = start({s});
  const quorel::Point from = centre("annot_" + s.id);
  const std::string cv = canvas_of(app_).path();
  auto [x0, y0] = win(from.x, from.y - 50);  // on the top edge
  press(cv, x0, y0);
  EXPECT_EQ(sidebar_of(app_).floating_toolbar().manager(), "place");
  motion(cv, x0 + 10, y0 + 10);
  EXPECT_EQ(sidebar_of(app_).floating_toolbar().manager(), "");
  release(cv, x0 + 10, y0 + 10);
  EXPECT_EQ(sidebar_of(app_).floating_toolbar().manager(), "place");
  EXPECT_EQ(rec(s.id).x, 210);
}

// On a box 12 points high the corner handles overlap the side ones: a drag from where a corner
// and a side handle overlap (outside the box, whose inside moves it) resizes both ways, not
// only sideways.
TEST_F(PointerTest, ACornerHandleWinsWhereItOverlapsASideHandle) {
  Annotation flat = square(100, 100);
  flat.height = 12;
  PDFEditorV10& app_ = start({});
  for (const char* corner : {"ne", "se", "nw", "sw"}) {
    SCOPED_TRACE(corner);
    editing_of(app_).set_annotations({flat});
    editing_of(app_).select({flat.id});
    app_.update_view();
    const quorel::Point h = centre(std::string("handle_") + corner);
    const double sx = corner[1] == 'e' ? 1 : -1, sy = corner[0] == 's' ? 1 : -1;
    const quorel::Point from{h.x + 4 * sx, h.y - 4 * sy};  // beside the box, inside its height
    drag(from, {from.x + 30 * sx, from.y + 20 * sy});
    const Annotation& r = rec(flat.id);
    EXPECT_NEAR(r.width.value_or(-1), 130, 1e-9);
    EXPECT_NEAR(r.height.value_or(-1), 32, 1e-9);
  }
}

TEST_F(PointerTest, HandlesResizeOneObjectNeverBelowTenPoints) {
  struct Case {
    std::string handle;
    double dx, dy;  // pixels at zoom 1
    double x, y, w, h;
  };
  const std::vector<Case> cases = {
      {"se", 50, 20, 100, 100, 150, 120},
      {"w", 120, 0, 190, 100, 10, 100},
      {"n", 0, 300, 100, 190, 100, 10},
  };
  Annotation sized = square(100, 100);
  sized.width.reset();
  sized.height.reset();
  sized.size = 100;
  PDFEditorV10& app_ = start({});
  for (const Annotation& base : {square(100, 100), sized}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(k.handle + (base.size ? " (size only)" : ""));
      editing_of(app_).set_annotations({base});
      editing_of(app_).select({base.id});
      editing_of(app_).set_history({}, {});
      app_.update_view();
      const quorel::Point h = centre("handle_" + k.handle);
      drag(h, {h.x + k.dx, h.y + k.dy});
      const Annotation& r = rec(base.id);
      EXPECT_NEAR(r.x, k.x, 1e-9);
      EXPECT_NEAR(r.y, k.y, 1e-9);
      EXPECT_NEAR(r.width.value_or(-1), k.w, 1e-9);
      EXPECT_NEAR(r.height.value_or(-1), k.h, 1e-9);
      EXPECT_FALSE(r.size);
      EXPECT_EQ(app_.undo_stack().size(), 1u);
      EXPECT_FALSE(app_.resize_data().active);
    }
  }
}

TEST_F(PointerTest, SmallObjectsAndTriangleApexesMoveFromTheirBodyAndResizeFromTheRim) {
  PDFEditorV10& app_ = start({});
  const Annotation censure = quorel::create_censure_annotation(0);  // 150 × 20 points
  const Annotation triangle = quorel::create_shape_annotation(0, "triangle", 100, 100);
  Annotation small = square(100, 100);
  small.width = small.height = 20;
  struct Case {
    const char* what;
    Annotation base;
    std::string from;  // "body" (the box's centre) or a handle's name
    double ox, oy;     // pixels added to that point
    bool moves;        // a move (size kept) rather than a resize
  };
  const Case cases[] = {
      {"middle of the censure box", censure, "body", 0, 0, true},
      {"middle of a 20 pt square", small, "body", 0, 0, true},
      {"apex of a triangle", triangle, "n", 0, 0, true},
      {"just inside the apex", triangle, "n", 0, 6, true},
      {"above the apex", triangle, "n", 0, -3, false},
      {"outside the square's corner", small, "se", 4, 4, false},
      {"outside the censure box's bottom", censure, "s", 0, 5, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    editing_of(app_).set_annotations({k.base});
    editing_of(app_).select({k.base.id});
    app_.update_view();
    const quorel::Point c =
        k.from == "body" ? centre("annot_" + k.base.id) : centre("handle_" + k.from);
    drag({c.x + k.ox, c.y + k.oy}, {c.x + k.ox + 30, c.y + k.oy + 40});
    const Annotation& r = rec(k.base.id);
    const double w = k.base.width.value_or(0), h = k.base.height.value_or(0);
    if (k.moves) {
      EXPECT_NEAR(r.x, k.base.x + 30, 1e-9);
      EXPECT_NEAR(r.y, k.base.y + 40, 1e-9);
      EXPECT_EQ(r.width.value_or(0), w);
      EXPECT_EQ(r.height.value_or(0), h);
    } else {
      EXPECT_TRUE(r.width.value_or(0) != w || r.height.value_or(0) != h) << "resized";
    }
  }
}

TEST_F(PointerTest, TheRotationHandleTurnsClockwiseIntoZeroToThreeSixty) {
  PDFEditorV10& app_ = start({});
  struct Case {
    double start_rotation;
    double turn;  // degrees, clockwise on screen, from straight up
    double want;
  };
  for (const Case& k : {Case{0, 90, 90}, Case{30, -60, 330}}) {
    SCOPED_TRACE(k.start_rotation);
    Annotation s = square(150, 150, k.start_rotation);
    editing_of(app_).set_annotations({s});
    editing_of(app_).select({s.id});
    app_.update_view();
    const quorel::Point c = centre("annot_" + s.id);
    const quorel::Point h = centre("rotation_handle");
    ASSERT_NEAR(h.x, c.x, 1.0);  // straight above the centre
    const double r = 80, a = (-90 + k.turn) * std::numbers::pi / 180;
    drag(h, {c.x + r * std::cos(a), c.y + r * std::sin(a)});
    EXPECT_NEAR(rec(s.id).rotation, k.want, 1.0);
    EXPECT_FALSE(app_.rotation_data().active);
  }
}

}  // namespace
}  // namespace gui_test
