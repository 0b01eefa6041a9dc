/*
 * Checks the geometry behind the mouse gestures: resizing, rotating, moving, finding what is hit
 * and sweeping a square along a path. Most tests are tables of inputs and wanted results, as the
 * functions take plain values and need no page or window. A resize runs in a fixed order:
 * resize_origin reads the drawn box, resized_box applies the motion to it, and apply_resize writes
 * the result into the record. y grows downwards throughout.
 */
#include "model/gestures.h"

#include <gtest/gtest.h>

using namespace quorel;

TEST(Gestures, ResizeByHandle) {
  const ResizeOrigin box{100, 100, 100, 100};
  struct Case {
    const char* handle;
    double dx, dy;
    ResizeOrigin want;
  };
  // The letters of a handle name the edges that move; the opposite ones stay. Neither side gets
  // shorter than 10: "w" moved by 120 would leave a width of −20, so the width stops at 10 and x
  // at 200 − 10 = 190.
  const Case cases[] = {
      {"se", 50, 20, {100, 100, 150, 120}},
      {"w", 120, 0, {190, 100, 10, 100}},  // right edge stays at 200
      {"n", 0, 300, {100, 190, 100, 10}},  // bottom edge stays at 200
      {"nw", -20, -30, {80, 70, 120, 130}},
      {"e", -500, 40, {100, 100, 10, 100}},  // "e" ignores the vertical motion
      {"s", 40, -500, {100, 100, 100, 10}},
      {"ne", 10, 10, {100, 110, 110, 90}},
      {"sw", 10, 10, {110, 100, 90, 110}},
  };
  for (const Case& c : cases) EXPECT_EQ(resized_box(c.handle, box, c.dx, c.dy), c.want) << c.handle;
}

TEST(Gestures, ResizeStartsFromTheDrawnSizeAndDropsSize) {
  Annotation a = create_shape_annotation(0, "rectangle", 10, 20);
  a.width.reset();
  a.height.reset();
  a.size = 80;
  // Without width and height, size stands for both, giving 80 by 80. The resize then stores 100 by
  // 80 and clears size, which could not describe unequal sides.
  const ResizeOrigin origin = resize_origin(a);
  EXPECT_EQ(origin, (ResizeOrigin{10, 20, 80, 80}));
  apply_resize(a, resized_box("se", origin, 20, 0));
  EXPECT_EQ(a.width, 100);
  EXPECT_EQ(a.height, 80);
  EXPECT_FALSE(a.size.has_value());

  // A picture without width and height is drawn 100 × 100, and resizing starts from that.
  Annotation img = create_image_annotation(0);
  img.width.reset();
  img.height.reset();
  EXPECT_EQ(resize_origin(img), (ResizeOrigin{50, 50, 100, 100}));
}

TEST(Gestures, RotationFollowsThePointerAngle) {
  // The rectangle is given by its corners, not by a width and height, so the centre is (150, 150).
  const Point centre = box_centre({100, 100, 200, 200});
  const double above = pointer_angle(centre, {150, 50});
  const double right = pointer_angle(centre, {250, 150});
  EXPECT_DOUBLE_EQ(above, -90);
  EXPECT_DOUBLE_EQ(right, 0);
  // The change of pointer angle is added to the starting rotation: 0 + (0 − −90) = 90, and below
  // 30 + (−60 − 0) = −30, which wraps to 330.
  EXPECT_DOUBLE_EQ(rotated_angle(0, above, right), 90);  // clockwise on screen
  EXPECT_DOUBLE_EQ(rotated_angle(30, 0, -60), 330);      // 60° counter-clockwise

  struct Case {
    double in, out;
  };
  for (const Case& c : {Case{-30, 330}, Case{400, 40}, Case{360, 0}, Case{-720, 0}, Case{0, 0},
                        Case{359.5, 359.5}}) {
    EXPECT_DOUBLE_EQ(normalize_rotation(c.in), c.out) << c.in;
  }
  // Adding 360 to so small a negative number rounds to exactly 360, which lies outside the range
  // that includes 0 but not 360.
  const double tiny = normalize_rotation(-1e-14);
  EXPECT_GE(tiny, 0);
  EXPECT_LT(tiny, 360);
}

TEST(Gestures, MoveAndHitSearch) {
  // The motion on screen is divided by the zoom: 30 / 1.5 = 20 and −15 / 1.5 = −10.
  const Point d = pointer_displacement(100, 100, 130, 85, 1.5);
  EXPECT_DOUBLE_EQ(d.x, 20);
  EXPECT_DOUBLE_EQ(d.y, -10);
  EXPECT_EQ(hit_square(50, 60, 10), (Rect{40, 50, 60, 70}));

  const std::vector<std::string> object{"movable", "annot_1b2c", "page_0_annot", "current"};
  EXPECT_EQ(tag_suffix(object, "annot_"), "1b2c");
  EXPECT_EQ(tag_suffix({"resize_handle", "handle_se"}, "handle_"), "se");
  EXPECT_FALSE(tag_suffix({"page_0", "page_label_0"}, "annot_").has_value());
}

// The square moved between two motion samples touches every box its path crosses, however far
// apart the samples, and none it passes by.
TEST(Gestures, SweepTouchesEveryBoxOnItsPath) {
  const Rect word{100, 100, 140, 112};
  struct Case {
    Point from, to;
    bool touches;
    const char* why;
  };
  // With a half side of 1, the square touches when its centre's path meets the word grown by 1,
  // from (99, 99) to (141, 113), edges included. The diagonal to (200, 240) is at y = 118.8 when x
  // = 99, already below that box, although the bounds of the whole stroke cover the word.
  const Case cases[] = {
      {{50, 106}, {300, 106}, true, "a long stroke through the middle"},
      {{300, 106}, {50, 106}, true, "the same stroke backwards"},
      {{50, 98}, {300, 98}, false, "passing 2 px above"},
      {{50, 99}, {300, 99}, true, "the square's edge grazes the top"},
      {{90, 80}, {150, 130}, true, "a diagonal across the box"},
      {{99, 80}, {99, 150}, true, "the square's edge grazes the left side"},
      {{98, 80}, {98, 150}, false, "passing 2 px left of it"},
      {{0, 0}, {200, 211}, true, "a long diagonal crossing a corner"},
      {{0, 0}, {200, 240}, false, "a long diagonal passing the corner by"},
      {{150, 80}, {200, 60}, false, "a stroke beside it, moving away"},
      {{120, 106}, {120, 106}, true, "no motion, inside"},
      {{120, 114}, {120, 114}, false, "no motion, just below"},
      {{120, 0}, {120, 500}, true, "a vertical stroke over it"},
  };
  for (const Case& c : cases) EXPECT_EQ(sweep_touches(c.from, c.to, 1, word), c.touches) << c.why;
  // The stroke runs right to left, so the bounds must sort the ends before growing by 1: 50 − 1 =
  // 49 to 300 + 1 = 301.
  EXPECT_EQ(sweep_bounds({300, 80}, {50, 120}, 1), (Rect{49, 79, 301, 121}));
}
