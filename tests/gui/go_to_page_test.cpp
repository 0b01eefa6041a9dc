// Going to a page by its number: Enter in the target page chooser, Ctrl+G to reach it.

#include <gtest/gtest.h>

#include <algorithm>

#include "harness.h"
#include "view_helpers.h"

namespace gui_test {
namespace {

class GoToPageTest : public GuiTest {
 protected:
  PDFEditorV10& start(int pages = 60) {
    write_prefs(R"({"language": "fr"})");
    PDFEditorV10& a = start_app();
    dialogs.open_file_answers.push_back(write_pages(dir / "long.pdf", pages).string());
    click_button(sidebar_of(a).btn_open().path());
    settle(*interp, a);
    return a;
  }
  void type_and_enter(const std::string& text) {
    ui::ComboBox& combo = sidebar_of(*app).page_combo();
    combo.set(text);
    key(combo.path(), "Return");
    pump();
    settle(*interp, *app);
  }
  bool in_view(int page) const {
    const auto v = page_view_of(*app).pages_in_view();
    return std::find(v.begin(), v.end(), page) != v.end();
  }
  std::string focus() const { return interp->call({"focus"}); }
  testpdf::TempDir dir;
};

// A page number typed and confirmed scrolls there and becomes the target page, as a choice
// from the list would: a new object goes onto it.
TEST_F(GoToPageTest, EnterGoesToThePageTypedAndTargetsIt) {
  PDFEditorV10& a = start();
  ASSERT_FALSE(in_view(44));
  type_and_enter(" 45 ");
  EXPECT_TRUE(in_view(44));
  EXPECT_EQ(sidebar_of(a).page_combo().get(), "45");
  EXPECT_EQ(target_page_of(a), 44);
  a.add_text_object();
  ASSERT_EQ(a.annotations().size(), 1u);
  EXPECT_EQ(a.annotations().at(0).page, 44);
  type_and_enter("2");
  EXPECT_TRUE(in_view(1));
  EXPECT_FALSE(in_view(44));
  EXPECT_TRUE(dialogs.of_kind(platform::ScriptedDialogs::Kind::info).empty());
}

// Anything but a page of the document says which numbers exist and changes nothing: the
// chooser shows the page targeted before, the view stays where it was.
TEST_F(GoToPageTest, ANumberOutOfRangeSaysSoAndChangesNothing) {
  PDFEditorV10& a = start();
  type_and_enter("30");
  ASSERT_TRUE(in_view(29));
  const auto view = canvas_of(a).ops().yview();
  for (const char* typed : {"0", "61", "-3", "+5", "12a", "", "99999999999999"}) {
    SCOPED_TRACE(typed);
    dialogs.shown.clear();
    type_and_enter(typed);
    const auto shown = dialogs.of_kind(platform::ScriptedDialogs::Kind::info);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Aller à la page");
    EXPECT_NE(shown[0].message.find("entre 1 et 60"), std::string::npos) << shown[0].message;
    EXPECT_EQ(sidebar_of(a).page_combo().get(), "30");
    EXPECT_EQ(target_page_of(a), 29);
    EXPECT_EQ(canvas_of(a).ops().yview(), view);
  }
}

// Ctrl+G puts the keyboard in the chooser with its text selected, so typing replaces it; on
// the Modify tab, and without a document, it does nothing.
TEST_F(GoToPageTest, ControlGReachesTheChooser) {
  PDFEditorV10& a = start();
  const std::string combo = sidebar_of(a).page_combo().path();
  key(canvas_of(a).path(), "g", tk::kControl);
  pump();
  EXPECT_EQ(focus(), combo);
  EXPECT_EQ(interp->call({combo, "selection", "present"}), "1");
  a.tabview.set(a.tab_names.merge);
  pump();
  key(a.tab_merge->path(), "g", tk::kControl);
  pump();
  EXPECT_NE(focus(), combo);
}

TEST_F(GoToPageTest, WithoutADocumentControlGDoesNothing) {
  write_prefs(R"({"language": "en"})");
  PDFEditorV10& a = start_app();
  key(canvas_of(a).path(), "g", tk::kControl);
  pump();
  EXPECT_NE(focus(), sidebar_of(a).page_combo().path());
}

}  // namespace
}  // namespace gui_test
