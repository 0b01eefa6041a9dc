/*
 * Checks the arithmetic that places things on the canvas: font sizes in Tk's units, outline
 * widths, shape outlines under zoom and rotation, selection handles and the floating toolbar's
 * position. The tests share no state and compare against literal numbers worked out by hand. One
 * helper builds an annotation at the page's origin, the other compares lists of points in order,
 * with a tolerance; handle and toolbar coordinates must match exactly.
 */
#include "model/canvas_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

#include "model/constants.h"

using namespace quorel;

namespace {

// A size mismatch leaves the helper at once, because want[i] could otherwise be read past its end.
// The tolerance absorbs the rounding that a turn's sine and cosine leave.
void expect_points(const std::vector<Point>& got, const std::vector<Point>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << "point " << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << "point " << i;
  }
}

Annotation shape(const std::string& kind, double w, double h, double rotation) {
  return create_shape_annotation(0, kind, 0, 0, [&](Annotation& a) {
    a.width = w;
    a.height = h;
    a.rotation = rotation;
  });
}

}  // namespace

TEST(CanvasGeometry, TextSizeIsTruncatedPixels) {
  struct Case {
    double fontsize, zoom;
    int tk_size;
  };
  // Tk reads a negative size as pixels, so the results stay at -1 or below: 4 × 0.2 = 0.8 would
  // truncate to 0 and becomes -1. A negative or NaN size also ends at -1, and a huge one stops at
  // 100000 pixels.
  const Case cases[] = {
      {24, 1.15, -27},  // 27.6
      {6, 0.2, -1},     // 1.2
      {4, 0.2, -1},     // 0.8 would be Tk's "default size"
      {11, 1.0, -11},        {24, 4.0, -96},          {-3, 1.0, -1},
      {1e300, 4.0, -100000}, {std::nan(""), 1.0, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(tk_font_pixel_size(c.fontsize, c.zoom), c.tk_size) << c.fontsize << " " << c.zoom;

  Annotation t = create_text_annotation(0);
  t.font = "courb";
  TkFontSpec f = text_font(t, 1.0);
  EXPECT_EQ(f.family, "Courier");
  EXPECT_EQ(f.style, "bold");
  EXPECT_EQ(f.size, -24);
  // An unknown font code falls back to Arial normal.
  t.font = "wingdings";
  f = text_font(t, 1.0);
  EXPECT_EQ(f.family, "Arial");
  EXPECT_EQ(f.style, "normal");
}

TEST(CanvasGeometry, LineWidth) {
  // 2 × 0.2 = 0.4 gives 0, so a thin outline vanishes at low zoom; a negative width counts as 0.
  EXPECT_EQ(shape_line_width(2, 0.2), 0);
  EXPECT_EQ(shape_line_width(2, 1.15), 2);
  EXPECT_EQ(shape_line_width(3, 4.0), 12);
  for (double zoom : {0.2, 1.0, 4.0}) EXPECT_EQ(shape_line_width(0, zoom), 0);
  EXPECT_EQ(shape_line_width(-5, 1.0), 0);
}

TEST(CanvasGeometry, ShapesTurnAboutTheirCentre) {
  // The box spans 20 to 120 by 20 to 70, centre (70, 45). At 90 degrees an offset (dx, dy) becomes
  // (-dy, dx): the top left corner at (-50, -25) moves to (25, -50), which is (95, -5) and stays
  // first in the list.
  const ShapeGeometry rect = shape_geometry(shape("rectangle", 100, 50, 90), 20, 20, 1.0);
  EXPECT_EQ(rect.item, ShapeItem::polygon);
  expect_points(rect.points, {{95, -5}, {95, 95}, {45, 95}, {45, -5}});

  const ShapeGeometry line = shape_geometry(shape("line", 100, 0, 90), 20, 20, 1.0);
  EXPECT_EQ(line.item, ShapeItem::line);
  expect_points(line.points, {{70, -30}, {70, 70}});

  // Zoom scales the position and the size; the page corner is added after.
  const ShapeGeometry tri = shape_geometry(create_shape_annotation(0, "triangle", 10, 20,
                                                                   [](Annotation& a) {
                                                                     a.width = 40;
                                                                     a.height = 30;
                                                                   }),
                                           5, 7, 2.0);
  EXPECT_EQ(tri.item, ShapeItem::polygon);
  // Left 5 + 10 × 2 = 25, top 7 + 20 × 2 = 47, size 80 × 60; the apex comes first, at 25 + 40 =
  // 65.
  expect_points(tri.points, {{65, 47}, {25, 107}, {105, 107}});

  const ShapeGeometry upright = shape_geometry(shape("circle", 80, 40, 0), 20, 20, 1.5);
  // The oval is given by two corners of its box, so a rotation leaves the points unchanged.
  const ShapeGeometry turned = shape_geometry(shape("circle", 80, 40, 45), 20, 20, 1.5);
  EXPECT_EQ(turned.item, ShapeItem::oval);
  expect_points(turned.points, upright.points);
  expect_points(turned.points, {{20, 20}, {140, 80}});

  // A record with only `size` is drawn at that size.
  Annotation sized = shape("rectangle", 0, 0, 0);
  sized.width.reset();
  sized.height.reset();
  sized.size = 80;
  expect_points(shape_geometry(sized, 0, 0, 1.0).points, {{0, 0}, {80, 0}, {80, 80}, {0, 80}});

  EXPECT_EQ(shape_geometry(shape("star", 10, 10, 0), 0, 0, 1.0).item, ShapeItem::none);
}

TEST(CanvasGeometry, SelectionHandles) {
  const Rect box{100, 200, 300, 260};
  const auto handles = resize_handles(box);
  const char* names[] = {"nw", "n", "ne", "e", "se", "s", "sw", "w"};
  const Point centres[] = {{100, 200}, {200, 200}, {300, 200}, {300, 230},
                           {300, 260}, {200, 260}, {100, 260}, {100, 230}};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(handles[i].name, names[i]);
    EXPECT_EQ(handles[i].centre.x, centres[i].x) << names[i];
    EXPECT_EQ(handles[i].centre.y, centres[i].y) << names[i];
    EXPECT_EQ(handles[i].square,
              (Rect{centres[i].x - 6, centres[i].y - 6, centres[i].x + 6, centres[i].y + 6}));
  }
  // The circle's centre is 22 above the box top and its radius is 8, hence 170 to 186; at 1.5
  // these become 33 and 12, hence 155 to 179.
  EXPECT_EQ(rotation_handle_centre(box).x, 200);
  EXPECT_EQ(rotation_handle_centre(box).y, 178);
  EXPECT_EQ(rotation_handle_oval(box), (Rect{192, 170, 208, 186}));
  // At an interface scale of 1.5 the handles and their distances are 1.5 times larger, and
  // the toolbar keeps 1.5 times its margin above the handle.
  EXPECT_EQ(resize_handles(box, 1.5)[0].square, (Rect{91, 191, 109, 209}));
  EXPECT_EQ(rotation_handle_oval(box, 1.5), (Rect{188, 155, 212, 179}));
  EXPECT_EQ(floating_toolbar_position(box, 0, 0, 100, 40, 1000, 800, true, {}, 1.5).y,
            155 - 12 - 40);
}

TEST(CanvasGeometry, FloatingToolbarIsCentredAboveOrBelowAndClamped) {
  struct Case {
    const char* name;
    Rect box;
    double sx, sy;
    double cw, ch;
    Point at;
    std::vector<Rect> others = {};
  };
  // A toolbar of 200 × 40 pixels.
  const Case cases[] = {
      {"above the box", {300, 400, 500, 450}, 0, 0, 1000, 800, {300, 352}},
      {"scrolled", {300, 400, 500, 450}, 100, 300, 1000, 800, {200, 52}},
      // No room above: below the box rather than over it.
      {"top of the view", {300, 30, 500, 80}, 0, 0, 1000, 800, {300, 88}},
      {"scrolled to the top of the view", {300, 330, 500, 380}, 0, 300, 1000, 800, {300, 88}},
      // Another object where it would go: below, when that is free.
      {"object above", {300, 400, 500, 450}, 0, 0, 1000, 800, {300, 458}, {{350, 360, 380, 370}}},
      {"objects above and below",
       {300, 400, 500, 450},
       0,
       0,
       1000,
       800,
       {300, 352},
       {{350, 360, 380, 370}, {350, 470, 380, 480}}},
      {"object aside", {300, 400, 500, 450}, 0, 0, 1000, 800, {300, 352}, {{600, 360, 700, 370}}},
      {"left edge", {0, 400, 40, 450}, 0, 0, 1000, 800, {5, 352}},
      {"right edge", {950, 400, 1000, 450}, 0, 0, 1000, 800, {795, 352}},
      {"scrolled out below", {300, 2000, 500, 2050}, 0, 0, 1000, 800, {300, 755}},
      {"canvas too small", {300, 400, 500, 450}, 0, 0, 150, 30, {5, 5}},
  };
  // The usual place is centred with a margin of 8: left 400 - 100 = 300, top 400 - 8 - 40 = 352.
  // Clamping keeps 5 pixels from the view's edges, so the right limit is 1000 - 200 - 5 = 795. On
  // the 150 × 30 canvas that limit is negative and the lower bound of 5 wins.
  for (const Case& c : cases) {
    const Point p =
        floating_toolbar_position(c.box, c.sx, c.sy, 200, 40, c.cw, c.ch, false, c.others);
    EXPECT_EQ(p.x, c.at.x) << c.name;
    EXPECT_EQ(p.y, c.at.y) << c.name;
  }
  // Over a shape the toolbar leaves the rotation handle free: its bottom is TOOLBAR_MARGIN
  // above the handle's circle (box top − offset − radius); the clamping is the same.
  const Rect shape{300, 400, 500, 450};
  // The circle's top is 400 - 22 - 8 = 370; less the margin of 8 and the height of 40 that gives
  // 322. Below the box the plain margin applies: 80 + 8 = 88.
  EXPECT_EQ(floating_toolbar_position(shape, 0, 0, 200, 40, 1000, 800, true).y, 322);
  EXPECT_EQ(floating_toolbar_position(shape, 0, 0, 200, 40, 1000, 800, true).x, 300);
  EXPECT_EQ(floating_toolbar_position({300, 30, 500, 80}, 0, 0, 200, 40, 1000, 800, true).y, 88);
}
