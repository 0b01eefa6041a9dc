// Function shadings (a colour computed from the position by a PostScript calculator function)
// drawn by the engine as a mesh: a smooth function and one with fine stripes must look as
// poppler draws them, which evaluates the function at every pixel. The two do not sample a
// pixel at the same place, so each pixel of ours is compared with the range of poppler's
// pixel and its eight neighbours: a mesh too coarse for the stripes flattens their crests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "pdf/render.h"
#include "support/burn_fixtures.h"

using namespace burn_test;

namespace {

// A square of 160 pt at (x, 220) filled by a type 1 shading over the domain [0 1] x [0 1].
std::string shaded_square(int x, const std::string& name) {
  return "q " + std::to_string(x) + " 220 160 160 re W n 160 0 0 160 " + std::to_string(x) +
         " 220 cm /" + name + " sh Q";
}

std::string function_shading(const std::string& program) {
  return stream("/FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1]", program);
}

}  // namespace

TEST(FunctionShading, SmoothAndFineDetailDrawnAsPopplerDoes) {
  FixtureDoc doc;
  doc.objects = {// x * x, y, (x + y) / 2: curved one way, straight the other.
                 function_shading("{ 2 copy add 2 div 3 1 roll exch dup mul exch 3 -1 roll }"),
                 // Stripes: ten periods of a sine across, in grey.
                 function_shading("{ pop 3600 mul sin 1 add 2 div dup dup }"),
                 "<< /ShadingType 1 /ColorSpace /DeviceRGB /Domain [0 1 0 1] /Function @{0} >>",
                 "<< /ShadingType 1 /ColorSpace /DeviceRGB /Domain [0 1 0 1] /Function @{1} >>"};
  FixturePage page;
  page.media_box = "0 0 400 400";
  page.content = shaded_square(20, "Sh1") + " " + shaded_square(220, "Sh2");
  page.resources = "/Shading << /Sh1 @{2} /Sh2 @{3} >>";
  doc.pages = {page};
  const pdf::Bytes bytes = make_pdf(doc);

  const pdf::Pixmap ours =
      pdf::render_page(pdf::Document::open_bytes(std::make_shared<const pdf::Bytes>(bytes)), 0, 1);
  const Rendering theirs = render(bytes, 0);
  ASSERT_EQ(ours.width(), theirs.width);
  ASSERT_EQ(ours.height(), theirs.height);
  // Inside each square (its edge left out: the clip's edge is not what is compared), how far
  // a component of ours falls outside the range of poppler's around it.
  for (int left : {20, 220}) {
    int worst = 0;
    for (int y = 400 - 380 + 2; y < 400 - 220 - 2; ++y)
      for (int x = left + 2; x < left + 160 - 2; ++x) {
        const unsigned char* p = ours.samples() + static_cast<size_t>(y) * ours.stride() + x * 3;
        for (int k = 0; k < 3; ++k) {
          int lo = 255, hi = 0;
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
              const int q = theirs.at(x + dx, y + dy)[static_cast<size_t>(k)];
              lo = std::min(lo, q);
              hi = std::max(hi, q);
            }
          worst = std::max({worst, lo - p[k], p[k] - hi});
        }
      }
    SCOPED_TRACE("the square at x = " + std::to_string(left));
    EXPECT_LE(worst, 3);
  }
}
