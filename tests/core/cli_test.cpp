// quorel-cli run as users run it: a separate process, its exit status, its output and its files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "model/command_line.h"
#include "pdf/context.h"
#include "pdf/ops/burn.h"
#include "pdf/ops/page_words.h"
#include "platform/utf8_path.h"
#include "posix_shim.h"
#include "support/bad_files.h"
#include "support/burn_fixtures.h"
#include "support/pdf_builder.h"
#include "support/tools.h"

namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::HasSubstr;

using Result = testsupport::ProcessResult;

// Takes the file byte for byte, so a comparison with "old" proves that an output was left
// untouched, not merely that it still exists.
std::string slurp(const fs::path& path) {
  pdf::Bytes b = pdf::read_file(path);
  return std::string(b.begin(), b.end());
}

// Runs `program` (searched in PATH unless it holds a '/') in `cwd`.
Result run_program(const std::string& program, const std::vector<std::string>& args,
                   const fs::path& cwd = {}) {
  // The program itself is argv[0], and the arguments are passed as a list. A name with spaces or
  // quotes therefore reaches the program as one argument.
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  return testsupport::run_process(argv, cwd);
}

// Runs the built program in cwd, so a test can give short relative names for files in its
// temporary folder and find the same short names in the messages.
Result cli(const std::vector<std::string>& args, const fs::path& cwd = {}) {
  return run_program(QUOREL_CLI_PATH, args, cwd);
}

// Pages named by their only text, e.g. "A1", "A2".
void named_pages(const fs::path& path, const std::string& prefix, int count) {
  // Pages are numbered from 1 in the text, as on the command line: prefix "A" and count 3 give
  // pages reading A1, A2 and A3. The order of pages in an output can then be read back from their
  // words.
  std::vector<testpdf::Page> pages;
  for (int i = 1; i <= count; ++i)
    pages.push_back(testpdf::text_page({prefix + std::to_string(i)}));
  testpdf::write_file(path, testpdf::build_pdf(pages));
}

// There is one inner list per page even when the page has no words, so an index into the result is
// the page's index. Tests rely on this to check that a page emptied by the censor is still there.
std::vector<std::vector<std::string>> words_of(const fs::path& path) {
  pdf::Document doc = pdf::Document::open_file(path);
  std::vector<std::vector<std::string>> pages;
  for (int p = 0; p < doc.page_count(); ++p) {
    pages.emplace_back();
    for (const auto& w : quorel::get_page_words(doc, p)) pages.back().push_back(w.text);
  }
  return pages;
}

// A page without words gives "" rather than being skipped, so the length of the result is also the
// page count.
std::vector<std::string> first_words(const fs::path& path) {
  std::vector<std::string> out;
  for (const auto& page : words_of(path)) out.push_back(page.empty() ? "" : page[0]);
  return out;
}

#ifdef _WIN32
// qpdf is a Linux program: on Windows a file is sound when MuPDF opens it without repair and
// reads every page's words.
void expect_sound_pdf(const fs::path& path) {
  // A repaired file would still open and show its words, which is why the repair flag is checked
  // as well as the reading.
  const pdf::Document doc = pdf::Document::open_file(path);
  EXPECT_FALSE(doc.was_repaired()) << platform::utf8_of(path);
  for (int p = 0; p < doc.page_count(); ++p) EXPECT_NO_THROW(quorel::get_page_words(doc, p));
}
#else
void expect_sound_pdf(const fs::path& path) {
  // qpdf exits with 0 when its check finds neither errors nor warnings, so a file that merely can
  // be recovered fails here too. Both output streams go into the failure message.
  Result check = run_program("qpdf", {"--check", path.string()});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
}
#endif

// A directory is iterated in no specified order; the set makes two listings comparable. A leftover
// temporary file shows up as an extra name.
std::set<std::string> folder_listing(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir))
    names.insert(platform::utf8_of(e.path().filename()));
  return names;
}

// ---------------------------------------------------------------------------------------------

TEST(CliMerge, TakesChosenPagesAscendingFileAfterFile) {
  testpdf::TempDir dir;
  named_pages(dir / "A.pdf", "A", 3);
  named_pages(dir / "B.pdf", "B", 2);
  struct Case {
    std::vector<std::string> sources;
    std::vector<std::string> pages;
  };
  // Within one source the page list acts as a set in document order: "3,1" gives A1 then A3, and
  // "2,2,1-2" gives A1 and A2 once. Between sources the order of the command line holds and
  // repeats count, so B2 appears twice in the fourth row. "2-" runs to the last page and an empty
  // list after the colon means the whole file.
  const Case cases[] = {
      {{"A.pdf:3,1", "B.pdf"}, {"A1", "A3", "B1", "B2"}},
      {{"A.pdf:2-"}, {"A2", "A3"}},
      {{"A.pdf:2,2,1-2"}, {"A1", "A2"}},
      {{"B.pdf", "A.pdf:1", "B.pdf:2"}, {"B1", "B2", "A1", "B2"}},
      {{"A.pdf:"}, {"A1", "A2", "A3"}},
  };
  for (const Case& c : cases) {
    // The same out.pdf is written in each round, so this also covers replacing an earlier result.
    std::vector<std::string> args{"merge", "-o", "out.pdf"};
    args.insert(args.end(), c.sources.begin(), c.sources.end());
    Result r = cli(args, dir.path());
    ASSERT_EQ(r.status, 0) << c.sources[0] << ": " << r.err;
    EXPECT_EQ(first_words(dir / "out.pdf"), c.pages) << c.sources[0];
  }
  expect_sound_pdf(dir / "out.pdf");
}

#ifdef _WIN32
// Windows names hold no ':' but a drive's: a full path with or without pages still works.
TEST(CliMerge, PathsWithColonsStillWork) {
  testpdf::TempDir dir;
  named_pages(dir / "X.pdf", "X", 2);
  const std::string full = platform::utf8_of(dir / "X.pdf");
  // Without a drive letter the test would prove nothing about the colon, so it stops here.
  ASSERT_EQ(full[1], ':');
  Result r = cli({"merge", "-o", "out.pdf", full, full + ":2"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(first_words(dir / "out.pdf"), (std::vector<std::string>{"X1", "X2", "X2"}));
}
#else
TEST(CliMerge, PathsWithColonsStillWork) {
  testpdf::TempDir dir;
  fs::create_directory(dir / "d:1");
  named_pages(dir / "d:1" / "a:b.pdf", "X", 2);
  named_pages(dir / "scan:2", "S", 3);  // a name that ends in a page list
  // A colon counts as the separator when a page list or nothing follows it. "a:b.pdf" has "b.pdf"
  // after its colon and stays a name, "scan:2:" ends in an empty list and so names the file scan:2
  // whole, and in "a:b.pdf:2" the last colon is the one that splits.
  Result r = cli({"merge", "-o", "out.pdf", "d:1/a:b.pdf", "scan:2:", "d:1/a:b.pdf:2"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(first_words(dir / "out.pdf"),
            (std::vector<std::string>{"X1", "X2", "S1", "S2", "S3", "X2"}));
  // Without the closing ':' the suffix is a page list; the message says how to name the file.
  r = cli({"merge", "-o", "out2.pdf", "scan:2"}, dir.path());
  // The status is 1, not 2: the command line is well formed and names page 2 of a file "scan",
  // which does not exist.
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, HasSubstr("write scan:2:"));
}
#endif

TEST(CliMerge, BadPagesFailAndLeaveTheOutputAlone) {
  testpdf::TempDir dir;
  named_pages(dir / "A.pdf", "A", 3);
  // Three bytes that are no PDF stand as an earlier output; any write to the file would change
  // them.
  testpdf::write_file(dir / "out.pdf", {'o', 'l', 'd'});
  struct Case {
    std::string source;
    int status;
    std::string message;
  };
  // The status tells where the fault was found. A page list that is wrong in itself, such as 0,
  // 3-1 or a number too large, is a usage error with status 2. Page 4 of a 3-page file can be
  // known only once the file is open, and gives status 1.
  const Case cases[] = {
      {"A.pdf:4", 1, "A.pdf: page 4 is not in the document (3 pages)"},
      {"A.pdf:2-9", 1, "page 9 is not in the document"},
      {"A.pdf:0", 2, "pages count from 1"},
      {"A.pdf:3-1", 2, "runs backwards"},
      {"A.pdf:99999999999", 2, "too large"},
  };
  for (const Case& c : cases) {
    Result r = cli({"merge", "-o", "out.pdf", c.source}, dir.path());
    EXPECT_EQ(r.status, c.status) << c.source;
    EXPECT_THAT(r.err, HasSubstr(c.message)) << c.source;
    EXPECT_EQ(slurp(dir / "out.pdf"), "old") << c.source;
  }
  // The names are compared too, so a temporary file left beside the output would fail the test.
  EXPECT_EQ(folder_listing(dir.path()), (std::set<std::string>{"A.pdf", "out.pdf"}));
}

// Every input is read whole before the output replaces anything, so writing over an input works.
TEST(CliMerge, OutputMayBeAnInput) {
  testpdf::TempDir dir;
  named_pages(dir / "A.pdf", "A", 3);
  named_pages(dir / "B.pdf", "B", 2);
  // A.pdf is named twice around B.pdf. If the output replaced it after the first source, page 1
  // could no longer be fetched for the end of the result.
  Result r = cli({"merge", "-o", "A.pdf", "A.pdf:2", "B.pdf", "A.pdf:1"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(first_words(dir / "A.pdf"), (std::vector<std::string>{"A2", "B1", "B2", "A1"}));
  expect_sound_pdf(dir / "A.pdf");
}

// ---------------------------------------------------------------------------------------------

TEST(CliCensor, RemovesWholeWordsAndCountsBoxesPerPage) {
  testpdf::TempDir dir;
  testpdf::write_file(
      dir / "in.pdf",
      testpdf::build_pdf(
          {testpdf::text_page({"Secret plan, (secret).", "secretary keeps SECRET files"}),
           testpdf::text_page({"nothing here"}), testpdf::text_page({"secret secret"})}));
  Result r = cli({"censor", "-o", "out.pdf", "in.pdf", "secret"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  // Without -i the case must match, so on page 1 "Secret" and "SECRET" stay and the one box is for
  // "(secret)". Page 2 has no box and no line of its own, and the total counts just the pages with
  // boxes.
  EXPECT_EQ(r.out, "page 1: 1 box\npage 3: 2 boxes\ntotal: 3 boxes on 2 pages\n");
  auto words = words_of(dir / "out.pdf");
  // The box takes the word's letters: its punctuation stays.
  EXPECT_THAT(words[0],
              ElementsAre("Secret", "plan,", "(", ").", "secretary", "keeps", "SECRET", "files"));
  EXPECT_THAT(words[1], ElementsAre("nothing", "here"));
  EXPECT_TRUE(words[2].empty());
  expect_sound_pdf(dir / "out.pdf");

  // Any case, several words, and the input itself as the output.
  r = cli({"censor", "-i", "--output=in.pdf", "in.pdf", "SECRET", "files", "absent"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  // in.pdf still holds the original text here, since the first run wrote to out.pdf. With -i page
  // 1 has Secret, secret, SECRET and files, which makes 4 boxes. "secretary" stays because a match
  // must be a whole word.
  EXPECT_EQ(r.out, "page 1: 4 boxes\npage 3: 2 boxes\ntotal: 6 boxes on 2 pages\n");
  // A word that is found nowhere gives a warning and leaves the status at 0, so the other words
  // are still removed.
  EXPECT_THAT(r.err, HasSubstr("warning: 'absent' was not found"));
  words = words_of(dir / "in.pdf");
  EXPECT_THAT(words[0], ElementsAre("plan,", "(", ").", "secretary", "keeps"));
  expect_sound_pdf(dir / "in.pdf");
}

// Words are compared in Unicode's composed form: the page holds U+1F7B (upsilon with oxia) and
// OHM SIGN, the WORDs are typed with U+03CD and the letter omega, as keyboards give them; -i
// folds case with full Unicode folding.
TEST(CliCensor, CanonicallyEquivalentSpellingsMatch) {
  testpdf::TempDir dir;
  const pdf::Bytes blank = testpdf::build_pdf({testpdf::Page{}});
  // The three texts lie on separate lines, 100 points apart, so that each reads back as a word of
  // its own and a box over one does not touch its neighbours.
  quorel::AnnotationList records = {
      burn_test::text_record(0, 72, 100,
                             "\xce\xb4\xe1\xbd\xbb\xce\xbd\xce\xb1\xce\xbc\xce\xb1\xce\xb9"),
      burn_test::text_record(0, 72, 200, "\xe2\x84\xa6"),
      burn_test::text_record(0, 72, 300, "STRASSE")};
  testpdf::write_file(dir / "in.pdf", quorel::burn_document(blank, records));
  // Confirms that the burnt texts read back as three words; otherwise the box counts below would
  // say nothing about the comparison of spellings.
  ASSERT_EQ(words_of(dir / "in.pdf")[0].size(), 3u);
  Result r = cli({"censor", "-o", "out.pdf", "in.pdf",
                  "\xce\xb4\xcf\x8d\xce\xbd\xce\xb1\xce\xbc\xce\xb1\xce\xb9", "\xce\xa9"},
                 dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "page 1: 2 boxes\ntotal: 2 boxes on 1 page\n");
  EXPECT_THAT(words_of(dir / "out.pdf")[0], ElementsAre("STRASSE"));
  // The typed word folds to "strasse", the same as STRASSE on the page. Its literal is cut after
  // \x9f because a hex escape takes in the hex digits that follow it, and the "e" would become
  // part of the escape.
  r = cli({"censor", "-i", "-o", "out.pdf", "in.pdf",
           "stra\xc3\x9f"
           "e"},
          dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "page 1: 1 box\ntotal: 1 box on 1 page\n");
}

// Words set without spaces between them, hyphenated at a line end, phrases and parts of words:
// each case is a page, the WORDs given, and the page's words after the censor.
TEST(CliCensor, FindsEveryRunOfTheWordAndBoxesJustIt) {
  // lines is the page's text, args holds what follows the input file, options included, and left
  // is what the page must still read, in order.
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::string> args;
    std::vector<std::string> left;
  };
  // A word may end where letters end: "6MetaPost" splits at the digit and "documents,Clara" at the
  // comma, but "documents" is not "document". A line-end hyphen is bridged, so "Tem-" and "plate"
  // go together, and a phrase also matches across a line break. With --inside-words, CRET cuts
  // "secretary" into "se" and "ary".
  const std::vector<Case> cases = {
      {"glued to punctuation and digits",
       {"\\begin{document} 6MetaPost documents,Clara"},
       {"document", "MetaPost", "Clara"},
       {"\\begin{", "}", "6", "documents,"}},
      {"hyphenated at a line end",
       {"Common Tem-", "plate Reference template"},
       {"Template"},
       {"Common", "Reference", "template"}},
      {"a phrase, not its words alone",
       {"John Smith met Johnny Smith and John", "Smith again"},
       {"John Smith"},
       {"met", "Johnny", "Smith", "and", "again"}},
      {"inside words on request",
       {"secretary secret"},
       {"--inside-words", "-i", "CRET"},
       {"se", "ary", "se"}},
  };
  testpdf::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testpdf::write_file(dir / "in.pdf", testpdf::build_pdf({testpdf::text_page(c.lines)}));
    std::vector<std::string> args = {"censor", "-o", "out.pdf", "in.pdf"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Result r = cli(args, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    // The whole list is compared, so a box that is too wide and takes a neighbouring letter fails
    // just as a missed word does.
    EXPECT_EQ(words_of(dir / "out.pdf")[0], c.left);
  }
}

TEST(CliCensor, WordsThatCannotMatchAreRefused) {
  testpdf::TempDir dir;
  testpdf::write_file(dir / "in.pdf", testpdf::build_pdf({testpdf::text_page({"two words"})}));
  // Blank and empty words have nothing to search for. They are refused as usage errors, with
  // status 2, before an output is written, rather than being taken as words that were not found.
  std::vector<std::string> words = {" \t", ""};
#ifndef _WIN32
  words.push_back("bad\xff");  // a Windows command line is UTF-16: it cannot carry this
#endif
  for (const std::string& word : words) {
    Result r = cli({"censor", "-o", "out.pdf", "in.pdf", word}, dir.path());
    EXPECT_EQ(r.status, 2) << word;
    EXPECT_FALSE(fs::exists(dir / "out.pdf")) << word;
  }
  // A WORD beginning with '-' comes after "--".
  Result r = cli({"censor", "-o", "out.pdf", "in.pdf", "--", "-x"}, dir.path());
  // "-x" is not on the page, but that is no failure: status 0 shows that it was taken as a word
  // and not as an unknown option.
  EXPECT_EQ(r.status, 0) << r.err;
}

// ---------------------------------------------------------------------------------------------

TEST(CliNumber, StampsEveryPageAtTheChosenCorner) {
  testpdf::TempDir dir;
  testpdf::write_file(dir / "in.pdf", testpdf::build_pdf({testpdf::text_page({"one"}),
                                                          testpdf::text_page({"two"}, 400, 500)}));
  struct Case {
    std::vector<std::string> option;
    double x, y0;  // left end (or right end, for right-hand corners) and top of the number
                   // on the 612 x 792 page
  };
  // The rows also cover the ways to write the option: left out, which means bottom left, as two
  // arguments, joined with "=", and short with an underscore in the name. The margin is 30, so on
  // the 612 x 792 page the right end is 612 - 30 = 582 and the bottom row is at 792 - 30 = 762.
  const Case cases[] = {
      {{}, 30, 762},
      {{"--position", "bottom-right"}, 582, 762},
      {{"--position=top-left"}, 30, 39.35},
      {{"-p", "top_right"}, 582, 39.35},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"number", "-o", "out.pdf", "in.pdf"};
    args.insert(args.end(), c.option.begin(), c.option.end());
    Result r = cli(args, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    pdf::Document doc = pdf::Document::open_file(dir / "out.pdf");
    for (int page = 0; page < 2; ++page) {
      auto words = quorel::get_page_words(doc, page);
      ASSERT_EQ(words.size(), 2u);
      // The page's own word comes first and the number second, even in the top corners where the
      // number stands higher than the text.
      const auto& n = words[1];
      EXPECT_EQ(n.text, std::to_string(page + 1) + "/2");
      // The second page (400 x 500) gets the position from its own size.
      const bool right = c.x > 100;
      // The expected place is rebuilt from the second page's size: right corners end at 400 - 30 =
      // 370 and bottom ones are at 500 - 30 = 470. Left and top places are the same as on the
      // first page, because they depend on the margin alone.
      double x = page == 0 ? c.x : (right ? 400 - 30 : 30);
      double y = page == 0 ? c.y0 : (c.y0 > 100 ? 500 - 30 : 39.35);
      // Right-hand numbers end on the margin.
      EXPECT_NEAR(right ? n.x1 : n.x0, x, 0.5) << page;
      // The word's box must enclose the baseline, which is 11 × 0.85 = 9.35 below the given top:
      // 762 + 9.35 = 771.35 at the bottom of the first page. The box's exact edges are left open,
      // as they depend on the font's metrics.
      double baseline = y + 11 * 0.85;
      EXPECT_LT(n.y0, baseline);
      EXPECT_GT(n.y1, baseline);
    }
  }
  expect_sound_pdf(dir / "out.pdf");
  Result r = cli({"number", "-o", "out2.pdf", "in.pdf", "--position", "middle"}, dir.path());
  // An unknown position is a usage error, and the message repeats the word as it was typed.
  EXPECT_EQ(r.status, 2);
  EXPECT_THAT(r.err, HasSubstr("unknown position 'middle'"));
}

TEST(CliNumber, RangeFirstNumberAndFormatReadBackFromTheSavedPages) {
  testpdf::TempDir dir;
  std::vector<testpdf::Page> pages;
  for (int i = 0; i < 5; ++i) pages.push_back(testpdf::text_page({"body"}));
  testpdf::write_file(dir / "in.pdf", testpdf::build_pdf(pages));
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> stamped;  // per page, "" for a page left without a number
  };
  // Numbering starts at the first page of the range, not of the document, and the total is the
  // last number given. With --start 10 from page 4 of 5, the two pages read 10 and 11, so the
  // total is 11 rather than 2 or 5.
  const Case cases[] = {
      {{"--from", "2", "--to", "4"}, {"", "1/3", "2/3", "3/3", ""}},
      {{"--from=3", "--start", "97", "--format", "n"}, {"", "", "97", "98", "99"}},
      {{"--to", "2", "--format", "page-n"}, {"Page 1", "Page 2", "", "", ""}},
      {{"--start", "10", "--format", "n-sur-total", "--from", "4"},
       {"", "", "", "10 sur 11", "11 sur 11"}},
      {{"--format", "n-of-total", "--to", "1"}, {"1 of 1", "", "", "", ""}},
      {{"--from", "4", "--to", "9"}, {"", "", "", "1/2", "2/2"}},  // clipped to the document
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"number", "-o", "out.pdf", "in.pdf", "-p", "bottom-right"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    // The first six arguments are the same in each round, so 6 and 7 are the first two of the
    // row's own options; a row needs at least two.
    SCOPED_TRACE(args[6] + " " + args[7]);
    Result r = cli(args, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    pdf::Document doc = pdf::Document::open_file(dir / "out.pdf");
    for (int page = 0; page < 5; ++page) {
      auto words = quorel::get_page_words(doc, page);
      std::string text;
      double x1 = 0;
      // Word 0 is the page's "body" and is skipped. A number such as "10 sur 11" reads back as
      // three words, so the rest are joined with spaces, and x1 ends as the right edge of the last
      // one.
      for (size_t w = 1; w < words.size(); ++w) {
        text += (text.empty() ? "" : " ") + words[w].text;
        x1 = words[w].x1;
      }
      EXPECT_EQ(text, c.stamped[static_cast<size_t>(page)]) << page;
      // Long or short, the number ends on the right margin.
      if (!text.empty()) {
        EXPECT_NEAR(x1, 612 - 30, 0.5) << page;
      }
    }
  }
  struct Bad {
    std::vector<std::string> options;
    const char* message;
  };
  // These faults all give status 2, even "--from 6", which can be judged only against the
  // document's 5 pages. The other end is treated differently: a --to beyond the last page is
  // clipped, as the last row above shows.
  const Bad bad[] = {{{"--from", "0"}, "--from must be a whole number from 1"},
                     {{"--from", "4", "--to", "2"}, "--to 2 is before --from 4"},
                     {{"--from", "6"}, "the document has 5 pages"},
                     {{"--start", "x"}, "--start must be a whole number"},
                     {{"--format", "roman"}, "unknown format 'roman'"}};
  for (const Bad& b : bad) {
    std::vector<std::string> args{"number", "-o", "bad.pdf", "in.pdf"};
    args.insert(args.end(), b.options.begin(), b.options.end());
    Result r = cli(args, dir.path());
    EXPECT_EQ(r.status, 2) << b.message;
    EXPECT_THAT(r.err, HasSubstr(b.message));
    EXPECT_FALSE(fs::exists(dir / "bad.pdf")) << b.message;
  }
}

// ---------------------------------------------------------------------------------------------

TEST(CliBurn, BurnsRecordsAsTheSaveDoes) {
  testpdf::TempDir dir;
  testpdf::write_file(dir / "in.pdf", testpdf::build_pdf({testpdf::text_page({"keep hide"}),
                                                          testpdf::text_page({"second"})}));
  // The censure box covers "hide" (12-point Helvetica at baseline 72, x from about 101 to 124).
  testpdf::write_file(dir / "objects.json", [] {
    // Pages in the records count from 0, so "page":1 is the second page, and the warning for the
    // missing picture calls it page 2. The box runs from x 99 to 129 and from y 60 to 76, around
    // the baseline at 72.
    std::string s = R"([
      {"type":"shape","shape":"rectangle","is_redaction":true,"page":0,"x":99,"y":60,
       "width":30,"height":16},
      {"type":"text","page":1,"x":200,"y":300,"text":"Stamped","font":"helvb","fontsize":20,
       "color":"#FF0000"},
      {"type":"image","page":1,"x":10,"y":10,"image_path":"missing.png"},
      {"type":"unknown","page":0}
    ])";
    return pdf::Bytes(s.begin(), s.end());
  }());
  Result r = cli({"burn", "-o", "out.pdf", "in.pdf", "objects.json"}, dir.path());
  // Neither the missing picture nor the record of unknown type stops the run: the status is 0 and
  // the other records are burnt.
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.err, HasSubstr("warning: page 2: picture missing.png left out"));
  auto words = words_of(dir / "out.pdf");
  // "hide" must be gone from the page's text, not just painted over, while "keep" next to it
  // stays.
  EXPECT_THAT(words[0], ElementsAre("keep"));
  EXPECT_THAT(words[1], ElementsAre("second", "Stamped"));
  expect_sound_pdf(dir / "out.pdf");
}

// A box over "John Smith" covers that phrase: its copy in the title is listed, with the texts
// before and after, and kept unless asked; the words alone elsewhere are no copy of it.
TEST(CliBurn, ReportsTheCoveredPhrasesCopiesAndRemovesThemOnlyWhenAsked) {
  testpdf::TempDir dir;
  burn_test::FixtureDoc d;
  d.pages.resize(1);
  d.pages[0].content = burn_test::times_lines({"John Smith met Smith"}, 700, 14);
  // Title holds the whole phrase, Subject and Keywords one of its words each. The last two show
  // whether the search looks for the phrase or for its parts.
  d.info = "<< /Title (About John Smith) /Subject (Smith alone) /Keywords (John) >>";
  const pdf::Bytes pristine = burn_test::make_pdf(d);
  testpdf::write_file(dir / "in.pdf", pristine);
  const pdf::Rect john = burn_test::word_box(pristine, 0, "John");
  const pdf::Rect smith = burn_test::word_box(pristine, 0, "Smith");
  nlohmann::json boxes = nlohmann::json::array();
  // The phrase is covered by two boxes, one per word, so finding "John Smith" requires the words
  // under neighbouring boxes to be joined. The boxes are measured on the page itself and fit the
  // words exactly.
  for (const pdf::Rect& r : {john, smith})
    boxes.push_back({{"type", "shape"},
                     {"shape", "rectangle"},
                     {"is_redaction", true},
                     {"page", 0},
                     {"x", r.x0},
                     {"y", r.y0},
                     {"width", r.x1 - r.x0},
                     {"height", r.y1 - r.y0}});
  const std::string json = boxes.dump();
  testpdf::write_file(dir / "boxes.json", pdf::Bytes(json.begin(), json.end()));
  // The document information's texts, "Title|Subject|Keywords".
  auto info = [&](const std::string& file) {
    // Reads the saved file afresh through MuPDF. The dictionary belongs to the open document, so
    // doc has to live until the texts have been copied into out.
    const pdf::Document doc = pdf::Document::open_file(dir / file);
    fz_context* c = pdf::ctx();
    pdf_obj* dict = pdf_dict_get(c, pdf_trailer(c, doc.raw()), PDF_NAME(Info));
    std::string out;
    for (const char* key : {"Title", "Subject", "Keywords"})
      out +=
          std::string(out.empty() ? "" : "|") + pdf_to_text_string(c, pdf_dict_gets(c, dict, key));
    return out;
  };

  Result r = cli({"burn", "-o", "kept.pdf", "in.pdf", "boxes.json"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.err, HasSubstr("kept beyond the pages"));
  EXPECT_THAT(r.err, HasSubstr("document information (1)"));
  EXPECT_THAT(r.err, HasSubstr("\"About John Smith\" -> \"About           \""));
  // Without the option the run succeeds and the title is only reported: the saved file must hold
  // the same three texts as the input.
  EXPECT_EQ(info("kept.pdf"), "About John Smith|Smith alone|John");

  r = cli({"burn", "--remove-copies", "-o", "removed.pdf", "in.pdf", "boxes.json"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.err, HasSubstr("also removed beyond the pages: document information (1)"));
  // The ten characters of "John Smith" turn into ten spaces after the one that was there, so the
  // title keeps its length. The lone "Smith" and "John" in the other fields are unchanged.
  EXPECT_EQ(info("removed.pdf"), "About           |Smith alone|John");
}

TEST(CliBurn, BadRecordsFailAndLeaveTheOutputAlone) {
  testpdf::TempDir dir;
  testpdf::write_file(dir / "in.pdf", testpdf::build_pdf({testpdf::text_page({"text"})}));
  testpdf::write_file(dir / "out.pdf", {'o', 'l', 'd'});
  struct Case {
    std::string json;
    std::string message;
  };
  // The rows go from text that is not JSON, to JSON that is not a list, to a record with a page of
  // the wrong type, to a page outside the document. In the last row record 0 has no page and
  // passes; the message names record 1, so records count from 0.
  const Case cases[] = {
      {"[{\"type\":\"text\",", "objects.json"},
      {"{\"type\":\"text\"}", "objects.json"},
      {"[{\"type\":\"text\",\"page\":\"one\"}]", "record 0"},
      {"[{\"type\":\"text\"},{\"type\":\"shape\",\"is_redaction\":true,\"page\":1}]",
       "record 1: page 1 is not in the document (1 page, counted from 0)"},
  };
  for (const Case& c : cases) {
    // One bad record refuses the whole file: the output stays "old" even in the row whose first
    // record is acceptable.
    testpdf::write_file(dir / "objects.json", pdf::Bytes(c.json.begin(), c.json.end()));
    Result r = cli({"burn", "-o", "out.pdf", "in.pdf", "objects.json"}, dir.path());
    EXPECT_EQ(r.status, 1) << c.json;
    EXPECT_THAT(r.err, HasSubstr(c.message)) << c.json;
    EXPECT_EQ(slurp(dir / "out.pdf"), "old") << c.json;
  }
}

// ---------------------------------------------------------------------------------------------

TEST(CliWords, PrintsOneJsonObjectPerWord) {
  testpdf::TempDir dir;
  testpdf::write_file(dir / "in.pdf",
                      testpdf::build_pdf({testpdf::text_page({"Hello world"}),
                                          testpdf::text_page({"Éditeur « été »"})}));
  Result all = cli({"words", "in.pdf"}, dir.path());
  ASSERT_EQ(all.status, 0) << all.err;
  std::vector<nlohmann::json> lines;
  size_t start = 0;
  // Cuts the output at each newline. A last object without its newline would not be collected, so
  // the count below also checks that the output ends with one.
  for (size_t nl; (nl = all.out.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(nlohmann::json::parse(all.out.substr(start, nl - start)));
  // Two words on the first page and four on the second, where each of the spaced quotation marks
  // is a word by itself.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0]["page"], 0);
  EXPECT_EQ(lines[0]["text"], "Hello");
  EXPECT_NEAR(lines[0]["x0"].get<double>(), 72, 0.01);
  EXPECT_LT(lines[0]["y0"].get<double>(), 72);  // above the baseline, page points y down
  EXPECT_GT(lines[0]["y1"].get<double>(), 72);
  EXPECT_EQ(lines[2]["page"], 1);
  EXPECT_EQ(lines[2]["text"], "Éditeur");
  // The plain json type sorts its keys; ordered_json keeps them as printed, which is what the
  // order check needs.
  const auto first = nlohmann::ordered_json::parse(all.out.substr(0, all.out.find('\n')));
  std::vector<std::string> keys;
  for (const auto& [k, v] : first.items()) keys.push_back(k);
  EXPECT_THAT(keys, ElementsAre("page", "x0", "y0", "x1", "y1", "text"));

  // --page counts from 1; the output's "page" from 0.
  Result second = cli({"words", "in.pdf", "--page", "2"}, dir.path());
  ASSERT_EQ(second.status, 0);
  // The output for one page must equal, byte for byte, the tail of the full listing from that
  // page's first object.
  EXPECT_EQ(second.out, all.out.substr(all.out.find("{\"page\":1")));
  // Page 3 is a sound number that this document lacks, hence 1. 0 and "1x" are wrong whatever the
  // document is, hence 2.
  EXPECT_EQ(cli({"words", "in.pdf", "--page", "3"}, dir.path()).status, 1);
  EXPECT_EQ(cli({"words", "in.pdf", "--page", "0"}, dir.path()).status, 2);
  EXPECT_EQ(cli({"words", "in.pdf", "--page", "1x"}, dir.path()).status, 2);
}

// ---------------------------------------------------------------------------------------------

// Damaged, password-protected, missing and non-file inputs: every command says what went wrong,
// exits 1 and writes nothing.
TEST(CliErrors, BadInputsFailCleanlyInEveryCommand) {
  testpdf::TempDir dir;
  pdf::Bytes good = testpdf::build_pdf({testpdf::text_page({"text"})});
  testpdf::write_file(dir / "good.pdf", good);
  // The inputs differ in how far they get: noise.pdf has no PDF structure at all, cut.pdf starts
  // well but ends after a third, and locked.pdf is sound but asks for a password. folder.pdf
  // exists under a fitting name yet is no file.
  testpdf::write_file(dir / "noise.pdf", pdf::Bytes(3000, 0x5a));
  testpdf::write_file(dir / "cut.pdf", pdf::Bytes(good.begin(), good.begin() + good.size() / 3));
  testpdf::write_file(dir / "locked.pdf", testpdf::encrypt(good, "user", "owner"));
  testpdf::write_file(dir / "objects.json", {'[', ']'});
  fs::create_directory(dir / "folder.pdf");
  testpdf::write_file(dir / "out.pdf", {'o', 'l', 'd'});
  const std::set<std::string> before = folder_listing(dir.path());

  struct Input {
    std::string file;
    std::string message;
  };
  const Input inputs[] = {
#ifdef _WIN32
      {"missing.pdf", "cannot open missing.pdf: "},  // the reason in the system's words
#else
      {"missing.pdf", "cannot open missing.pdf: No such file or directory"},
#endif
      {"noise.pdf", "cannot open noise.pdf"},
      {"cut.pdf", "cannot open cut.pdf"},
      {"locked.pdf", "password"},
      {"folder.pdf", "folder.pdf"},
  };
  for (const Input& in : inputs) {
    // The merge gets a good file first, so the failure comes after a source has already been
    // accepted, and out.pdf must still be untouched. The last command, words, has no output file.
    const std::vector<std::vector<std::string>> commands = {
        {"merge", "-o", "out.pdf", "good.pdf", in.file},
        {"censor", "-o", "out.pdf", in.file, "text"},
        {"number", "-o", "out.pdf", in.file},
        {"burn", "-o", "out.pdf", in.file, "objects.json"},
        {"words", in.file},
    };
    for (const auto& args : commands) {
      Result r = cli(args, dir.path());
      EXPECT_EQ(r.status, 1) << args[0] << " " << in.file << ": " << r.err;
      EXPECT_THAT(r.err, HasSubstr("quorel-cli " + args[0] + ": ")) << args[0];
      EXPECT_THAT(r.err, HasSubstr(in.message)) << args[0] << " " << in.file;
      // The complaint belongs on the error stream; a script reading the standard output must not
      // get half a result.
      EXPECT_EQ(r.out, "") << args[0];
    }
  }
  EXPECT_EQ(slurp(dir / "out.pdf"), "old");
  EXPECT_EQ(folder_listing(dir.path()), before);  // no temporary file left behind
}

// The shared table of bad files in every command. A file refused fails with status 1, names the
// file and the reason and writes nothing; a file the library repairs works as a sound one, with a
// warning; a sound file without pages is an empty document: listed, merged after another, but
// never written alone (censor, number and burn refuse it; the merge has nothing to merge).
TEST(CliErrors, EveryBadFileInEveryCommand) {
  testpdf::TempDir dir;
  named_pages(dir / "good.pdf", "G", 1);
  testpdf::write_file(dir / "objects.json", {'[', ']'});
  std::vector<testpdf::Page> pages{testpdf::text_page({"B1"}), testpdf::text_page({"B2"})};
  std::vector<badfile::PdfCase> rows = badfile::damaged_pdfs(testpdf::build_pdf(pages), 2, "in");
  // A page of extreme size is added as a file that opens, with one page and no reason, since it
  // must be handled like a sound one.
  rows.push_back({"huge page", "huge.pdf", badfile::huge_page(), badfile::Outcome::opens, 1, ""});
  for (const badfile::PdfCase& c : rows) {
    SCOPED_TRACE(c.name);
    badfile::place(dir.path(), c);
    const std::vector<std::vector<std::string>> commands = {
        {"merge", "-o", "out.pdf", "good.pdf", c.file},
        {"censor", "-o", "out.pdf", c.file, "B2"},
        {"number", "-o", "out.pdf", c.file},
        {"burn", "-o", "out.pdf", c.file, "objects.json"},
        {"words", c.file},
    };
    for (const auto& args : commands) {
      SCOPED_TRACE(args[0]);
      // The old content is put back before each command, because an earlier one that succeeded has
      // replaced it.
      testpdf::write_file(dir / "out.pdf", {'o', 'l', 'd'});
      Result r = cli(args, dir.path());
      // A refused file ends the round here. The checks further down read the output as a PDF,
      // which "old" is not.
      if (c.outcome == badfile::Outcome::refused) {
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_THAT(r.err, HasSubstr("quorel-cli " + args[0] + ": "));
        EXPECT_THAT(r.err, HasSubstr(c.file));
        EXPECT_THAT(r.err, HasSubstr(c.reason));
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(slurp(dir / "out.pdf"), "old");
        continue;
      }
      // merge and words are left out of this refusal and go on to the checks below, where an empty
      // document counts as 0 pages.
      if (c.outcome == badfile::Outcome::empty && args[0] != "merge" && args[0] != "words") {
        // A document without a page is not written: it would replace a file by nothing.
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_THAT(r.err, HasSubstr("the document has no page"));
        EXPECT_EQ(slurp(dir / "out.pdf"), "old");
        continue;
      }
      ASSERT_EQ(r.status, 0) << r.err;
      // A repaired file is worked on, but the user is told.
      EXPECT_EQ(r.err.find(c.file + " is damaged and was repaired") != std::string::npos,
                c.repaired)
          << r.err;
      // An empty document adds nothing to the counts that follow: words prints no line, and the
      // merge holds just the page of good.pdf.
      const int in_pages = c.outcome == badfile::Outcome::opens ? c.pages : 0;
      if (args[0] == "words") {
        // The readable documents show one word per page, so the number of lines printed equals the
        // number of pages.
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), in_pages) << r.out;
        continue;
      }
      expect_sound_pdf(dir / "out.pdf");
      const int written = pdf::Document::open_file(dir / "out.pdf").page_count();
      // The merge puts the one page of good.pdf in front, so two readable pages make three; the
      // other commands keep the page count of their input.
      EXPECT_EQ(written, args[0] == "merge" ? 1 + in_pages : in_pages);
      if (args[0] == "censor") {
        // The word B2 stands on the second page, so a file that kept both pages has one box there.
        // With fewer pages nothing matches, and the command still succeeds with a total of 0.
        EXPECT_EQ(r.out, in_pages == 2 ? "page 2: 1 box\ntotal: 1 box on 1 page\n"
                                       : "total: 0 boxes on 0 pages\n");
      }
    }
    if (c.outcome == badfile::Outcome::empty) {
      // With no other source to supply a page, the same file that merged well after good.pdf now
      // fails.
      Result alone = cli({"merge", "-o", "out.pdf", c.file}, dir.path());
      EXPECT_EQ(alone.status, 1);
      EXPECT_THAT(alone.err, HasSubstr("no pages to merge"));
    }
  }
}

// Small files that would cost gigabytes: a content stream that inflates past the bound and a
// 40000 × 40000 image under a censure box fail with the reason, the output left alone.
TEST(CliErrors, HostileInputsFailWithTheReason) {
  testpdf::TempDir dir;
  // 256u << 20 is 256 MiB in bytes, and the 1024 added puts the stream just past the bound; a
  // bound that let a little more through would show here.
  testpdf::write_file(dir / "inflating.pdf", badfile::inflating_content((256u << 20) + 1024));
  testpdf::write_file(dir / "image.pdf", badfile::huge_image_under_text());
  const std::string box = R"([{"type":"shape","is_redaction":true}])";
  testpdf::write_file(dir / "box.json", pdf::Bytes(box.begin(), box.end()));
  // The inflating stream stops all three commands that read the page's text. The image row runs
  // with censor, because the limit on images concerns those under a censure box.
  const std::vector<std::pair<std::vector<std::string>, std::string>> rows = {
      {{"words", "inflating.pdf"}, "inflates to more than 256 MiB"},
      {{"censor", "-o", "out.pdf", "inflating.pdf", "Secret"}, "inflates to more than 256 MiB"},
      {{"burn", "-o", "out.pdf", "inflating.pdf", "box.json"}, "inflates to more than 256 MiB"},
      {{"censor", "-o", "out.pdf", "image.pdf", "Secret"},
       "an image of 40000 x 40000 pixels under a censure box is too large"},
  };
  for (const auto& [args, reason] : rows) {
    SCOPED_TRACE(args[0] + " " + args[args.size() - 2]);
    testpdf::write_file(dir / "out.pdf", {'o', 'l', 'd'});
    Result r = cli(args, dir.path());
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_THAT(r.err, HasSubstr(reason));
    EXPECT_EQ(slurp(dir / "out.pdf"), "old");
  }
}

// Forms that draw themselves, or that multiply the work of a small file without end, and a
// page showing one huge string: every command that reads the pages fails at once with the
// reason and the page, the output left alone. The document-level scan meets the form field's.
TEST(CliErrors, FormsThatCostWithoutEndFailWithTheReason) {
  testpdf::TempDir dir;
  const std::string box = R"([{"type":"shape","is_redaction":true}])";
  testpdf::write_file(dir / "box.json", pdf::Bytes(box.begin(), box.end()));
  // form_ring(1) is a form that draws itself, form_ring(2) two forms that draw each other, and the
  // reasons spell out the path by object number. The nested files contain no ring; they are
  // stopped by the counts of operations and of forms drawn. The long string is asked for with a
  // size of 10 × 1048576, over ten times the bound of 1000000 characters.
  const struct {
    const char* file;
    pdf::Bytes bytes;
    std::string reason;
    bool pages = true;  // false: only the document-level scan (censor) reads it
  } files[] = {
      {"self.pdf", badfile::form_ring(1), "page 1: the form 5 draws itself (5 -> 5)"},
      {"mutual.pdf", badfile::form_ring(2), "page 1: the form 5 draws itself (5 -> 6 -> 5)"},
      {"nested.pdf", badfile::nested_forms(),
       "page 1: the page draws more than 10000000 operations"},
      {"uses.pdf", badfile::nested_forms(5, 20),
       "page 1: the page draws forms more than 100000 times"},
      {"string.pdf", badfile::long_string(std::size_t{10} << 20),
       "page 1: the page shows more than 1000000 characters"},
      {"field.pdf", badfile::form_ring_in_field(2),
       "an annotation's appearance (object 5): the form 5 draws itself (5 -> 6 -> 5)", false},
  };
  for (const auto& f : files) {
    testpdf::write_file(dir / f.file, f.bytes);
    const std::vector<std::vector<std::string>> commands = {
        {"words", f.file},
        {"censor", "-o", "out.pdf", f.file, "Secret"},
        {"burn", "-o", "out.pdf", f.file, "box.json"},
    };
    for (const auto& args : commands) {
      SCOPED_TRACE(args[0] + " " + f.file);
      testpdf::write_file(dir / "out.pdf", {'o', 'l', 'd'});
      Result r = cli(args, dir.path());
      // Where the ring sits in a form field's appearance the pages themselves are sound, so words
      // and burn must succeed. Only censor goes on to check the failure.
      if (!f.pages && args[0] != "censor") {
        EXPECT_EQ(r.status, 0) << r.err;
        continue;
      }
      EXPECT_EQ(r.status, 1) << r.err;
      EXPECT_THAT(r.err, HasSubstr(f.reason));
      EXPECT_EQ(slurp(dir / "out.pdf"), "old");
    }
  }
}

// Spaces, quotes, brackets, '$', ';' and non-ASCII letters in the names of inputs, outputs and
// their folder: every command takes them as plain file names.
TEST(CliErrors, OddPathsAreOnlyNames) {
  testpdf::TempDir dir;
  const std::string in = badfile::odd_path();
  const std::string out = badfile::odd_path(" out.pdf");
  const std::string objects = badfile::odd_path(" objects.json");
  badfile::place(dir.path(), in,
                 testpdf::build_pdf({testpdf::text_page({"B1"}), testpdf::text_page({"B2"})}));
  badfile::place(dir.path(), objects, pdf::Bytes{'[', ']'});
  // The row order matters: words below is matched to it by index. The merge also puts ":2" after
  // the odd name, so the page list must still be split off correctly.
  const std::vector<std::vector<std::string>> commands = {
      {"merge", "-o", out, in + ":2", in},
      {"censor", "-o", out, in, "B1"},
      {"number", "-o", out, in},
      {"burn", "-o", out, in, objects},
  };
  // The merge takes page 2 and then the whole file, hence B2, B1, B2. The censor empties the first
  // page, which first_words gives as "". Numbering and an empty list of records leave the first
  // words as they were.
  const std::vector<std::vector<std::string>> words = {
      {"B2", "B1", "B2"}, {"", "B2"}, {"B1", "B2"}, {"B1", "B2"}};
  for (size_t i = 0; i < commands.size(); ++i) {
    Result r = cli(commands[i], dir.path());
    ASSERT_EQ(r.status, 0) << commands[i][0] << ": " << r.err;
    EXPECT_EQ(first_words(dir.path() / platform::path_from_utf8(out)), words[i]) << commands[i][0];
  }
  Result r = cli({"words", in, "--page", "2"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"text\":\"B2\""));
  // Nothing was split off the names.
  const size_t slash = in.find('/');
  const std::string folder = in.substr(0, slash);
  // Cuts the folder off with the slash position found in the input's path, so it holds for the
  // other two paths only because the three share that folder.
  auto name = [&](const std::string& path) { return path.substr(slash + 1); };
  EXPECT_EQ(folder_listing(dir.path()), std::set<std::string>{folder});
  EXPECT_EQ(folder_listing(dir.path() / platform::path_from_utf8(folder)),
            (std::set<std::string>{name(in), name(out), name(objects)}));
  // Pins the name with its spaces, accents, brackets, dollar and semicolon, so the test cannot go
  // on passing with a tamer name.
  EXPECT_EQ(name(out), "fichier été [1] $a;b out.pdf");
}

TEST(CliErrors, UnwritableOutputsFailWithTheReason) {
  testpdf::TempDir dir;
  named_pages(dir / "in.pdf", "P", 1);
  fs::create_directory(dir / "taken");
  struct Case {
    std::string output;
    std::string message;
  };
  const Case cases[] = {
#ifdef _WIN32
      {"no/such/folder/out.pdf", "cannot write no/such/folder/out.pdf: "},
      {"taken", "cannot write taken: it is a folder"},
      {"in.pdf/out.pdf", "cannot write in.pdf/out.pdf: "},
#else
      {"no/such/folder/out.pdf", "cannot write no/such/folder/out.pdf: No such file"},
      {"taken", "cannot write taken: Is a directory"},
      {"in.pdf/out.pdf", "Not a directory"},
#endif
  };
  for (const Case& c : cases) {
    // The input is good in these rows, so the failure can come only from the output: a missing
    // folder, a folder in the output's place, and a file used as a folder.
    Result r = cli({"number", "-o", c.output, "in.pdf"}, dir.path());
    EXPECT_EQ(r.status, 1) << c.output;
    EXPECT_THAT(r.err, HasSubstr(c.message)) << c.output;
  }
  // The missing folders must not have been created on the way, and the input and the folder
  // "taken" are still there.
  EXPECT_EQ(folder_listing(dir.path()), (std::set<std::string>{"in.pdf", "taken"}));
}

TEST(CliErrors, WrongCommandLinesExitWithTwo) {
  testpdf::TempDir dir;
  named_pages(dir / "in.pdf", "P", 1);
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // These faults can be told from the arguments alone. They include an option given without its
  // value, the same option twice, and an option that belongs to another command: -i is known to
  // censor but not to words.
  const Case cases[] = {
      {{}, "no command given"},
      {{"split"}, "unknown command 'split'"},
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"merge", "in.pdf"}, "no output file given (-o OUT)"},
      {{"merge", "-o"}, "option -o needs a value"},
      {{"merge", "-o", "a.pdf", "-o", "b.pdf", "in.pdf"}, "given twice"},
      {{"censor", "-o", "out.pdf", "in.pdf", "--fast", "x"}, "unknown option '--fast'"},
      {{"censor", "-o", "out.pdf", "in.pdf"}, "no WORD given"},
      {{"number", "-o", "out.pdf"}, "no input file given"},
      {{"burn", "-o", "out.pdf", "in.pdf"}, "no OBJECTS.json given"},
      {{"words", "in.pdf", "extra"}, "unexpected argument 'extra'"},
      {{"words", "-i", "in.pdf"}, "unknown option '-i'"},
  };
  for (const Case& c : cases) {
    Result r = cli(c.args, dir.path());
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_THAT(r.err, HasSubstr(c.message));
    // The error text also points to the help, so a user who mistypes learns where the correct form
    // is listed.
    EXPECT_THAT(r.err, HasSubstr("--help"));
  }
  EXPECT_EQ(folder_listing(dir.path()), (std::set<std::string>{"in.pdf"}));
}

TEST(CliHelp, EveryCommandHasIts) {
  Result r = cli({"--help"});
  EXPECT_EQ(r.status, 0);
  for (const std::string name : {"merge", "censor", "number", "burn", "words"}) {
    // The two spaces before the name and the one after it tie the match to the command's entry in
    // the list, not to a mention of the word in a sentence.
    EXPECT_THAT(r.out, HasSubstr("  " + name + " "));
    // Help wins over everything else on the line.
    Result sub = cli({name, "--bogus", "-h"});
    EXPECT_EQ(sub.status, 0) << name;
    EXPECT_THAT(sub.out, HasSubstr("Usage: quorel-cli " + name)) << name;
    // The unknown option before -h must not leave a complaint on the error stream.
    EXPECT_EQ(sub.err, "") << name;
  }
  EXPECT_THAT(cli({"--version"}).out, HasSubstr("quorel-cli "));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Faults of the core that the command line shows on real manuals; enable once the core is mended.

// A one-page file (612 x 792, Helvetica as F1) whose content stream is `content`, written out
// object by object with its cross-reference table.
pdf::Bytes page_with_content(const std::string& content) {
  // The five strings become objects 1 to 5 by their position, and the references inside them rely
  // on that order: the page points to font 4 and stream 5. /Length counts the content alone,
  // without the newline before "endstream".
  const std::string objects[] = {
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> "
      ">> /Contents 5 0 R >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream"};
  std::string file = "%PDF-1.7\n";
  // The table has six entries for five objects, because entry 0 is the head of the free list.
  // /Size in the trailer is 6 for the same reason; a further object would change both numbers.
  std::string xref = "xref\n0 6\n0000000000 65535 f \n";
  int num = 0;
  for (const std::string& object : objects) {
    char entry[21];
    // The offset is taken before the object is appended, so it points at the object's first byte:
    // the header is 9 bytes long and object 1 gets 0000000009. An entry must be exactly 20 bytes,
    // here 10 + 1 + 5 + 1 + 1 + 1 and the newline, and the buffer has one more for the closing
    // zero.
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", file.size());
    xref += entry;
    file += std::to_string(++num) + " 0 obj\n" + object + "\nendobj\n";
  }
  // startxref needs the position of the table itself, so the size is noted before the table is
  // added.
  const size_t start = file.size();
  file += xref + "trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n" + std::to_string(start) +
          "\n%%EOF\n";
  return {file.begin(), file.end()};
}

// Censoring the last word of a text object moved the next text object by the offset that preceded
// the word (MuPDF 1.21's content filter keeps that offset pending across ET/BT).
TEST(CliCoreFaults, CensorKeepsTheFollowingTextInPlace) {
  testpdf::TempDir dir;
  testpdf::write_file(
      dir / "in.pdf",
      page_with_content("BT /F1 12 Tf 72 700 Td (Hello) Tj 30 -20 Td (Target) Tj ET\n"
                        "BT /F1 12 Tf 72 600 Td (After) Tj ET"));
  // If the offsets written by hand were wrong, MuPDF would repair the file on opening and the test
  // would run on something else than the given stream.
  ASSERT_FALSE(pdf::Document::open_file(dir / "in.pdf").was_repaired());
  Result r = cli({"censor", "-o", "out.pdf", "in.pdf", "Target"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  pdf::Document doc = pdf::Document::open_file(dir / "out.pdf");
  auto words = quorel::get_page_words(doc, 0);
  // "Target" is gone, which leaves "Hello" and "After".
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[1].text, "After");
  // "Target" was moved 30 to the right by its own Td. Were that move carried into the next text
  // object, "After" would start at 72 + 30 = 102 instead of 72.
  EXPECT_NEAR(words[1].x0, 72, 0.5);  // was 102
}

// A document whose pages link to the next page (navigation links, 50 pages and more) could not be
// copied: grafting followed the chain of links page after page until MuPDF's exception stack
// overflowed ("exception stack overflow!"). The R reference manual is such a document.
TEST(CliCoreFaults, MergeCopiesLongChainsOfLinkedPages) {
  testpdf::TempDir dir;
  std::vector<testpdf::Page> pages;
  for (int i = 0; i < 200; ++i) {
    pages.push_back(testpdf::text_page({"P" + std::to_string(i + 1)}));
    // A link's target is a page index from 0, so i + 1 is the next page. The last page gets no
    // link, as there is no page 200 to point to; the rest form one chain of 199 links.
    if (i + 1 < 200) pages.back().links.push_back({72, 60, 200, 80, i + 1});
  }
  testpdf::write_file(dir / "in.pdf", testpdf::build_pdf(pages));
  Result r = cli({"merge", "-o", "out.pdf", "in.pdf"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(pdf::Document::open_file(dir / "out.pdf").page_count(), 200);
}

// The editor's own command line: read without a window, and --help / --version answered by
// the program without a display.
TEST(EditorCommandLine, OptionsAndFiles) {
  struct Case {
    std::vector<std::string> args;
    bool help, version;
    std::vector<std::string> files;
    bool error;
  };
  // Reading stops at --help, which is why b.pdf is missing from the files of that row. After "--"
  // even "--help" is a file name, and a lone "-" counts as one too. An unknown option yields an
  // error and no files.
  const Case cases[] = {
      {{}, false, false, {}, false},
      {{"a.pdf"}, false, false, {"a.pdf"}, false},
      {{"a.pdf", "b.pdf", "c d.pdf"}, false, false, {"a.pdf", "b.pdf", "c d.pdf"}, false},
      {{"a.pdf", "--help", "b.pdf"}, true, false, {"a.pdf"}, false},
      {{"-h"}, true, false, {}, false},
      {{"--version"}, false, true, {}, false},
      {{"--", "--help", "-x.pdf"}, false, false, {"--help", "-x.pdf"}, false},
      {{"-"}, false, false, {"-"}, false},
      {{"--frobnicate", "a.pdf"}, false, false, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const quorel::CommandLine line = quorel::parse_command_line(c.args);
    EXPECT_EQ(line.help, c.help);
    EXPECT_EQ(line.version, c.version);
    EXPECT_EQ(line.files, c.files);
    // Only the presence of an error text is compared; its wording is left free here.
    EXPECT_EQ(!line.error.empty(), c.error);
  }
}

TEST(EditorCommandLine, HelpAndVersionPrintWithoutADisplay) {
  testpdf::TempDir home;
  const char* display = std::getenv("DISPLAY");
  // The value is copied because the pointer from getenv may not outlast the changes made to the
  // environment below. The pointer itself serves later only to tell whether DISPLAY was set.
  const std::string saved_display = display ? display : "";
  const char* old_home = std::getenv("HOME");
  const std::string saved_home = old_home ? old_home : "";
  unsetenv("DISPLAY");
  // The child processes inherit this environment, so an empty folder stands in as the home and
  // shows whether a run writes settings there.
  setenv("HOME", home.path().string().c_str(), 1);
  const Result version = run_program(QUOREL_EDITOR_PATH, {"--version"});
  const Result help = run_program(QUOREL_EDITOR_PATH, {"--help"});
  const Result wrong = run_program(QUOREL_EDITOR_PATH, {"--frobnicate"});
  // The environment belongs to the whole test process, so it is put back as soon as the three runs
  // are done, for the tests that come after.
  if (display) setenv("DISPLAY", saved_display.c_str(), 1);
  setenv("HOME", saved_home.c_str(), 1);

  EXPECT_EQ(version.status, 0) << version.err;
  // The whole output is compared, so nothing else may be printed along with the version.
  EXPECT_EQ(version.out, std::string("quorel ") + QUOREL_VERSION + "\n");
  EXPECT_EQ(help.status, 0) << help.err;
  EXPECT_THAT(help.out, HasSubstr("--version"));
  EXPECT_THAT(help.out, HasSubstr("Modifier")) << "French by default";
  EXPECT_EQ(wrong.status, 2);
  EXPECT_THAT(wrong.err, HasSubstr("--frobnicate"));
  EXPECT_FALSE(fs::exists(home / ".config")) << "nothing written";
}

#ifdef _WIN32
// The Windows program is its folder (the zip's contents): both programs run from there.
TEST(Installation, TheWindowsFolderHoldsBothProgramsThatRunFromThere) {
  // The folder is taken from the build directory, so it has to be assembled before this test runs.
  const fs::path folder = fs::path(QUOREL_BUILD_DIR) / "dist" / "Quorel";
  for (const char* program : {"quorel.exe", "quorel-cli.exe"}) {
    // The programs are started by their full path, without a working directory being given, so
    // they cannot count on being launched from their own folder.
    const Result version = run_program((folder / program).string(), {"--version"});
    EXPECT_EQ(version.status, 0) << program << ": " << version.err;
    EXPECT_THAT(version.out, HasSubstr(std::string(" ") + QUOREL_VERSION)) << program;
  }
  for (const char* part : {"tcl86.dll", "tk86.dll", "lib/tk8.6/tk.tcl", "lang", "fonts"})
    EXPECT_TRUE(fs::exists(folder / part)) << part;
}
#else
// What an installation holds besides the programs: the licence and the notices the settings
// dialog shows, and a desktop entry that passes its files to the editor.
TEST(Installation, HoldsTheLicenceTheNoticesAndADesktopEntryTakingFiles) {
  testpdf::TempDir prefix;
  const Result install =
      run_program("cmake", {"--install", QUOREL_BUILD_DIR, "--prefix", prefix.path().string()});
  // Without a completed installation the files below would not exist, so the test stops with
  // cmake's own output.
  ASSERT_EQ(install.status, 0) << install.out << install.err;
  const fs::path share = prefix / "share";
  const std::string licence = slurp(share / "quorel" / "LICENSE");
  // The title must begin exactly 20 characters into the file. This shows that the licence text
  // itself opens the file, with its title indented, rather than a mention of it further on.
  EXPECT_EQ(licence.find("GNU AFFERO GENERAL PUBLIC LICENSE"), 20u);
  EXPECT_THAT(licence, HasSubstr("Version 3, 19 November 2007"));
  const std::string notices = slurp(share / "quorel" / "THIRD_PARTY_NOTICES.txt");
  EXPECT_THAT(notices, HasSubstr("AGPL-3.0-or-later"));
  // %F stands for a list of files in a desktop entry, so several chosen files go to one start of
  // the editor. The newlines on both sides pin the line as a whole, with nothing before or after
  // it.
  EXPECT_THAT(slurp(share / "applications" / "quorel.desktop"), HasSubstr("\nExec=quorel %F\n"));
}
#endif
