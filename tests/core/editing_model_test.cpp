/*
 * Drives an EditingModel directly, with no window or PDF, and checks that its records, selection,
 * clipboard, undo and redo stacks and modified flag stay in step. A test usually loads records
 * with reset, changes them by an edit, a paste or a gesture, then walks the history and reads the
 * state back. The x of the first record often serves as a counter, so its value tells which step
 * of the history is current. Each test builds its own model and shares nothing with the others.
 */
#include "model/editing_model.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace quorel;

namespace {

using Ids = std::vector<std::string>;

Annotation text_at(double x, int page = 0) {
  return create_text_annotation(page, x, 100);
}

// An edit that moves every record `dx` points to the right.
void shift(EditingModel& m, double dx) {
  // Each call to edit pushes one snapshot, so n calls of shift give n undo steps.
  m.edit([dx](AnnotationStore& records, EditingModel::Selection&) {
    for (Annotation& a : records) a.x += dx;
  });
}

// Needs at least one record, since front() on an empty list is undefined.
double first_x(const EditingModel& m) {
  return m.annotations().front().x;
}

TEST(EditingModelTest, UndoAndRedoWalkTheEditsAndTheFlagFollowsTheSavedRecords) {
  EditingModel m;
  int notices = 0;
  m.on_modified([&] { ++notices; });
  m.reset({text_at(10)});
  EXPECT_FALSE(m.modified());

  // x runs 10, 15, 20, which leaves the states 10 and 15 to undo to.
  shift(m, 5);
  shift(m, 5);
  EXPECT_DOUBLE_EQ(first_x(m), 20);
  EXPECT_TRUE(m.modified());
  m.select({m.annotations().front().id});

  ASSERT_TRUE(m.undo());
  EXPECT_DOUBLE_EQ(first_x(m), 15);
  EXPECT_TRUE(m.selection().empty()) << "undo clears the selection";
  EXPECT_TRUE(m.modified());
  ASSERT_TRUE(m.undo());
  EXPECT_DOUBLE_EQ(first_x(m), 10);
  EXPECT_FALSE(m.modified()) << "back to the records of the file as it stands";
  EXPECT_FALSE(m.undo()) << "nothing older";

  // Undo has emptied the selection, so it is filled again to show that redo leaves it alone.
  m.select({m.annotations().front().id});
  ASSERT_TRUE(m.redo());
  EXPECT_DOUBLE_EQ(first_x(m), 15);
  EXPECT_EQ(m.selection().size(), 1u) << "redo keeps the selection";
  EXPECT_TRUE(m.modified());

  // Saved here: undo leaves the saved state, redo comes back to it.
  m.mark_saved();
  // The saved state, x = 15, now lies inside the history: undo goes to 10, the first redo returns
  // to 15 and clears the flag, the second goes on to 20.
  ASSERT_TRUE(m.undo());
  EXPECT_TRUE(m.modified());
  ASSERT_TRUE(m.redo());
  EXPECT_FALSE(m.modified());
  ASSERT_TRUE(m.redo());
  EXPECT_DOUBLE_EQ(first_x(m), 20);
  EXPECT_FALSE(m.redo());

  // A new edit after an undo ends the redo history.
  ASSERT_TRUE(m.undo());
  // From 15 this edit gives 16. The state 20 did not grow out of 16, so redo must no longer reach
  // it.
  shift(m, 1);
  EXPECT_TRUE(m.redo_stack().empty());
  EXPECT_FALSE(m.redo());
  EXPECT_GT(notices, 0) << "the listener hears every change of the flag";
}

TEST(EditingModelTest, TheHistoryKeepsAtMostTheLimit) {
  struct Case {
    int limit;
    size_t kept;
  };
  // A negative limit counts as 0, which keeps no history at all.
  for (const Case& k : {Case{3, 3}, Case{1, 1}, Case{0, 0}, Case{-2, 0}}) {
    SCOPED_TRACE(k.limit);
    EditingModel m(k.limit);
    m.reset({text_at(0)});
    // The five edits push the states 0 to 4 and leave x at 5. With a limit of 3 the states 2, 3
    // and 4 remain, so undoing ends at 5 − 3 = 2.
    for (int i = 0; i < 5; ++i) shift(m, 1);
    ASSERT_EQ(m.undo_stack().size(), k.kept);
    if (k.kept == 0) continue;
    // The oldest are dropped: the earliest state still reachable is 5 − kept.
    while (m.undo()) {
    }
    EXPECT_DOUBLE_EQ(first_x(m), 5.0 - static_cast<double>(k.kept));
    EXPECT_TRUE(m.modified()) << "the state of the file is gone from the history";
  }
}

TEST(EditingModelTest, AnEditThatChangesNothingIsStillAStepAndAModification) {
  EditingModel m;
  m.reset({text_at(0)});
  // Saving an undo state raises the flag by itself, although the records still equal those given
  // to reset. A gesture differs: it compares the records first.
  m.save_undo_state();
  EXPECT_EQ(m.undo_stack().size(), 1u);
  EXPECT_TRUE(m.modified());
  m.edit([](AnnotationStore&, EditingModel::Selection&) {});
  EXPECT_EQ(m.undo_stack().size(), 2u);
  // The snapshot is the list before the change and shares nothing with it.
  shift(m, 7);
  // The live record is now at 7. A snapshot that shared its records with the live list would read
  // 7 here too.
  EXPECT_DOUBLE_EQ(m.undo_stack().back().front().x, 0);
}

TEST(EditingModelTest, AGestureIsOneStepOnlyWhenItChangedTheRecords) {
  EditingModel m;
  m.reset({text_at(0)});
  const std::string id = m.annotations().front().id;
  // Plants a single redo state beside an empty undo stack, so the steps below can tell whether a
  // gesture wiped the redo history.
  m.set_history({}, {{}});

  // A click: no step, no modification, the redo history stays.
  m.begin_gesture();
  m.end_gesture();
  EXPECT_TRUE(m.undo_stack().empty());
  EXPECT_EQ(m.redo_stack().size(), 1u);
  EXPECT_FALSE(m.modified());

  // A drag there and back: the records are those of the press, so no step either.
  m.begin_gesture();
  // Live updates change the record at once but push nothing. What counts is the end of the gesture
  // against its beginning, so passing through 40 leaves no trace.
  m.update_live(id, [](Annotation& a) { a.x = 40; });
  m.update_live(id, [](Annotation& a) { a.x = 0; });
  m.end_gesture();
  EXPECT_TRUE(m.undo_stack().empty());
  EXPECT_FALSE(m.modified());

  // A move: one step holding the records of the press, whatever the motions between.
  m.begin_gesture();
  // The one step holds x = 0, so a single undo goes from 30 straight to 0, not to 20.
  for (double x : {10.0, 20.0, 30.0}) m.update_live(id, [x](Annotation& a) { a.x = x; });
  EXPECT_TRUE(m.undo_stack().empty()) << "motions are no steps";
  m.end_gesture();
  ASSERT_EQ(m.undo_stack().size(), 1u);
  EXPECT_TRUE(m.redo_stack().empty());
  EXPECT_TRUE(m.modified());
  ASSERT_TRUE(m.undo());
  EXPECT_DOUBLE_EQ(first_x(m), 0);
  EXPECT_FALSE(m.modified());

  EXPECT_FALSE(m.update_live("no such id", [](Annotation& a) { a.x = 1; }));
  m.end_gesture();  // none under way: nothing
  EXPECT_TRUE(m.undo_stack().empty());
}

TEST(EditingModelTest, CopyAndPasteMakeFreshIdsOnTheTargetPage) {
  EditingModel m;
  // The records lie on pages 0 and 1, and the paste goes to page 2, so a copy that kept its old
  // page would show.
  const Annotation a = text_at(10), b = create_shape_annotation(1, "rectangle", 50, 60);
  m.reset({a, b});

  EXPECT_FALSE(m.paste(0)) << "an empty clipboard pastes nothing";
  EXPECT_TRUE(m.undo_stack().empty());

  // b is selected before a, the reverse of their order in the list, so the clipboard shows which
  // of the two orders it follows.
  m.select({b.id, "gone", a.id});
  m.copy_selection();
  ASSERT_EQ(m.clipboard().size(), 2u);
  EXPECT_EQ(m.clipboard()[0], b) << "selection order, ids without a record skipped";
  EXPECT_EQ(m.clipboard()[1], a);
  EXPECT_FALSE(m.modified()) << "copying changes nothing";
  m.select({});
  m.copy_selection();
  EXPECT_EQ(m.clipboard().size(), 2u) << "an empty selection keeps the clipboard";

  ASSERT_TRUE(m.paste(2));
  ASSERT_TRUE(m.paste(2));
  EXPECT_EQ(m.undo_stack().size(), 2u);
  ASSERT_EQ(m.annotations().size(), 6u);
  std::set<std::string> ids;
  for (const Annotation& r : m.annotations()) ids.insert(r.id);
  EXPECT_EQ(ids.size(), 6u) << "every copy has an id of its own";
  const Ids second_paste{m.annotations()[4].id, m.annotations()[5].id};
  EXPECT_EQ(m.selection(), second_paste) << "the copies of the last paste, in clipboard order";
  // The list is a, b, then the copies b, a, b, a, so 2 and 4 are the copies of b. Both stand at x
  // = 50 + 15 = 65; an offset that added up would put the second at 80.
  for (size_t i : {2u, 4u}) {
    EXPECT_EQ(m.annotations()[i].page, 2);
    EXPECT_DOUBLE_EQ(m.annotations()[i].x, b.x + 15) << "both pastes from the copied record";
    EXPECT_DOUBLE_EQ(m.annotations()[i].y, b.y + 15);
  }

  // A new document keeps the clipboard and drops everything else.
  m.reset();
  EXPECT_TRUE(m.annotations().empty());
  EXPECT_TRUE(m.selection().empty());
  EXPECT_TRUE(m.undo_stack().empty());
  EXPECT_FALSE(m.modified());
  EXPECT_EQ(m.clipboard().size(), 2u);
}

TEST(EditingModelTest, AddAndShiftSelection) {
  EditingModel m;
  const Annotation a = text_at(1), b = text_at(2);
  m.add(a);
  m.add(b);
  EXPECT_EQ(m.selection(), Ids{b.id}) << "the new record alone";
  EXPECT_EQ(m.annotations().back(), b) << "on top";
  // Toggling appends an id that is not selected and removes one that is: {b} becomes {b, a}, then
  // {a}. The order matters because copying follows it.
  m.toggle_selected(a.id);
  EXPECT_EQ(m.selection(), (Ids{b.id, a.id}));
  m.toggle_selected(b.id);
  EXPECT_EQ(m.selection(), Ids{a.id});
  EXPECT_TRUE(m.is_selected(a.id));
  EXPECT_FALSE(m.is_selected(b.id));
}

}  // namespace
