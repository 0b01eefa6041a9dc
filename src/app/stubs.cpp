// Stand-ins for members of areas not written yet, so that the shell runs end to end. Each
// area's author deletes its stand-ins here when defining the members in the area's own file.

#include "app/editor.h"

void PDFEditorV10::install_shortcuts() {}

void PDFEditorV10::open_settings() {}

void PDFEditorV10::_on_tab_changed(const std::string&) {}

// Undo history (commands.cpp): a snapshot without the size limit, until the history lands.
void PDFEditorV10::_save_undo_state() {
  state.undo_stack.push_back(state.annotations);
  state.redo_stack.clear();
  _set_document_modified(true);
}
