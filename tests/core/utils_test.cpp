/*
 * Checks on fixed numbers point rotation, hex colour text read as channels from 0 to 1, and
 * page-to-canvas conversion and back.
 */
#include "model/utils.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace quorel;

TEST(Utils, RotatePointTurnsClockwiseOnScreen) {
  const Point p = rotate_point(10, 0, 0, 0, 90);  // right of the centre moves below it
  EXPECT_NEAR(p.x, 0, 1e-12);
  EXPECT_NEAR(p.y, 10, 1e-12);
  const Point q = rotate_point(5, 3, 5, 5, 180);
  EXPECT_NEAR(q.x, 5, 1e-12);
  EXPECT_NEAR(q.y, 7, 1e-12);
}

TEST(Utils, HexToRgb) {
  struct Case {
    const char* text;
    std::array<double, 3> rgb;
  };
  // Leading # signs are optional and may repeat; digits after the sixth are ignored, so the final
  // 99 changes nothing.
  const Case cases[] = {
      {"#FF0000", {1, 0, 0}},
      {"#666666", {0.4, 0.4, 0.4}},
      {"#00ff80", {0, 1, 128 / 255.0}},
      {"##0000FF", {0, 0, 1}},
      {"#ABCDEF99", {0xAB / 255.0, 0xCD / 255.0, 0xEF / 255.0}},
      {"abcdef", {0xAB / 255.0, 0xCD / 255.0, 0xEF / 255.0}},
  };
  for (const Case& c : cases) {
    const auto rgb = hex_to_rgb(c.text);
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(rgb[i], c.rgb[i]) << c.text;
  }
  // The last three have six characters after the #, so a length check alone would let them
  // through.
  for (const char* bad :
       {"", "#", "###", "#abc", "#12345", "red", "#GG0000", "#-10000", "# 10000", "#0x1234"})
    EXPECT_THROW(hex_to_rgb(bad), std::invalid_argument) << bad;
}

TEST(Utils, CanvasAndPageCoordinatesConvertBothWays) {
  const PagePos page{20, 862, 612, 792};
  // The page's offset is not scaled, only the point is: 20 + 50 × 2 = 120 and 862 + 25 × 2 = 912.
  const Point c = pdf_to_canvas(50, 25, page, 2.0);
  EXPECT_DOUBLE_EQ(c.x, 120);
  EXPECT_DOUBLE_EQ(c.y, 912);
  const Point p = canvas_to_pdf(c.x, c.y, page, 2.0);
  EXPECT_DOUBLE_EQ(p.x, 50);
  EXPECT_DOUBLE_EQ(p.y, 25);
}
