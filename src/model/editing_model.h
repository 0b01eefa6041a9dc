#pragma once
// EditingModel: what the editor edits, without a display: the annotation list (in layer
// order), the selection, the object clipboard and the undo history with the modified flag.
//
// Records change in three ways only. `edit` is the transaction of every command: it takes one
// undo snapshot (the list before the change), marks the document modified and applies the
// change, also when the change turns out to change nothing. A gesture (`begin_gesture` …
// `end_gesture`) changes records live between press and release and becomes one step at the
// release only if the records differ then. `set_annotations` and `reset` install records with no
// step (a new document, a test's fixture).
//
// The modified flag: set by every `edit`; undo, redo and the end of a gesture set it by whether
// the records differ from those of the file as it last stood (`mark_saved`).
//
// Contract: references returned by the readers are valid until the next change. Not
// thread-safe. Nothing here throws except on memory exhaustion.

#include <functional>
#include <string>
#include <vector>

#include "model/annotation_store.h"
#include "model/annotations.h"

namespace quorel {

class EditingModel {
 public:
  using History = std::vector<AnnotationList>;
  using Selection = std::vector<std::string>;
  // An edit's own change: the records and the selection, both writable.
  using Change = std::function<void(AnnotationStore& records, Selection& selection)>;

  explicit EditingModel(int max_undo = 50) : max_undo_(max_undo) {}

  // ---- Reading
  const AnnotationStore& annotations() const { return records_; }
  const Selection& selection() const { return selection_; }
  bool is_selected(const std::string& id) const;
  const AnnotationList& clipboard() const { return clipboard_; }
  const History& undo_stack() const { return undo_; }
  const History& redo_stack() const { return redo_; }
  int max_undo() const { return max_undo_; }
  bool modified() const { return modified_; }

  // ---- Edits: one undo step each
  // The undo snapshot of the list as it stands, then `change`. At most `max_undo` steps are
  // kept (none when it is 0 or less); the redo history is emptied; the document is modified.
  void edit(const Change& change);
  // A step with no change of its own (a command whose change comes later, or never).
  void save_undo_state() {
    edit([](AnnotationStore&, Selection&) {});
  }
  // `record` appended on top, then the only selected object.
  void add(Annotation record);
  // Copies of the clipboard on `page` (offset from the copied records), appended and then
  // selected, in clipboard order. False, with no step, when the clipboard is empty.
  bool paste(int page);

  // ---- Selection and clipboard (no step, not a modification)
  void select(Selection ids) { selection_ = std::move(ids); }
  // The Shift press: removes `id` when selected, else appends it.
  void toggle_selected(const std::string& id);
  // The clipboard becomes copies of the selected records, in selection order (ids without a
  // record skipped); an empty selection keeps the clipboard as it is.
  void copy_selection();

  // ---- History
  // Back to the newest snapshot (selection cleared) / forward to the newest undone state
  // (selection kept); false when there is none. The flag follows the saved records.
  bool undo();
  bool redo();

  // ---- Gestures
  // Keeps the records as they stand for the release to compare with.
  void begin_gesture();
  bool gesture_active() const { return gesture_active_; }
  // A live change of one record while a gesture is under way (or outside one, as a change of
  // no step); false when there is no record with `id`.
  bool update_live(const std::string& id, const std::function<void(Annotation&)>& change);
  // Ends the gesture: one step (the records of the press) when the records changed, and the
  // flag by the saved records. No gesture under way: nothing.
  void end_gesture();

  // ---- Document
  // A newly installed document with `records`: no selection, no history, saved as it stands.
  // The clipboard stays (objects are copied from one document into the next).
  void reset(AnnotationList records = {});
  // Replace the records, the clipboard or the history as they stand, with no step; the rest
  // stays (a document's records as loaded, a test's fixture).
  void set_annotations(AnnotationList records) { records_ = std::move(records); }
  void set_clipboard(AnnotationList records) { clipboard_ = std::move(records); }
  void set_history(History undo, History redo) {
    undo_ = std::move(undo);
    redo_ = std::move(redo);
  }
  // The records now are those of the file as it stands: not modified.
  void mark_saved();
  void set_modified(bool modified);
  void set_max_undo(int max_undo) { max_undo_ = max_undo; }
  // Called each time the flag is set (the window title shows it).
  void on_modified(std::function<void()> listener) { on_modified_ = std::move(listener); }

 private:
  void push_step(AnnotationList snapshot);
  void refresh_modified();

  AnnotationStore records_;
  Selection selection_;
  AnnotationList clipboard_;
  History undo_;
  History redo_;
  int max_undo_ = 50;
  bool modified_ = false;
  // The records as the file last stood (opened, handed over or saved).
  AnnotationList saved_;
  bool gesture_active_ = false;
  AnnotationList gesture_start_;
  std::function<void()> on_modified_;
};

}  // namespace quorel
