#include "pdf/context.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pdf/render.h"
#include "support/pdf_builder.h"

TEST(PdfContext, IsCreatedOnceAndReused) {
  EXPECT_NE(pdf::ctx(), nullptr);
  EXPECT_EQ(pdf::ctx(), pdf::ctx());
}

// A page that needs more memory than the ceiling allows fails with that reason, not as a passing
// shortage (it would need as much again); within a wider ceiling and after it, it is drawn.
TEST(PdfContext, MemoryCeilingRefusesAPageThatNeedsMore) {
  auto doc = pdf::Document::open_bytes(
      std::make_shared<const pdf::Bytes>(testpdf::build_pdf({testpdf::text_page({"Wide"})})));
  try {
    const pdf::MemoryCeiling ceiling(std::int64_t{1} << 20);
    pdf::render_page(doc, 0, 2.0);  // 1224 × 1584 RGB: 5.8 MB
    ADD_FAILURE() << "drawn within 1 MiB";
  } catch (const pdf::Error& e) {
    EXPECT_NE(std::string(e.what()).find("the page needs more than 1 MiB of memory"),
              std::string::npos)
        << e.what();
    EXPECT_FALSE(e.transient());
  }
  {
    const pdf::MemoryCeiling wide(std::int64_t{64} << 20);
    EXPECT_EQ(pdf::render_page(doc, 0, 2.0).width(), 1224);
  }
  EXPECT_EQ(pdf::render_page(doc, 0, 2.0).width(), 1224);
}
