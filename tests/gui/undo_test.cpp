// The undo history: its bound, empty stacks, redo killed by a new edit, the selection after
// undo and redo, the modification mark, and the focus guard of the keyboard operations.

#include <gtest/gtest.h>

#include "commands_fixture.h"
#include "gui/ui/entry.h"

namespace gui_test {
namespace {

class UndoTest : public EditorTest {};

TEST_F(UndoTest, HistoryKeepsAtMostMaxUndoSteps) {
  struct Case {
    const char* pref;
    int limit;
  };
  for (const Case& c : {Case{"2", 2}, Case{"0", 0}, Case{"-3", 0}, Case{"\"x\"", 50}}) {
    SCOPED_TRACE(c.pref);
    PDFEditorV10& a = start(std::string(R"("max_undo": )") + c.pref);
    const int edits = std::min(c.limit, 5) + 1;
    for (int i = 0; i < edits; ++i) a.add_text_object();
    EXPECT_TRUE(title_marked());
    int undos = 0;
    while (a.undo() == tk::Flow::stop) ++undos;
    EXPECT_EQ(undos, std::min(c.limit, edits));
    // With a full history the state before the first edit is gone: one text stays.
    EXPECT_EQ(a.annotations().size(), static_cast<size_t>(edits - undos));
    // Marked while the records differ from the file's: undone back to it, the mark goes.
    EXPECT_EQ(title_marked(), edits > undos);
    int redos = 0;
    while (a.redo() == tk::Flow::stop) ++redos;
    EXPECT_EQ(redos, undos);
    EXPECT_EQ(a.annotations().size(), static_cast<size_t>(edits));
    EXPECT_EQ(a.redo(), tk::Flow::proceed) << "an empty redo stack leaves the key";
    app.reset();
  }
}

TEST_F(UndoTest, UndoClearsTheSelectionRedoKeepsItAndANewEditEndsRedo) {
  PDFEditorV10& a = start();
  EXPECT_EQ(a.undo(), tk::Flow::proceed) << "nothing to undo leaves the key";
  EXPECT_FALSE(title_marked());
  a.add_text_object();
  a.add_shape_object("rectangle");
  const std::string rect = a.annotations().back().id;
  ASSERT_EQ(a.undo(), tk::Flow::stop);
  EXPECT_TRUE(a.selected_annot_ids().empty());
  EXPECT_EQ(a.annotations().size(), 1u);
  EXPECT_TRUE(items(canvas_of(a).ops(), "annot_" + rect).empty())
      << "the view shows the undone list";

  editing_of(a).select({"kept"});
  ASSERT_EQ(a.redo(), tk::Flow::stop);
  EXPECT_EQ(a.selected_annot_ids(), std::vector<std::string>{"kept"});
  EXPECT_EQ(ids().back(), rect);
  EXPECT_FALSE(items(canvas_of(a).ops(), "annot_" + rect).empty());

  ASSERT_EQ(a.undo(), tk::Flow::stop);
  a.add_censure_object();
  EXPECT_EQ(a.redo(), tk::Flow::proceed) << "a new edit after undo ends redo";
  EXPECT_TRUE(a.redo_stack().empty());
}

TEST_F(UndoTest, SnapshotsShareNothingWithTheLiveList) {
  PDFEditorV10& a = start();
  a.add_text_object();
  editing_of(a).select({a.annotations()[0].id});
  a.change_font_size(2);
  EXPECT_EQ(a.annotations()[0].fontsize, 26);
  a.undo();
  EXPECT_EQ(a.annotations()[0].fontsize, 24);
}

TEST_F(UndoTest, KeyboardOperationsLeaveEverythingToAFocusedTextField) {
  PDFEditorV10& a = start();
  a.add_text_object();
  a.add_shape_object("circle");
  a.undo();
  editing_of(a).select({a.annotations()[0].id});
  editing_of(a).set_clipboard({quorel::create_censure_annotation(0)});
  const auto before = a.annotations();
  const auto clipboard = a.clipboard_annotations();
  const size_t undo = a.undo_stack().size(), redo = a.redo_stack().size();

  ui::Entry field(*a.tab_edit, {.text = "typed"});
  field.place({"-x", 0, "-y", 0});
  pump();
  field.focus(true);
  pump();
  ASSERT_EQ(interp->call({"focus"}), field.path());

  EXPECT_EQ(a.on_key_delete(), tk::Flow::proceed);
  EXPECT_EQ(a.undo(), tk::Flow::proceed);
  EXPECT_EQ(a.redo(), tk::Flow::proceed);
  EXPECT_EQ(a.copy_annotations(), tk::Flow::proceed);
  EXPECT_EQ(a.paste_annotations(), tk::Flow::proceed);
  EXPECT_EQ(a.annotations(), before);
  EXPECT_EQ(a.clipboard_annotations(), clipboard);
  EXPECT_EQ(a.selected_annot_ids(), std::vector<std::string>{before[0].id});
  EXPECT_EQ(a.undo_stack().size(), undo);
  EXPECT_EQ(a.redo_stack().size(), redo);

  // Without the field's focus the same keys act.
  canvas_of(a).focus(true);
  pump();
  EXPECT_EQ(a.copy_annotations(), tk::Flow::stop);
  EXPECT_EQ(a.clipboard_annotations(), before);
  EXPECT_EQ(a.on_key_delete(), tk::Flow::proceed) << "Delete is never consumed";
  EXPECT_TRUE(a.annotations().empty());
}

// The mark follows whether the records differ from what was last saved: an undo back to the
// saved records clears it, an undo past them sets it, and the close then asks.
TEST_F(UndoTest, UndoAcrossASaveFollowsTheSavedRecords) {
  PDFEditorV10& a = start();
  a.add_text_object();
  ASSERT_TRUE(a.save_pdf_edit(false));
  EXPECT_FALSE(title_marked());
  a.add_shape_object("circle");
  EXPECT_TRUE(title_marked());

  a.undo();  // back to what was saved
  EXPECT_FALSE(title_marked());
  EXPECT_FALSE(is_modified(a));
  a.undo();  // past it: the file holds a text the screen does not
  EXPECT_TRUE(title_marked());
  a.redo();
  EXPECT_FALSE(title_marked());
  a.undo();

  dialogs.question_answers.push_back(platform::Answer::cancel);
  request_close(a);
  ASSERT_EQ(dialogs.of_kind(platform::ScriptedDialogs::Kind::question).size(), 1u);
  EXPECT_FALSE(a.closed());
}

}  // namespace
}  // namespace gui_test
