// Damaged files through every way a burn is made, and the check of the written file: a burn
// that reports success has changed the file, on every damaged variant MuPDF can repair.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "model/annotations.h"
#include "pdf/ops/burn.h"
#include "pdf/ops/page_words.h"
#include "support/bad_files.h"
#include "support/pdf_builder.h"
#include "support/tools.h"

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

testsupport::ProcessResult cli(const std::vector<std::string>& args, const fs::path& cwd) {
  std::vector<std::string> argv{QUOREL_CLI_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  return testsupport::run_process(argv, cwd);
}

std::string slurp(const fs::path& path) {
  pdf::Bytes b = pdf::read_file(path);
  return std::string(b.begin(), b.end());
}

// The words of every page, read from a file opened anew.
std::vector<std::vector<std::string>> words_of(const pdf::Bytes& bytes) {
  pdf::Document doc = pdf::Document::open_bytes(std::make_shared<const pdf::Bytes>(bytes));
  std::vector<std::vector<std::string>> pages;
  for (int p = 0; p < doc.page_count(); ++p) {
    pages.emplace_back();
    for (const auto& w : quorel::get_page_words(doc, p)) pages.back().push_back(w.text);
  }
  return pages;
}

// Two pages; "Secret" on the first, under the box of `box()`.
pdf::Bytes two_pages() {
  return testpdf::build_pdf(
      {testpdf::text_page({"Secret plan here", "kept line"}), testpdf::text_page({"Second page"})});
}

// Over the first word of page `page`, "Secret" or "Second" (12-point Helvetica from x 72 at
// baseline 72, about 35 and 39 points wide; the next word starts 3 points further).
quorel::Annotation box(int page = 0) {
  return quorel::create_censure_annotation(page, 70, 60, [&](quorel::Annotation& a) {
    a.width = page == 0 ? 38 : 41;
    a.height = 16;
  });
}

struct Variant {
  std::string name;
  pdf::Bytes bytes;
};

std::vector<Variant> damaged_variants(const pdf::Bytes& good) {
  return {{"entry into a stream", badfile::with_entry_into_stream(good)},
          {"every offset shifted", badfile::with_wrong_xref_offsets(good)},
          {"table removed", badfile::without_xref(good)},
          {"offsets all 0", badfile::with_zero_xref_offsets(good)}};
}

// Each damaged variant through `censor` and `burn`: the word is gone from the written file, the
// other words and both pages stay, and the user is told the file was repaired.
TEST(DamagedFiles, CensorAndBurnTakeTheWordOutOfEveryRepairedVariant) {
  testpdf::TempDir dir;
  const std::string boxes =
      R"([{"type":"shape","shape":"rectangle","is_redaction":true,"page":0,"x":70,"y":60,)"
      R"("width":38,"height":16}])";
  testpdf::write_file(dir / "box.json", pdf::Bytes(boxes.begin(), boxes.end()));
  for (const Variant& v : damaged_variants(two_pages())) {
    SCOPED_TRACE(v.name);
    testpdf::write_file(dir / "in.pdf", v.bytes);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"censor", "-o", "out.pdf", "in.pdf", "Secret"},
          std::vector<std::string>{"burn", "-o", "out.pdf", "in.pdf", "box.json"}}) {
      SCOPED_TRACE(args[0]);
      fs::remove(dir / "out.pdf");
      const testsupport::ProcessResult r = cli(args, dir.path());
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_THAT(r.err, HasSubstr("in.pdf is damaged and was repaired"));
      const auto words = words_of(pdf::read_file(dir / "out.pdf"));
      ASSERT_EQ(words.size(), 2u);
      EXPECT_EQ(words[0], (std::vector<std::string>{"plan", "here", "kept", "line"}));
      EXPECT_EQ(words[1], (std::vector<std::string>{"Second", "page"}));
    }
  }
}

// A repair that finds the pages but not what they draw with: the commands that write say which
// page lost what and fail, unless told to go on; `words` only warns.
TEST(DamagedFiles, PartsLostInTheRepairFailTheCommandsThatWrite) {
  testpdf::TempDir dir;
  std::string s = slurp([&] {
    testpdf::write_file(dir / "good.pdf", two_pages());
    return dir / "good.pdf";
  }());
  // The font object goes, and with it the table that knew where it was.
  const size_t font = s.find("/BaseFont");
  const size_t start = s.rfind("\n", s.rfind(" 0 obj", font)) + 1;
  const size_t end = s.find("endobj", font) + 6;
  s.erase(start, end - start);
  testpdf::write_file(dir / "in.pdf", badfile::without_xref(pdf::Bytes(s.begin(), s.end())));
  testpdf::write_file(dir / "out.pdf", {'o', 'l', 'd'});
  const std::string json = "[]";
  testpdf::write_file(dir / "none.json", pdf::Bytes(json.begin(), json.end()));
  const std::vector<std::vector<std::string>> commands = {
      {"censor", "-o", "out.pdf", "in.pdf", "Secret"},
      {"burn", "-o", "out.pdf", "in.pdf", "none.json"},
      {"number", "-o", "out.pdf", "in.pdf"}};
  for (const auto& args : commands) {
    SCOPED_TRACE(args[0]);
    const testsupport::ProcessResult refused = cli(args, dir.path());
    EXPECT_EQ(refused.status, 1) << refused.err;
    EXPECT_THAT(refused.err, HasSubstr("in.pdf: page 1: font"));
    EXPECT_THAT(refused.err, HasSubstr("the repair lost parts of 2 pages"));
    EXPECT_THAT(refused.err, HasSubstr("--accept-damaged"));
    EXPECT_EQ(slurp(dir / "out.pdf"), "old");
    std::vector<std::string> going_on = args;
    going_on.insert(going_on.begin() + 1, "--accept-damaged");
    const testsupport::ProcessResult accepted = cli(going_on, dir.path());
    EXPECT_EQ(accepted.status, 0) << accepted.err;
    EXPECT_THAT(accepted.err, HasSubstr("page 2: font"));
    testpdf::write_file(dir / "out.pdf", {'o', 'l', 'd'});
  }
  const testsupport::ProcessResult words = cli({"words", "in.pdf"}, dir.path());
  EXPECT_EQ(words.status, 0) << words.err;
  EXPECT_THAT(words.err, HasSubstr("page 1: font"));
}

// The written bytes are read back on their own: whatever the burn believed, a file that still
// holds the text under a box, shows the box other than black, lost a page or changed a page
// without objects fails the burn, naming the page.
TEST(BurnProof, AWrittenFileThatDoesNotShowTheBurnFailsIt) {
  const pdf::Bytes good = two_pages();
  quorel::Annotation stamp = quorel::create_text_annotation(1);
  // A file like the burn's, with "Secret" left in place.
  const pdf::Bytes untouched = good;
  // One without its second page.
  const pdf::Bytes one_page = testpdf::build_pdf({testpdf::text_page({"plan here", "kept line"})});
  // Text gone, but no black box drawn.
  const pdf::Bytes no_black = testpdf::build_pdf(
      {testpdf::text_page({"", "kept line"}), testpdf::text_page({"Second page"})});
  struct Case {
    std::string name;
    quorel::AnnotationList records;
    pdf::Bytes written;
    std::string reason;
  };
  const pdf::Bytes burned = quorel::burn_document(good, {box()});
  // A true burn of the second page's box, but of a document whose first page differs.
  const pdf::Bytes other_first = quorel::burn_document(
      testpdf::build_pdf({testpdf::text_page({"Changed"}), testpdf::text_page({"Second page"})}),
      {box(1)});
  const std::vector<Case> cases = {
      {"text left under the box", {box()}, untouched, "page 1: "},
      {"a page missing", {box()}, one_page, "would have 1 of the 2 pages"},
      {"box not black", {box()}, no_black, "page 1: the written file does not show"},
      {"a page without objects changed", {box(1)}, other_first, "page 1: a page without objects"},
      {"no box, a page missing", {stamp}, one_page, "would have 1 of the 2 pages"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    quorel::BurnOptions options;
    options.written_hook = [&](pdf::Bytes& bytes) { bytes = c.written; };
    try {
      quorel::burn_document(good, c.records, options);
      ADD_FAILURE() << "the burn succeeded";
    } catch (const quorel::BurnError& e) {
      EXPECT_THAT(e.what(), HasSubstr("the check of the written file failed"));
      EXPECT_THAT(e.what(), HasSubstr(c.reason));
    }
  }
  // The same burn left alone passes its check, and the text is gone.
  EXPECT_EQ(words_of(burned)[0], (std::vector<std::string>{"plan", "here", "kept", "line"}));
}

// A document without a page, or one read again with fewer pages than the caller opened, is not
// written: it would replace a file by less.
TEST(BurnProof, NoPageOrFewerPagesThanOpenedIsRefused) {
  try {
    quorel::burn_document(badfile::no_pages(), {});
    ADD_FAILURE() << "an empty document was written";
  } catch (const quorel::BurnError& e) {
    EXPECT_THAT(e.what(), HasSubstr("the document has no page"));
  }
  quorel::BurnOptions options;
  options.pages = 3;
  try {
    quorel::burn_document(two_pages(), {}, options);
    ADD_FAILURE() << "two pages were written for three";
  } catch (const quorel::BurnError& e) {
    EXPECT_THAT(e.what(), HasSubstr("2 pages, not 3"));
  }
}

}  // namespace
