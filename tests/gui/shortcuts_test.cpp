// The keyboard shortcuts: the table, where each sequence is bound, Ctrl+S and Ctrl+O from the
// keyboard, the lower-case letters, the focus guard's idea of a text field, and the object
// shortcuts pressed in the settings dialog, in a text field and on the Modify tab.

#include <gtest/gtest.h>

#include <functional>

#include "gui/app/keybindings.h"
#include "harness.h"
#include "saved_pdf.h"
#include "view_helpers.h"

namespace gui_test {
namespace {

using Kind = platform::ScriptedDialogs::Kind;

class ShortcutsTest : public GuiTest {
 protected:
  // Tk's bind command with a tag and a sequence but no script returns the bound script, or an
  // empty string when there is none. The tag "all" covers every window, "." the main one.
  std::string bound(const std::string& tag, const std::string& sequence) {
    return interp->call({"bind", tag, sequence});
  }
  // The app with a document of three pages open and one text added (and selected) through
  // its command.
  PDFEditorV10& start_editing() {
    PDFEditorV10& a = start_app();
    // The file dialog is scripted, so its answer must be queued before the command that opens it.
    // The document comes first because the text is added to one of its pages.
    dialogs.open_file_answers.push_back(write_pages(dir / "doc.pdf", 3).string());
    a.open_pdf_edit();
    a.add_text_object();
    pump();
    return a;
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
  // The loop indexes both tables by the same position, so a difference in length has to stop the
  // test here.
  ASSERT_EQ(table.size(), std::size(expected));
  const quorel::TextTable t = a.get_t();
  for (size_t i = 0; i < table.size(); ++i) {
    const Row& row = expected[i];
    SCOPED_TRACE(row.sequence);
    EXPECT_EQ(table[i].sequence, row.sequence);
    EXPECT_EQ(table[i].description_key, row.description);
    // The description is a key into the texts, so a shortcut whose key has no text in the current
    // language fails here.
    EXPECT_TRUE(t.count(row.description));
    EXPECT_EQ(table[i].application_wide, row.application_wide);
    // Installed on exactly one target.
    EXPECT_EQ(bound("all", row.sequence).empty(), !row.application_wide);
    // Together with the check above this is an either-or: Ctrl+Z must be found under "all" and
    // missing under ".", while Ctrl+S must be the other way round.
    EXPECT_EQ(bound(".", row.sequence).empty(), row.application_wide);
  }
  // Lower-case letters only: no upper-case (Shift) variant is bound anywhere.
  for (const char* seq : {"<Control-Z>", "<Control-Y>", "<Control-S>", "<Control-O>", "<Control-C>",
                          "<Control-V>", "<Control-Shift-z>"}) {
    // Tk tells the case of a key name apart, so <Control-Z> is a different sequence from
    // <Control-z>, reached with Shift or Caps Lock.
    SCOPED_TRACE(seq);
    EXPECT_EQ(bound("all", seq), "");
    EXPECT_EQ(bound(".", seq), "");
  }
}

TEST_F(ShortcutsTest, CtrlSSavesTheOpenDocumentAndNothingWithout) {
  PDFEditorV10& a = start_app();
  key(canvas_of(a).path(), "s", tk::kControl);
  EXPECT_TRUE(dialogs.shown.empty());

  testpdf::write_file(dir / "doc.pdf", testpdf::build_pdf({testpdf::text_page({"Mot"})}));
  dialogs.open_file_answers.push_back((dir / "doc.pdf").string());
  a.open_pdf_edit();
  editing_of(a).set_annotations({quorel::create_text_annotation(
      0, 72, 200, [](quorel::Annotation& r) { r.text = "Clavier"; })});
  // The mark is set explicitly because the annotation was put in place directly rather than
  // through an editing command; the check that saving clears it needs it set first.
  mark_modified(a, true);
  key(canvas_of(a).path(), "s", tk::kControl);
  EXPECT_TRUE(dialogs.of_kind(Kind::save_file).empty());
  EXPECT_EQ(dialogs.of_kind(Kind::info).size(), 1u);
  // The words are read back from the file itself, showing that the save went to the path already
  // open and kept the page's own text beside the added one.
  EXPECT_EQ(words_of(dir / "doc.pdf"), (std::vector<std::string>{"Mot", "Clavier"}));
  EXPECT_FALSE(is_modified(a));

  // Without a path, Ctrl+S asks for a destination.
  file_path_of(a).reset();
  key(canvas_of(a).path(), "s", tk::kControl);
  EXPECT_EQ(dialogs.of_kind(Kind::save_file).size(), 1u);
}

TEST_F(ShortcutsTest, CtrlOWhileTheModifyTabIsShownOpensIntoTheEditor) {
  PDFEditorV10& a = start_app();
  a.tabview.set(a.tab_names.merge);
  // The newly chosen tab has to be on screen before it can receive a key press.
  interp->update();
  write_pages(dir / "deux.pdf", 2);
  dialogs.open_file_answers.push_back((dir / "deux.pdf").string());
  key(a.tab_merge->path(), "o", tk::kControl);
  EXPECT_EQ(dialogs.of_kind(Kind::open_file).size(), 1u);
  ASSERT_TRUE(document_of(a));
  EXPECT_EQ(page_count_of(a), 2);
  EXPECT_EQ(file_path_of(a), (dir / "deux.pdf").string());
  // Opening fills the editor but does not switch to it: the user stays on the tab where the key
  // was pressed.
  EXPECT_EQ(a.tabview.get(), a.tab_names.merge);
}

// A widget's bindings include those of its own top-level window, so a binding on "." is reached
// from inside the main window but not from another top-level one.
TEST_F(ShortcutsTest, MainWindowShortcutsDoNotFireInOtherWindows) {
  PDFEditorV10& a = start_app();
  ui::Toplevel other(a.root, {.title = "autre"});
  interp->update();
  key(other.path(), "o", tk::kControl);
  EXPECT_TRUE(dialogs.of_kind(Kind::open_file).empty());
  // The same key now works, so the silence before was due to the window and not to a missing
  // binding.
  key(canvas_of(a).path(), "o", tk::kControl);
  EXPECT_EQ(dialogs.of_kind(Kind::open_file).size(), 1u);
}

// Ctrl+Tab, Ctrl+Page Down, Ctrl+Page Up and Ctrl+Shift+Tab go from tab to tab as clicks do;
// Escape closes the secondary windows (the settings dialog, the licences).
// Ctrl+plus (or Ctrl+=) and Ctrl+minus step the zoom as the sidebar's buttons do; Ctrl+0 goes
// back to 100 % exactly, whatever the steps added up to. Without a document they do nothing.
TEST_F(ShortcutsTest, ZoomKeysStepAndResetTheZoom) {
  PDFEditorV10& a = start_app();
  key(canvas_of(a).path(), "plus", tk::kControl);
  EXPECT_EQ(zoom_of(a), 1.0) << "no document: nothing to zoom";
  dialogs.open_file_answers.push_back(write_pages(dir / "doc.pdf", 2).string());
  a.open_pdf_edit();
  pump();
  key(canvas_of(a).path(), "plus", tk::kControl);
  key(canvas_of(a).path(), "equal", tk::kControl);
  pump();
  // Each press adds or takes 0.2, so two steps up from 1.0 give 1.4 and one step down gives 1.2.
  // These sums are compared with a tolerance for rounding, the reset to 1.0 exactly.
  EXPECT_DOUBLE_EQ(zoom_of(a), 1.4);
  key(canvas_of(a).path(), "minus", tk::kControl);
  pump();
  EXPECT_DOUBLE_EQ(zoom_of(a), 1.2);
  key(canvas_of(a).path(), "0", tk::kControl);
  pump();
  EXPECT_EQ(zoom_of(a), 1.0);
  EXPECT_EQ(sidebar_of(a).lbl_zoom().text(), "100%");
}

TEST_F(ShortcutsTest, TabKeysSwitchTabsAndEscapeClosesSecondaryWindows) {
  PDFEditorV10& a = start_app();
  const std::string edit = a.tab_names.edit, merge = a.tab_names.merge;
  ASSERT_EQ(a.tabview.get(), edit);
  // With two tabs, forward and backward both land on the other one, so the list mainly tests
  // wrapping. Starting on the editor, the last tab, Ctrl+Tab wraps to the first, and
  // Ctrl+Shift+Tab later wraps from the first back to the last.
  const struct {
    const char* keysym;
    unsigned state;
  } keys[] = {{"Tab", tk::kControl},
              {"Next", tk::kControl},
              {"Prior", tk::kControl},
              {kBackTab, tk::kControl | tk::kShift}};
  for (const auto& k : keys) {
    SCOPED_TRACE(k.keysym);
    const std::string before = a.tabview.get();
    key(canvas_of(a).path(), k.keysym, k.state);
    pump();
    EXPECT_EQ(a.tabview.get(), before == edit ? merge : edit);
  }

  a.open_settings();
  pump();
  ASSERT_TRUE(settings_window_of(a));
  // A press alone: the window is gone before any release could reach it.
  auto escape = [&](const std::string& window) {
    // Tk sends generated key events to the window that has the focus, so the focus is forced and
    // the change processed before the key is generated.
    interp->call({"focus", "-force", window});
    interp->update();
    interp->generate(window, "<KeyPress>", {"-keysym", "Escape"});
  };
  escape(settings_window_of(a)->path());
  pump();
  EXPECT_FALSE(settings_window_of(a)) << "the dialog is gone with its window";
  a.open_licenses();
  pump();
  ASSERT_TRUE(licenses_window_of(a).exists());
  escape(licenses_window_of(a).path());
  pump();
  EXPECT_FALSE(licenses_window_of(a).exists());
}

TEST_F(ShortcutsTest, TextFieldsAreRecognisedByTheFocusGuard) {
  PDFEditorV10& a = start_app();
  ui::Entry entry(sidebar_of(a).sidebar());
  entry.pack();
  // The themed widgets are made with plain Tk commands because they have window classes of their
  // own, which the guard must recognise besides the application's entry.
  interp->call({"ttk::entry", ".themed"});
  interp->call({"pack", ".themed"});
  interp->call({"ttk::combobox", ".chooser", "-state", "readonly"});
  interp->call({"pack", ".chooser"});
  interp->update();
  struct Case {
    std::string widget;
    bool text_field;
  };
  // No document is open here and the page box does not count as a text field. The read-only box
  // does not either, since nothing can be typed into it.
  for (const Case& c : {Case{entry.path(), true}, Case{".themed", true},
                        Case{sidebar_of(a).page_combo().path(), false}, Case{".chooser", false},
                        Case{canvas_of(a).path(), false}}) {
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

// The difference comes from where the keys are bound: undo and redo on the whole application, copy
// on the main window. The dialog is another top-level window, so just the first two get through.
TEST_F(ShortcutsTest, InTheSettingsDialogCtrlZUndoesTheEditorAndCtrlCDoesNothing) {
  PDFEditorV10& a = start_editing();
  ASSERT_EQ(a.annotations().size(), 1u);
  a.open_settings();
  pump();
  const std::string settings = settings_window_of(a)->path();

  key(settings, "c", tk::kControl);
  EXPECT_TRUE(a.clipboard_annotations().empty()) << "Ctrl+C belongs to the main window";
  key(settings, "z", tk::kControl);
  EXPECT_TRUE(a.annotations().empty()) << "Ctrl+Z reaches the editor from any window";
  // The canvas is checked as well as the list, since an undo that left the drawn item behind would
  // show an object that no longer exists.
  EXPECT_TRUE(items(canvas_of(a).ops(), "movable").empty());
  key(settings, "y", tk::kControl);
  EXPECT_EQ(a.annotations().size(), 1u);

  // The same Ctrl+C on the main window copies.
  editing_of(a).select({a.annotations()[0].id});
  key(canvas_of(a).path(), "c", tk::kControl);
  EXPECT_EQ(a.clipboard_annotations(), a.annotations());
}

TEST_F(ShortcutsTest, DeleteInAFocusedTextFieldDeletesNoObject) {
  PDFEditorV10& a = start_editing();
  ui::Entry entry(sidebar_of(a).sidebar());
  entry.pack();
  pump();
  const quorel::AnnotationList before = a.annotations();
  // An object must be selected, or Delete would have nothing to remove and the checks below would
  // pass for the wrong reason.
  ASSERT_EQ(a.selected_annot_ids().size(), 1u);
  struct Case {
    std::string widget;
    std::function<void(const std::string&)> set;
    std::function<std::string()> get;
  };
  // The two widgets have different types, so each case carries its own functions to set and read
  // the text, and one loop body serves both.
  for (const Case& c :
       {Case{sidebar_of(a).page_combo().path(), [&](auto& s) { sidebar_of(a).page_combo().set(s); },
             [&] { return sidebar_of(a).page_combo().get(); }},
        Case{entry.path(), [&](auto& s) { entry.set(s); }, [&] { return entry.get(); }}}) {
    SCOPED_TRACE(c.widget);
    c.set("23");
    // Delete removes the character after the cursor, so with the cursor at the start "23" becomes
    // "3". At the end of the text the key would change nothing.
    interp->call({c.widget, "icursor", 0});
    key(c.widget, "Delete");
    EXPECT_EQ(c.get(), "3") << "the field gets its Delete";
    EXPECT_EQ(a.annotations(), before);
    EXPECT_EQ(a.selected_annot_ids().size(), 1u);
  }
  // Away from the fields the key deletes the selection.
  key(canvas_of(a).path(), "Delete");
  EXPECT_TRUE(a.annotations().empty());
}

TEST_F(ShortcutsTest, ArrowsNudgeTheSelectionOneUndoStepEachAndEscapeDeselects) {
  PDFEditorV10& a = start_editing();
  ASSERT_EQ(a.selected_annot_ids().size(), 1u);
  // Taken as a copy because the annotation itself moves with each key press.
  const quorel::Annotation start = a.annotations()[0];
  const size_t steps = a.undo_stack().size();
  struct Case {
    const char* keysym;
    unsigned state;
    double dx, dy;
  };
  // An arrow alone moves by 1 and with Shift by 10, and y grows downwards. The horizontal moves 1,
  // -1, 10 and -10 add up to zero, as do the vertical ones, so after the loop the object is back
  // at its start.
  const Case cases[] = {{"Right", 0, 1, 0},           {"Down", 0, 0, 1},
                        {"Left", 0, -1, 0},           {"Up", 0, 0, -1},
                        {"Right", tk::kShift, 10, 0}, {"Down", tk::kShift, 0, 10},
                        {"Left", tk::kShift, -10, 0}, {"Up", tk::kShift, 0, -10}};
  double x = start.x, y = start.y;
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.keysym) + (k.state ? " with Shift" : ""));
    key(canvas_of(a).path(), k.keysym, k.state);
    x += k.dx;
    y += k.dy;
    EXPECT_DOUBLE_EQ(a.annotations()[0].x, x);
    EXPECT_DOUBLE_EQ(a.annotations()[0].y, y);
  }
  // Eight presses must add eight steps: neighbouring moves are not merged, although they concern
  // the same object.
  EXPECT_EQ(a.undo_stack().size(), steps + std::size(cases));
  key(canvas_of(a).path(), "Right", tk::kShift);
  a.undo();
  EXPECT_DOUBLE_EQ(a.annotations()[0].x, x) << "one undo takes back one press";

  // In a text field the arrows move the cursor, not the object.
  editing_of(a).select({start.id});
  ui::Entry entry(sidebar_of(a).sidebar());
  entry.pack();
  pump();
  key(entry.path(), "Left");
  key(entry.path(), "Escape");
  EXPECT_DOUBLE_EQ(a.annotations()[0].x, x);
  EXPECT_EQ(a.selected_annot_ids().size(), 1u);

  // Escape empties the selection and takes no undo step.
  const size_t before_escape = a.undo_stack().size();
  key(canvas_of(a).path(), "Escape");
  EXPECT_TRUE(a.selected_annot_ids().empty());
  EXPECT_TRUE(items(canvas_of(a).ops(), "selection").empty());
  EXPECT_EQ(a.undo_stack().size(), before_escape);
  // With nothing selected the arrows move nothing and add no step.
  key(canvas_of(a).path(), "Right");
  EXPECT_DOUBLE_EQ(a.annotations()[0].x, x);
  EXPECT_EQ(a.undo_stack().size(), before_escape);

  // On the Modify tab the keys leave the editor's objects alone.
  editing_of(a).select({start.id});
  a.tabview.set(a.tab_names.merge);
  interp->update();
  key(a.tab_merge->path(), "Right");
  key(a.tab_merge->path(), "Escape");
  EXPECT_DOUBLE_EQ(a.annotations()[0].x, x);
  EXPECT_EQ(a.selected_annot_ids().size(), 1u);
}

TEST_F(ShortcutsTest, CtrlVOnTheModifyTabPastesOntoTheEditorsTargetPage) {
  PDFEditorV10& a = start_editing();
  const quorel::Annotation copied = a.annotations()[0];
  key(canvas_of(a).path(), "c", tk::kControl);
  // The page box counts from 1 and annotations count pages from 0, so "3" here becomes page 2 in
  // the pasted object.
  sidebar_of(a).page_combo().set("3");
  a.tabview.set(a.tab_names.merge);
  interp->update();
  // Counted after the copy, so that the single step expected below belongs to the paste alone.
  const size_t snapshots = a.undo_stack().size();
  key(a.tab_merge->path(), "v", tk::kControl);
  ASSERT_EQ(a.annotations().size(), 2u);
  const quorel::Annotation& pasted = a.annotations()[1];
  EXPECT_EQ(pasted.page, 2);
  // The paste is shifted by 15 in both directions from the copied position, even though it lands
  // on a different page.
  EXPECT_DOUBLE_EQ(pasted.x, copied.x + 15);
  EXPECT_DOUBLE_EQ(pasted.y, copied.y + 15);
  EXPECT_NE(pasted.id, copied.id);
  // The selection moves to the new object, whose own id keeps it apart from the one it was copied
  // from.
  EXPECT_EQ(a.selected_annot_ids(), std::vector<std::string>{pasted.id});
  EXPECT_EQ(a.undo_stack().size(), snapshots + 1);
  EXPECT_EQ(a.tabview.get(), a.tab_names.merge);
}

}  // namespace
}  // namespace gui_test
