// Stand-ins for members of areas not written yet, so that the shell runs end to end. Each
// area's author deletes its stand-ins here when defining the members in the area's own file.

#include "app/editor.h"

void PDFEditorV10::open_settings() {}

void PDFEditorV10::_on_tab_changed(const std::string&) {}

// Object commands of the keyboard (commands.cpp): nothing to undo, redo, delete, copy or paste
// yet, so no key is consumed.
tk::Flow PDFEditorV10::undo(const tk::Event&) {
  return tk::Flow::proceed;
}
tk::Flow PDFEditorV10::redo(const tk::Event&) {
  return tk::Flow::proceed;
}
tk::Flow PDFEditorV10::on_key_delete(const tk::Event&) {
  return tk::Flow::proceed;
}
tk::Flow PDFEditorV10::copy_annotations(const tk::Event&) {
  return tk::Flow::proceed;
}
tk::Flow PDFEditorV10::paste_annotations(const tk::Event&) {
  return tk::Flow::proceed;
}
