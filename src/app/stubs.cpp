// Stand-ins for members of areas not written yet, so that the shell runs end to end. Each
// area's author deletes its stand-ins here when defining the members in the area's own file.

#include "app/editor.h"

void PDFEditorV10::install_shortcuts() {}

// The snapshot as the history will take it, so that the page numbering is undoable meanwhile.
void PDFEditorV10::_save_undo_state() {
  state.undo_stack.push_back(state.annotations);
  if (state.max_undo > 0 && state.undo_stack.size() > static_cast<size_t>(state.max_undo))
    state.undo_stack.erase(state.undo_stack.begin());
  state.redo_stack.clear();
  _set_document_modified(true);
}

void PDFEditorV10::_on_tab_changed(const std::string&) {}
