// Censor by text selection: stand-ins until the area is written (this whole file is replaced).

#include "app/editor.h"

void PDFEditorV10::toggle_text_selection() {}

void PDFEditorV10::_build_selectable_word_layer() {}
