// Windows only: quorel-cli as cmd users type it, wildcards that the program expands itself and
// `\\?\` paths, for inputs and outputs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pdf/document.h"
#include "pdf/ops/page_words.h"
#include "platform/utf8_path.h"
#include "support/pdf_builder.h"
#include "support/tools.h"

namespace {

namespace fs = std::filesystem;
using platform::path_from_utf8;
using platform::utf8_of;
using testing::HasSubstr;

testsupport::ProcessResult cli(const std::vector<std::string>& args, const fs::path& cwd = {}) {
  std::vector<std::string> argv{QUOREL_CLI_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  return testsupport::run_process(argv, cwd);
}

// A one-page file whose page holds `word`.
void page_file(const fs::path& path, const std::string& word) {
  testpdf::write_file(path, testpdf::build_pdf({testpdf::text_page({word})}));
}

std::vector<std::string> first_words(const fs::path& path) {
  const pdf::Document doc = pdf::Document::open_file(path);
  std::vector<std::string> out;
  for (int p = 0; p < doc.page_count(); ++p) {
    const auto words = quorel::get_page_words(doc, p);
    out.push_back(words.empty() ? "" : words.front().text);
  }
  return out;
}

// Backslashes, as cmd users type them.
std::string windows_form(const fs::path& path) {
  return utf8_of(path.lexically_normal().make_preferred());
}

TEST(WindowsCli, WildcardsInInputNamesAreExpandedInNameOrder) {
  testpdf::TempDir dir;
  const fs::path folder = dir.path() / path_from_utf8("Relevés 2026");
  fs::create_directories(folder / "dossier.pdf");  // a folder is no match
  page_file(folder / "b.pdf", "B");
  page_file(folder / "A.PDF", "A");
  page_file(folder / path_from_utf8("été.pdf"), "E");
  page_file(folder / path_from_utf8("Жук.pdf"), "Zh");
  page_file(folder / "notes.pdfx", "X");  // its short name ends in .PDF: still no match
  testpdf::write_file(folder / "lisez.txt", pdf::Bytes{'t'});
  const std::string f = windows_form(folder);
  const fs::path out = dir.path() / "out.pdf";

  // In name order without regard to case, each file once; a page list applies to each file.
  testsupport::ProcessResult r = cli({"merge", "-o", windows_form(out), f + "\\*.pdf"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(first_words(out), (std::vector<std::string>{"A", "B", "E", "Zh"}));
  r = cli({"merge", "-o", windows_form(out), f + "\\?.pdf:1", f + "\\É*.PDF", f + "\\Ж??.pdf"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(first_words(out), (std::vector<std::string>{"A", "B", "E", "Zh"}));
  // Relative to the current folder.
  r = cli({"merge", "-o", "..\\out.pdf", "b*"}, folder);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(first_words(out), (std::vector<std::string>{"B"}));
  // A command that reads one file takes a pattern that matches one.
  r = cli({"words", f + "\\Ж*"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"Zh\""));

  struct Refusal {
    std::vector<std::string> args;
    int status;
    const char* message;
  };
  const Refusal refusals[] = {
      {{"merge", "-o", windows_form(out), f + "\\*.xyz"}, 1, "no file matches"},
      {{"merge", "-o", windows_form(out), windows_form(dir.path()) + "\\Rel*\\b.pdf"},
       1,
       "not in its folder"},
      {{"words", f + "\\*.pdf"}, 2, "matches 4 files; this command reads one"},
  };
  for (const Refusal& c : refusals) {
    r = cli(c.args);
    EXPECT_EQ(r.status, c.status) << c.args.back() << ": " << r.err;
    EXPECT_THAT(r.err, HasSubstr(c.message)) << c.args.back();
    EXPECT_THAT(r.err, HasSubstr(c.args.back()));
  }
  EXPECT_EQ(first_words(out), (std::vector<std::string>{"B"}));  // the failures wrote nothing

  for (const std::vector<std::string>& help :
       {std::vector<std::string>{"--help"}, std::vector<std::string>{"merge", "--help"}}) {
    r = cli(help);
    EXPECT_EQ(r.status, 0);
    EXPECT_THAT(r.out, HasSubstr("'*' and '?' in the name of an input file"));
  }
}

// A `\\?\` path (the system's form for names past the old 260-character limit) is an input,
// a pattern and an output, over an existing file too.
TEST(WindowsCli, ExtendedLengthPathsWorkAsInputsAndOutputs) {
  testpdf::TempDir dir;
  const fs::path deep = fs::absolute(dir.path()) / path_from_utf8("dossier Жук");
  fs::create_directories(deep);
  const std::string prefix = "\\\\?\\" + windows_form(deep);
  page_file(deep / "a.pdf", "A");
  page_file(deep / "b.pdf", "B");

  testsupport::ProcessResult r =
      cli({"merge", "-o", prefix + "\\fusion.pdf", prefix + "\\a.pdf", prefix + "\\b.pdf"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(first_words(deep / "fusion.pdf"), (std::vector<std::string>{"A", "B"}));
  r = cli({"merge", "-o", prefix + "\\fusion.pdf", prefix + "\\*.pdf"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(first_words(deep / "fusion.pdf"), (std::vector<std::string>{"A", "B", "A", "B"}));
  r = cli({"number", "-o", prefix + "\\a.pdf", prefix + "\\a.pdf"});
  ASSERT_EQ(r.status, 0) << r.err;
  int files = 0;
  for (const auto& e : fs::directory_iterator(deep)) files += e.is_regular_file();
  EXPECT_EQ(files, 3);  // no temporary file left beside them
}

}  // namespace
