// The search bar on a long generated document: hits found in steps, next and previous, the
// options, cancelling, highlights only on pages the view carries, and "censor all".

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "harness.h"
#include "saved_pdf.h"
#include "view_helpers.h"

namespace gui_test {
namespace {

constexpr int kPages = 80;

// Pages 4, 14, … 74 name "Alice Martin"; page 41 has "ALICE", page 51 "Alicette"; pages 6, 7
// and 8 have "résumé", "resume" and "Résumé".
std::filesystem::path write_document(const std::filesystem::path& path) {
  std::vector<testpdf::Page> pages;
  for (int i = 0; i < kPages; ++i) {
    std::vector<std::string> lines = {"Page " + std::to_string(i + 1)};
    if (i % 10 == 3) lines.push_back("Contrat signé par Alice Martin");
    if (i == 40) lines.push_back("ALICE en capitales");
    if (i == 50) lines.push_back("Alicette");
    if (i == 5) lines.push_back("Un résumé");
    if (i == 6) lines.push_back("Un resume");
    if (i == 7) lines.push_back("Un Résumé");
    pages.push_back(testpdf::text_page(lines));
  }
  testpdf::write_file(path, testpdf::build_pdf(pages));
  return path;
}

class SearchTest : public GuiTest {
 protected:
  PDFEditorV10& start() {
    write_prefs(R"({"language": "fr"})");
    PDFEditorV10& a = start_app();
    std::filesystem::copy_file(write_document(dir / "source.pdf"), dir / "long.pdf");
    dialogs.open_file_answers.push_back((dir / "long.pdf").string());
    click_button(sidebar_of(a).btn_open().path());
    settle(*interp, a);
    return a;
  }
  app::DocumentSearch& search() { return *app->search; }
  // Types `query` into the field, as the keyboard does.
  void type(const std::string& query) {
    search().entry().set(query);
    key(search().entry().path(), "End");
  }
  void finish() {
    ASSERT_TRUE(run_until(*interp, [&] { return !search().searching(); }));
    pump();
  }
  int found(const std::string& query, const app::DocumentSearch::Options& options = {}) {
    search().set_options(options);
    search().set_query(query);
    finish();
    return static_cast<int>(search().hits().size());
  }
  bool in_view(int page) const {
    const auto v = page_view_of(*app).pages_in_view();
    return std::find(v.begin(), v.end(), page) != v.end();
  }
  // The page of each highlight item on the canvas.
  std::multiset<int> highlighted_pages() const {
    std::multiset<int> out;
    for (const CanvasItem& i : items(canvas_of(*app).ops(), "search_hit")) {
      for (const std::string& t : i.tags)
        if (t.rfind("search_hit_page_", 0) == 0) out.insert(std::stoi(t.substr(16)));
    }
    return out;
  }
  testpdf::TempDir dir;
};

// Ctrl+F opens the bar; typing starts a search that returns at once and reads the pages in
// later steps, the count growing; the first hit becomes current and is brought into view;
// Enter, F3, Shift+Enter and Shift+F3 walk through the hits, wrapping round.
TEST_F(SearchTest, HitsComeInStepsAndNextAndPreviousWalkThroughThem) {
  PDFEditorV10& a = start();
  EXPECT_EQ(state_of(sidebar_of(a).btn_search()), "normal");
  key(canvas_of(a).path(), "f", tk::kControl);
  pump();
  ASSERT_TRUE(search().is_open());
  EXPECT_EQ(interp->call({"focus"}), search().entry().path());

  type("alice");
  EXPECT_TRUE(search().searching());
  EXPECT_EQ(search().pages_searched(), 0);
  EXPECT_EQ(search().lbl_progress().text(), "0 sur 80 pages…");
  EXPECT_EQ(state_of(search().btn_censor_all()), "disabled");
  finish();
  ASSERT_EQ(search().hits().size(), 9u);  // eight "Alice", one "ALICE"; not "Alicette"
  EXPECT_EQ(search().lbl_count().text(), "1 / 9");
  EXPECT_EQ(search().lbl_progress().text(), "");
  EXPECT_TRUE(in_view(3));

  const struct {
    const char* keysym;
    unsigned state;
    bool in_field;
    size_t want;  // the current hit afterwards
    int page;
  } steps[] = {
      {"Return", 0, true, 1, 13},          {"F3", 0, false, 2, 23},
      {"Return", tk::kShift, true, 1, 13}, {"F3", tk::kShift, false, 0, 3},
      {"F3", tk::kShift, false, 8, 73},  // wraps to the last
      {"Return", 0, true, 0, 3},         // and back to the first
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(std::string(s.keysym) + " " + std::to_string(s.want));
    key(s.in_field ? search().entry().path() : canvas_of(a).path(), s.keysym, s.state);
    settle(*interp, a);
    ASSERT_TRUE(search().current());
    EXPECT_EQ(*search().current(), s.want);
    EXPECT_EQ(search().hits()[s.want].page, s.page);
    EXPECT_TRUE(in_view(s.page));
    EXPECT_EQ(search().lbl_count().text(), std::to_string(s.want + 1) + " / 9");
  }
  // Escape in the field closes the bar and takes the highlights away.
  key(search().entry().path(), "Escape");
  pump();
  EXPECT_FALSE(search().is_open());
  EXPECT_TRUE(items(canvas_of(a).ops(), "search_hit").empty());
}

// The options are the censor's matcher's: case, whole words, accents.
TEST_F(SearchTest, OptionsMatchCaseWholeWordsAndAccents) {
  start();
  search().open();
  const struct {
    const char* query;
    app::DocumentSearch::Options options;
    int want;
  } cases[] = {
      {"Alice", {}, 9},
      {"Alice", {.match_case = true}, 8},
      {"Alice", {.whole_words = false}, 10},
      {"Alice Martin", {}, 8},
      {"resume", {}, 1},
      {"resume", {.ignore_accents = true}, 3},
      {"Résumé", {.match_case = true}, 1},
      {"Résumé", {.match_case = true, .ignore_accents = true}, 1},
      {"résumé", {.match_case = true, .ignore_accents = true}, 2},
      {"Bob", {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    EXPECT_EQ(found(c.query, c.options), c.want);
  }
  EXPECT_EQ(search().lbl_count().text(), "Aucun résultat");
  // The boxes toggle the options as the user clicks them.
  search().set_query("Alice");
  search().chk_match_case().toggle();
  finish();
  EXPECT_TRUE(search().options().match_case);
  EXPECT_EQ(search().hits().size(), 8u);
}

// A new query cancels the one in flight (its hits never show); closing the bar cancels too,
// and nothing runs afterwards.
TEST_F(SearchTest, ANewQueryOrClosingCancels) {
  PDFEditorV10& a = start();
  search().open();
  type("Alice");
  ASSERT_TRUE(search().searching());
  type("Martin");
  finish();
  EXPECT_EQ(search().hits().size(), 8u);
  for (const auto& hit : search().hits()) EXPECT_EQ(hit.page % 10, 3);

  type("Alice");
  ASSERT_TRUE(search().searching());
  click_button(search().btn_close().path());
  EXPECT_FALSE(search().searching());
  EXPECT_FALSE(search().is_open());
  run_until(
      *interp, [] { return false; }, 200);
  EXPECT_TRUE(search().hits().empty());
  EXPECT_TRUE(items(canvas_of(a).ops(), "search_hit").empty());
}

// Highlights exist only on the pages the view carries, and follow it when it scrolls.
TEST_F(SearchTest, OnlyPagesNearTheViewCarryHighlights) {
  PDFEditorV10& a = start();
  search().open();
  ASSERT_EQ(found("Alice"), 9);
  auto check = [&] {
    const std::multiset<int> pages = highlighted_pages();
    EXPECT_FALSE(pages.empty());
    for (int p : pages) EXPECT_TRUE(page_view_of(a).placed(p)) << p;
    for (const auto& hit : search().hits())
      if (page_view_of(a).placed(hit.page)) EXPECT_EQ(pages.count(hit.page), 1u) << hit.page;
    EXPECT_LT(pages.size(), search().hits().size());
  };
  check();
  EXPECT_EQ(highlighted_pages().count(3), 1u);
  bring_page_into_view(a, 43);
  pump();
  settle(*interp, a);
  check();
  EXPECT_EQ(highlighted_pages().count(43), 1u);
  EXPECT_EQ(highlighted_pages().count(3), 0u);
  // A rebuild (a zoom) draws them again where the pages now lie.
  a.change_zoom(0.2);
  settle(*interp, a);
  check();
}

// "Censor all" shows the count and the pages, then makes one censure box per hit in a single
// undo step; the saved file holds no copy of the word.
TEST_F(SearchTest, CensorAllIsOneUndoStepAndTheSavedFileKeepsNoCopy) {
  PDFEditorV10& a = start();
  search().open();
  ASSERT_EQ(found("Alice"), 9);
  dialogs.question_answers.push_back(platform::Answer::no);
  click_button(search().btn_censor_all().path());
  const auto asked = dialogs.of_kind(platform::ScriptedDialogs::Kind::question);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].title, "Censurer tout");
  EXPECT_NE(asked[0].message.find("9 occurrences, 9 pages : 4, 14, 24, 34, 41, 44, 54, 64, 74"),
            std::string::npos)
      << asked[0].message;
  EXPECT_TRUE(a.annotations().empty());
  EXPECT_TRUE(a.undo_stack().empty());

  dialogs.question_answers.push_back(platform::Answer::yes);
  click_button(search().btn_censor_all().path());
  ASSERT_EQ(a.annotations().size(), 9u);
  EXPECT_EQ(a.undo_stack().size(), 1u);
  for (const quorel::Annotation& r : a.annotations()) EXPECT_TRUE(r.is_redaction);
  key(canvas_of(a).path(), "z", tk::kControl);
  EXPECT_TRUE(a.annotations().empty());
  key(canvas_of(a).path(), "y", tk::kControl);
  ASSERT_EQ(a.annotations().size(), 9u);

  ASSERT_TRUE(a.save_pdf_edit(false));
  for (int p = 0; p < kPages; ++p) {
    SCOPED_TRACE(p);
    const std::vector<std::string> words = words_of(dir / "long.pdf", p);
    EXPECT_EQ(count_of(words, "Alice") + count_of(words, "ALICE"), 0);
    if (p % 10 == 3) EXPECT_EQ(count_of(words, "Martin"), 1);
    if (p == 50) EXPECT_EQ(count_of(words, "Alicette"), 1);
  }
}

}  // namespace
}  // namespace gui_test
