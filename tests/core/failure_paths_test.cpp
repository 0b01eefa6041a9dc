// MuPDF's allocations made to fail one after the other while the save core and the readers run,
// as when memory runs out part-way: every failure is reported as an exception, none crashes, and
// the same work succeeds once memory is back. Under the sanitizer build (MuPDF instrumented too)
// a double drop or a use after free on any of these paths fails the run. (Leaks are not looked
// for while allocations fail: MuPDF 1.27 itself leaks on some of them, in grafting, document
// creation and output set-up; the runs that succeed are checked as everywhere.)
#include <gtest/gtest.h>

#include <functional>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "pdf/ops/burn.h"
#include "pdf/ops/copy_pages.h"
#include "pdf/ops/page_words.h"
#include "pdf/render.h"
#include "support/burn_fixtures.h"

using namespace burn_test;

namespace {

struct Operation {
  const char* name;
  std::function<void()> run;
};

// Fails the n-th allocation for n from 0 through the whole operation (in growing steps, so that
// a long operation stays quick), then checks that it works again.
void sweep(const Operation& op) {
  SCOPED_TRACE(op.name);
  op.run();  // warms the process's caches (fonts, the colour spaces)
  pdf::fail_allocations_after(-1);
  op.run();
  const long total = pdf::fail_allocations_after(-1);
  ASSERT_GT(total, 0);
  int failures = 0;
  for (long n = 0; n < total; n += 1 + n / 100) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();
#endif
    pdf::fail_allocations_after(n);
    try {
      op.run();
    } catch (const std::exception&) {
      ++failures;
    }
    pdf::fail_allocations_after(-1);
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
  }
  EXPECT_GT(failures, 0) << "no allocation failure reached the caller";
  EXPECT_NO_THROW(op.run()) << "a failure was remembered";
}

}  // namespace

TEST(FailurePaths, EveryAllocationFailureIsAnErrorAndLeavesNothingBroken) {
  FixturePage page;
  page.content =
      "q 100 0 0 100 100 592 cm /Im1 Do Q " + times_lines({"Secret words", "Kept"}, 700, 14);
  page.annots = {
      "<< /Type /Annot /Subtype /Link /Rect [70 690 150 705] /A << /S /URI /URI (x) >> >>"};
  auto pristine = std::make_shared<const pdf::Bytes>(make_pdf({page, page}));
  const pdf::Rect secret = word_box(*pristine, 0, "Secret");
  quorel::AnnotationList records = {
      censure_record(0, secret),
      censure_record(0, {120, 150, 160, 190}),  // over the picture
      text_record(0, 72, 400, "Bonjour Καλημέρα 😀"),
      shape_record(1, "circle", 200, 200, 50, 50),
  };
  const Operation ops[] = {
      {"burn", [&] { quorel::burn_document(pristine, records); }},
      {"copy pages",
       [&] {
         quorel::copy_pages_to_new_document({{{}, pristine, {1, 0}}});
       }},
      {"open and read words",
       [&] { quorel::get_page_words(pdf::Document::open_bytes(pristine), 0); }},
      {"render", [&] { pdf::render_page(pdf::Document::open_bytes(pristine), 0, 1.0); }},
  };
  for (const Operation& op : ops) sweep(op);
}
