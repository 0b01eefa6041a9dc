// Stand-ins for members of areas not written yet, so that the shell runs end to end. Each
// area's author deletes its stand-ins here when defining the members in the area's own file.

#include "app/editor.h"

void PDFEditorV10::open_settings() {}

void PDFEditorV10::_on_tab_changed(const std::string&) {}
