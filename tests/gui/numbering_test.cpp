// Page numbering from the sidebar: the corner read back through the current table, positions
// per page size, the fixed style, one undo step per press, the success dialog, the canvas.

#include <gtest/gtest.h>

#include <set>

#include "harness.h"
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
    click_button(a.edit_sidebar->btn_open().path());
    settle(*interp, a);
    return a;
  }
  // Shows `shown` in the position chooser and presses the button; returns the new records.
  quorel::AnnotationList number(const std::string& shown) {
    app->edit_sidebar->page_num_combo().set(shown);
    const size_t before = app->annotations().size();
    click_button(app->edit_sidebar->btn_add_page_numbers().path());
    settle(*interp, *app);
    return {app->annotations().begin() + static_cast<long>(before), app->annotations().end()};
  }

  testpdf::TempDir dir;
};

TEST_F(NumberingTest, CornersOnALetterPageWithTheFixedStyleAsOneUndoStep) {
  PDFEditorV10& a = start_with({{612, 792}, {612, 792}});
  ASSERT_EQ(state_of(a.edit_sidebar->btn_add_page_numbers()), "normal");
  struct Case {
    const char* shown;
    double x, y;
  };
  std::set<std::string> ids;
  for (const Case& c : {Case{"bas droite", 542, 762}, Case{"bas gauche", 30, 762},
                        Case{"haut gauche", 30, 39.35}, Case{"haut droite", 542, 39.35}}) {
    SCOPED_TRACE(c.shown);
    const quorel::AnnotationList before = a.annotations();
    const size_t snapshots = a.undo_stack().size();
    const quorel::AnnotationList added = number(c.shown);
    ASSERT_EQ(added.size(), 2u);
    for (int i = 0; i < 2; ++i) {
      const quorel::Annotation& r = added[static_cast<size_t>(i)];
      EXPECT_EQ(r.type, "text");
      EXPECT_EQ(r.page, i);
      EXPECT_DOUBLE_EQ(r.x, c.x);
      EXPECT_NEAR(r.y, c.y, 1e-9);
      EXPECT_EQ(r.text, std::to_string(i + 1) + "/2");
      EXPECT_EQ(r.font, "helv");
      EXPECT_EQ(r.fontsize, 11);
      EXPECT_EQ(r.color, "#666666");
      EXPECT_TRUE(ids.insert(r.id).second) << "ids are fresh";
      // Drawn on the canvas at once, like any text.
      const auto drawn = items(a.canvas.ops(), "annot_" + r.id);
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
  EXPECT_TRUE(a._document_modified());
  EXPECT_EQ(a.annotations().size(), 8u);  // each press adds a set; none is replaced
}

TEST_F(NumberingTest, EachPageTakesItsOwnSizeAndAnUnknownTextMeansBottomRight) {
  PDFEditorV10& a = start_with({{612, 792}, {300, 400}});
  const quorel::AnnotationList typed = number("au milieu");
  ASSERT_EQ(typed.size(), 2u);
  EXPECT_DOUBLE_EQ(typed[0].x, 542);
  EXPECT_DOUBLE_EQ(typed[0].y, 762);
  EXPECT_DOUBLE_EQ(typed[1].x, 230);
  EXPECT_DOUBLE_EQ(typed[1].y, 370);
  const quorel::AnnotationList top = number("haut droite");
  ASSERT_EQ(top.size(), 2u);
  EXPECT_DOUBLE_EQ(top[1].x, 230);
  EXPECT_NEAR(top[1].y, 39.35, 1e-9);
  // Two presses, two sets, two steps: one undo removes the whole second set, the next the
  // first, from the list and from the canvas.
  ASSERT_EQ(a.undo_stack().size(), 2u);
  ASSERT_EQ(a.undo(), tk::Flow::stop);
  EXPECT_EQ(a.annotations(), typed);
  for (const quorel::Annotation& r : top)
    EXPECT_TRUE(items(a.canvas.ops(), "annot_" + r.id).empty());
  ASSERT_EQ(a.undo(), tk::Flow::stop);
  EXPECT_TRUE(a.annotations().empty());
  EXPECT_TRUE(items(a.canvas.ops(), "movable").empty());
  EXPECT_EQ(a.undo(), tk::Flow::proceed);
}

TEST_F(NumberingTest, AfterSwitchingToEnglishTheEnglishLabelsCount) {
  PDFEditorV10& a = start_with({{612, 792}});
  a.open_settings();
  a._settings_lang_combo()->pick("English");
  EXPECT_EQ(a.page_num_pos_var(), "bottom left");
  const quorel::AnnotationList top_left = number("top left");
  ASSERT_EQ(top_left.size(), 1u);
  EXPECT_DOUBLE_EQ(top_left[0].x, 30);
  EXPECT_NEAR(top_left[0].y, 39.35, 1e-9);
  EXPECT_EQ(dialogs.shown.back().message, "Page numbers added.");
  // The French label is now just another text.
  const quorel::AnnotationList french = number("haut gauche");
  ASSERT_EQ(french.size(), 1u);
  EXPECT_DOUBLE_EQ(french[0].x, 542);
  EXPECT_DOUBLE_EQ(french[0].y, 762);
}

TEST_F(NumberingTest, NothingWithoutADocument) {
  write_prefs(R"({"language": "fr"})");
  PDFEditorV10& a = start_app();
  EXPECT_EQ(state_of(a.edit_sidebar->btn_add_page_numbers()), "disabled");
  a.add_page_numbers();
  EXPECT_TRUE(a.annotations().empty());
  EXPECT_TRUE(a.undo_stack().empty());
  EXPECT_TRUE(dialogs.shown.empty());
}

}  // namespace
}  // namespace gui_test
