// Object commands and undo history: stand-ins until the area is written (this whole file is
// replaced).

#include "app/editor.h"

void PDFEditorV10::add_text_object() {}

void PDFEditorV10::add_shape_object(const std::string&) {}

void PDFEditorV10::add_censure_object() {}

void PDFEditorV10::add_image_object() {}

void PDFEditorV10::delete_selected_object() {}

void PDFEditorV10::bring_to_front() {}

void PDFEditorV10::send_to_back() {}

void PDFEditorV10::change_color() {}

void PDFEditorV10::change_font_family(const std::string&) {}

void PDFEditorV10::change_font_size(int) {}

void PDFEditorV10::change_thickness(int) {}

void PDFEditorV10::toggle_filled() {}
