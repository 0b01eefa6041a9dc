// Pointer gestures: stand-ins until the area is written (this whole file is replaced).

#include "app/editor.h"

void PDFEditorV10::on_mouse_down(const tk::Event&) {}

void PDFEditorV10::on_mouse_drag(const tk::Event&) {}

void PDFEditorV10::on_mouse_up(const tk::Event&) {}

void PDFEditorV10::on_double_click(const tk::Event&) {}
