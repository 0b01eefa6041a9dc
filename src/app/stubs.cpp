// Stand-ins for members of areas not written yet, so that the shell runs end to end. Each
// area's author deletes its stand-ins here when defining the members in the area's own file.

#include "app/editor.h"

// Until the edit tab exists, only its state is set up (the zoom stored at close comes from it).
void PDFEditorV10::setup_edit_tab(const quorel::Preferences* prefs) {
  _init_editor_state(prefs);
}

void PDFEditorV10::install_shortcuts() {}

void PDFEditorV10::open_settings() {}

void PDFEditorV10::_on_tab_changed(const std::string&) {}

// No saving yet: a save that does not exist is a save that did not happen.
bool PDFEditorV10::save_pdf_edit(bool) {
  return false;
}
