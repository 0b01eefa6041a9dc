/*
 * Undo works on whole copies of the annotation list, not on reversible commands. Commands pass
 * through edit and finished gestures through end_gesture, and both hand the list as it was before
 * to push_step, the one place that trims the history. Undo and redo then move lists between the
 * two stacks and the store, while saved_ stays apart as the reference for the modified flag.
 */
#include "model/editing_model.h"

#include <algorithm>
#include <utility>

namespace quorel {

bool EditingModel::is_selected(const std::string& id) const {
  return std::find(selection_.begin(), selection_.end(), id) != selection_.end();
}

void EditingModel::push_step(AnnotationList snapshot) {
  undo_.push_back(std::move(snapshot));
  redo_.clear();
  // A negative limit is raised to 0 first, since casting it to size_t would give a huge number and
  // disable trimming. With a limit of 50 and 51 snapshots, the oldest one is erased from the
  // front.
  const size_t limit = static_cast<size_t>(std::max(max_undo_, 0));
  if (undo_.size() > limit)
    undo_.erase(undo_.begin(), undo_.begin() + static_cast<std::ptrdiff_t>(undo_.size() - limit));
}

void EditingModel::edit(const Change& change) {
  push_step(records_.list());
  // The listener runs here, before the change, so it still sees the old records.
  set_modified(true);
  change(records_, selection_);
}

void EditingModel::add(Annotation record) {
  edit([&](AnnotationStore& records, Selection& selection) {
    // The id is copied before the record is moved from on the next line.
    selection = {record.id};
    records.push_back(std::move(record));
  });
}

bool EditingModel::paste(int page) {
  if (clipboard_.empty()) return false;
  edit([&](AnnotationStore& records, Selection& selection) {
    selection.clear();
    for (Annotation& copy : duplicate_annotations(clipboard_, page)) {
      selection.push_back(copy.id);
      records.push_back(std::move(copy));
    }
  });
  return true;
}

void EditingModel::toggle_selected(const std::string& id) {
  auto it = std::find(selection_.begin(), selection_.end(), id);
  if (it != selection_.end()) {
    selection_.erase(it);
  } else {
    selection_.push_back(id);
  }
}

void EditingModel::copy_selection() {
  if (selection_.empty()) return;
  AnnotationList copies;
  for (const std::string& id : selection_)
    if (const Annotation* record = records_.find(id)) copies.push_back(*record);
  clipboard_ = std::move(copies);
}

bool EditingModel::undo() {
  if (undo_.empty()) return false;
  redo_.push_back(records_.take());
  records_ = std::move(undo_.back());
  undo_.pop_back();
  selection_.clear();
  // Undone back to the saved records the document is no longer modified; past them it is.
  refresh_modified();
  return true;
}

bool EditingModel::redo() {
  if (redo_.empty()) return false;
  // Pushed directly, because push_step would clear the redo stack being walked.
  undo_.push_back(records_.take());
  records_ = std::move(redo_.back());
  redo_.pop_back();
  refresh_modified();
  return true;
}

void EditingModel::begin_gesture() {
  gesture_start_ = records_.list();
  gesture_active_ = true;
}

bool EditingModel::update_live(const std::string& id,
                               const std::function<void(Annotation&)>& change) {
  return records_.update(id, change);
}

void EditingModel::end_gesture() {
  if (!gesture_active_) return;
  gesture_active_ = false;
  // The exchange also empties gesture_start_, so no stale copy outlives the gesture.
  AnnotationList before = std::exchange(gesture_start_, {});
  // A click that moves nothing is no step of the history and no modification.
  if (before == records_.list()) return;
  push_step(std::move(before));
  set_modified(true);
  refresh_modified();  // a drag back to where the file has it changes nothing saved
}

void EditingModel::reset(AnnotationList records) {
  records_ = std::move(records);
  selection_.clear();
  undo_.clear();
  redo_.clear();
  gesture_active_ = false;
  gesture_start_.clear();
  // Comes last because it copies the newly installed records into saved_.
  mark_saved();
}

void EditingModel::mark_saved() {
  saved_ = records_.list();
  set_modified(false);
}

void EditingModel::set_modified(bool modified) {
  modified_ = modified;
  if (on_modified_) on_modified_();
}

void EditingModel::refresh_modified() {
  const bool modified = records_ != saved_;
  // The listener is called only when the flag flips, unlike in set_modified.
  if (modified != modified_) set_modified(modified);
}

}  // namespace quorel
