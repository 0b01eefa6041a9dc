// The keyboard shortcuts: the table, where each sequence is bound, Ctrl+S and Ctrl+O from the
// keyboard, the lower-case letters, and the focus guard's idea of a text field.

#include <gtest/gtest.h>

#include "app/keybindings.h"
#include "harness.h"
#include "saved_pdf.h"
#include "view_helpers.h"

namespace gui_test {
namespace {

using Kind = platform::ScriptedDialogs::Kind;

class ShortcutsTest : public GuiTest {
 protected:
  std::string bound(const std::string& tag, const std::string& sequence) {
    return interp->call({"bind", tag, sequence});
  }
  testpdf::TempDir dir;
};

TEST_F(ShortcutsTest, TableOrderAndTargets) {
  PDFEditorV10& a = start_app();
  struct Row {
    const char* sequence;
    const char* description;
    bool application_wide;
  };
  const Row expected[] = {
      {"<Delete>", "shortcut_delete", false},   {"<Control-z>", "shortcut_undo", true},
      {"<Control-y>", "shortcut_redo", true},   {"<Control-s>", "shortcut_save", false},
      {"<Control-o>", "shortcut_open", false},  {"<Control-c>", "shortcut_copy", false},
      {"<Control-v>", "shortcut_paste", false},
  };
  std::vector<app::KeyBinding> table = app::get_keybindings(a);
  ASSERT_EQ(table.size(), std::size(expected));
  const quorel::TextTable t = a.get_t();
  for (size_t i = 0; i < table.size(); ++i) {
    const Row& row = expected[i];
    SCOPED_TRACE(row.sequence);
    EXPECT_EQ(table[i].sequence, row.sequence);
    EXPECT_EQ(table[i].description_key, row.description);
    EXPECT_TRUE(t.count(row.description));
    EXPECT_EQ(table[i].application_wide, row.application_wide);
    // Installed on exactly one target.
    EXPECT_EQ(bound("all", row.sequence).empty(), !row.application_wide);
    EXPECT_EQ(bound(".", row.sequence).empty(), row.application_wide);
  }
  // Lower-case letters only: no upper-case (Shift) variant is bound anywhere.
  for (const char* seq : {"<Control-Z>", "<Control-Y>", "<Control-S>", "<Control-O>", "<Control-C>",
                          "<Control-V>", "<Control-Shift-z>"}) {
    SCOPED_TRACE(seq);
    EXPECT_EQ(bound("all", seq), "");
    EXPECT_EQ(bound(".", seq), "");
  }
}

TEST_F(ShortcutsTest, CtrlSSavesTheOpenDocumentAndNothingWithout) {
  PDFEditorV10& a = start_app();
  key(a.canvas.path(), "s", tk::kControl);
  EXPECT_TRUE(dialogs.shown.empty());

  testpdf::write_file(dir / "doc.pdf", testpdf::build_pdf({testpdf::text_page({"Mot"})}));
  dialogs.open_file_answers.push_back((dir / "doc.pdf").string());
  a.open_pdf_edit();
  a.state.annotations = {quorel::create_text_annotation(
      0, 72, 200, [](quorel::Annotation& r) { r.text = "Clavier"; })};
  a._set_document_modified(true);
  key(a.canvas.path(), "s", tk::kControl);
  EXPECT_TRUE(dialogs.of_kind(Kind::save_file).empty());
  EXPECT_EQ(dialogs.of_kind(Kind::info).size(), 1u);
  EXPECT_EQ(words_of(dir / "doc.pdf"), (std::vector<std::string>{"Mot", "Clavier"}));
  EXPECT_FALSE(a.state._document_modified);

  // Without a path, Ctrl+S asks for a destination.
  a.state.current_file_path.reset();
  key(a.canvas.path(), "s", tk::kControl);
  EXPECT_EQ(dialogs.of_kind(Kind::save_file).size(), 1u);
}

TEST_F(ShortcutsTest, CtrlOWhileTheModifyTabIsShownOpensIntoTheEditor) {
  PDFEditorV10& a = start_app();
  a.tabview.set(a.tab_names.merge);
  interp->update();
  write_pages(dir / "deux.pdf", 2);
  dialogs.open_file_answers.push_back((dir / "deux.pdf").string());
  key(a.tab_merge->path(), "o", tk::kControl);
  EXPECT_EQ(dialogs.of_kind(Kind::open_file).size(), 1u);
  ASSERT_TRUE(a.state.doc);
  EXPECT_EQ(a.state.total_pages, 2);
  EXPECT_EQ(a.state.current_file_path, (dir / "deux.pdf").string());
  EXPECT_EQ(a.tabview.get(), a.tab_names.merge);
}

TEST_F(ShortcutsTest, MainWindowShortcutsDoNotFireInOtherWindows) {
  PDFEditorV10& a = start_app();
  ui::Toplevel other(a.root, {.title = "autre"});
  interp->update();
  key(other.path(), "o", tk::kControl);
  EXPECT_TRUE(dialogs.of_kind(Kind::open_file).empty());
  key(a.canvas.path(), "o", tk::kControl);
  EXPECT_EQ(dialogs.of_kind(Kind::open_file).size(), 1u);
}

TEST_F(ShortcutsTest, TextFieldsAreRecognisedByTheFocusGuard) {
  PDFEditorV10& a = start_app();
  ui::Entry entry(a.sidebar);
  entry.pack();
  interp->call({"ttk::entry", ".themed"});
  interp->call({"pack", ".themed"});
  interp->call({"ttk::combobox", ".chooser", "-state", "readonly"});
  interp->call({"pack", ".chooser"});
  interp->update();
  struct Case {
    std::string widget;
    bool text_field;
  };
  for (const Case& c :
       {Case{entry.path(), true}, Case{".themed", true}, Case{a.page_combo.path(), false},
        Case{".chooser", false}, Case{a.canvas.path(), false}}) {
    SCOPED_TRACE(c.widget);
    interp->call({"focus", "-force", c.widget});
    interp->update();
    EXPECT_EQ(app::text_field_has_focus(*interp), c.text_field);
  }
  // An editable combo box is typed into like an entry.
  interp->call({"ttk::combobox", ".typed"});
  interp->call({"pack", ".typed"});
  interp->call({"focus", "-force", ".typed"});
  interp->update();
  EXPECT_TRUE(app::text_field_has_focus(*interp));
}

}  // namespace
}  // namespace gui_test
