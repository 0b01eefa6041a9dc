// Page numbering from the sidebar: the corner read back through the current table, positions
// per page size, the fixed style, one undo step per press, the success dialog, the canvas.

#include <gtest/gtest.h>

#include <set>

#include "harness.h"
#include "pdf/ops/page_words.h"
#include "view_helpers.h"

namespace gui_test {
namespace {

using Kind = platform::ScriptedDialogs::Kind;

class NumberingTest : public GuiTest {
 protected:
  // The app in `lang` with a document of pages of the given sizes (points) open.
  PDFEditorV10& start_with(const std::vector<quorel::PageSize>& sizes,
                           const std::string& lang = "fr") {
    write_prefs(R"({"language": ")" + lang + R"("})");
    PDFEditorV10& a = start_app();
    std::vector<testpdf::Page> pages;
    for (const quorel::PageSize& s : sizes)
      pages.push_back(testpdf::text_page({"x"}, s.width, s.height));
    testpdf::write_file(dir / "doc.pdf", testpdf::build_pdf(pages));
    dialogs.open_file_answers.push_back((dir / "doc.pdf").string());
    click_button(sidebar_of(a).btn_open().path());
    settle(*interp, a);
    return a;
  }
  // Shows `shown` in the position chooser and presses the button; returns the new records.
  quorel::AnnotationList number(const std::string& shown) {
    sidebar_of(*app).page_num_combo().set(shown);
    const size_t before = app->annotations().size();
    click_button(sidebar_of(*app).btn_add_page_numbers().path());
    settle(*interp, *app);
    return {app->annotations().begin() + static_cast<long>(before), app->annotations().end()};
  }

  testpdf::TempDir dir;
};

TEST_F(NumberingTest, CornersOnALetterPageWithTheFixedStyleAsOneUndoStep) {
  PDFEditorV10& a = start_with({{612, 792}, {612, 792}});
  ASSERT_EQ(state_of(sidebar_of(a).btn_add_page_numbers()), "normal");
  struct Case {
    const char* shown;
    double x, y;
  };
  std::set<std::string> ids;
  // "1/2" in Helvetica 11 is 15.29 points wide: a right-hand number ends on the 30-point margin.
  for (const Case& c : {Case{"bas droite", 566.71, 762}, Case{"bas gauche", 30, 762},
                        Case{"haut gauche", 30, 39.35}, Case{"haut droite", 566.71, 39.35}}) {
    SCOPED_TRACE(c.shown);
    const quorel::AnnotationList before = a.annotations();
    const size_t snapshots = a.undo_stack().size();
    const quorel::AnnotationList added = number(c.shown);
    ASSERT_EQ(added.size(), 2u);
    for (int i = 0; i < 2; ++i) {
      const quorel::Annotation& r = added[static_cast<size_t>(i)];
      EXPECT_EQ(r.type, "text");
      EXPECT_EQ(r.page, i);
      EXPECT_NEAR(r.x, c.x, 1e-6);
      EXPECT_NEAR(r.y, c.y, 1e-9);
      EXPECT_EQ(r.text, std::to_string(i + 1) + "/2");
      EXPECT_EQ(r.font, "helv");
      EXPECT_EQ(r.fontsize, 11);
      EXPECT_EQ(r.color, "#666666");
      EXPECT_TRUE(ids.insert(r.id).second) << "ids are fresh";
      // Drawn on the canvas at once, like any text.
      const auto drawn = items(canvas_of(a).ops(), "annot_" + r.id);
      ASSERT_EQ(drawn.size(), 1u);
      EXPECT_EQ(drawn[0].text, r.text);
    }
    // One snapshot per press, holding the list as it was; nothing gets selected.
    ASSERT_EQ(a.undo_stack().size(), snapshots + 1);
    EXPECT_EQ(a.undo_stack().back(), before);
    EXPECT_TRUE(a.selected_annot_ids().empty());
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_EQ(dialogs.shown.back().kind, Kind::info);
    EXPECT_EQ(dialogs.shown.back().title, "Succès");
    EXPECT_EQ(dialogs.shown.back().message, "Numéros ajoutés.");
  }
  EXPECT_TRUE(is_modified(a));
  EXPECT_EQ(a.annotations().size(), 8u);  // each press adds a set; none is replaced
}

TEST_F(NumberingTest, EachPageTakesItsOwnSizeAndAnUnknownTextMeansBottomRight) {
  PDFEditorV10& a = start_with({{612, 792}, {300, 400}});
  const quorel::AnnotationList typed = number("au milieu");
  ASSERT_EQ(typed.size(), 2u);
  EXPECT_NEAR(typed[0].x, 566.71, 1e-6);
  EXPECT_DOUBLE_EQ(typed[0].y, 762);
  EXPECT_NEAR(typed[1].x, 254.71, 1e-6);
  EXPECT_DOUBLE_EQ(typed[1].y, 370);
  const quorel::AnnotationList top = number("haut droite");
  ASSERT_EQ(top.size(), 2u);
  EXPECT_NEAR(top[1].x, 254.71, 1e-6);
  EXPECT_NEAR(top[1].y, 39.35, 1e-9);
  // Two presses, two sets, two steps: one undo removes the whole second set, the next the
  // first, from the list and from the canvas.
  ASSERT_EQ(a.undo_stack().size(), 2u);
  ASSERT_EQ(a.undo(), tk::Flow::stop);
  EXPECT_EQ(a.annotations(), typed);
  for (const quorel::Annotation& r : top)
    EXPECT_TRUE(items(canvas_of(a).ops(), "annot_" + r.id).empty());
  ASSERT_EQ(a.undo(), tk::Flow::stop);
  EXPECT_TRUE(a.annotations().empty());
  EXPECT_TRUE(items(canvas_of(a).ops(), "movable").empty());
  EXPECT_EQ(a.undo(), tk::Flow::proceed);
}

TEST_F(NumberingTest, AfterSwitchingToEnglishTheEnglishLabelsCount) {
  PDFEditorV10& a = start_with({{612, 792}});
  a.open_settings();
  settings_language_of(a)->pick("English");
  EXPECT_EQ(a.page_num_pos_var(), "bottom left");
  const quorel::AnnotationList top_left = number("top left");
  ASSERT_EQ(top_left.size(), 1u);
  EXPECT_DOUBLE_EQ(top_left[0].x, 30);
  EXPECT_NEAR(top_left[0].y, 39.35, 1e-9);
  EXPECT_EQ(dialogs.shown.back().message, "Page numbers added.");
  // The French label is now just another text.
  const quorel::AnnotationList french = number("haut gauche");
  ASSERT_EQ(french.size(), 1u);
  EXPECT_NEAR(french[0].x, 612 - 30 - 15.29, 1e-6);
  EXPECT_DOUBLE_EQ(french[0].y, 762);
}

TEST_F(NumberingTest, RangeFirstNumberAndFormatReadBackFromTheSavedFile) {
  PDFEditorV10& a = start_with(std::vector<quorel::PageSize>(5, {612, 792}));
  app::EditSidebar& bar = sidebar_of(a);
  for (ui::Entry* e : {&bar.page_num_from(), &bar.page_num_to(), &bar.page_num_first()})
    EXPECT_EQ(e->state(), ui::State::normal);
  // The chooser fits its longest entry in either language ("bottom right" is the widest).
  EXPECT_GE(bar.page_num_combo().width(), ui::text_width(*interp, ui::Font{}, "bottom right") + 30);
  bar.page_num_from().set("2");
  bar.page_num_to().set("4");
  bar.page_num_first().set("1234");
  bar.page_num_format_combo().set("N sur total");
  const quorel::AnnotationList added = number("bas droite");
  ASSERT_EQ(added.size(), 3u);
  EXPECT_EQ(added[0].page, 1);
  EXPECT_EQ(added[2].text, "1236 sur 1236");
  bar.page_num_format_combo().set("Page N");
  bar.page_num_from().set("");
  bar.page_num_to().set("1");
  bar.page_num_first().set("");
  ASSERT_EQ(number("haut gauche").size(), 1u);

  dialogs.save_file_answers.push_back((dir / "saved.pdf").string());
  ASSERT_TRUE(a.save_pdf_edit(true));
  pdf::Document out = pdf::Document::open_file(dir / "saved.pdf");
  const char* const bottom[] = {"", "1234 sur 1236", "1235 sur 1236", "1236 sur 1236", ""};
  for (int page = 0; page < 5; ++page) {
    SCOPED_TRACE(page);
    std::string text, top;
    double right = 0, left = 0;
    for (const quorel::Word& w : quorel::get_page_words(out, page)) {
      if (w.text == "x") continue;  // the page's own text
      if (w.y0 > 396) {
        text += (text.empty() ? "" : " ") + w.text;
        right = w.x1;  // a right-hand number ends on the 30-point margin, whatever its length
      } else {
        if (top.empty()) left = w.x0;
        top += (top.empty() ? "" : " ") + w.text;
      }
    }
    EXPECT_EQ(text, bottom[page]);
    if (!text.empty()) {
      EXPECT_NEAR(right, 612 - 30, 0.5);
    }
    EXPECT_EQ(top, page == 0 ? "Page 1" : "");
    if (page == 0) {
      EXPECT_NEAR(left, 30, 0.5);
    }
  }

  // A range that is not one: an error, nothing added.
  const size_t before = a.annotations().size();
  bar.page_num_from().set("4");
  bar.page_num_to().set("2");
  click_button(bar.btn_add_page_numbers().path());
  settle(*interp, a);
  EXPECT_EQ(a.annotations().size(), before);
  ASSERT_FALSE(dialogs.shown.empty());
  EXPECT_EQ(dialogs.shown.back().kind, Kind::error);
  bar.page_num_from().set("deux");
  bar.page_num_to().set("");
  click_button(bar.btn_add_page_numbers().path());
  settle(*interp, a);
  EXPECT_EQ(a.annotations().size(), before);
}

TEST_F(NumberingTest, NothingWithoutADocument) {
  write_prefs(R"({"language": "fr"})");
  PDFEditorV10& a = start_app();
  EXPECT_EQ(state_of(sidebar_of(a).btn_add_page_numbers()), "disabled");
  a.add_page_numbers();
  EXPECT_TRUE(a.annotations().empty());
  EXPECT_TRUE(a.undo_stack().empty());
  EXPECT_TRUE(dialogs.shown.empty());
}

}  // namespace
}  // namespace gui_test
