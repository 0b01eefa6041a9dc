/*
 * Builds small PDFs in memory, renders them with pdf::render_page and checks the resulting pixmap:
 * its size, its pixels in both layouts, its clipping to a part and its reduction when the page is
 * too large. The reference is either a number worked out by hand or a second rendering of the same
 * page at the same zoom. The last tests cover refusals, where the exact text of the error matters
 * as well as the fact that one is thrown.
 */
#include "pdf/render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "support/bad_files.h"
#include "support/pdf_builder.h"

namespace {

pdf::Document open(const std::vector<testpdf::Page>& pages) {
  return pdf::Document::open_bytes(std::make_shared<const pdf::Bytes>(testpdf::build_pdf(pages)));
}

struct Rgb {
  int r, g, b;
};

// Assumes three bytes a pixel, so it suits only the default RGB layout. Rows are found through the
// stride, and the coordinates are not checked against the size.
Rgb pixel(const pdf::Pixmap& pix, int x, int y) {
  const unsigned char* p = pix.samples() + y * pix.stride() + x * 3;
  return {p[0], p[1], p[2]};
}

// Sizes round up: 612 × 1.15 = 703.8 gives 704, and 595.28 × 1.15 = 684.572 gives 685. The page
// turned by 90 degrees swaps 612 × 792 into 792 × 612.
TEST(Render, SizeIsTheCeilingOfPointsTimesZoom) {
  testpdf::Page a4;
  a4.width = 595.28;
  a4.height = 841.89;
  testpdf::Page rotated;
  rotated.rotate = 90;
  auto doc = open({{}, a4, rotated});
  struct Case {
    int page;
    double zoom;
    int width, height;
  } cases[] = {
      {0, 1.0, 612, 792},   // exact products stay exact
      {0, 1.15, 704, 911},  // 703.8 × 910.8: not the layout's truncated 703 × 910
      {0, 0.28, 172, 222},  // thumbnails: 171.36 × 221.76
      {0, 2.0, 1224, 1584}, {1, 1.15, 685, 969},  // 684.57 × 968.17
      {2, 1.0, 792, 612},                         // rotation applied
  };
  for (const Case& c : cases) {
    pdf::Pixmap pix = pdf::render_page(doc, c.page, c.zoom);
    EXPECT_EQ(pix.width(), c.width) << "page " << c.page << " zoom " << c.zoom;
    EXPECT_EQ(pix.height(), c.height) << "page " << c.page << " zoom " << c.zoom;
    EXPECT_EQ(pix.stride(), 3 * pix.width());
    EXPECT_FALSE(pix.reduced());
    EXPECT_DOUBLE_EQ(pix.scale(), c.zoom);
    // page_size already includes the rotation, so rendered_extent predicts the pixmap's width and
    // height from it without drawing anything.
    pdf::PageSize size = doc.page_size(c.page);
    EXPECT_EQ(pdf::rendered_extent(size.width, c.zoom), c.width);
    EXPECT_EQ(pdf::rendered_extent(size.height, c.zoom), c.height);
  }
}

// The page view's layout: the same colours, each pixel followed by an opaque alpha.
TEST(Render, RgbaPixelsAreTheRgbPixelsWithAnOpaqueAlpha) {
  testpdf::Page page;
  page.texts.push_back({100, 200, "M", 72});
  page.annots.push_back({.subtype = "Square", .x0 = 300, .y0 = 300, .x1 = 400, .y1 = 400});
  auto doc = open({page});
  const pdf::Pixmap rgb = pdf::render_page(doc, 0, 1.15);
  const pdf::Pixmap rgba = pdf::render_page(doc, 0, 1.15, {}, pdf::Pixels::rgba);
  ASSERT_EQ(rgb.pixel_size(), 3);
  ASSERT_EQ(rgba.pixel_size(), 4);
  ASSERT_EQ(rgba.width(), rgb.width());
  ASSERT_EQ(rgba.height(), rgb.height());
  EXPECT_EQ(rgba.stride(), 4 * rgba.width());
  long differing = 0, translucent = 0, dark = 0;
  for (int y = 0; y < rgb.height(); ++y) {
    for (int x = 0; x < rgb.width(); ++x) {
      const unsigned char* a = rgb.samples() + y * rgb.stride() + x * 3;
      const unsigned char* b = rgba.samples() + y * rgba.stride() + x * 4;
      // Counts a pixel once, however many of its channels differ.
      differing += a[0] != b[0] || a[1] != b[1] || a[2] != b[2];
      translucent += b[3] != 255;
      dark += a[0] + a[1] + a[2] < 100;
    }
  }
  // Guards the comparison: two blank white renderings would agree too.
  EXPECT_GT(dark, 100);  // something was drawn
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(translucent, 0);
}

// A part is the whole rendering's pixels there, clipped to the page; an empty one is refused.
TEST(Render, APartHoldsTheWholeRenderingsPixels) {
  testpdf::Page page;
  page.texts.push_back({100, 200, "Mg", 72});
  page.annots.push_back({.subtype = "Square", .x0 = 300, .y0 = 300, .x1 = 400, .y1 = 400});
  auto doc = open({page});
  const pdf::Pixmap whole = pdf::render_page(doc, 0, 1.37, {}, pdf::Pixels::rgba);
  struct Case {
    pdf::PixelRect asked;
    int x, y, width, height;
  } cases[] = {
      {{90, 100, 300, 260}, 90, 100, 210, 160},  // the text's ink, inside the page
      {{-50, 380, 2000, 3000}, 0, 380, whole.width(), whole.height() - 380},  // clipped
      {{400, 400, 560, 560}, 400, 400, 160, 160},                             // the square's edge
  };
  for (const Case& c : cases) {
    // The rectangle is in pixels of the zoomed page, with x1 and y1 exclusive: 90 to 300 gives a
    // width of 210. The square's edges fall at 300 × 1.37 = 411 and 400 × 1.37 = 548, inside the
    // third case's 400 to 560.
    const pdf::Pixmap part = pdf::render_page(doc, 0, 1.37, {}, pdf::Pixels::rgba, &c.asked);
    // The position and size must hold before the rows are compared, since they decide which bytes
    // of the whole rendering are read; hence ASSERT and not EXPECT.
    ASSERT_EQ(part.x(), c.x);
    ASSERT_EQ(part.y(), c.y);
    ASSERT_EQ(part.width(), c.width);
    ASSERT_EQ(part.height(), c.height);
    // Counts differing rows, not pixels. The part's samples begin at its own corner, so its row y
    // is row y + c.y of the whole, starting c.x × 4 bytes in; each pixmap has its own stride.
    long differing = 0;
    for (int y = 0; y < part.height(); ++y)
      differing += std::memcmp(part.samples() + y * part.stride(),
                               whole.samples() + (y + c.y) * whole.stride() + c.x * 4,
                               static_cast<size_t>(part.width()) * 4) != 0;
    EXPECT_EQ(differing, 0) << c.x << "," << c.y;
  }
  // At zoom 1.37 the page is 839 × 1086 pixels, so clipping leaves nothing of this rectangle.
  const pdf::PixelRect outside{5000, 5000, 5100, 5100};
  EXPECT_THROW(pdf::render_page(doc, 0, 1.37, {}, pdf::Pixels::rgba, &outside), pdf::Error);
}

TEST(Render, DrawsContentAndAnnotationsOnWhite) {
  testpdf::Page page;
  page.texts.push_back({100, 200, "M", 72});
  page.annots.push_back({.subtype = "Square", .x0 = 300, .y0 = 300, .x1 = 400, .y1 = 400});
  auto doc = open({page});
  pdf::Pixmap pix = pdf::render_page(doc, 0, 1.0);
  Rgb corner = pixel(pix, 5, 5);
  EXPECT_EQ(corner.r + corner.g + corner.b, 3 * 255);
  // The middle of the "M" stroke near its left foot, and the square's left edge.
  bool dark = false;
  // Scans a span of columns, because where the stroke starts depends on the glyph's side bearing.
  // Row 190 lies just above the baseline at 200.
  for (int x = 100; x < 115 && !dark; ++x) {
    Rgb p = pixel(pix, x, 190);
    dark = p.r + p.g + p.b < 100;
  }
  EXPECT_TRUE(dark) << "no text drawn";
  bool edge = false;
  for (int x = 297; x <= 303 && !edge; ++x) {
    Rgb p = pixel(pix, x, 350);
    // A drop of just over 30 from white's 765 is enough, so a thin or antialiased line still
    // counts.
    edge = p.r + p.g + p.b < 3 * 255 - 30;
  }
  EXPECT_TRUE(edge) << "annotation not drawn";
}

TEST(Render, HugePageIsDrawnSmallerInsteadOfAllocatedWhole) {
  testpdf::Page huge;
  huge.width = huge.height = 20000;
  auto doc = open({huge});
  // 20000 × 4 = 80000 pixels a side. The scale actually used must be reported, since the width is
  // checked against it below.
  pdf::Pixmap pix = pdf::render_page(doc, 0, 4.0);  // 6.4 gigapixels asked
  EXPECT_TRUE(pix.reduced());
  EXPECT_LT(pix.scale(), 4.0);
  EXPECT_LE(static_cast<std::int64_t>(pix.width()) * pix.height(), pdf::kMaxRenderPixels);
  // The lower bound keeps the reduction from going further than needed: at least nine tenths of
  // the pixel limit must be used. The products are taken in 64 bits so that they cannot overflow
  // an int.
  EXPECT_GT(static_cast<std::int64_t>(pix.width()) * pix.height(), pdf::kMaxRenderPixels * 9 / 10);
  EXPECT_EQ(pix.width(), pdf::rendered_extent(20000, pix.scale()));
}

TEST(Render, RefusesBadRequests) {
  auto doc = open({{}});
  // A NaN fails every ordered comparison, so a check written as zoom <= 0 alone would let it
  // through.
  for (double zoom : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()})
    EXPECT_THROW(pdf::render_page(doc, 0, zoom), pdf::Error) << zoom;
  // Pages count from 0, so 1 is the first index past the end of this one-page document.
  EXPECT_THROW(pdf::render_page(doc, 1, 1.0), pdf::Error);
  EXPECT_THROW(pdf::render_page(doc, -1, 1.0), pdf::Error);
}

pdf::Document open_bytes(pdf::Bytes bytes) {
  return pdf::Document::open_bytes(std::make_shared<const pdf::Bytes>(std::move(bytes)));
}

// Turns the outcome into a string so that a table can compare it: the error's message, or "drawn".
// Other exception types pass through and fail the test. A refusal must also be non-transient,
// which is checked here for each caller.
std::string render_error(const pdf::Document& doc, std::chrono::milliseconds bound) {
  try {
    pdf::render_page(doc, 0, 1.0, bound);
  } catch (const pdf::Error& e) {
    EXPECT_FALSE(e.transient()) << "remembered as failed, not tried again";
    return e.what();
  }
  return "drawn";
}

// Forms that draw themselves, or multiply their work without end, are refused before anything
// is drawn; a page that merely takes long is given up at the bound.
TEST(Render, PagesThatCostWithoutEndFailWithTheReason) {
  using std::chrono::milliseconds;
  // The reasons are compared word for word, limits included, so changing a limit or the 300 ms
  // bound means changing its text here. A ring is named by the object numbers along it, ending
  // with the form it started from.
  const struct {
    const char* name;
    pdf::Bytes file;
    milliseconds bound;
    std::string reason;
  } rows[] = {
      {"self-drawing form", badfile::form_ring(1), milliseconds(0),
       "the form 5 draws itself (5 -> 5)"},
      {"forms drawing each other", badfile::form_ring(3), milliseconds(0),
       "the form 5 draws itself (5 -> 6 -> 7 -> 5)"},
      {"nested forms", badfile::nested_forms(), milliseconds(0),
       "the page draws more than 10000000 operations (each use of a form counted)"},
      {"many uses of small forms", badfile::nested_forms(5, 20), milliseconds(0),
       "the page draws forms more than 100000 times (each use of a form within a form counted)"},
      {"long string", badfile::long_string(std::size_t{2} << 20), milliseconds(0),
       "the page shows more than 1000000 characters (each use of a form counted)"},
      {"slow page", badfile::slow_page(), milliseconds(300),
       "the page takes longer than 300 ms to draw"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(render_error(open_bytes(row.file), row.bound), row.reason);
  }
  // Within the bounds, the same shapes draw.
  EXPECT_EQ(render_error(open_bytes(badfile::nested_forms(3, 10)), milliseconds(0)), "drawn");
  // The bound is far above what this page should need, so that a slow machine does not fail the
  // test. The nested forms before it draw with a bound of 0, which therefore does not mean that
  // the time is already up.
  EXPECT_EQ(render_error(open_bytes(badfile::slow_page(20)), milliseconds(2000)), "drawn");
}

}  // namespace
