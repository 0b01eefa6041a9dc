#include "pdf/context.h"

#include <gtest/gtest.h>
#include <mupdf/fitz.h>

#include <memory>
#include <string>
#include <vector>

#include "pdf/document.h"
#include "pdf/render.h"
#include "support/pdf_builder.h"

TEST(PdfContext, IsCreatedOnceAndReused) {
  EXPECT_NE(pdf::ctx(), nullptr);
  EXPECT_EQ(pdf::ctx(), pdf::ctx());
}

namespace {
void record(void* user, const char* message) {
  static_cast<std::vector<std::string>*>(user)->push_back(message);
}
}  // namespace

// An error that reached the caller as pdf::Error is over for MuPDF too: its next throw finds no
// pending error to report as unhandled.
TEST(PdfContext, ACaughtErrorLeavesMuPDFNothingToReport) {
  fz_context* c = pdf::ctx();
  auto garbage = std::make_shared<const pdf::Bytes>(pdf::Bytes{'n', 'o', ' ', 'P', 'D', 'F'});
  EXPECT_THROW(pdf::Document::open_bytes(garbage), pdf::Error);
  EXPECT_EQ(fz_caught(c), FZ_ERROR_NONE);

  void* old_user = nullptr;
  fz_warning_cb* old = fz_warning_callback(c, &old_user);
  std::vector<std::string> warnings;
  fz_set_warning_callback(c, record, &warnings);
  fz_try(c) {
    fz_throw(c, FZ_ERROR_GENERIC, "the next error");
  }
  fz_catch(c) {
    fz_convert_error(c, nullptr);
  }
  fz_flush_warnings(c);
  fz_set_warning_callback(c, old, old_user);
  EXPECT_EQ(warnings, std::vector<std::string>{});
}

// The check of a written file runs in a context of its own: every call made while it lives
// goes there, a document opened under it is read and dropped there, and the process's context
// is back afterwards, also when the work under it failed.
TEST(PdfContext, AnOwnContextTakesEveryCallWhileItLives) {
  fz_context* process = pdf::ctx();
  const auto bytes = std::make_shared<const pdf::Bytes>(pdf::Bytes{'n', 'o', 't'});
  {
    pdf::OwnContext own;
    fz_context* inner = pdf::ctx();
    EXPECT_NE(inner, process);
    EXPECT_EQ(pdf::ctx(), inner);
    EXPECT_THROW(pdf::Document::open_bytes(bytes), pdf::Error);
    const pdf::Document doc = pdf::Document::open_bytes(
        std::make_shared<const pdf::Bytes>(testpdf::build_pdf({testpdf::text_page({"Own"})})));
    EXPECT_EQ(doc.page_count(), 1);
    {
      pdf::OwnContext nested;
      EXPECT_NE(pdf::ctx(), inner);
      EXPECT_NE(pdf::ctx(), process);
    }
    EXPECT_EQ(pdf::ctx(), inner);
  }
  EXPECT_EQ(pdf::ctx(), process);
  EXPECT_EQ(fz_caught(process), FZ_ERROR_NONE);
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
